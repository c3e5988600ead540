// The attribute editors of the selected schematic symbol, opened by the
// frame's commands; each takes the command id and the active editor window
// (null when there is none) and returns 1 when the design changed.
#pragma once
#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

// 2336: the selected symbol's own attributes ("Edit Symbol Instance
// Attributes"); a symbol still being placed is placed first. An OK is one
// undo step, "Edit symbol attributes", in which a packaged symbol's package
// instance takes what changed (and its other symbols follow).
int EditSelectedSymbolAttributes(UINT id, HWND child);
// 2337: the attributes of the selected symbol's package instance, an OK one
// undo step in which the instance's symbols take them; refused with "This
// symbol has not been packaged yet." when it has none.
int EditSelectedPackageAttributes(UINT id, HWND child);
// 2356: the global pin editor of the selected symbol's package; refused as
// 2337, and with "No global nets exist for this package." when the package
// has no pins on global nets.
int EditSelectedPackageGlobalPins(UINT id, HWND child);

// Edit Attributes on a symbol of the window's design, as 2336 runs it: an
// OK is one undo step and the package instance takes what changed in the
// symbol's inheritable attributes; the view is redrawn. 1 when the symbol
// changed.
// A board's symbol instance gives the dialog the caption "Edit Symbol
// Attributes" (a schematic symbol's is "Edit Symbol Instance Attributes").
// AS_IT_WAS, when given, is the symbol as the undo step gives it back: a
// copy made before rows were added to it for the dialog to show. IN_STEP,
// when given, runs after an OK inside the same undo step (the symbol and the
// step's number), for the changes that follow from the edit.
int EditSymbolAttributesWithUndo(HWND child, CurrentWindowData* w, const Tower* symbol,
                                 const char* caption = "Edit Symbol Instance Attributes",
                                 const Tower* asItWas = nullptr,
                                 void (*inStep)(const Tower* symbol, std::uint32_t step) = nullptr);
// The package instance of the symbol (the caller releases it), or null after
// "This symbol has not been packaged yet." or, when the package must have
// pins on global nets and has none, "No global nets exist for this
// package." (both captioned "Error").
Tower* CheckedPackageOfSymbol(const Tower* symbol, const Tower* design, bool needsGlobalNets);

// The first primary selection of the window that is a symbol, as a Tower of
// its own on the item in the design (the caller releases it), or null.
Tower* FirstSelectedSymbol(const CurrentWindowData& w);
// The package instance that a packaged symbol's record (11015) names, under
// the symbol's schematic (or the design), or null. The caller releases it.
Tower* PackageInstanceOf(const Tower* symbol, const Tower* design);
