// The pad stack's extra clearance dialog (1055): the same solder resist and
// paste mask amounts as the Gerber "Extra Clearance" page, kept in the pad
// stack's own record 30037. Its own file: the pad stack editor's tests fake
// RunExtraClearanceDialog.
#include <cstring>
#include <span>

#include "library/pad_stack_seams.h"
#include "output/gerber_pages.h"
#include "platform/dialogs.h"
#include "platform/user.h"

namespace {

constexpr int kExtraClearanceDialogId = 1055;

const DialogTemplate kExtraClearanceDialog{nullptr,
                                           kExtraClearanceDialogId,
                                           "Extra Clearance",
                                           0,
                                           0,
                                           245,
                                           100,
                                           DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                           std::span(kExtraClearanceControls, kExtraClearanceDialogControlCount)};
const bool kRegistered = pl3::RegisterDialogTemplate(&kExtraClearanceDialog);

const Tower* DialogPadStack(HWND dialog) {
  return reinterpret_cast<const Tower*>(GetWindowLongPtr(dialog, DWLP_USER));
}

bool SameClearance(const ExtraClearance& a, const ExtraClearance& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Ends with 1 when OK stored a record that differs from the one shown, 0
// when nothing changed (Cancel, closing, or OK on the same values).
INT_PTR CALLBACK ExtraClearanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      ShowExtraClearance(dialog, ReadExtraClearance(reinterpret_cast<const Tower*>(lParam)));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const Tower* padStack = DialogPadStack(dialog);
          const ExtraClearance chosen = ReadExtraClearanceControls(dialog);
          const bool changed = !SameClearance(chosen, ReadExtraClearance(padStack));
          if (changed) StoreExtraClearance(padStack, chosen);
          EndDialog(dialog, changed ? 1 : 0);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR RunExtraClearanceDialog(HWND owner, const Tower* padStack) {
  (void)kRegistered;
  if (!padStack) return 0;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kExtraClearanceDialogId), owner,
                                         &ExtraClearanceDlgProc, reinterpret_cast<LPARAM>(padStack));
  return result > 0 ? result : 0;
}
