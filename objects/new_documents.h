// New PCB, pad stack, PCB symbol and shape documents: the window state block
// and design tower of each, with its layers, version and creation records.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "objects/version_records.h"
#include "objects/view_seams.h"

struct Tower;
struct CurrentWindowData;
struct LayerStackup;

// What the new-document dialog hands over; the Create...Data operations take
// ownership and free it.
struct NewObjectInfo {
  char* description;        // heap text, may be null or empty
  std::uint32_t showAgain;  // the dialog's show-again choice
  std::uint32_t layerCount; // copper layers of a new PCB (1..32)
};
// Frees the description, then the record; null is ignored.
void FreeNewObjectInfo(NewObjectInfo* info);

// The six words a new PCB copies: board origin x and y, width, height, copper
// layer count and one more value. Set at start-up; a new PCB writes its layer
// count back.
extern std::uint32_t NewBoardDefaults[6];


// Each returns a new block (freed by its owner after FreeWindowData), or,
// for a PCB without its information, none and no design left behind.
CurrentWindowData* CreatePCBData(void* window, NewObjectInfo* info);
CurrentWindowData* CreatePadStackData(void* window, NewObjectInfo* info);
CurrentWindowData* CreateSymbolData(void* window, NewObjectInfo* info);
CurrentWindowData* CreateShapeData(void* window, NewObjectInfo* info);
// A new block of the editor kind with an empty design of the type code
// under the store's root (the block and design are the caller's).
CurrentWindowData* NewDocumentBlock(std::uint32_t editorKind, std::uint16_t designCode);
// What the new-object dialog answered, kept by a new design: the show-again
// choice written back, a non-empty description as its 121 record; `info`
// (or null) is freed.
void StoreNewObjectInfo(const Tower* design, NewObjectInfo* info);
// The view origin of a new document: the extents box centred in the window.
void CentreNewDocumentView(void* window, CurrentWindowData& block);
// Adds a Date record (228) under the node holding the local time (a 16-byte
// SYSTEMTIME): the new child's Tower, which the caller releases, or null.
Tower* StampCreationTime(const Tower* node);

// ---- Seams: defined by the frame, drawing, PCB editor, panes and checks ------------

// The program-wide extents box and its reset to 5 .. 50 inches on both axes.
extern pl3::Box GlobalExtentsBox;
void ResetExtentsBox();
// The view origin (x in the low word, y in the high) that centres the
// extents box in the window at the zoom.
std::uint64_t GetCentredViewOrigin(void* window, std::uint32_t zoom);
// Writes the dialog's show-again choice to the registry.
void SaveShowInitialiseWindow(const NewObjectInfo* info);
// The records a new board starts with, from their owners: the board set-up
// (pcb/board_setup.cpp), the layer stack-up for the copper layers
// (ui/layer_stackup.cpp), and the design rule check options and rules
// (drc/drc_options.cpp, drc/drc_rules.cpp).
void CreateDefaultBoardSetup(const Tower* design);
// The default stack-up for that many copper layers, stored under the design
// (when not null) and returned as a new block (std::free; null when out of
// memory).
LayerStackup* BuildDefaultLayerStackup(const Tower* design, std::uint32_t copperLayers);
void WriteDefaultDRCOptions(const Tower* design);
void CreateDefaultDRCRules(const Tower* design);
