// The Bus tool's entry points (edit/key_command_seams.h).
#include "edit/key_command_seams.h"
#include "objects/type_codes.h"
#include "schematic/wire_begin.h"

void SetBusTool() { SetLineTool(Type_Bus); }
// BeginLineSegment does the work; the type code passed here is what selects a bus.
int BeginInsertBus(HWND window, EntityRecord** slot, ButtonRecord* cursor) {
  return BeginLineSegment(window, slot, cursor, Type_Bus);
}
