/*
 * Turns the failure word of a completion record into what the user reads, and lets three of its
 * bits be set to ignore, warning or error. ShowItemCheckResults runs the dialog, whose procedure
 * fills the list as it opens, and ItemCheckBitSeverity decides for a set bit whether it is an
 * error, a warning or left out. Heading and list share that decision, so they agree on whether
 * anything failed. Both use the masks stored in the record, while the options page reads and
 * writes the global ItemCheckErrorMask and ItemCheckWarningMask.
 */
#include "drc/item_check_results.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/configuration_options.h"
#include "app/command_seams.h"
#include "edit/engine_seams.h"
#include "edit/library_check.h"
#include "edit/library_check_seams.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/frame_seams.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

// The index is the bit number in failureBits, so the order is fixed: bit 6 (0x40) is the mix of
// pad kinds, bit 7 (0x80) the duplicate names. A text inserted in the middle would shift the
// meaning of each bit after it.
const char* const ItemCheckFailureTexts[kItemCheckFailureCount] = {
    "Not all copper is connected",
    "Not all layers are defined",
    "Contact between pads",
    "The defined origin is outside the bounds of the copper",
    "No designator has been defined",
    "Both surfaces have been used for surface mount pads",
    "Mix of surface mount and through hole pads",
    "Duplicate pad names exist",
    "Missing requested duplicated pad",
    "No copper has been defined",
    "The origin must touch top copper",
    "No plated hole has been placed on a PTH pad",
    "Pin attributes have been defined that have no corresponding pin",
    "Attributes have been placed too far from the bounds of the symbol",
    "Not all pins have been placed",
    "Not all pins contain pin numbers",
    "At least one pin does not contain a Gate, Function or Global Net",
    "Footprint symbol not found",
    "Unable to parse footprint",
    "Package is incompatible with footprint symbol",
    "Could not open library containing footprint",
    "Duplicate pins exist in definition",
    "At least one pin does not contain a Gate or Function",
    "Not all shapes are connected",
    "Padstack is missing a solder resist layer",
    "Padstack is missing a paste mask layer",
};

// The ids run ignore, warning, error and must stay consecutive within a row, because
// LoadSymbolDRCOptions hands the first and last to CheckRadioButton as a range.
const SymbolDRCOptionRow kSymbolDRCOptionRows[3] = {
    {0x40, 600, 601, 602},  // "Surface mount and through hole pads"
    {0x20, 603, 604, 605},  // "Surface mount on both sides"
    {0x8, 609, 610, 611},   // "Origin outside symbol boundary"
};

namespace {

// LBS_USETABSTOPS makes the list expand the tab that FillItemCheckResultList puts after the
// severity word, so the texts line up. WS_HSCROLL takes effect through the horizontal extent set
// there.
const DialogControl kResultControls[] = {
    {"STATIC", kItemCheckFirstText, "", 7, 7, 266, 10, SS_LEFT},
    {"LISTBOX", kItemCheckResultList, "", 7, 20, 266, 90,
     LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP},
    {"STATIC", kItemCheckSecondText, "", 7, 114, 266, 10, SS_LEFT},
    {"BUTTON", IDOK, "OK", 167, 130, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 223, 130, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kResultDlg{"SaveDRCInfoDlg", 0, "DRC Results", 0, 0, 280, 151,
                                DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kResultControls};
// Registers the template during static initialisation, so that ShowItemCheckResults can open it by
// name.
const bool kResultDlgRegistered = pl3::RegisterDialogTemplate(&kResultDlg);

HWND ActiveDocumentWindow() {
  // Null while there is no MDI client window, which leaves the dialog without an owner.
  return MDIClientWindow ? reinterpret_cast<HWND>(SendMessage(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

}  // namespace

INT_PTR CALLBACK ItemCheckResultDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* block = reinterpret_cast<const ItemCheckResultBlock*>(lParam);
      // Without a block or record there is nothing to list; ending with 0 makes the caller see the
      // same result as Cancel.
      if (!block || !block->record) {
        MessageBox(dialog, "SaveDRCInfoDlg called without LParam", "Error", MB_OK);
        EndDialog(dialog, 0);
        return TRUE;
      }
      SetDlgItemText(dialog, kItemCheckFirstText, block->firstText ? block->firstText : "");
      SetDlgItemText(dialog, kItemCheckSecondText, block->secondText ? block->secondText : "");
      FillItemCheckResultList(dialog, GetDlgItem(dialog, kItemCheckResultList), *block->record);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default: return FALSE;
  }
}

// The error test comes first, so a bit set in both masks is an error. With errorMask 0x40 and
// warningMask 0x60, bit 6 gives Error and bit 5 (0x20) gives Warning, provided
// kItemCheckAlwaysErrors does not hold bit 5.
ItemCheckSeverity ItemCheckBitSeverity(int bit, std::uint32_t errorMask, std::uint32_t warningMask) {
  const std::uint32_t mask = 1u << bit;
  if ((errorMask | kItemCheckAlwaysErrors) & mask) return ItemCheckSeverity::Error;
  if (warningMask & mask) return ItemCheckSeverity::Warning;
  return ItemCheckSeverity::None;
}

int CountListedItemCheckFailures(const CompletionInfoRecord& record) {
  int listed = 0;
  for (int bit = 0; bit < kItemCheckFailureCount; ++bit)
    if ((record.failureBits & (1u << bit)) &&
        ItemCheckBitSeverity(bit, record.errorMask, record.warningMask) != ItemCheckSeverity::None)
      ++listed;
  return listed;
}

const char* ItemCheckHeading(const CompletionInfoRecord& record) {
  return CountListedItemCheckFailures(record) > 0 ? kItemCheckFailedText : nullptr;
}

void FillItemCheckResultList(HWND dialog, HWND list, const CompletionInfoRecord& record) {
  if (!list) return;
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  HDC dc = GetViewDC(dialog);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0));
  // The list's own font has to be selected before measuring, or the width would belong to another
  // font. The previous object is kept so it can be put back before the context is released.
  HGDIOBJ kept = dc && font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA metrics{};
  // Falls back to 8 pixels a character when there is no context or no metrics.
  const LONG averageWidth = dc && GetTextMetricsA(dc, &metrics) ? metrics.tmAveCharWidth : 8;
  std::size_t longest = 0;
  int added = 0;
  auto add = [&](const char* line) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    longest = std::max(longest, std::strlen(line));
    ++added;
  };
  for (int bit = 0; bit < kItemCheckFailureCount; ++bit) {
    if (!(record.failureBits & (1u << bit))) continue;
    const ItemCheckSeverity severity = ItemCheckBitSeverity(bit, record.errorMask, record.warningMask);
    if (severity == ItemCheckSeverity::None) continue;
    char line[128];
    std::snprintf(line, sizeof line, "%s \t- %s", severity == ItemCheckSeverity::Error ? "Error" : "Warning",
                  ItemCheckFailureTexts[bit]);
    add(line);
  }
  // Failures that the masks ignore add no line, so a record with bits set can still read as
  // passed, just as ItemCheckHeading returns null for it.
  if (record.failureBits == 0 || added == 0) add("DRC Passed");
  // An estimate from characters times average width, with the tab counted as one character: "Error
  // \t- No copper has been defined" has 35, so at width 8 the extent is 280.
  SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(longest * static_cast<std::size_t>(averageWidth)), 0);
  if (kept) SelectObject(dc, kept);
  if (dc) ReleaseViewDC(dialog, dc);
}

int ShowItemCheckResults(const CompletionInfoRecord& record, const char* firstText, const char* secondText) {
  (void)kResultDlgRegistered;
  // The block may live on the stack because DialogBoxParam returns only after the dialog has
  // ended. Comparing with 1 also turns a failure to open the dialog into 0.
  ItemCheckResultBlock block{firstText, secondText, &record};
  return DialogBoxParam(nullptr, "SaveDRCInfoDlg", ActiveDocumentWindow(), &ItemCheckResultDlgProc,
                        reinterpret_cast<LPARAM>(&block)) == 1
             ? 1
             : 0;
}

// ---- "Symbol DRC Options" -----------------------------------------------------------------

void LoadSymbolDRCOptions(HWND page) {
  for (const SymbolDRCOptionRow& row : kSymbolDRCOptionRows) {
    // Error wins when both masks hold the bit, as in ItemCheckBitSeverity; a bit in neither mask
    // selects Ignore.
    const int checked = (ItemCheckErrorMask & row.bit)     ? row.error
                        : (ItemCheckWarningMask & row.bit) ? row.warning
                                                           : row.ignore;
    CheckRadioButton(page, row.ignore, row.error, checked);
  }
}

void SaveSymbolDRCOptions(HWND page) {
  for (const SymbolDRCOptionRow& row : kSymbolDRCOptionRows) {
    const bool error = IsDlgButtonChecked(page, row.error) == BST_CHECKED;
    const bool warning = IsDlgButtonChecked(page, row.warning) == BST_CHECKED;
    // Both masks are rewritten for the row's bit alone. Choosing Warning for 0x8 turns an error
    // mask of 0x48 into 0x40 and adds 0x8 to the warning mask; Ignore clears the bit in both.
    ItemCheckErrorMask = error ? ItemCheckErrorMask | row.bit : ItemCheckErrorMask & ~row.bit;
    ItemCheckWarningMask = warning ? ItemCheckWarningMask | row.bit : ItemCheckWarningMask & ~row.bit;
  }
}
