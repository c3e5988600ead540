// The New Schematic set-up (app/frame_hub_seams.h). It asks nothing: the
// answer is a new schematic with its starting records.
#include "app/frame_hub_seams.h"
#include "schematic/new_schematic.h"

Tower* AskSchematicSetup(void*) { return CreateSchematicRecord(nullptr); }
