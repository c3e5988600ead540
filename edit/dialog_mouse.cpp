#include "edit/dialog_mouse.h"

#include "edit/window_data.h"
#include "platform/user.h"

MouseHeldThroughDialog::MouseHeldThroughDialog(HWND view)
    : view_(view), window_(ActiveWindowData), pixel_{}, world_{} {
  if (!window_) return;
  pixel_ = window_->MousePixel;
  world_ = window_->MouseWorld;
}

MouseHeldThroughDialog::~MouseHeldThroughDialog() {
  // A dialog that closed the window, or made another one current, leaves
  // nothing to hold.
  if (!window_ || window_ != ActiveWindowData || !IsWindow(view_)) return;
  window_->MousePixel = pixel_;
  window_->MouseWorld = world_;
  POINT screen{pixel_.x, pixel_.y};
  ClientToScreen(view_, &screen);
  SetCursorPos(screen.x, screen.y);
  // The warp's own move and every move made over the dialog: the mouse road
  // takes up from the pixel and world point it had.
  MSG queued{};
  while (PeekMessage(&queued, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
  }
}
