// The edit mode a window holds while a modal library dialog runs over it.
// Free of the mode headers, so that files using either set of mode names
// (edit/edit_modes.h, objects/editor_modes.h) can include it.
#pragma once
#include <cstdint>

// Mode_ModalLibraryDialog of edit/edit_modes.h.
constexpr std::uint8_t kModalLibraryDialogMode = 89;

// Holds a window's edit mode at 89 while a modal library dialog runs over
// the window, so that its clicks and keys reach no tool, and gives the mode
// it had back when the dialog is done (also when a dialog opens inside
// another).
class ModalLibraryDialogMode {
 public:
  explicit ModalLibraryDialogMode(std::uint8_t* mode) : mode_(mode), saved_(mode ? *mode : std::uint8_t{0}) {
    if (mode_) *mode_ = kModalLibraryDialogMode;
  }
  ~ModalLibraryDialogMode() {
    if (mode_) *mode_ = saved_;
  }
  ModalLibraryDialogMode(const ModalLibraryDialogMode&) = delete;
  ModalLibraryDialogMode& operator=(const ModalLibraryDialogMode&) = delete;

 private:
  std::uint8_t* mode_;
  std::uint8_t saved_;
};
