// The program's stand-ins for the design rule checks of library items
// (app/command_seams.h) until they land: each beeps and checks nothing; a
// symbol is not reported as passed.
#include "app/command_seams.h"
#include "platform/user.h"

int ShowDocumentDRCFailures(HWND, const Tower*) {
  MessageBeep(0);
  return 0;
}
int PerformSymbolDRC(HWND, const Tower*) {
  MessageBeep(0);
  return 0;
}
