/*
 * Runs the "Configuration" property sheet, whose six pages edit the global Settings block and, on
 * the Keyboard page, a private copy of the command table. A page fills its controls from that data
 * on WM_INITDIALOG, reports user edits to the sheet through PageChanged, and writes the controls
 * back when HandleApplyMessages calls its apply function. Fills run inside FillQuietly, so that
 * the notes the controls send meanwhile do not count as edits. Once the sheet closes with a
 * positive result, ShowConfigurationSheet hands the new values to the backup code and the folder
 * buffers and saves the block.
 */
#include "ui/configuration_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/accelerator_edit.h"
#include "app/accelerators_file.h"
#include "app/command_seams.h"
#include "app/command_table.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/settings_block.h"
#include "app/start_values.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "store/file_dialogs.h"
#include "store/filing_settings.h"
#include "store/netfs_format.h"
#include "ui/property_sheet.h"

namespace {

// ---- Templates ------------------------------------------------------------------------

constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// One row is a label, an edit and a browse button, 20 units below the row before. Index 2 puts the
// label at y 50, the edit at 48 and the button at 47, with the ids edits + 2 and browse + 2.
// PathPageProc gets the index back from those ids, so the rows of a page must be numbered from 0
// without gaps.
#define PATH_ROW(label, index, edits, browse)                                         \
  {"STATIC", -1, label, 7, static_cast<short>(10 + 20 * (index)), 70, 10, SS_LEFT},      \
      {"EDIT", (edits) + (index), "", 80, static_cast<short>(8 + 20 * (index)), 150, 12, kEdit}, \
      {"BUTTON", (browse) + (index), "Browse...", 236, static_cast<short>(7 + 20 * (index)), 44, 14, kPush}

// The row numbers are also the indexes SizeFileField takes, so a row moved or added here needs the
// same change there.
const DialogControl kSizesControls[] = {
    PATH_ROW("Shape", 0, kSizeFileEdits, kSizeFileBrowse),
    PATH_ROW("Pad Stack", 1, kSizeFileEdits, kSizeFileBrowse),
    PATH_ROW("PCB Symbol", 2, kSizeFileEdits, kSizeFileBrowse),
    PATH_ROW("PCB", 3, kSizeFileEdits, kSizeFileBrowse),
    PATH_ROW("Schematic Symbol", 4, kSizeFileEdits, kSizeFileBrowse),
    PATH_ROW("Schematic", 5, kSizeFileEdits, kSizeFileBrowse),
};
// The row numbers are the indexes FolderField takes; both lists must keep the same order.
const DialogControl kDirectoriesControls[] = {
    PATH_ROW("Project", 0, kFolderEdits, kFolderBrowse),
    PATH_ROW("Libraries", 1, kFolderEdits, kFolderBrowse),
    PATH_ROW("Output", 2, kFolderEdits, kFolderBrowse),
    PATH_ROW("Net", 3, kFolderEdits, kFolderBrowse),
    PATH_ROW("Configuration", 4, kFolderEdits, kFolderBrowse),
    PATH_ROW("Data Sheets", 5, kFolderEdits, kFolderBrowse),
    PATH_ROW("3D Models", 6, kFolderEdits, kFolderBrowse),
};
#undef PATH_ROW

// ES_NUMBER only keeps other characters from being typed; the permitted ranges are enforced later,
// in ApplyBackups.
const DialogControl kBackupsControls[] = {
    {"BUTTON", kBackupEnabledBox, "Auto Backup Enabled", 7, 8, 120, 10, kCheck},
    {"STATIC", -1, "Backup Every:", 7, 28, 90, 10, SS_LEFT},
    {"EDIT", kBackupMinutesEdit, "", 100, 26, 40, 12, kEdit | ES_NUMBER},
    {"STATIC", -1, "minutes", 146, 28, 40, 10, SS_LEFT},
    {"STATIC", -1, "Number Of File Backups:", 7, 46, 90, 10, SS_LEFT},
    {"EDIT", kBackupCountEdit, "", 100, 44, 40, 12, kEdit | ES_NUMBER},
};

// Box i shows and sets the kind named by kConsoleKindNames[i]. The labels are written out here
// apart from that table, so a change of order has to be made in both.
const DialogControl kConsoleControls[] = {
    {"BUTTON", -1, "Visible", 7, 4, 130, 116, BS_GROUPBOX},
    {"BUTTON", kConsoleBoxes + 0, "DRC", 14, 16, 110, 10, kCheck},
    {"BUTTON", kConsoleBoxes + 1, "Pelmora2 Import", 14, 28, 110, 10, kCheck},
    {"BUTTON", kConsoleBoxes + 2, "Net Import", 14, 40, 110, 10, kCheck},
    {"BUTTON", kConsoleBoxes + 3, "Gerber Export", 14, 52, 110, 10, kCheck},
    {"BUTTON", kConsoleBoxes + 4, "Net Export", 14, 64, 110, 10, kCheck},
    {"BUTTON", kConsoleBoxes + 5, "General", 14, 76, 110, 10, kCheck},
    {"BUTTON", kConsoleBoxes + 6, "NC Export", 14, 88, 110, 10, kCheck},
    {"BUTTON", kConsoleBoxes + 7, "User", 14, 100, 110, 10, kCheck},
};

const DialogControl kEditingControls[] = {
    {"BUTTON", -1, "Quasi Style Lines", 7, 4, 200, 62, BS_GROUPBOX},
    {"BUTTON", kQuasiEnabledBox, "Enabled", 14, 16, 80, 10, kCheck},
    {"STATIC", -1, "Gap:", 14, 34, 30, 10, SS_LEFT},
    {"EDIT", kQuasiGapEdit, "", 46, 32, 60, 12, kEdit},
    {"COMBOBOX", kQuasiUnitsList, "", 112, 32, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", kConfigureDatasheetsButton, "Configure Datasheets...", 7, 76, 100, 14, kPush},
};

// The list box has no LBS_SORT style, so the commands stay in the order in which FillCommandList
// adds them.
const DialogControl kKeyboardControls[] = {
    {"LISTBOX", kCommandList, "", 7, 7, 150, 156,
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Current Shortcut Key", 164, 7, 116, 10, SS_LEFT},
    {"STATIC", kCurrentKeyText, "", 164, 19, 116, 10, SS_LEFT},
    {"STATIC", -1, "Shared With:", 164, 35, 116, 10, SS_LEFT},
    {"STATIC", kSharedWithText, "", 164, 47, 116, 40, SS_LEFT},
    {"STATIC", -1, "New Shortcut Key", 164, 95, 116, 10, SS_LEFT},
    {"ACCELERATOREDIT", kNewKeyEdit, "", 164, 107, 116, 14, WS_TABSTOP},
    {"BUTTON", kClearKeysButton, "Clear", 164, 127, 50, 14, kPush},
};

#define PAGE_TEMPLATE(id, caption, controls) \
  DialogTemplate { nullptr, id, caption, 0, 0, 286, 170, kPageStyle, controls }
const DialogTemplate kTemplates[] = {
    PAGE_TEMPLATE(kSizesPage, "Default Sizes For Editors", kSizesControls),
    PAGE_TEMPLATE(kDirectoriesPage, "Default Directories", kDirectoriesControls),
    PAGE_TEMPLATE(kBackupsPage, "Backup Options", kBackupsControls),
    PAGE_TEMPLATE(kConsolePage, "Default Types Visible", kConsoleControls),
    PAGE_TEMPLATE(kEditingPage, "Editing Options", kEditingControls),
    PAGE_TEMPLATE(kKeyboardPage, "Keyboard", kKeyboardControls),
};
#undef PAGE_TEMPLATE

// The registration receives the address of each template, which stays valid because the table has
// static storage.
bool RegisterTemplates() {
  for (const DialogTemplate& t : kTemplates) pl3::RegisterDialogTemplate(&t);
  return true;
}
// Objects of one source file are initialised in the order of their definitions, so this must stay
// below kTemplates. The variable exists only to make the registration run at program start.
const bool kRegistered = RegisterTemplates();

// ---- The sheet's shared steps ------------------------------------------------------

// Set when the sheet opens; the first page made centres the sheet on the
// frame and clears it, so that a page made later does not move it again.
bool CentreSheetOnce = false;
// While a page fills its controls, their change notes are not the user's.
bool FillingPage = false;

// Puts both flags back to their starting values, so that a global reset during a fill or before
// the first page leaves neither of them set.
void ResetSheetState() {
  CentreSheetOnce = false;
  FillingPage = false;
}
const bool kResetRegistered = pl3::RegisterGlobalReset(&ResetSheetState);

// Centres the sheet over the frame by their middles: a frame from x 100 to 1100 has its middle at
// 600, so a sheet 400 wide goes to x 400. The flag is cleared before the windows are checked, so
// an attempt that finds no frame is not repeated by a later page.
void CentreSheet(HWND page) {
  if (!CentreSheetOnce) return;
  CentreSheetOnce = false;
  HWND sheet = GetParent(page);
  RECT frame{}, own{};
  if (!sheet || !FrameWindow || !GetWindowRect(FrameWindow, &frame) || !GetWindowRect(sheet, &own)) return;
  const int width = own.right - own.left, height = own.bottom - own.top;
  const int x = (frame.left + frame.right) / 2 - width / 2;
  const int y = (frame.top + frame.bottom) / 2 - height / 2;
  SetWindowPos(sheet, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A dialog procedure's return value only says whether the message was handled. The actual answer
// travels in DWLP_MSGRESULT, and TRUE tells the dialog manager to use it.
INT_PTR Answer(HWND page, LRESULT value) {
  SetWindowLongPtrA(page, DWLP_MSGRESULT, value);
  return TRUE;
}

// PSM_CHANGED marks the page as changed, which enables the sheet's Apply button. Setting an edit's
// text raises EN_CHANGE just as typing does, hence the test of FillingPage.
void PageChanged(HWND page) {
  if (!FillingPage) SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// Fills a page's controls with their change notes ignored.
template <typename Fill>
void FillQuietly(HWND page, Fill fill) {
  // The former value is put back rather than false, so a fill nested in another does not end the
  // outer one's silence.
  const bool was = FillingPage;
  FillingPage = true;
  fill(page);
  FillingPage = was;
}

// The messages every page answers alike. `apply` copies the controls into the
// block; a sibling query with wParam 1 asks for it, and PSN_APPLY runs it and
// then asks every other page.
template <typename Apply>
bool HandleApplyMessages(HWND page, UINT message, WPARAM wParam, LPARAM lParam, Apply apply, INT_PTR& result) {
  // The return value tells the page whether the message is finished; only then is result
  // meaningful. The second argument of apply is true only for PSN_APPLY, and ApplyKeyboard uses it
  // to decide whether to replace the live table.
  switch (message) {
    case kApplyPageMessage:
      apply(page, false);
      result = Answer(page, 0);
      return true;
    case PSM_QUERYSIBLINGS:
      if (wParam == 1) apply(page, false);
      // The answer is 0 for other queries too, because a nonzero answer would stop the sheet from
      // passing the query on to the remaining pages.
      result = Answer(page, 0);
      return true;
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHDR*>(lParam);
      // Other notifications are left to the page itself; the Keyboard page receives its key
      // captures this way.
      if (!note || note->code != PSN_APPLY) return false;
      apply(page, true);
      SendMessageA(GetParent(page), PSM_QUERYSIBLINGS, 1, 0);
      result = Answer(page, PSNRET_NOERROR);
      return true;
    }
    default: return false;
  }
}

// The field takes ownership of the text, which must come from malloc since the next replacement
// frees it. The new text must not point into the old one.
void ReplaceText(char*& field, char* text) {
  std::free(field);
  field = text;
}

// The result is a heap copy the caller frees. A control without text gives an empty copy, so
// callers need no separate path for it.
char* ControlText(HWND page, int id) {
  char* text = GetWindowTextCopy(GetDlgItem(page, id));
  return text ? text : DuplicateString("");
}

// Edits also report focus and scrolling through WM_COMMAND; only a change of the text counts as an
// edit by the user.
bool IsEditChange(WPARAM wParam) { return HIWORD(wParam) == EN_CHANGE; }

std::string TextOf(const char* text) { return text ? text : ""; }

// ---- Sizes and Directories ---------------------------------------------------------

char** SizeFileField(int index) {
  // Returns the address of the field, so the same accessor serves for showing the path and for
  // replacing it. Settings must be set and the index below kSizeFileCount; neither is checked
  // here.
  char** fields[kSizeFileCount] = {&Settings->ShapeSizeFile,  &Settings->PadStackSizeFile,
                                   &Settings->PCBSymbolSizeFile, &Settings->PCBSizeFile,
                                   &Settings->SchematicSymbolSizeFile, &Settings->SchematicSizeFile};
  return fields[index];
}

char** FolderField(int index) {
  // The same arrangement as SizeFileField, in the row order of the Directories page: index 3 is
  // the net folder, index 6 the 3D models.
  char** fields[kFolderCount] = {&Settings->ProjectPath,       &Settings->LibraryPath,  &Settings->OutputPath,
                                 &Settings->NetPath,           &Settings->ConfigurationPath,
                                 &Settings->DatasheetPath,     &Settings->ModelPath3D};
  return fields[index];
}

// Both path pages: one edit per block text, each with its "Browse..." button.
struct PathPage {
  // The ids of the edits and of the buttons each form a run of count consecutive numbers, and
  // field takes the offset within the run.
  int edits, browse, count;
  char** (*field)(int index);
  std::optional<std::string> (*choose)(HWND page);
};

std::optional<std::string> ChooseSizeFile(HWND page) {
  // The filter is a list of label and pattern pairs ended by an empty string. The second \0
  // written here and the literal's own terminator together form that end.
  static constexpr char kFilter[] = "Sizes File (*.P3S)\0*.P3S\0";
  SetupOpenFileName(page, kFilter, nullptr, ConfigurationFolderPath());
  SharedOpenFileName.lpstrTitle = "Select Sizes File";
  return ShowOpenFileDialog(page, nullptr);
}

std::optional<std::string> ChooseFolder(HWND page) { return BrowseForFolder(page, "Select Directory..."); }

constexpr PathPage kSizesPaths{kSizeFileEdits, kSizeFileBrowse, kSizeFileCount, &SizeFileField, &ChooseSizeFile};
constexpr PathPage kFolderPaths{kFolderEdits, kFolderBrowse, kFolderCount, &FolderField, &ChooseFolder};

// The edits show the paths as a person writes them ("/home/ann/boards"); a
// path typed in either form is stored in the program's ("C:\home\ann\boards"),
// and one left as shown keeps its stored text.
INT_PTR PathPageProc(const PathPage& paths, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Everything below dereferences Settings, so without the block the page handles no message at
  // all.
  if (!Settings) return FALSE;
  auto show = [&paths](HWND p) {
    for (int i = 0; i < paths.count; ++i) pl3::SetDlgItemPath(p, paths.edits + i, TextOf(*paths.field(i)));
  };
  auto apply = [&paths, &show](HWND p, bool) {
    for (int i = 0; i < paths.count; ++i) {
      // The stored text goes in as well, since the edit shows it in another form and an untouched
      // edit has to give it back unchanged.
      const std::string path = pl3::GetDlgItemPath(p, paths.edits + i, TextOf(*paths.field(i)));
      ReplaceText(*paths.field(i), DuplicateString(path.c_str()));
    }
    // Shows the stored paths again, so a path typed in the program's form appears in the displayed
    // form after Apply.
    FillQuietly(p, show);
  };
  INT_PTR result = FALSE;
  if (HandleApplyMessages(page, message, wParam, lParam, apply, result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      FillQuietly(page, show);
      CentreSheet(page);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= paths.edits && id < paths.edits + paths.count) {
        if (IsEditChange(wParam)) PageChanged(page);
        return TRUE;
      }
      // The button's offset in its run selects the edit: the button browse + 3 fills the edit
      // edits + 3. A cancelled dialog yields no value, and the edit and the changed mark stay as
      // they were.
      if (id >= paths.browse && id < paths.browse + paths.count && HIWORD(wParam) == BN_CLICKED) {
        if (const std::optional<std::string> chosen = paths.choose(page)) {
          pl3::SetDlgItemPath(page, paths.edits + (id - paths.browse), *chosen);
          PageChanged(page);
        }
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

// ---- Backups ------------------------------------------------------------------------

constexpr std::uint32_t kFewestBackupMinutes = 5;
constexpr std::uint32_t kMostBackupMinutes = 120;
constexpr std::uint32_t kMostBackups = 9;

// Only the minutes depend on the check box; the number of backups can be edited while automatic
// backup is off.
void ShowBackups(HWND page) {
  CheckDlgButton(page, kBackupEnabledBox, Settings->AutoBackupEnabled ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(page, kBackupMinutesEdit), Settings->AutoBackupEnabled != 0);
  SetDlgItemInt(page, kBackupMinutesEdit, Settings->AutoBackupTime, FALSE);
  SetDlgItemInt(page, kBackupCountEdit, Settings->NumberOfBackups, FALSE);
}

void ApplyBackups(HWND page, bool) {
  Settings->AutoBackupEnabled = IsDlgButtonChecked(page, kBackupEnabledBox) == BST_CHECKED ? 1 : 0;
  BOOL number = FALSE;
  const UINT minutes = GetDlgItemInt(page, kBackupMinutesEdit, &number, FALSE);
  // Minutes are brought into 5 to 120: 3 becomes 5 and 500 becomes 120. An empty or unreadable
  // edit leaves number FALSE and the stored time in force.
  if (number) Settings->AutoBackupTime = std::clamp<std::uint32_t>(minutes, kFewestBackupMinutes, kMostBackupMinutes);
  const UINT backups = GetDlgItemInt(page, kBackupCountEdit, &number, FALSE);
  // Only the upper end is limited: 12 becomes 9, while 0 is accepted.
  if (number) Settings->NumberOfBackups = std::min<std::uint32_t>(backups, kMostBackups);
  // Shows the values as stored, so a number that was limited or left out is corrected on the page
  // as well.
  FillQuietly(page, ShowBackups);
}

// ---- Console ------------------------------------------------------------------------

void ShowConsoleFlags(HWND page) {
  // ConsoleVisible is indexed by the kind, not by the box, so the position in kConsoleKindNames
  // must be translated in both directions.
  for (int i = 0; i < 8; ++i) {
    const bool on = Settings->ConsoleVisible[kConsoleKindNames[i].kind] != 0;
    CheckDlgButton(page, kConsoleBoxes + i, on ? BST_CHECKED : BST_UNCHECKED);
  }
}

void ApplyConsoleFlags(HWND page, bool) {
  for (int i = 0; i < 8; ++i)
    Settings->ConsoleVisible[kConsoleKindNames[i].kind] = IsDlgButtonChecked(page, kConsoleBoxes + i) == BST_CHECKED;
}

// ---- Editing ------------------------------------------------------------------------

constexpr const char* kQuasiUnitNames[] = {"Thou", "Inch", "mm", "cm"};

// Also called after an apply, so it has to cope with controls that are already filled.
void ShowEditing(HWND page) {
  const bool enabled = Settings->QuasiTrackEnabled != 0;
  CheckDlgButton(page, kQuasiEnabledBox, enabled ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(page, kQuasiGapEdit), enabled);
  EnableWindow(GetDlgItem(page, kQuasiUnitsList), enabled);
  char gap[64];
  std::snprintf(gap, sizeof gap, "%g", Settings->QuasiTrackGap);
  SetDlgItemTextA(page, kQuasiGapEdit, gap);
  // Without emptying the list first, every apply would add the four units once more.
  SendDlgItemMessageA(page, kQuasiUnitsList, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (int value = 0; value < 4; ++value) {
    const LRESULT item =
        SendDlgItemMessageA(page, kQuasiUnitsList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kQuasiUnitNames[value]));
    // The unit's number is kept with the item, so ApplyEditing does not depend on where the item
    // stands in the list.
    SendDlgItemMessageA(page, kQuasiUnitsList, CB_SETITEMDATA, static_cast<WPARAM>(item), value);
    // A stored unit outside 0 to 3 matches no item, and the first item stays selected.
    if (value == Settings->QuasiTrackUnits) selected = static_cast<int>(item);
  }
  SendDlgItemMessageA(page, kQuasiUnitsList, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The gap as typed when the whole text is a finite decimal number.
std::optional<double> ReadGap(HWND page) {
  char* text = ControlText(page, kQuasiGapEdit);
  char* end = nullptr;
  // strtod leaves end at the first character it could not use. "12.5" ends at the terminator and
  // is accepted, "12.5mm" stops at the m and is refused, and "inf" is read whole but fails
  // isfinite. An empty text never reaches strtod, so end stays null and the result is empty.
  const double value = text && *text ? std::strtod(text, &end) : 0.0;
  const bool whole = end && end != text && *end == '\0' && std::isfinite(value);
  std::free(text);
  return whole ? std::optional<double>(value) : std::nullopt;
}

void ApplyEditing(HWND page, bool) {
  Settings->QuasiTrackEnabled = IsDlgButtonChecked(page, kQuasiEnabledBox) == BST_CHECKED ? 1 : 0;
  // A gap that cannot be read keeps the stored one, which the refill at the end then shows again.
  if (const std::optional<double> gap = ReadGap(page)) Settings->QuasiTrackGap = *gap;
  const LRESULT item = SendDlgItemMessageA(page, kQuasiUnitsList, CB_GETCURSEL, 0, 0);
  if (item != CB_ERR) {
    const LRESULT value = SendDlgItemMessageA(page, kQuasiUnitsList, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
    // The range test also rejects the -1 that a failed item query returns, before the value is
    // narrowed to a byte.
    if (value >= 0 && value < 4) Settings->QuasiTrackUnits = static_cast<std::uint8_t>(value);
  }
  FillQuietly(page, ShowEditing);
}

// ---- Keyboard -----------------------------------------------------------------------

// The page's copy of the command table; the list items carry heap copies of
// the command names.
struct KeyboardState {
  // Changes stay in this copy until they are applied. The page owns it through DWLP_USER, from
  // WM_INITDIALOG to WM_DESTROY.
  CommandTable copy{};
};

// Gives null before WM_INITDIALOG has stored the state and after WM_DESTROY has cleared it, so
// callers test the result.
KeyboardState* KeyboardOf(HWND page) { return reinterpret_cast<KeyboardState*>(GetWindowLongPtrA(page, DWLP_USER)); }

// The sequences must agree in length and order. Two commands without keys are not the same here;
// otherwise all unbound commands would count as sharing a shortcut.
bool SameKeys(const CommandRecord& a, const CommandRecord& b) {
  return a.keyCount == b.keyCount && a.keyCount && a.keyCodes && b.keyCodes &&
         std::equal(a.keyCodes, a.keyCodes + a.keyCount, b.keyCodes);
}

bool SameName(const char* a, const char* b) { return a && b && pl3::EqualsNoCase(a, b); }

// The pointer belongs to the list item and is valid until FreeCommandList. Null means that nothing
// is selected.
const char* SelectedName(HWND page) {
  const LRESULT item = SendDlgItemMessageA(page, kCommandList, LB_GETCURSEL, 0, 0);
  if (item == LB_ERR) return nullptr;
  const LRESULT data = SendDlgItemMessageA(page, kCommandList, LB_GETITEMDATA, static_cast<WPARAM>(item), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<const char*>(data);
}

// Several records can carry one name; the first in table order speaks for all of them when the
// keys are shown.
const CommandRecord* FirstRecordOf(const CommandTable& table, const char* name) {
  for (std::uint32_t i = 0; i < table.count; ++i)
    if (SameName(table.records[i].name, name)) return &table.records[i];
  return nullptr;
}

// The key text of the selected command and the other commands on its keys.
void ShowCommandKeys(HWND page) {
  // Both texts are emptied first, so the early return below leaves nothing of the previously
  // selected command on the page.
  SetDlgItemTextA(page, kCurrentKeyText, "");
  SetDlgItemTextA(page, kSharedWithText, "");
  const KeyboardState* state = KeyboardOf(page);
  const char* name = SelectedName(page);
  const CommandRecord* record = state && name ? FirstRecordOf(state->copy, name) : nullptr;
  if (!record || !record->keyCount || !record->keyCodes) return;
  char* keys = FormatKeyCodes(record->keyCount, record->keyCodes);
  SetDlgItemTextA(page, kCurrentKeyText, keys ? keys : "");
  std::free(keys);
  std::vector<const char*> shared;
  for (std::uint32_t i = 0; i < state->copy.count; ++i) {
    const CommandRecord& other = state->copy.records[i];
    // Records of the selected command itself are passed over, since it does not share its keys
    // with itself. The search below keeps a name with several records from being listed twice.
    if (SameName(other.name, name) || !SameKeys(other, *record)) continue;
    if (std::none_of(shared.begin(), shared.end(), [&](const char* n) { return SameName(n, other.name); }))
      shared.push_back(other.name);
  }
  std::string text;
  for (const char* n : shared) text += (text.empty() ? "" : ", ") + std::string(n);
  SetDlgItemTextA(page, kSharedWithText, text.c_str());
}

void SelectionChanged(HWND page) {
  ShowCommandKeys(page);
  // Removes the keys captured for the previously selected command, so the edit does not show them
  // beside the new one.
  SendDlgItemMessageA(page, kNewKeyEdit, kAccelEditClear, 0, 0);
}

// One list item per command name, in natural caption order.
void FillCommandList(HWND page, const CommandTable& table) {
  std::vector<CommandRecord*> commands;
  commands.reserve(table.count);
  for (std::uint32_t i = 0; i < table.count; ++i) commands.push_back(&table.records[i]);
  // std::unique drops only neighbouring duplicates, so the records must be sorted by name first.
  // The sort is stable, so of several records with one name the earliest in the table is kept.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const CommandRecord* a, const CommandRecord* b) { return CompareCommandNames(a, b) < 0; });
  commands.erase(std::unique(commands.begin(), commands.end(),
                             [](const CommandRecord* a, const CommandRecord* b) { return CompareCommandNames(a, b) == 0; }),
                 commands.end());
  // The name order served only to find duplicates; the list is shown by caption.
  SortCommandsByCaption(commands.data(), static_cast<std::uint32_t>(commands.size()));
  HWND list = GetDlgItem(page, kCommandList);
  for (const CommandRecord* record : commands) {
    const LRESULT item =
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->caption ? record->caption : ""));
    // A negative result is an error code, not an index. Skipping here also avoids making a name
    // copy that no item would own.
    if (item < 0) continue;
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(DuplicateString(record->name ? record->name : "")));
  }
}

// Each item's data is set to 0 once its name is freed, so SelectedName finds null rather than a
// dangling pointer and a second call frees nothing twice.
void FreeCommandList(HWND page) {
  HWND list = GetDlgItem(page, kCommandList);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (data != LB_ERR) std::free(reinterpret_cast<char*>(data));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
}

void BindCapturedKeys(HWND page) {
  KeyboardState* state = KeyboardOf(page);
  const char* name = SelectedName(page);
  KeySequence keys{};
  // The tests run from left to right, so the keys are requested only when there is a command to
  // bind them to. On an early return no key buffer is held.
  if (!state || !name ||
      !SendDlgItemMessageA(page, kNewKeyEdit, kAccelEditGetKeys, 0, reinterpret_cast<LPARAM>(&keys)))
    return;
  SetCommandKeyCodes(&state->copy, name, keys.count, keys.codes);
  // The captured codes belong to this function once the edit has handed them over, and are
  // released after the table has been updated.
  std::free(keys.codes);
  ShowCommandKeys(page);
  PageChanged(page);
}

void ClearSelectedKeys(HWND page) {
  KeyboardState* state = KeyboardOf(page);
  const char* name = SelectedName(page);
  if (!state || !name) return;
  // Zero keys with a null pointer removes the binding. Only the page's copy changes until the
  // sheet is applied.
  SetCommandKeyCodes(&state->copy, name, 0, nullptr);
  ShowCommandKeys(page);
  PageChanged(page);
}

// Writes the copy's bindings; after OK or Apply the copy also becomes the
// live table, with its order and menu index rebuilt.
void ApplyKeyboard(HWND page, bool sheetApply) {
  KeyboardState* state = KeyboardOf(page);
  if (!state) return;
  // A configuration folder of C:\cfg gives C:\cfg\accelerators.txt. The file is written on a
  // sibling query too, while the live table waits for the page's own PSN_APPLY.
  const std::string path = std::string(ConfigurationFolderPath()) + "\\accelerators.txt";
  WriteAcceleratorsFile(&state->copy, path.c_str());
  if (!sheetApply) return;
  // The old table is released before the copy overwrites it, and the sort comes before the menu
  // index so that the index is built from the final order. The page keeps its own copy for further
  // edits.
  FreeCommandTable(&LiveCommandTable);
  CopyCommandTableInto(&LiveCommandTable, &state->copy);
  SortCommandTable();
  BuildCommandMenuIndex();
  SortCommandMenuIndex();
}

// ---- After OK ---------------------------------------------------------------------

void CopyFolderToBuffer(const char* folder, DirectoryBufferKind which) {
  // A folder too long for its buffer leaves the buffer as it was rather than
  // naming a cut, different folder.
  if (!folder || std::strlen(folder) >= static_cast<std::size_t>(kDirectoryBufferSize)) return;
  // The length was found to be below the buffer size, so the text and its terminator, copied by
  // the + 1, fit.
  std::memcpy(DirectoryBuffer(which), folder, std::strlen(folder) + 1);
}

}  // namespace

INT_PTR CALLBACK SizesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PathPageProc(kSizesPaths, page, message, wParam, lParam);
}

INT_PTR CALLBACK DirectoriesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PathPageProc(kFolderPaths, page, message, wParam, lParam);
}

INT_PTR CALLBACK BackupsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Settings) return FALSE;
  INT_PTR result = FALSE;
  if (HandleApplyMessages(page, message, wParam, lParam, &ApplyBackups, result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      FillQuietly(page, ShowBackups);
      CentreSheet(page);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBackupEnabledBox:
          // The state is read from the box, not from Settings, which does not change before the
          // apply.
          EnableWindow(GetDlgItem(page, kBackupMinutesEdit), IsDlgButtonChecked(page, kBackupEnabledBox) == BST_CHECKED);
          PageChanged(page);
          return TRUE;
        case kBackupMinutesEdit:
        case kBackupCountEdit:
          if (IsEditChange(wParam)) PageChanged(page);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

INT_PTR CALLBACK ConsolePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Settings) return FALSE;
  INT_PTR result = FALSE;
  if (HandleApplyMessages(page, message, wParam, lParam, &ApplyConsoleFlags, result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      FillQuietly(page, ShowConsoleFlags);
      CentreSheet(page);
      return TRUE;
    case WM_COMMAND:
      // The boxes occupy eight consecutive ids, so anything outside that run, such as the group
      // box, is left alone.
      if (LOWORD(wParam) < kConsoleBoxes || LOWORD(wParam) >= kConsoleBoxes + 8) return FALSE;
      PageChanged(page);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK EditingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Settings) return FALSE;
  INT_PTR result = FALSE;
  if (HandleApplyMessages(page, message, wParam, lParam, &ApplyEditing, result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      FillQuietly(page, ShowEditing);
      CentreSheet(page);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kQuasiEnabledBox: {
          const bool on = IsDlgButtonChecked(page, kQuasiEnabledBox) == BST_CHECKED;
          EnableWindow(GetDlgItem(page, kQuasiGapEdit), on);
          EnableWindow(GetDlgItem(page, kQuasiUnitsList), on);
          PageChanged(page);
          return TRUE;
        }
        case kQuasiGapEdit:
          if (IsEditChange(wParam)) PageChanged(page);
          return TRUE;
        case kQuasiUnitsList:
          if (HIWORD(wParam) == CBN_SELCHANGE) PageChanged(page);
          return TRUE;
        case kConfigureDatasheetsButton:
          // Opens its own configuration at once; the page is not marked as changed for it.
          RunDatasheetConfiguration();
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// This page works on the command table rather than the Settings block, so it does not test for the
// block; its helpers test for the page state instead.
INT_PTR CALLBACK KeyboardPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  if (HandleApplyMessages(page, message, wParam, lParam, &ApplyKeyboard, result)) return result;
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = new KeyboardState;
      CopyCommandTableInto(&state->copy, &LiveCommandTable);
      // The state must be stored before SelectionChanged runs, because ShowCommandKeys fetches the
      // table copy through the window.
      SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
      FillCommandList(page, state->copy);
      SendDlgItemMessageA(page, kCommandList, LB_SETCURSEL, 0, 0);
      // Selecting an item by message sends no LBN_SELCHANGE, so the key texts of the first command
      // are filled in by a direct call.
      SelectionChanged(page);
      CentreSheet(page);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kCommandList && HIWORD(wParam) == LBN_SELCHANGE) {
        SelectionChanged(page);
        return TRUE;
      }
      if (LOWORD(wParam) == kClearKeysButton && HIWORD(wParam) == BN_CLICKED) {
        ClearSelectedKeys(page);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHDR*>(lParam);
      if (!note || note->idFrom != static_cast<UINT_PTR>(kNewKeyEdit) || note->code != kAccelEditCaptured) return FALSE;
      BindCapturedKeys(page);
      return TRUE;
    }
    case WM_DESTROY: {
      // WM_DESTROY reaches the page before its child windows are destroyed, so the list can still
      // be asked for the names it holds.
      FreeCommandList(page);
      KeyboardState* state = KeyboardOf(page);
      // The pointer is cleared before the state is deleted, so a message arriving later finds
      // null.
      SetWindowLongPtrA(page, DWLP_USER, 0);
      if (state) FreeCommandTable(&state->copy);
      delete state;
      return FALSE;
    }
    default: return FALSE;
  }
}

int ShowConfigurationSheet() {
  (void)kRegistered;
  (void)kResetRegistered;
  if (!Settings) return 0;
  // The entry of null pointers ends the list of pages.
  static const PropertySheetPage kPages[] = {
      {"Sizes", MAKEINTRESOURCE(kSizesPage), &SizesPageProc},
      {"Directories", MAKEINTRESOURCE(kDirectoriesPage), &DirectoriesPageProc},
      {"Backups", MAKEINTRESOURCE(kBackupsPage), &BackupsPageProc},
      {"Console", MAKEINTRESOURCE(kConsolePage), &ConsolePageProc},
      {"Editing", MAKEINTRESOURCE(kEditingPage), &EditingPageProc},
      {"Keyboard", MAKEINTRESOURCE(kKeyboardPage), &KeyboardPageProc},
      {nullptr, nullptr, nullptr},
  };
  CentreSheetOnce = true;
  const INT_PTR result = ShowPropertySheet(FrameWindow, "Configuration", kPages);
  // Cleared again in case no page was created to use it, for example when the sheet could not be
  // opened.
  CentreSheetOnce = false;
  // A cancelled or failed sheet returns 0 and skips the steps below.
  if (result <= 0) return 0;
  SetAutoBackup(Settings->AutoBackupEnabled != 0, Settings->AutoBackupTime);
  SetNumberOfBackups(static_cast<int>(Settings->NumberOfBackups));
  // These five folders have working buffers that are refreshed here; the data sheet and 3D model
  // folders are not copied and stay in Settings alone.
  CopyFolderToBuffer(Settings->ConfigurationPath, ConfigurationFolder);
  CopyFolderToBuffer(Settings->LibraryPath, LibraryFolder);
  CopyFolderToBuffer(Settings->NetPath, NetFolder);
  CopyFolderToBuffer(Settings->OutputPath, OutputFolder);
  CopyFolderToBuffer(Settings->ProjectPath, ProjectFolder);
  SaveSettings(Settings);
  ChangeMenu(1);
  return static_cast<int>(result);
}
