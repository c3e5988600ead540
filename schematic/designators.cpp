/*
 * Finds free designators and lets the user choose one, judging each candidate against the package
 * instances of the current schematic. One walk over those instances serves both the in-use test
 * and the search for the next free number. The dialog splits the given designator, offers its
 * number for editing and joins prefix and number again on OK. Its callbacks share a single state
 * object through a global pointer, which is set only while the modal dialog runs.
 */
#include "schematic/designators.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/attribute_services.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

std::string Format(const std::string& prefix, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  return prefix + digits;
}

// Allocated with malloc, so the receiver must release it with free; null when the allocation
// fails.
char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Calls visit(designator) for the designator of every package instance of
// the current schematic.
template <typename Visit>
void ForEachDesignator(Visit visit) {
  // Without a current schematic nothing is visited, so no designator counts as in use and the
  // search for a free one stops at 1.
  Tower* schematic = CurrentSchematic();
  Tower* instances = schematic ? GetChildTower(schematic, Type_PackageInstance) : nullptr;
  while (instances && FindNextEntity(instances)) {
    if (const char* name = GetAttributeValue(instances, kAttributeDesignatorName)) visit(name);
  }
  ReleaseTower(&instances);
  ReleaseTower(&schematic);
}

// ---- The dialog ----------------------------------------------------------------

const DialogControl kControls[] = {
    {"STATIC", kDesignatorPrefixId, "", 7, 9, 60, 10, SS_RIGHT},
    {"EDIT", kDesignatorNumberId, "", 70, 7, 60, 12, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 20, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 80, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{"DESIGNATORDLG", 0, "Designator", 0, 0, 140, 50,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

struct DesignatorDialog {
  std::string prefix;
  int number = 0;
  bool hasNumber = false;
  std::string result;
};
// Points at the state on AskDesignator's stack, so it is valid only until DialogBoxParam returns;
// the callbacks use it without a null check.
DesignatorDialog* g_dialog = nullptr;
void ResetDesignatorDialog() { g_dialog = nullptr; }
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetDesignatorDialog);

INT_PTR Initialise(HWND dialog, LPARAM) {
  SetDlgItemText(dialog, kDesignatorPrefixId, g_dialog->prefix.c_str());
  SetDlgItemText(dialog, kDesignatorNumberId, g_dialog->hasNumber ? std::to_string(g_dialog->number).c_str() : "");
  SetFocus(GetDlgItem(dialog, kDesignatorNumberId));
  SendDlgItemMessage(dialog, kDesignatorNumberId, EM_SETSEL, 0, -1);
  // FALSE tells Windows that the focus was set here; TRUE would let it move the focus to the
  // default control.
  return FALSE;
}

// The number in the edit control; false unless it is all digits and fits.
bool ReadNumber(HWND dialog, int* number) {
  char text[32] = {};
  GetDlgItemText(dialog, kDesignatorNumberId, text, sizeof text);
  if (!text[0]) return false;
  long value = 0;
  for (const char* p = text; *p; ++p) {
    // ES_NUMBER blocks typed letters but not pasted ones, so each character is still checked. The
    // cast matters because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    value = value * 10 + (*p - '0');
    if (value > INT_MAX) return false;
  }
  *number = static_cast<int>(value);
  return true;
}

void Accept(HWND dialog) {
  int number = 0;
  if (!ReadNumber(dialog, &number)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Built from the parsed value, so leading zeros vanish: prefix "R" with "007" entered gives
  // "R7".
  const std::string designator = Format(g_dialog->prefix, number);
  if (IsDesignatorInUse(designator.c_str())) {
    const std::string text = "The designator " + designator + " is in use, try another designator";
    MessageBox(dialog, text.c_str(), "Pelmora3", MB_OK);
    return;
  }
  g_dialog->result = designator;
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kSteps{&Initialise, &Accept};

INT_PTR CALLBACK DesignatorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kSteps, dialog, message, wParam, lParam);
}

}  // namespace

int IsDesignatorInUse(const char* designator) {
  if (!designator) return 0;
  int used = 0;
  // The visitor cannot stop the walk; once a match is found, the remaining names are passed over
  // without a comparison.
  ForEachDesignator([&](const char* name) { used = used || pl3::EqualsNoCase(name, designator); });
  return used;
}

char* NextFreeDesignator(const char* prefix) {
  const std::string head = prefix ? prefix : "";
  // Names are copied first so that the instances are walked once, not once per candidate. With R1,
  // r2 and R4 in use, R1 and R2 are taken and the result is R3.
  std::vector<std::string> used;
  ForEachDesignator([&](const char* name) { used.emplace_back(name); });
  // Among n designators one of 1 .. n + 1 is free.
  for (int n = 1;; ++n) {
    const std::string candidate = Format(head, n);
    bool taken = false;
    for (const std::string& name : used) taken = taken || pl3::EqualsNoCase(name.c_str(), candidate.c_str());
    if (!taken) return HeapText(candidate);
  }
}

int SplitDesignator(const char* designator, std::string* prefix, int* number) {
  const std::string text = designator ? designator : "";
  // Becomes the index of the first trailing digit: for "U12" it moves from 3 to 1, giving prefix
  // "U" and number 12. "U12A" has no trailing digit, so it stays whole.
  std::size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  *number = 0;
  if (digits == text.size()) {
    *prefix = text;
    return 0;
  }
  *prefix = text.substr(0, digits);
  long value = 0;
  // Saturates instead of overflowing: below 214748364 another digit always fits in an int, and
  // from there on a further digit yields INT_MAX, which then stays.
  for (std::size_t i = digits; i < text.size(); ++i) value = value < INT_MAX / 10 ? value * 10 + (text[i] - '0') : INT_MAX;
  *number = static_cast<int>(value > INT_MAX ? INT_MAX : value);
  return 1;
}

char* AskDesignator(HWND owner, const char* designator) {
  (void)kRegistered;
  DesignatorDialog state;
  state.hasNumber = SplitDesignator(designator, &state.prefix, &state.number) == 1;
  g_dialog = &state;
  const INT_PTR result = DialogBoxParam(nullptr, "DESIGNATORDLG", owner, &DesignatorDlgProc, 0);
  g_dialog = nullptr;
  // Only Accept ends the dialog with 1, after storing the result; any other return value gives
  // null.
  return result == 1 ? HeapText(state.result) : nullptr;
}
