// Loading a shape from a library for placement: the chooser, the refusal of
// shapes that have not passed their check, the question about a
// discontinuous shape on copper, and the loaded shape made the item that
// hangs on the cursor. LoadShapeForInsertion and ReloadShapeInsertion are
// declared for the editing engine in edit/placing_seams.h; RemapPlaneNets for
// the netlist import in pcb/netlist_import.h.
#pragma once
#include "platform/win_types.h"

struct Tower;

// The completion record's failure bit of a shape that is not one piece.
constexpr unsigned kShapeDiscontinuous = 1u << 23;

// Lets the user choose an item of the type ("shape") and loads it under the
// parent: a new Tower on the loaded definition, or null (nothing chosen, the
// check not passed, or the question about copper answered No).
Tower* LoadShapeDefinition(HWND window, const Tower* parent, const char* itemType);
// The checks a loaded shape passes before it is placed: a shape without a
// passed check is refused, a discontinuous one on a copper current layer asks
// the question (Yes/No); a refused copy is deleted unless filing found it
// already open. The shape with its sizes frozen, or null.
Tower* AcceptLoadedShape(HWND window, Tower* shape, bool alreadyOpen, const char* discontinuousQuestion);
// Makes the loaded shape what the active window places: the insertion filled
// under the placement transform, the shape hanging on the cursor by its origin.
void SetShapeInsertion(const Tower* shape);
