#include "platform/helper_wait.h"

#include <utility>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/session_end.h"
#include "platform/user.h"

namespace pl3 {

namespace {

// How many waits are handing out messages now.
int gHandingOut = 0;

const DialogControl kWaitControls[] = {
    {"STATIC", kHelperWaitTextId, "", 7, 7, 206, 20, SS_LEFT | SS_NOPREFIX},
    {"BUTTON", IDCANCEL, "Cancel", 85, 32, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kWaitBox{nullptr, 0, kHelperWaitCaption, 0, 0, 220, 53,
                              WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER, kWaitControls};

// The box's Cancel (its Enter and Escape too) ends the wait it stands for.
INT_PTR CALLBACK WaitBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(box, GWLP_USERDATA, lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        auto* ended = reinterpret_cast<HelperWaitEnd*>(GetWindowLongPtrA(box, GWLP_USERDATA));
        if (ended && *ended == HelperWaitEnd::kWaiting) *ended = HelperWaitEnd::kCancelled;
      }
      return TRUE;
    case WM_CLOSE: return TRUE;  // only the wait's end takes the box down
    default: return FALSE;
  }
}

bool KeepWaitingCall(void* wait) { return static_cast<HelperWait*>(wait)->KeepWaiting(); }

}  // namespace

HelperWait::HelperWait(std::string helper, std::string subject, bool handsOut)
    : helper_(std::move(helper)), subject_(std::move(subject)), handsOut_(handsOut && gHandingOut == 0),
      start_(MonotonicMilliseconds()), lastLook_(start_) {
  if (handsOut_) ++gHandingOut;
}

HelperWait::~HelperWait() {
  CloseBox();
  if (handsOut_) --gHandingOut;
  // The keys typed meanwhile go to the loop, after what the work that
  // waited posts, unless the program is ending.
  if (ended_ == HelperWaitEnd::kSessionEnded) return;
  for (const MSG& m : typed_)
    if (IsWindow(m.hwnd)) PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
}

ChannelWait HelperWait::Channel() { return ChannelWait{&KeepWaitingCall, this}; }

bool HelperWait::KeepWaiting() {
  if (ended_ != HelperWaitEnd::kWaiting) return false;
  const std::int64_t now = MonotonicMilliseconds();
  if (handsOut_ && now - lastLook_ >= kChannelWaitLookMs) {
    lastLook_ = now;
    HandOut();
    if (ended_ == HelperWaitEnd::kWaiting && !box_ && now - start_ >= kHelperWaitBoxDelayMs) ShowBox();
  }
  if (ended_ == HelperWaitEnd::kWaiting && SessionEndRequested()) {
    // The frame gets the session's end before the wait ends, so that its
    // backups are written before the work that waited unwinds.
    if (handsOut_) HandOutSessionEnd();
    if (ended_ == HelperWaitEnd::kWaiting) ended_ = HelperWaitEnd::kSessionEnded;
  }
  return ended_ == HelperWaitEnd::kWaiting;
}

std::string HelperWait::EndText(HelperWaitEnd end, const std::string& helper) {
  switch (end) {
    case HelperWaitEnd::kCancelled: return "the wait for " + helper + " was cancelled";
    case HelperWaitEnd::kSessionEnded: return "the session ended while " + helper + " worked";
    default: return {};
  }
}

// Takes the next message of the window and range; a quit (the program
// ending, its backups written) goes on to the loops outside and ends the
// wait.
bool HelperWait::Take(MSG& m, HWND window, UINT first, UINT last) {
  if (ended_ != HelperWaitEnd::kWaiting || !PeekMessageA(&m, window, first, last, PM_REMOVE)) return false;
  if (m.message != WM_QUIT) return true;
  PostQuitMessage(static_cast<int>(m.wParam));
  ended_ = HelperWaitEnd::kSessionEnded;
  return false;
}

// One look at the queue: the session's end, the user's input, the box's own
// messages, the paints.
void HelperWait::HandOutSessionEnd() {
  MSG m;
  while (Take(m, nullptr, WM_ENDSESSION, WM_ENDSESSION)) DispatchMessageA(&m);
}

void HelperWait::HandOut() {
  MSG m;
  HandOutSessionEnd();
  TakeInput();
  while (box_ && IsWindow(box_) && Take(m, box_, 0, 0))
    if (!IsDialogMessageA(box_, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  // A window that never validates cannot hold the wait here: a few rounds.
  for (int round = 0; round < 16 && Take(m, nullptr, WM_PAINT, WM_PAINT); ++round) DispatchMessageA(&m);
}

// Escape ends the wait wherever it is pressed; the box takes its own clicks;
// keys typed are kept for the loop (those that reach the box only because
// it took the keyboard, for the window it took it from), other clicks
// dropped.
void HelperWait::TakeInput() {
  const UINT ranges[3][2] = {
      {WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK}, {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}};
  MSG m;
  for (const auto& range : ranges)
    while (Take(m, nullptr, range[0], range[1])) {
      const bool typed = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST && m.wParam != VK_ESCAPE;
      const bool forBox = box_ && (m.hwnd == box_ || IsChild(box_, m.hwnd));
      if (forBox && typed && focusBefore_ && IsWindow(focusBefore_)) {
        m.hwnd = focusBefore_;
        typed_.push_back(m);
      } else if (forBox) {
        if (!IsDialogMessageA(box_, &m)) {
          TranslateMessage(&m);
          DispatchMessageA(&m);
        }
      } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
        ended_ = HelperWaitEnd::kCancelled;
      } else if (typed && m.hwnd) {
        typed_.push_back(m);
      }
    }
}

void HelperWait::ShowBox() {
  focusBefore_ = GetFocus();
  box_ = CreateDialogIndirectParamA(nullptr, &kWaitBox, GetActiveWindow(), &WaitBoxProc,
                                    reinterpret_cast<LPARAM>(&ended_));
  if (!box_) return;
  const std::string text = "Waiting for " + helper_ + (subject_.empty() ? std::string() : ": " + subject_);
  SetDlgItemTextA(box_, kHelperWaitTextId, text.c_str());
  ShowWindow(box_, SW_SHOW);
  UpdateWindow(box_);
}

void HelperWait::CloseBox() {
  if (!box_) return;
  if (IsWindow(box_)) DestroyWindow(box_);
  box_ = nullptr;
  if (focusBefore_ && IsWindow(focusBefore_)) SetFocus(focusBefore_);
}

}  // namespace pl3
