// FrameControlWithBorder: a list-box border round a dialog's control (one
// dialog frames its grid with it). The frame is a STATIC under the control
// whose procedure paints the border; the control moves inside it.
#include "platform/user_constants.h"
#include "ui/cell_box.h"
#include "ui/themed_drawing.h"

namespace {

LRESULT CALLBACK BorderProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(frame, GWLP_USERDATA));
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    RECT rc;
    GetClientRect(frame, &rc);
    DrawThemedListBorder(frame, dc, &rc);
    EndPaint(frame, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return original ? CallWindowProcA(original, frame, message, wParam, lParam) : DefWindowProcA(frame, message, wParam, lParam);
}

}  // namespace

HWND FrameControlWithBorder(HWND dialog, HWND control) {
  if (!dialog || !control || !IsWindow(control)) return nullptr;
  RECT outer;
  GetWindowRect(control, &outer);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&outer), 2);
  HWND frame = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, outer.left, outer.top,
                               outer.right - outer.left, outer.bottom - outer.top, dialog, nullptr, nullptr, nullptr);
  if (!frame) return nullptr;
  const LONG_PTR original = SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BorderProc));
  SetWindowLongPtrA(frame, GWLP_USERDATA, original);
  RECT local{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  RECT inner;
  GetThemedInnerRect(frame, &local, &inner);
  // The frame lies under the control, which moves into its inside.
  SetWindowPos(frame, control, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(control, nullptr, outer.left + inner.left, outer.top + inner.top, inner.right - inner.left,
               inner.bottom - inner.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(frame, nullptr, TRUE);
  return frame;
}
