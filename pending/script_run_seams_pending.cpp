// The program's stand-in for the script runner (app/script_seams.h) until the
// scripting module's runner lands: a beep, and no script runs.
#include "app/script_seams.h"
#include "platform/user.h"

int RunScriptFile(const char*) {
  MessageBeep(0);
  return 0;
}
