// The program's stand-in for the check report (app/command_seams.h) until the
// design rule checker lands: a beep, and nothing is listed.
#include "app/command_seams.h"
#include "platform/user.h"

int ShowDRCFailures(std::uint32_t, std::uint32_t, std::uint32_t) {
  MessageBeep(0);
  return 0;
}
