// The Net Editing pop-up of a board's net menu, and the link file that locks
// net editing while the board is linked to a schematic.
#pragma once
struct Tower;
struct ContainerRecord;

// The text of the "linkfile" item beside the design's data in its open
// container, as a new string the caller frees (std::free); null when the
// design is not open in a container or has no link file.
char* GetLinkedFileName(const Tower* design);
// 1 when a "linkfile" entry stands in the item's folder of the open
// container (the item path names the folder, or its "data" stream in it).
int LinkFileExists(ContainerRecord* container, const char* itemPath);

// UpdateNetEditMenu (app/startup_seams.h) is defined beside it: for a board
// window "Enabled" (2515) is checked while net editing is on, and "Add
// Nodes", "Remove Nodes", "Rename Net", "Generate Netlist" and "Delete
// Netlist" are enabled only then; a linked board has all six unchecked and
// greyed. Other windows leave the menu alone.
