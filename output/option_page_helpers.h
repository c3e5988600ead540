// What the Gerber and print option pages share: reading and setting their
// controls, the property-sheet notes every page answers the same way, and
// the registration of their templates.
#pragma once
#include <cstring>
#include <initializer_list>
#include <string>

#include "output/gerber_pages.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace optionpages {

inline bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
inline void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
inline void Enable(HWND page, int id, bool on) {
  if (HWND control = GetDlgItem(page, id)) EnableWindow(control, on ? TRUE : FALSE);
}

// The control's whole text, however long.
inline std::string Text(HWND page, int id) {
  const int length = GetWindowTextLengthA(GetDlgItem(page, id));
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  GetDlgItemTextA(page, id, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Answers a property-sheet note: activation marks the sheet active, Cancel
// runs `reset` (the page puts back what it changed), OK runs `apply` (the
// page takes its controls in). Other notes are not answered.
template <typename Apply, typename Reset>
INT_PTR Notify(HWND page, LPARAM lParam, Apply apply, Reset reset) {
  const auto* note = reinterpret_cast<const NMHDR*>(lParam);
  if (!note) return FALSE;
  switch (note->code) {
    case PSN_SETACTIVE: OptionPageState().active = 1; break;
    case PSN_RESET:
      OptionPageState().active = 0;
      reset();
      break;
    case PSN_APPLY:
      apply();
      OptionPageState().applied = 1;
      break;
    default: return FALSE;
  }
  SetWindowLongPtr(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

// Registers every template; true when all were.
inline bool RegisterTemplates(std::initializer_list<const DialogTemplate*> templates) {
  bool all = true;
  for (const DialogTemplate* t : templates) all = pl3::RegisterDialogTemplate(t) && all;
  return all;
}

}  // namespace optionpages
