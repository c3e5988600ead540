// The mouse road held still through a dialog that a command runs over what
// is in hand (the size and layer choosers): whatever the mouse does while the
// dialog is up, when it closes the pointer is back where the view last saw it
// and the mouse moves left waiting are dropped, so the item in hand, the
// track being drawn or the selection stays where it was until the hand moves
// it again.
#pragma once
#include "geometry/types.h"
#include "platform/win_types.h"

struct CurrentWindowData;

class MouseHeldThroughDialog {
 public:
  explicit MouseHeldThroughDialog(HWND view);
  ~MouseHeldThroughDialog();
  MouseHeldThroughDialog(const MouseHeldThroughDialog&) = delete;
  MouseHeldThroughDialog& operator=(const MouseHeldThroughDialog&) = delete;

 private:
  HWND view_;
  CurrentWindowData* window_;
  pl3::Point pixel_;  // the view's last mouse pixel
  pl3::Point world_;  // and the world point the mouse road took from it
};
