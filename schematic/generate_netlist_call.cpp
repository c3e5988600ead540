// "Perform DRC..." and "Run Simulation", passed to the schematic window's handler.
#include "app/command_seams.h"
#include "platform/user.h"
#include "schematic/schematic_frame_handlers.h"

void GenerateNetlist(const Tower* schematic, std::uint32_t mode) {
  if (SchematicHandlers.generateNetlist) return SchematicHandlers.generateNetlist(schematic, mode);
  MessageBeep(0);
}
