// The program's stand-ins for the library editors' work and the datasheet
// hook that the built-in commands ask for (app/command_seams.h) until they
// land: each beeps and changes nothing.
#include "app/command_seams.h"
#include "platform/user.h"

void BeginPadInsertion(HWND) { MessageBeep(0); }
void BeginDesignatorLocatorPlacement(HWND) { MessageBeep(0); }
void SetSchematicSymbolOrigin(HWND) { MessageBeep(0); }
void RunDatasheetLauncher(const char*, std::uint32_t) { MessageBeep(0); }
int RunDatasheetConfiguration() {
  MessageBeep(0);
  return 0;
}
