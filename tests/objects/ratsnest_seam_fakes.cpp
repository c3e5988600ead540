// The board ratsnest that the editing engine and the drawing code call
// (edit/ratsnest_seams.h, edit/placing_seams.h, edit/key_command_seams.h,
// edit/picking_tool_seams.h, draw/ghost_seams.h, draw/display_list_seams.h):
// the design objects' tests keep no ratsnest and draw none.
#include "draw/display_list_seams.h"
#include "draw/ghost_seams.h"
#include "edit/key_command_seams.h"
#include "edit/picking_tool_seams.h"
#include "edit/placing_seams.h"
#include "edit/ratsnest_seams.h"

void EmptyChangedNets() {}
void MarkSymbolNetsChanged(const Tower*) {}
void UpdateChangedNetMembers(pl3::Box*) {}
void RemoveMovingPoints(const Tower*) {}
void AddSymbolMovingPoints(const Tower*) {}
void FreeRatsnestLines(void*) {}
void UpdateMovingPoints() {}
void RefreshRatsnestLines() {}
void CollectMovingPointNets() {}
void AddInstanceToRatsnest(const Tower*, const Tower*) {}
void DrawRatsnestLines(void*) {}
void DrawInstanceRatsnestEnds(void*, const Tower*, pl3::Point) {}
void DrawNetRatsnest(const Tower*) {}
void ShowHideRatsnestNode(HWND, ButtonRecord*, int) {}
void ShowHideRatsnestBySymbol(HWND, ButtonRecord*, int) {}
