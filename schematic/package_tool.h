// The Package Symbol tools (2351, and 2442 in gate): a click packages the
// unpackaged schematic symbol under the cursor through a pop-up, or
// unpackages a packaged one. PackageSymbolAtCursor is declared with the
// engine's tools (edit/engine_seams.h).
#pragma once

struct Tower;

// What a click's hit packages: the symbol record (32) of the hit itself, or
// of the Schematic Symbol (30) above a hit attribute locator (20). Null when
// the hit is neither; `*plainBeep` is set when the locator's symbol lacks the
// record (the plain beep), cleared otherwise. The caller releases the result.
Tower* PackageTargetOfHit(const Tower* hit, int* plainBeep);
// The tool's work on the symbol (30) once found: unpackages a packaged one,
// else shows the pop-up (in-gate when asked), then clears the schematic's
// undo history and redraws the active view.
void PackageOrUnpackageSymbol(void* window, const Tower* symbol, bool inGate);
