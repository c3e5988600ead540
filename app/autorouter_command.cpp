// The autorouter entries of the PCB Tools menu (2582 Configure..., 2583
// Export Design..., 2584 Import Routes..., 2661 Protect All Routes, 2663
// Unprotect All Routes, 2664 Delete Unprotected Routes). The program has no
// autorouter, and without one "protected" marks nothing: each entry says so
// and changes nothing. Its own file: the hub's tests fake it.
#include "app/frame_operation_seams.h"
#include "platform/user.h"

extern const char kNoAutorouterText[] = "Pelmora3 has no autorouter: route the board with the track tools.";

int RunAutorouterCommand(UINT, HWND child) {
  MessageBeep(0);
  MessageBox(child, kNoAutorouterText, "Autorouter", MB_OK | MB_ICONINFORMATION);
  return 0;
}
