/*
 * Shows a notice whose caption, text and flag bit come from a caller's block, and offers two ways
 * on: OK, which can record in the registry that the notice is no longer wanted, and a button that
 * leads to the size configuration. The block's address travels as the dialog parameter into
 * DWLP_USER, where the OK step finds it again; the dialog is modal, so the block need only live as
 * long as the call. The configure button is handled before the shared OK/Cancel procedure sees the
 * message.
 */
#include "app/invalid_size_dialog.h"

#include "app/core_utilities.h"
#include "edit/engine_seams.h"
#include "app/registry_values.h"
#include "app/size_dialog_seams.h"
#include "edit/window_data.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/responder.h"

namespace {

const DialogControl kInvalidSizeControls[] = {
    {"STATIC", kInvalidSizeText, "", 7, 7, 200, 20, SS_LEFT},
    {"BUTTON", kInvalidSizeNeverAgain, "Do not &prompt in the future.", 7, 32, 200, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 40, 50, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kInvalidSizeConfigure, "Configure Sizes", 110, 50, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kInvalidSizeDlg{nullptr, kInvalidSizeDialogId, "Invalid Size", 0, 0, 214, 72,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kInvalidSizeControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kInvalidSizeDlg);

const InvalidSizeBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<const InvalidSizeBlock*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// Sets the bit in "Flags"; nothing when the key cannot be opened.
void StopFurtherNotices(std::uint32_t bit) {
  HKEY key = nullptr;
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  // The bit is added to those already stored, so the other bits stay set: 0x4 with bit 0x1 becomes
  // 0x5.
  const DWORD flags = ReadRegistryDword(key, "Flags", 0) | bit;
  RegSetValueEx(key, "Flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
  RegCloseKey(key);
}

bool HasSizeLists(std::uint32_t editorKind) {
  switch (editorKind) {
    case kEditorPcb: case kEditorShape: case kEditorPcbSymbol: case kEditorPadStack:
    case kEditorSchematicSymbol: case kEditorSchematic:
      return true;
    default:
      return false;
  }
}

void ConfigureSizes(HWND dialog) {
  // EndDialog only marks the dialog for closing, so the rest still runs inside its procedure; the
  // size dialog is owned by the frame window, not by the dialog that is ending.
  EndDialog(dialog, 1);
  CurrentWindowData* window = ActiveWindowData;
  if (!window) return;
  CancelCurrentOperation(static_cast<HWND>(window->Window), window);
  if (HasSizeLists(window->editorKind)) ShowConfigureSizesDialog(FrameWindow);
}

// A beep, the caption and text from the block, the box cleared.
INT_PTR InitialiseNotice(HWND dialog, LPARAM parameter) {
  const auto* block = reinterpret_cast<const InvalidSizeBlock*>(parameter);
  SetWindowLongPtr(dialog, DWLP_USER, parameter);
  MessageBeep(MB_ICONEXCLAMATION);
  if (block && block->caption) SetWindowText(dialog, block->caption);
  // A missing block or text leaves the notice empty; a missing caption keeps the template's
  // "Invalid Size".
  SetDlgItemText(dialog, kInvalidSizeText, block && block->text ? block->text : "");
  CheckDlgButton(dialog, kInvalidSizeNeverAgain, BST_UNCHECKED);
  return TRUE;
}

void AcceptNotice(HWND dialog) {
  const InvalidSizeBlock* block = BlockOf(dialog);
  if (block && IsDlgButtonChecked(dialog, kInvalidSizeNeverAgain) == BST_CHECKED) StopFurtherNotices(block->flagBit);
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kNoticeSteps{&InitialiseNotice, &AcceptNotice};

}  // namespace

INT_PTR CALLBACK InvalidSizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kInvalidSizeConfigure) {
    ConfigureSizes(dialog);
    return TRUE;
  }
  return pl3::OkCancelDialogProc(kNoticeSteps, dialog, message, wParam, lParam);
}

INT_PTR ShowInvalidSizeDialog(HWND owner, const InvalidSizeBlock& block) {
  (void)kRegistered;
  return DialogBoxParam(nullptr, MAKEINTRESOURCE(kInvalidSizeDialogId), owner, &InvalidSizeDlgProc,
                        reinterpret_cast<LPARAM>(&block));
}
