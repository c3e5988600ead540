// The program's stand-ins for the schematic symbol editor's work and the datasheet
// hook that the built-in commands ask for (app/command_seams.h) until they
// land: each beeps and changes nothing.
#include "app/command_seams.h"
#include "platform/user.h"

void RunDatasheetLauncher(const char*, std::uint32_t) { MessageBeep(0); }
int RunDatasheetConfiguration() {
  MessageBeep(0);
  return 0;
}
