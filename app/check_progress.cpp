#include "app/check_progress.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/queue_status.h"
#include "platform/sync.h"
#include "platform/user.h"

int PumpDialogMessages(HWND dialog) {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit belongs to the program's own loop: put it back, and stop the
      // run as its Cancel button would, so that the program can end.
      PostQuitMessage(static_cast<int>(message.wParam));
      if (dialog && IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 1;
    }
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

bool ProgressClock::Due() {
  const DWORD now = GetTickCount();
  if (started && now - last < kProgressRepaintInterval) return false;
  started = true;
  last = now;
  return true;
}

int PumpWhenDue(HWND dialog, ProgressClock& clock, int barId, std::uint32_t position) {
  if (!dialog) return 0;
  if (clock.Due()) {
    SendMessageA(dialog, kProgressSetPosition, static_cast<WPARAM>(barId), static_cast<LPARAM>(position));
  } else if (!GetQueueStatus(QS_POSTMESSAGE)) {
    return 0;
  }
  return PumpDialogMessages(dialog);
}
