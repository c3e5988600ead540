#include "app/check_progress.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/queue_status.h"
#include "platform/session_end.h"
#include "platform/sync.h"
#include "platform/user.h"

namespace {
// Presses the run's Cancel button (its button 2), as the user would.
void CancelRun(HWND dialog) {
  if (dialog && IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
}  // namespace

int PumpDialogMessages(HWND dialog) {
  // Once the session ends the run stops at once, and what the end posted is
  // left to the program's own loop: the backups are written there, not from
  // inside a check that has the design half worked.
  if (pl3::SessionEndRequested()) {
    CancelRun(dialog);
    return 1;
  }
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit belongs to the program's own loop: put it back, and stop the
      // run as its Cancel button would, so that the program can end.
      PostQuitMessage(static_cast<int>(message.wParam));
      CancelRun(dialog);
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
  } else if (!GetQueueStatus(QS_POSTMESSAGE) && !pl3::SessionEndRequested()) {
    return 0;
  }
  return PumpDialogMessages(dialog);
}
