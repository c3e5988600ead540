// What the editing engine asks of the PCB editor's ratsnest when items come
// and go outside a move: undo and redo report the symbol instances they put
// back or take out, a cancel drops the moving points of a symbol being
// placed. Defined by the PCB editor: the program links the ratsnest of pcb/
// and tests link recording fakes.
#pragma once

#include "geometry/types.h"

struct Tower;

// Empties the active window's changed-net list (frees it, count 0).
void EmptyChangedNets();
// Adds the nets of the instance's pads to the active window's changed-net
// list, sorted and without duplicates.
void MarkSymbolNetsChanged(const Tower* instance);
// Rebuilds the ratsnest members of the nets in the changed-net list and
// frees the ratsnest lines. `redraw`, when given, is widened to take in the
// screen area of every stored line the rebuild took away or made (an empty
// box, low side above high side, takes the first): a moved symbol's old
// lines and crosses go from the view only when that area is redrawn.
void UpdateChangedNetMembers(pl3::Box* redraw);
// Rebuilds the stored ratsnest lines of every net of the active window's
// design and empties the changed-net list (a design rule check's last step).
void RebuildNetMembers();
// Adds the moving ratsnest points of a placed symbol that starts moving.
void AddSymbolMovingPoints(const Tower* symbol);
// Drops the moving ratsnest points of the item.
void RemoveMovingPoints(const Tower* item);
// Frees a window's ratsnest line list (the block's RatsnestLines); null is
// allowed.
void FreeRatsnestLines(void* lines);
