// The program's stand-in for the schematic symbol insertion that a symbol
// dragged from the Component Bin asks for (ui/bin_editor_seams.h), until it
// lands: it beeps and begins nothing.
#include "platform/user.h"
#include "ui/bin_editor_seams.h"

int LoadAndInsertSymbol(HWND, const Tower*, const Tower*) {
  MessageBeep(MB_ICONEXCLAMATION);
  return 0;
}
