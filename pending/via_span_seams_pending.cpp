// The program's stand-in for "Edit Via" until the via dialogs land: a beep,
// and the span stays as it was.
#include "app/via_span_seams.h"
#include "platform/user.h"

int ShowEditViaDlg(HWND, std::uint8_t*) {
  MessageBeep(0);
  return 0;
}
