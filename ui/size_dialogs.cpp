/*
 * Lets the user edit a window's table of sizes in a property sheet, edit a single size, or choose
 * one from a list. The sheet and the chooser both work on EditedSizeTable, a copy of the window's
 * table, so changes wait there until they are applied. ShowConfigureSizesDialog marks the used
 * sizes, takes the copy, fills gSheet and opens the pages; the page commands change the copy and
 * call PageChanged, and PSN_APPLY runs ApplySheet. The copy is one global, so the sheet and the
 * chooser must not be open at the same time.
 */
#include "ui/size_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/dialog_fields.h"
#include "app/dialog_header.h"
#include "app/key_fields.h"
#include "app/start_values.h"
#include "edit/window_data.h"
#include "objects/active_window.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/size_files.h"
#include "objects/size_remap.h"
#include "objects/size_steps.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/file_checks.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "store/file_dialogs.h"
#include "store/tower.h"
#include "ui/column_sets.h"
#include "ui/property_sheet.h"

// Holds a table while the sheet or the chooser runs. FreeEditedTable deletes it, so a pointer to
// one of its lists or entries must not be kept beyond the dialog.
SizeTable* EditedSizeTable = nullptr;

namespace {

// ---- Units and the edited table ------------------------------------------------------

const char* const kUnitLongNames[4] = {"Thou", "Inch", "Millimetre", "Centimetre"};
// Stored length units in one thou, inch, millimetre and centimetre, in the order of the names
// above. The factors agree with each other: 1000 * 36576 and 25.4 * 1440000 both give the inch,
// 36576000.
constexpr std::int64_t kUnitFactors[4] = {36576, 36576000, 1440000, 14400000};

// An entry's unit as an index into the tables above; anything else reads as thou.
std::uint32_t UnitOf(const SizeEntry& entry) { return entry.unit < 4 ? entry.unit : 0; }

// Lists that keep halves of widths and diameters.
bool KeepsHalves(std::uint32_t kind) { return kind != SizeKind_Rectangles && kind != SizeKind_Fonts; }
// These kinds use value2 as well as value1: they get the options dialog with two value fields, and
// SameSize compares both values.
bool HasTwoValues(std::uint32_t kind) { return kind == SizeKind_Rectangles || kind == SizeKind_Vias; }

// What the open sheet works for.
struct SizeSheet {
  // Borrowed, not owned: the window that was active when the sheet opened. It is null while no
  // sheet is open, which makes LoadSizes and ApplySheet return at once.
  CurrentWindowData* window = nullptr;
  std::uint32_t* currentSizes = nullptr;  // a schematic's record of current size indices
  // Set by PageChanged and cleared by ApplySheet, so a second apply with no change in between does
  // nothing.
  bool changed = false;
};
// One record serves all pages of the sheet, since each page is a separate dialog that knows no
// more than its own list kind.
SizeSheet gSheet;

void FreeEditedTable() {
  delete EditedSizeTable;
  EditedSizeTable = nullptr;
}

// Brings both globals back to the state they have when no dialog is open.
void ResetSizeDialogs() {
  FreeEditedTable();
  gSheet = SizeSheet{};
}
const bool gResetRegistered = pl3::RegisterGlobalReset(&ResetSizeDialogs);

// The old copy is freed before the new one is made, so the source must not be EditedSizeTable
// itself. The copy's ownership passes from the smart pointer to the global, and FreeEditedTable
// ends it.
void FillEditedTable(const SizeTable& source) {
  FreeEditedTable();
  EditedSizeTable = CopySizeTable(source).release();
}

// Null when no table is being edited or the kind is out of range, so callers test the result
// before they use it. The pointer leads into the copy and ends with it.
SizeList* EditedList(std::uint32_t kind) {
  return EditedSizeTable && kind < kSizeKindCount ? &(*EditedSizeTable)[kind] : nullptr;
}

// ---- Columns ------------------------------------------------------------------------

// The object type whose column set a list kind shows (its list kind for the
// remembered widths is the same number); 0 for Dots, whose widths are not kept.
int ColumnObjectType(std::uint32_t kind) {
  switch (kind) {
    case SizeKind_Lines: return 1;
    case SizeKind_Circles: return 3;
    case SizeKind_Rectangles: return 6;
    case SizeKind_Holes: return 7;
    case SizeKind_Vias: return 17;
    case SizeKind_Fonts: return 5;
    default: return 0;
  }
}

// The kinds with a column set share the remembered widths of their object type. Dots have none, so
// their header is built here with fixed fractions of the list's width.
bool SetUpColumns(HWND dialog, int listId, int headerId, std::uint32_t kind) {
  if (const int type = ColumnObjectType(kind)) return SetUpSizeListColumns(dialog, listId, headerId, type);
  // Dots: Name, Width, Unit, inserted each in front of the one before.
  static const char* const kDotTitles[] = {"Unit", "Width", "Name"};
  static const float kDotFractions[] = {1.0f, 0.15f, 0.3f};
  if (!CreateDialogHeader(dialog, listId, headerId)) return false;
  RECT list{};
  GetWindowRect(GetDlgItem(dialog, listId), &list);
  std::free(InsertProportionalColumns(dialog, headerId, list.right - list.left, 3, kDotTitles, kDotFractions));
  return true;
}

// Keeps the widths the user dragged for the run.
void RememberColumnWidths(HWND dialog, int headerId, std::uint32_t kind) {
  const int listKind = ColumnObjectType(kind);
  if (listKind) StoreHeaderColumnWidths(dialog, headerId, ColumnLayoutSlot(listKind));
}

// Called when a dialog is destroyed. The widths were already stored by RememberColumnWidths while
// the user dragged; for Dots there is no slot and nothing happens.
void SaveRememberedWidths(std::uint32_t kind) {
  if (const int listKind = ColumnObjectType(kind)) SaveColumnWidths(listKind);
}

// A header's notification that a column changed width: remember it and redraw the list.
bool OnHeaderNotify(HWND dialog, const NMHDR* note, int headerId, int listId, std::uint32_t kind) {
  // A dialog gets WM_NOTIFY from other senders too, such as the property sheet with PSN_APPLY.
  // Returning false for those lets the caller go on to look at them.
  if (!note || static_cast<int>(note->idFrom) != headerId) return false;
  if (note->code != HDN_ITEMCHANGED && note->code != HDN_ENDTRACK) return false;
  RememberColumnWidths(dialog, headerId, kind);
  // The cells are placed by the header's current widths when a row is drawn, so the whole list
  // must be repainted after a change.
  InvalidateRect(GetDlgItem(dialog, listId), nullptr, TRUE);
  return true;
}

// ---- Rows ---------------------------------------------------------------------------

std::string LengthText(std::int64_t value, const SizeEntry& entry) {
  // The buffer holds the widest result: the largest 64-bit value divided by the smallest factor,
  // 36576, has 15 digits before the point, which leaves plenty of the 48 characters.
  char text[48];
  // Divides the stored length by its unit's factor: 720000 in millimetres gives 720000 / 1440000,
  // shown as 0.500.
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(value) / static_cast<double>(kUnitFactors[UnitOf(entry)]));
  return text;
}

// A key that is not a letter or a digit is cleared when its row is drawn.
std::string KeyText(SizeEntry& entry) {
  // The test for 128 comes first, so isalnum is asked about ASCII codes alone. The entry is
  // changed, not just its text, which is why the drawing code takes entries by non-const
  // reference.
  if (entry.key && !(entry.key < 128 && std::isalnum(entry.key))) entry.key = 0;
  if (!entry.key) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "'%c'", entry.key);
  return text;
}

// The cells of a row, left to right, as the list's columns show them.
std::vector<std::string> RowCells(SizeEntry& entry, std::uint32_t kind) {
  // Widths and diameters are stored as halves, so they are doubled for display. A 10 thou line is
  // stored as 182880 and shown as 2 * 182880 / 36576 = 10.000. Rectangles and fonts are stored
  // whole and are not doubled.
  const std::int64_t half = 2;
  // The order of the cells must match the order of the header's columns, because DrawSizeRow pairs
  // them by position. A font row has four cells, a via row six and a dot row three.
  std::vector<std::string> cells{entry.name};
  switch (kind) {
    case SizeKind_Fonts:
      cells.push_back(std::to_string(entry.value1));
      break;
    case SizeKind_Rectangles:
      cells.push_back(LengthText(entry.value1, entry));
      cells.push_back(LengthText(entry.value2, entry));
      break;
    // The two values appear in the reverse of their stored order: value2, the copper, comes before
    // value1, the hole.
    case SizeKind_Vias:  // Outer (the copper), then Inner (the hole)
      cells.push_back(LengthText(half * entry.value2, entry));
      cells.push_back(LengthText(half * entry.value1, entry));
      break;
    default:
      cells.push_back(LengthText(half * entry.value1, entry));
      break;
  }
  if (kind != SizeKind_Fonts) cells.push_back(kUnitLongNames[UnitOf(entry)]);
  // Dots stop after the unit, since their header has just the Name, Width and Unit columns.
  if (kind == SizeKind_Dots) return cells;
  cells.push_back(entry.flags & kSizeEntryOn ? "On" : "");
  cells.push_back(KeyText(entry));
  return cells;
}

// Draws one owner-drawn row for both the pages and the chooser. Selection wins over the mark: a
// marked row shows the button-face colour just while it is not selected.
void DrawSizeRow(const DRAWITEMSTRUCT& draw, HWND header, SizeEntry& entry, std::uint32_t kind, bool marked) {
  const bool selected = (draw.itemState & ODS_SELECTED) != 0;
  RECT row = draw.rcItem;
  // FillRect takes a system colour in place of a brush when it is given as the colour's index plus
  // one.
  FillRect(draw.hDC, &row,
           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(
               (selected ? COLOR_HIGHLIGHT : marked ? COLOR_BTNFACE : COLOR_WINDOW) + 1)));
  // The device context belongs to the list box, so the background mode and text colour are put
  // back after the cells are drawn.
  const int oldMode = SetBkMode(draw.hDC, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(draw.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const std::vector<std::string> cells = RowCells(entry, kind);
  // Without a header no cells are drawn, and the row keeps its background alone.
  const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  int x = row.left;
  // Stops at the shorter of the two counts, so a header with more columns than the row has cells
  // cannot read past the end of the vector.
  for (int i = 0; i < columns && i < static_cast<int>(cells.size()); ++i) {
    HDITEM item{};
    item.mask = HDI_WIDTH;
    SendMessageA(header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    // Leaves two pixels free on each side of the column. A text that is too long ends in an
    // ellipsis inside this box.
    RECT cell{x + 2, row.top, x + item.cxy - 2, row.bottom};
    DrawTextA(draw.hDC, cells[static_cast<std::size_t>(i)].c_str(), -1, &cell,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    x += item.cxy;
  }
  SetTextColor(draw.hDC, oldColour);
  SetBkMode(draw.hDC, oldMode);
  if (draw.itemState & ODS_FOCUS) DrawFocusRect(draw.hDC, &row);
}

// Gives LB_ERR, which is -1, when no row is selected; callers treat a negative row as no choice.
int SelectedRow(HWND dialog, int listId) {
  return static_cast<int>(SendDlgItemMessage(dialog, listId, LB_GETCURSEL, 0, 0));
}

// ---- Size Options --------------------------------------------------------------------

struct SizeOptionsBlock {
  // The caller's entry. AcceptOptions writes it once, after all checks have passed, so Cancel or a
  // refused value leaves it as it was.
  SizeEntry* entry;
  std::uint32_t kind;
};

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DialogControl kOneValueControls[] = {
    {"STATIC", -1, "Name", 7, 9, 40, 8, SS_LEFT},
    {"EDIT", kSizeOptionsName, "", 50, 7, 120, 12, kEdit},
    {"STATIC", kSizeOptionsLabel, "", 7, 25, 40, 8, SS_LEFT},
    {"EDIT", kSizeOptionsValue, "", 50, 23, 60, 12, kEdit},
    {"STATIC", -1, "Unit", 7, 41, 40, 8, SS_LEFT},
    {"COMBOBOX", kSizeOptionsUnit, "", 50, 39, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Key Stroke", 7, 57, 40, 8, SS_LEFT},
    {"EDIT", kSizeOptionsKey, "", 50, 55, 30, 12, kEdit},
    {"BUTTON", kSizeOptionsActive, "Size Active", 7, 72, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 30, 90, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// ShowSizeOptionsDialog asks for the template by this name, so the two strings must stay the same.
const DialogTemplate kOneValueDlg{"SIZEOPTIONSDLG", 0, "Size Options", 0, 0, 180, 112,
                                  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kOneValueControls};

// The same control identifiers as in the one-value dialog, with a second label and field added, so
// one dialog procedure serves both.
const DialogControl kTwoValueControls[] = {
    {"STATIC", -1, "Name", 7, 9, 40, 8, SS_LEFT},
    {"EDIT", kSizeOptionsName, "", 50, 7, 120, 12, kEdit},
    {"STATIC", kSizeOptionsLabel, "", 7, 25, 40, 8, SS_LEFT},
    {"EDIT", kSizeOptionsValue, "", 50, 23, 60, 12, kEdit},
    {"STATIC", kSizeOptionsLabel2, "", 7, 41, 40, 8, SS_LEFT},
    {"EDIT", kSizeOptionsValue2, "", 50, 39, 60, 12, kEdit},
    {"STATIC", -1, "Unit", 7, 57, 40, 8, SS_LEFT},
    {"COMBOBOX", kSizeOptionsUnit, "", 50, 55, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Key Stroke", 7, 73, 40, 8, SS_LEFT},
    {"EDIT", kSizeOptionsKey, "", 50, 71, 30, 12, kEdit},
    {"BUTTON", kSizeOptionsActive, "Size Active", 7, 88, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 30, 106, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 106, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTwoValueDlg{"SIZEOPTIONSDLG2PARAMS", 0, "Size Options", 0, 0, 180, 128,
                                  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kTwoValueControls};
const bool kOptionsRegistered = pl3::RegisterDialogTemplate(&kOneValueDlg) && pl3::RegisterDialogTemplate(&kTwoValueDlg);

// Names the value fields for the kind. For vias the first field is the hole's diameter and the
// second the copper's, in the order of value1 and value2, unlike the list's columns.
void LabelValues(HWND dialog, std::uint32_t kind) {
  const char* first = "Diameter";
  const char* second = nullptr;
  switch (kind) {
    case SizeKind_Lines: first = "Width"; break;
    case SizeKind_Rectangles: first = "Width"; second = "Length"; break;
    case SizeKind_Vias: first = "Diameter"; second = "Copper"; break;
    case SizeKind_Fonts: first = "Font Size"; break;
    default: break;
  }
  SetDlgItemText(dialog, kSizeOptionsLabel, first);
  // The second label exists just in the two-value template, and the kinds that set a text here are
  // the ones HasTwoValues picks.
  if (second) SetDlgItemText(dialog, kSizeOptionsLabel2, second);
}

void ShowOptions(HWND dialog, const SizeEntry& entry, std::uint32_t kind) {
  LabelValues(dialog, kind);
  SetDlgItemText(dialog, kSizeOptionsName, entry.name);
  const std::int64_t factor = kUnitFactors[UnitOf(entry)];
  // The fields show full widths and diameters, while the entry keeps halves for all kinds but
  // rectangles and fonts. ReadValues divides by two again on the way back.
  const std::int64_t scale = KeepsHalves(kind) ? 2 : 1;
  if (kind == SizeKind_Fonts) {
    SetDlgItemText(dialog, kSizeOptionsValue, std::to_string(entry.value1).c_str());
  } else {
    SetDlgItemLength(dialog, kSizeOptionsValue, scale * entry.value1, factor, 3);
    if (HasTwoValues(kind)) SetDlgItemLength(dialog, kSizeOptionsValue2, scale * entry.value2, factor, 3);
  }
  // Font sizes carry no length unit: the combo gets kSizeUnitNone and is disabled below, and
  // AcceptOptions leaves the entry's unit alone for them.
  FillUnitsCombo(dialog, kSizeOptionsUnit, kind == SizeKind_Fonts ? kSizeUnitNone : UnitOf(entry), 0);
  EnableWindow(GetDlgItem(dialog, kSizeOptionsUnit), kind != SizeKind_Fonts);
  if (entry.key) SetDlgItemKeyChar(dialog, kSizeOptionsKey, entry.key);
  else SetDlgItemText(dialog, kSizeOptionsKey, "None");
  MakeKeyCharField(dialog, kSizeOptionsKey);
  CheckDlgButton(dialog, kSizeOptionsActive, entry.flags & kSizeEntryOn ? BST_CHECKED : BST_UNCHECKED);
  // Dots have a fixed name, no key and no on/off choice, so the user can change no more than the
  // diameter and the unit.
  if (kind == SizeKind_Dots)
    for (int id : {kSizeOptionsActive, kSizeOptionsKey, kSizeOptionsName}) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// "None" in any case clears the key; otherwise the character between the quotes.
std::uint8_t ReadKey(HWND dialog) {
  char text[16] = {};
  GetDlgItemText(dialog, kSizeOptionsKey, text, sizeof text);
  // Accepts exactly three characters, a quote on either side of one: 'W' gives the code of W. A
  // text of another form, such as None or an empty field, gives 0 for no key.
  if (std::strlen(text) == 3 && text[0] == '\'' && text[2] == '\'') return static_cast<std::uint8_t>(text[1]);
  return 0;
}

// A failing check: its message under "Error", the focus on its field.
bool Refuse(HWND dialog, int field, const char* text) {
  // The message box is modal, so the focus moves to the field after it has closed. The whole text
  // is then selected, ready to be typed over.
  ShowMessageEx(dialog, text, "Error", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, field));
  SendDlgItemMessage(dialog, field, EM_SETSEL, 0, -1);
  // The result is fixed so that a check can report and leave ReadValues in one return statement.
  return false;
}

// Compared with halves: 8 * 36576000 is 292608000, which stands for a full width of 16 inches.
constexpr std::int64_t kLargestHalf = 292608000;  // 8 inches: half of 16
// Compared with rectangle sides, which are stored whole. At 585216000 it still fits in the 32-bit
// values of an entry, so the casts after the checks lose nothing.
constexpr std::int64_t kLargestLength = 585216000;  // 16 inches
// Equals 0.01 mm (14400 / 1440000). Against a half it means a diameter of at least 0.02 mm;
// against a rectangle's side it means 0.01 mm.
constexpr std::int64_t kSmallestSize = 14400;
constexpr std::int64_t kLargestFont = 4096;

// Reads and checks the values into the entry; false (after the message) on the first failing check.
bool ReadValues(HWND dialog, SizeEntry& entry, std::uint32_t kind) {
  // The factor comes from the entry's unit, so the caller must store the chosen unit in the entry
  // before it calls. The other way round, the typed numbers would be read in the old unit.
  const double factor = static_cast<double>(kUnitFactors[UnitOf(entry)]);
  if (kind == SizeKind_Fonts) {
    // Fonts are plain numbers, so they are read with a factor of 1 and take part in none of the
    // length checks.
    const std::int64_t points = GetDlgItemScaledValue(dialog, kSizeOptionsValue, 1);
    if (points > kLargestFont) return Refuse(dialog, kSizeOptionsValue, "Font cannot be bigger than 4096 points");
    if (points < 1) return Refuse(dialog, kSizeOptionsValue, "Font size cannot be set to 0");
    entry.value1 = static_cast<std::int32_t>(points);
    return true;
  }
  const std::int64_t first = GetDlgItemScaledValue(dialog, kSizeOptionsValue, factor);
  if (kind == SizeKind_Rectangles) {
    const std::int64_t length = GetDlgItemScaledValue(dialog, kSizeOptionsValue2, factor);
    // Both sides are tested before either is stored, and the first failing check decides the
    // message and the field that gets the focus.
    if (first > kLargestLength) return Refuse(dialog, kSizeOptionsValue, "Width cannot be greater than 16 inches");
    if (first < kSmallestSize) return Refuse(dialog, kSizeOptionsValue, "Width is too small");
    if (length > kLargestLength) return Refuse(dialog, kSizeOptionsValue2, "Length cannot be greater than 16 inches");
    if (length < kSmallestSize) return Refuse(dialog, kSizeOptionsValue2, "Length is too small");
    entry.value1 = static_cast<std::int32_t>(first);
    entry.value2 = static_cast<std::int32_t>(length);
    return true;
  }
  // From here on the typed value is a full diameter or width and is halved for storage: 0.5 mm is
  // read as 720000 and kept as 360000. Integer division drops an odd last unit.
  const std::int64_t half = first / 2;
  if (kind == SizeKind_Vias) {
    const std::int64_t copper = GetDlgItemScaledValue(dialog, kSizeOptionsValue2, factor) / 2;
    if (half > kLargestHalf)
      return Refuse(dialog, kSizeOptionsValue, "Hole diameter cannot be greater than 16 inches");
    if (half < kSmallestSize) return Refuse(dialog, kSizeOptionsValue, "Diameter is too small");
    if (copper > kLargestHalf)
      return Refuse(dialog, kSizeOptionsValue2, "Copper diameter cannot be greater than 16 inches");
    // Equal diameters pass. The copper needs no test for being too small, since it is at least as
    // large as a hole that has already passed that test.
    if (copper < half)
      return Refuse(dialog, kSizeOptionsValue2, "Hole diameter cannot be larger than the copper diameter");
    entry.value1 = static_cast<std::int32_t>(half);
    entry.value2 = static_cast<std::int32_t>(copper);
    return true;
  }
  // Lines, circles, holes and dots share this last branch. They differ in nothing but the word
  // used in the messages.
  const bool lines = kind == SizeKind_Lines;
  if (half > kLargestHalf)
    return Refuse(dialog, kSizeOptionsValue,
                  lines ? "Width cannot be greater than 16 inches" : "Diameter cannot be greater than 16 inches");
  if (half < kSmallestSize) return Refuse(dialog, kSizeOptionsValue, lines ? "Width is too small" : "Diameter is too small");
  entry.value1 = static_cast<std::int32_t>(half);
  return true;
}

// Works on a copy of the entry, so a value that ReadValues refuses leaves the caller's entry
// untouched and the dialog open for correction.
void AcceptOptions(HWND dialog, const SizeOptionsBlock& block) {
  SizeEntry entry = *block.entry;
  char name[kSizeNameSize] = {};
  GetDlgItemText(dialog, kSizeOptionsName, name, sizeof name);
  SetSizeEntryName(entry, name);
  // The mask keeps the unit within 0 to 3, the range of the unit tables. It has to be set before
  // ReadValues, which scales the typed numbers by it.
  if (block.kind != SizeKind_Fonts) entry.unit = static_cast<std::uint8_t>(GetUnitsComboSelection(dialog, kSizeOptionsUnit, UnitOf(entry)) & 3);
  entry.key = ReadKey(dialog);
  // Changes the on bit alone; the other flags, the in-use mark among them, pass through from the
  // original entry.
  entry.flags = IsDlgButtonChecked(dialog, kSizeOptionsActive) == BST_CHECKED ? entry.flags | kSizeEntryOn
                                                                               : entry.flags & ~kSizeEntryOn;
  if (!ReadValues(dialog, entry, block.kind)) return;
  *block.entry = entry;
  // The result 1 is what ShowSizeOptionsDialog takes for OK.
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK SizeOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* block = reinterpret_cast<const SizeOptionsBlock*>(lParam);
      // The block lives on the stack of ShowSizeOptionsDialog, which waits until this modal dialog
      // ends, so the stored pointer stays valid for later messages.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      if (!block || !block->entry) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      ShowOptions(dialog, *block->entry, block->kind);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (const auto* block = reinterpret_cast<const SizeOptionsBlock*>(GetWindowLongPtr(dialog, DWLP_USER)))
            AcceptOptions(dialog, *block);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// ---- The size page -----------------------------------------------------------------------

// Sent to every page (PSM_QUERYSIBLINGS) after a load: refill the list.
constexpr WPARAM kRefreshSizeList = 0x53495A45;

constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
const DialogControl kSizePageControls[] = {
    {"LISTBOX", kSizePageList, "", 7, 7, 200, 150,
     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kSizePageUp, "Up", 214, 7, 60, 14, kButton},
    {"BUTTON", kSizePageDown, "Down", 214, 24, 60, 14, kButton},
    {"BUTTON", kSizePageTop, "Move To Top", 214, 41, 60, 14, kButton},
    {"BUTTON", kSizePageBottom, "Move To Bottom", 214, 58, 60, 14, kButton},
    {"BUTTON", kSizePageNew, "New", 214, 80, 60, 14, kButton},
    {"BUTTON", kSizePageEdit, "Edit", 214, 97, 60, 14, kButton},
    {"BUTTON", kSizePageRemove, "Remove", 214, 114, 60, 14, kButton},
    {"BUTTON", kSizePageLoad, "Load...", 214, 136, 60, 14, kButton},
    {"BUTTON", kSizePageSave, "Save...", 214, 153, 60, 14, kButton},
};
// A child window without buttons of its own for OK or Cancel: the property sheet supplies those
// around the page.
const DialogTemplate kSizePageDlg{"SIZEPAGEDLG", 0, "Sizes", 0, 0, 282, 172, WS_CHILD | WS_CAPTION,
                                  kSizePageControls};
const bool kPageRegistered = pl3::RegisterDialogTemplate(&kSizePageDlg);

// WM_INITDIALOG puts the list kind in the page's user data. The rest of the page code finds its
// list through it, so all kinds can share one procedure.
std::uint32_t PageKind(HWND page) { return static_cast<std::uint32_t>(GetWindowLongPtr(page, DWLP_USER)); }

// Compares the entry's place in the window's table, not its row, so the right via stays protected
// after rows are moved. A new entry has no such place yet and never matches.
bool IsCurrentVia(const SizeEntry& entry, std::uint32_t kind) {
  return kind == SizeKind_Vias && gSheet.window && entry.index != kNewSizeEntry &&
         entry.index == gSheet.window->CurrentViaSize;
}

// Rows shown highlighted: entries in use, the current via, every dot.
bool IsMarkedRow(const SizeEntry& entry, std::uint32_t kind) {
  return (entry.flags & kSizeEntryInUse) || IsCurrentVia(entry, kind) || kind == SizeKind_Dots;
}

// Must run after each change of the selection or the list. MoveEntry and RemoveEntry check rows
// and counts themselves, but whether an entry is in use or is the current via is tested here.
void UpdatePageButtons(HWND page) {
  const std::uint32_t kind = PageKind(page);
  const SizeList* list = EditedList(kind);
  const int count = list ? static_cast<int>(list->count()) : 0;
  const int row = SelectedRow(page, kSizePageList);
  const bool chosen = row >= 0 && row < count;
  const bool dots = kind == SizeKind_Dots;
  // The tests for a chosen row come first, so the list is not indexed with a null pointer or row
  // -1. The last entry of a list cannot be removed.
  const bool removable = chosen && count > 1 &&
                         !(list->entries[static_cast<std::size_t>(row)].flags & kSizeEntryInUse) &&
                         !IsCurrentVia(list->entries[static_cast<std::size_t>(row)], kind);
  EnableWindow(GetDlgItem(page, kSizePageUp), !dots && chosen && row > 0);
  EnableWindow(GetDlgItem(page, kSizePageTop), !dots && chosen && row > 0);
  EnableWindow(GetDlgItem(page, kSizePageDown), !dots && chosen && row < count - 1);
  EnableWindow(GetDlgItem(page, kSizePageBottom), !dots && chosen && row < count - 1);
  EnableWindow(GetDlgItem(page, kSizePageRemove), !dots && removable);
  // New depends on the kind alone, so it works with no row selected; dots take no additions.
  EnableWindow(GetDlgItem(page, kSizePageNew), !dots);
  EnableWindow(GetDlgItem(page, kSizePageEdit), chosen);
}

// Rebuilds the rows from the edited list and selects one. The wanted row is clamped, so callers
// may pass -1 or a row past the end: with three entries, 5 selects row 2.
void FillPageList(HWND page, int select) {
  const SizeList* list = EditedList(PageKind(page));
  const int count = list ? static_cast<int>(list->count()) : 0;
  SendDlgItemMessage(page, kSizePageList, LB_RESETCONTENT, 0, 0);
  // The list box is owner-drawn and keeps no strings, so the number passed is stored as item data.
  // Row and position in the list are the same here, unlike in the chooser.
  for (int i = 0; i < count; ++i) SendDlgItemMessage(page, kSizePageList, LB_ADDSTRING, 0, i);
  if (count > 0) SendDlgItemMessage(page, kSizePageList, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(select, 0, count - 1)), 0);
  // Setting the selection from code sends no LBN_SELCHANGE, so the buttons are brought up to date
  // here.
  UpdatePageButtons(page);
}

void PageChanged(HWND page) {
  gSheet.changed = true;
  // Enables the sheet's Apply button and marks the page as changed.
  SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// Moves the selected entry to another place, the others shifting by one.
void MoveEntry(HWND page, int to) {
  SizeList* list = EditedList(PageKind(page));
  const int from = SelectedRow(page, kSizePageList);
  // The buttons may pass a target out of range, such as -1 for Up on the first row or with no row
  // selected. Such moves end here without marking the sheet as changed.
  if (!list || from < 0 || from >= static_cast<int>(list->count()) || to < 0 || to >= static_cast<int>(list->count()) ||
      to == from)
    return;
  auto& entries = list->entries;
  // Moving down turns the range from..to left by one: A B C D with from 0 and to 2 becomes B C A
  // D. Moving up turns it the other way: from 2 to 0 gives C A B D.
  if (from < to) std::rotate(entries.begin() + from, entries.begin() + from + 1, entries.begin() + to + 1);
  else std::rotate(entries.begin() + to, entries.begin() + from, entries.begin() + from + 1);
  FillPageList(page, to);
  PageChanged(page);
}

void NewEntry(HWND page) {
  const std::uint32_t kind = PageKind(page);
  SizeList* list = EditedList(kind);
  if (!list) return;
  SizeEntry entry{};
  // Tells this entry apart from those that came out of the window's table, whose index is their
  // place there.
  entry.index = kNewSizeEntry;
  entry.flags = kSizeEntryOn;
  entry.unit = kind == SizeKind_Fonts ? kSizeUnitNone : 0;
  // The entry joins the list after OK; a cancelled dialog leaves neither a row nor a changed
  // sheet.
  if (!ShowSizeOptionsDialog(page, &entry, kind)) return;
  list = EditedList(kind);
  list->entries.push_back(entry);
  FillPageList(page, static_cast<int>(list->count()) - 1);
  PageChanged(page);
}

void EditEntry(HWND page) {
  const std::uint32_t kind = PageKind(page);
  SizeList* list = EditedList(kind);
  const int row = SelectedRow(page, kSizePageList);
  if (!list || row < 0 || row >= static_cast<int>(list->count())) return;
  SizeEntry entry = list->entries[static_cast<std::size_t>(row)];
  // The in-use mark describes the design, not the user's choice, so it is carried over the edit
  // whatever the dialog returns.
  const std::uint32_t inUse = entry.flags & kSizeEntryInUse;
  if (!ShowSizeOptionsDialog(page, &entry, kind)) return;
  entry.flags = (entry.flags & ~kSizeEntryInUse) | inUse;
  EditedList(kind)->entries[static_cast<std::size_t>(row)] = entry;
  FillPageList(page, row);
  PageChanged(page);
}

// Keeps at least one entry in the list, the same rule that UpdatePageButtons applies to the
// button.
void RemoveEntry(HWND page) {
  SizeList* list = EditedList(PageKind(page));
  const int row = SelectedRow(page, kSizePageList);
  if (!list || row < 0 || row >= static_cast<int>(list->count()) || list->count() < 2) return;
  list->entries.erase(list->entries.begin() + row);
  // Selects the row above the removed one. For row 0 this passes -1, which FillPageList turns into
  // the new first row.
  FillPageList(page, row - 1);
  PageChanged(page);
}

// ---- Load... and Save... -------------------------------------------------------------

constexpr char kSizeFileFilter[] = "Sizes File (*.P3S)\0*.P3S\0";

// Writes the edited copy, so changes that have not been applied yet are saved too.
void SaveSizes(HWND page) {
  if (!EditedSizeTable) return;
  SetupOpenFileName(page, kSizeFileFilter, "p3s", DialogStartFolders().configurationPath.c_str());
  SharedOpenFileName.lpstrTitle = "Select Output Sizes File";
  // An empty result means the user cancelled, and nothing is written or reported.
  const std::optional<std::string> path = ShowSaveFileDialog(page, "");
  if (path && !SaveSizeFile(*EditedSizeTable, path->c_str()))
    ShowMessageEx(page, "Unable to write the sizes file.", "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
}

bool AnySizeInUse(const SizeTable& table) {
  for (const SizeList& list : table.lists)
    for (const SizeEntry& entry : list.entries)
      if (entry.flags & kSizeEntryInUse) return true;
  return false;
}

// Two sizes are the same when their values match exactly and their names match without regard to
// case. Unit, key and flags are not compared: one length given in thou or in inches counts as one
// size.
bool SameSize(const SizeEntry& a, const SizeEntry& b, std::uint32_t kind) {
  if (a.value1 != b.value1) return false;
  if (HasTwoValues(kind) && a.value2 != b.value2) return false;
  return pl3::EqualsNoCase(a.name, b.name);
}

// Appends every entry of the file that the edited list does not already hold
// (by value and name), as new entries; the dots are left as they are.
void MergeSizes(SizeTable& edited, const SizeTable& file) {
  for (std::uint32_t kind = 0; kind < kSizeKindCount; ++kind) {
    if (kind == SizeKind_Dots) continue;
    auto& entries = edited[kind].entries;
    // Each entry is copied, so the file's table stays as it was. Entries appended earlier in the
    // loop are compared too, so a size that stands twice in the file is added once.
    for (SizeEntry entry : file[kind].entries) {
      if (std::any_of(entries.begin(), entries.end(), [&](const SizeEntry& e) { return SameSize(e, entry, kind); }))
        continue;
      // The place and the in-use mark an entry had in the file say nothing about this window, so
      // both are reset.
      entry.index = kNewSizeEntry;
      entry.flags &= ~kSizeEntryInUse;
      entries.push_back(entry);
    }
  }
}

// Drops the entries no item uses. The two dots always stay: items never
// mark them, and a table without them has no connection dot sizes.
void RemoveUnusedSizes(SizeTable& edited) {
  for (std::uint32_t kind = 0; kind < kSizeKindCount; ++kind) {
    if (kind == SizeKind_Dots) continue;
    auto& entries = edited[kind].entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const SizeEntry& e) { return !(e.flags & kSizeEntryInUse); }),
                  entries.end());
  }
}

// Takes over the file's table whole, dots included. LoadSizes calls it when no edited size is in
// use, since the old entries and their places are lost.
void ReplaceSizes(SizeTable& edited, const SizeTable& file) {
  edited = file;
  for (SizeList& list : edited.lists)
    for (SizeEntry& entry : list.entries) entry.index = kNewSizeEntry;
}

// Lists the kinds the editor needs for which the file has no entries, separated by commas. A null
// file lacks them all; an empty result means the file will do.
std::string MissingSectionsText(std::uint32_t editorKind, const SizeTable* file) {
  std::string names;
  for (std::uint32_t kind = 0; kind < kSizeKindCount; ++kind) {
    if (!LoadNeedsSizeKind(editorKind, kind) || (file && (*file)[kind].count() > 0)) continue;
    if (!names.empty()) names += ", ";
    names += SizeKindNames[kind];
  }
  return names;
}

// Reads a file into the edited copy. Each way out before the last question leaves the copy as it
// was, and the window itself changes when the sheet is applied.
void LoadSizes(HWND page) {
  if (!EditedSizeTable || !gSheet.window) return;
  if (AnySizeInUse(*EditedSizeTable) &&
      ShowMessageEx(page, "Some sizes in the table are used, do you want to continue?", "Pelmora3",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  SetupOpenFileName(page, kSizeFileFilter, "p3s", DialogStartFolders().configurationPath.c_str());
  SharedOpenFileName.lpstrTitle = "Select Sizes File";
  const std::optional<std::string> path = ShowOpenFileDialog(page, nullptr);
  if (!path) return;
  // A file too large to be a size file, or no file at all, is named with the
  // reason; one that cannot be read otherwise lacks every section the editor needs.
  pl3::FileCheck check;
  const std::unique_ptr<SizeTable> file = LoadSizeFile(path->c_str(), &check);
  if (!file && check.problem != pl3::FileProblem::kMissing && check.problem != pl3::FileProblem::kUnreachable) {
    ShowMessageEx(page, pl3::FileRefusal(*path, check).c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::string missing = MissingSectionsText(gSheet.window->editorKind, file.get());
  // Each editor kind that has a sheet needs at least one section, so a null file never gets past
  // this test and can be dereferenced below.
  if (!missing.empty()) {
    const std::string text = "Size file is not valid for this editor, file is missing the following: " + missing;
    ShowMessageEx(page, text.c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const bool inUse = AnySizeInUse(*EditedSizeTable);
  switch (ShowMessageEx(page, "Do you want to keep unused sizes?", "Pelmora3", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      MergeSizes(*EditedSizeTable, *file);
      break;
    case IDNO:
      // Used sizes must survive, so the unused ones are dropped and the file is merged in. With
      // none in use the table can simply be replaced.
      if (inUse) {
        RemoveUnusedSizes(*EditedSizeTable);
        MergeSizes(*EditedSizeTable, *file);
      } else {
        ReplaceSizes(*EditedSizeTable, *file);
      }
      break;
    default:
      return;
  }
  PageChanged(page);
  // The sheet passes this on to its pages, as a load can change the lists of all of them. A page
  // not yet opened fills its list from the same copy when it is created.
  SendMessageA(GetParent(page), PSM_QUERYSIBLINGS, kRefreshSizeList, 0);
}

// ---- Applying the sheet ------------------------------------------------------------------

void ApplySheet() {
  // PSN_APPLY reaches each page that has been opened. The first one does the work and clears the
  // flag, so the others find nothing left to do.
  if (!gSheet.changed || !EditedSizeTable || !gSheet.window) return;
  SizeIndexSettings settings;
  if (gSheet.currentSizes) {
    settings.lineDefaults = gSheet.currentSizes;      // words 0 and 1: wire and bus
    settings.fontDefaults = gSheet.currentSizes + 2;  // words 2 to 7: locators
  }
  // Must come before the renumbering below: until then an entry's index tells which place it had
  // in the window's table, or that it is new.
  ApplyEditedSizeTable(*gSheet.window, *EditedSizeTable, settings);
  // The window's table now numbers its entries by position; so does the copy.
  for (SizeList& list : EditedSizeTable->lists)
    for (std::uint32_t i = 0; i < list.count(); ++i) list.entries[i].index = i;
  // Cleared after the table has been handed over, so later edits in a sheet kept open by Apply
  // count as new changes.
  gSheet.changed = false;
  RedrawView(gSheet.window->Window);
}

// A dialog procedure's return value says just whether it handled the message. The answer itself
// goes into DWLP_MSGRESULT, which must be set right before returning TRUE.
LRESULT Answer(HWND dialog, LRESULT result) {
  SetWindowLongPtr(dialog, DWLP_MSGRESULT, result);
  return TRUE;
}

void OnPageCommand(HWND page, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case kSizePageList:
      // A click or an arrow key in the list changes which buttons make sense, while a double click
      // acts like Edit.
      if (HIWORD(wParam) == LBN_SELCHANGE) UpdatePageButtons(page);
      if (HIWORD(wParam) == LBN_DBLCLK) EditEntry(page);
      break;
    // With no row selected this asks for row -2, and Down asks for row 0; MoveEntry rejects both
    // because it reads the selection again.
    case kSizePageUp: MoveEntry(page, SelectedRow(page, kSizePageList) - 1); break;
    case kSizePageDown: MoveEntry(page, SelectedRow(page, kSizePageList) + 1); break;
    case kSizePageTop: MoveEntry(page, 0); break;
    case kSizePageBottom: {
      const SizeList* list = EditedList(PageKind(page));
      if (list) MoveEntry(page, static_cast<int>(list->count()) - 1);
      break;
    }
    case kSizePageNew: NewEntry(page); break;
    case kSizePageEdit: EditEntry(page); break;
    case kSizePageRemove: RemoveEntry(page); break;
    case kSizePageLoad: LoadSizes(page); break;
    case kSizePageSave: SaveSizes(page); break;
    default: break;
  }
}

// ---- Select Size -------------------------------------------------------------------------

struct SelectSizeBlock {
  // Carries the request into the chooser and the answer back. The index is a place in the whole
  // list, not a row, and starts as the current choice.
  std::uint32_t kind;
  std::uint32_t index;
  const char* caption;
};

const DialogControl kSelectSizeControls[] = {
    {"LISTBOX", kSelectSizeList, "", 7, 7, 220, 120,
     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | WS_VSCROLL | WS_BORDER |
         WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 60, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 124, 134, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSelectSizeDlg{"SELECTSIZEDLG", 0, "Select Size", 0, 0, 234, 155,
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kSelectSizeControls};
const bool kSelectRegistered = pl3::RegisterDialogTemplate(&kSelectSizeDlg);

SelectSizeBlock* SelectBlock(HWND dialog) {
  return reinterpret_cast<SelectSizeBlock*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// Shows the entries that are on and keeps each one's place as item data. With entries 0 and 2 on
// and 1 off, rows 0 and 1 hold 0 and 2. If the current entry is off, the first row is selected.
void FillChooser(HWND dialog, const SelectSizeBlock& block) {
  const SizeList* list = EditedList(block.kind);
  int select = 0;
  for (std::uint32_t i = 0; list && i < list->count(); ++i) {
    if (!(list->entries[i].flags & kSizeEntryOn)) continue;
    const LRESULT row = SendDlgItemMessage(dialog, kSelectSizeList, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    if (i == block.index) select = static_cast<int>(row);
  }
  SendDlgItemMessage(dialog, kSelectSizeList, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// A key stroke that is an on entry's key chooses it (the last of several).
LRESULT ChooseByKey(HWND dialog, SelectSizeBlock& block, WPARAM key) {
  const SizeList* list = EditedList(block.kind);
  std::optional<std::uint32_t> found;
  // Compares the virtual-key code with the stored character. For the digits and capital letters
  // the code equals the ASCII code, so the W key arrives as 87 and matches W.
  for (std::uint32_t i = 0; list && i < list->count(); ++i)
    if ((list->entries[i].flags & kSizeEntryOn) && list->entries[i].key && list->entries[i].key == key) found = i;
  // For WM_VKEYTOITEM, -1 asks the list box to do its usual work for the key, such as moving the
  // selection; -2 below tells it that the key has been dealt with.
  if (!found) return -1;
  block.index = *found;
  EndDialog(dialog, 1);
  return -2;
}

INT_PTR CALLBACK SelectSizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* block = reinterpret_cast<SelectSizeBlock*>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      if (!block) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (block->caption) SetWindowText(dialog, block->caption);
      SetUpColumns(dialog, kSelectSizeList, kSelectSizeHeader, block->kind);
      FillChooser(dialog, *block);
      SetFocus(GetDlgItem(dialog, kSelectSizeList));
      // FALSE keeps the focus set above; with TRUE the dialog manager would set it to a control of
      // its own choice.
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      SelectSizeBlock* block = SelectBlock(dialog);
      SizeList* list = block ? EditedList(block->kind) : nullptr;
      // An empty list box can ask for its focus to be drawn with item -1. The entry is then found
      // by item data, since rows and places differ here.
      if (!draw || !list || draw->CtlID != kSelectSizeList || draw->itemID == static_cast<UINT>(-1) ||
          draw->itemData >= list->count())
        return FALSE;
      // The chooser never marks a row, so the in-use colour is seen on the sheet's pages alone.
      DrawSizeRow(*draw, GetDlgItem(dialog, kSelectSizeHeader), list->entries[draw->itemData], block->kind, false);
      return TRUE;
    }
    case WM_VKEYTOITEM:
      // WM_VKEYTOITEM is one of the few messages whose answer is the procedure's return value
      // itself, so Answer is not used.
      if (SelectSizeBlock* block = SelectBlock(dialog)) return ChooseByKey(dialog, *block, LOWORD(wParam));
      return -1;
    case WM_NOTIFY:
      if (SelectSizeBlock* block = SelectBlock(dialog))
        return OnHeaderNotify(dialog, reinterpret_cast<const NMHDR*>(lParam), kSelectSizeHeader, kSelectSizeList,
                              block->kind);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          SelectSizeBlock* block = SelectBlock(dialog);
          const int row = SelectedRow(dialog, kSelectSizeList);
          // With no row selected the index keeps the value it came with, and the dialog still ends
          // as OK.
          if (block && row >= 0)
            block->index = static_cast<std::uint32_t>(
                SendDlgItemMessage(dialog, kSelectSizeList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case kSelectSizeList:
          // A double click has already selected its row, so it can take the same path as the OK
          // button.
          if (HIWORD(wParam) == LBN_DBLCLK) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      // The header still exists at this point, but its widths were stored during dragging; here
      // they are just saved.
      if (SelectSizeBlock* block = SelectBlock(dialog)) SaveRememberedWidths(block->kind);
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- The sheet's pages by editor kind ----------------------------------------------------

const char* const kSizePage = "SIZEPAGEDLG";
// Puts the list kind into the page's param, which arrives as record->lParam in the page's
// WM_INITDIALOG. The null title at the end of each list below stops ShowPropertySheet.
#define SIZE_PAGE(title, kind) \
  PropertySheetPage { title, kSizePage, &SizePageDlgProc, kind }

const PropertySheetPage kPcbPages[] = {SIZE_PAGE("Holes", SizeKind_Holes),   SIZE_PAGE("Vias", SizeKind_Vias),
                                       SIZE_PAGE("Tracks", SizeKind_Lines),  SIZE_PAGE("Rectangles", SizeKind_Rectangles),
                                       SIZE_PAGE("Circles", SizeKind_Circles), SIZE_PAGE("Fonts", SizeKind_Fonts),
                                       {nullptr, nullptr, nullptr}};
const PropertySheetPage kShapePages[] = {SIZE_PAGE("Lines", SizeKind_Lines),
                                         SIZE_PAGE("Rectangles", SizeKind_Rectangles),
                                         SIZE_PAGE("Circles", SizeKind_Circles), {nullptr, nullptr, nullptr}};
const PropertySheetPage kPcbSymbolPages[] = {SIZE_PAGE("Lines", SizeKind_Lines),
                                             SIZE_PAGE("Rectangles", SizeKind_Rectangles),
                                             SIZE_PAGE("Circles", SizeKind_Circles), SIZE_PAGE("Fonts", SizeKind_Fonts),
                                             SIZE_PAGE("Holes", SizeKind_Holes), {nullptr, nullptr, nullptr}};
const PropertySheetPage kPadStackPages[] = {SIZE_PAGE("Holes", SizeKind_Holes), {nullptr, nullptr, nullptr}};
const PropertySheetPage kSchematicPages[] = {SIZE_PAGE("Lines", SizeKind_Lines),
                                             SIZE_PAGE("Rectangles", SizeKind_Rectangles),
                                             SIZE_PAGE("Circles", SizeKind_Circles), SIZE_PAGE("Fonts", SizeKind_Fonts),
                                             SIZE_PAGE("Dots", SizeKind_Dots), {nullptr, nullptr, nullptr}};
#undef SIZE_PAGE

// An editor kind without pages gives null, and ShowConfigureSizesDialog then returns 0 without
// opening anything.
const PropertySheetPage* PagesOf(std::uint32_t editorKind) {
  switch (editorKind) {
    case kEditorPcb: return kPcbPages;
    case kEditorShape: return kShapePages;
    case kEditorPcbSymbol: return kPcbSymbolPages;
    case kEditorPadStack: return kPadStackPages;
    case kEditorSchematicSymbol: case kEditorSchematic: return kSchematicPages;
    default: return nullptr;
  }
}

}  // namespace

// ---- Public entry points -------------------------------------------------------------------

bool LoadNeedsSizeKind(std::uint32_t editorKind, std::uint32_t kind) {
  // One bit for each list kind, so that an editor's needs can be written as a sum of letters.
  constexpr std::uint32_t L = 1u << SizeKind_Lines, C = 1u << SizeKind_Circles, R = 1u << SizeKind_Rectangles,
                          H = 1u << SizeKind_Holes, V = 1u << SizeKind_Vias, F = 1u << SizeKind_Fonts,
                          D = 1u << SizeKind_Dots;
  std::uint32_t needed = 0;
  switch (editorKind) {
    case kEditorPcb: needed = L | C | R | H | V | F; break;
    case kEditorShape: needed = L | C | R; break;
    case kEditorPcbSymbol: needed = L | C | R | H | F; break;
    case kEditorPadStack: needed = H; break;
    case kEditorSchematicSymbol: needed = L | C | R | F; break;
    case kEditorSchematic: needed = L | C | R | F | D; break;
    default: break;
  }
  // The range test comes first, so the shift is not done with a kind outside the table.
  return kind < kSizeKindCount && (needed & (1u << kind)) != 0;
}

INT_PTR CALLBACK SizePageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
      // A value outside the list kinds, or no record at all, falls back to Lines, so the kind
      // stored below can index the table.
      const std::uint32_t kind = record && record->lParam >= 0 && record->lParam < static_cast<LPARAM>(kSizeKindCount)
                                     ? static_cast<std::uint32_t>(record->lParam)
                                     : SizeKind_Lines;
      // Must come before FillPageList, which finds its list through PageKind.
      SetWindowLongPtr(page, DWLP_USER, static_cast<LONG_PTR>(kind));
      SetUpColumns(page, kSizePageList, kSizePageHeader, kind);
      FillPageList(page, 0);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const std::uint32_t kind = PageKind(page);
      SizeList* list = EditedList(kind);
      // The comparison with the count also turns away item -1, which is the largest unsigned
      // number. Rows equal places on a page, so itemID finds the entry directly.
      if (!draw || !list || draw->CtlID != kSizePageList || draw->itemID >= list->count()) return FALSE;
      SizeEntry& entry = list->entries[draw->itemID];
      DrawSizeRow(*draw, GetDlgItem(page, kSizePageHeader), entry, kind, IsMarkedRow(entry, kind));
      return TRUE;
    }
    case WM_COMMAND:
      OnPageCommand(page, wParam);
      return TRUE;
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHDR*>(lParam);
      if (OnHeaderNotify(page, note, kSizePageHeader, kSizePageList, PageKind(page))) return TRUE;
      if (note && note->code == PSN_APPLY) {
        ApplySheet();
        return Answer(page, PSNRET_NOERROR);
      }
      return FALSE;
    }
    case PSM_QUERYSIBLINGS:
      if (wParam == kRefreshSizeList) FillPageList(page, 0);
      // Zero lets the sheet go on to the next page; another answer would stop the message before
      // all lists were refilled.
      return Answer(page, 0);
    case WM_DESTROY:
      SaveRememberedWidths(PageKind(page));
      return FALSE;
    default:
      return FALSE;
  }
}

int ShowConfigureSizesDialog(HWND frame) {
  (void)kPageRegistered;
  CurrentWindowData* window = ActiveWindowData;
  const PropertySheetPage* pages = window ? PagesOf(window->editorKind) : nullptr;
  // Returns before anything is marked, copied or stored when there is no window, no page list or
  // no table.
  if (!pages || !window->sizeTable) return 0;
  // Done before the copy is taken, because the pages read the in-use flags from the copy and
  // nothing in the sheet sets them later.
  MarkSizesInUse(window->design);
  FillEditedTable(*window->sizeTable);
  gSheet = SizeSheet{window, nullptr, false};
  // The two schematic editors have a record of current sizes whose indices ApplySheet passes on
  // with the table. For other editors the pointer stays null.
  if (window->editorKind == kEditorSchematic || window->editorKind == kEditorSchematicSymbol)
    gSheet.currentSizes = window->design ? GetCurrentSizeRecord(window->design) : nullptr;
  const INT_PTR result = ShowPropertySheet(frame, "Configure Sizes", pages);
  // The sheet is modal, so its pages are gone by now and no longer need the copy or gSheet.
  FreeEditedTable();
  gSheet = SizeSheet{};
  return static_cast<int>(result);
}

int ShowSizeOptionsDialog(HWND owner, SizeEntry* entry, std::uint32_t kind) {
  (void)kOptionsRegistered;
  if (!entry || kind >= kSizeKindCount) return 0;
  SizeOptionsBlock block{entry, kind};
  // The choice follows HasTwoValues, as does the use of the second field in ShowOptions, so a
  // field is not addressed in a dialog that lacks it.
  const char* name = HasTwoValues(kind) ? "SIZEOPTIONSDLG2PARAMS" : "SIZEOPTIONSDLG";
  // Cancel and a dialog that cannot be created both give 0; the entry has changed just when the
  // result is 1.
  return DialogBoxParam(nullptr, name, owner, &SizeOptionsDlgProc, reinterpret_cast<LPARAM>(&block)) == 1 ? 1 : 0;
}

int ShowSelectSizeDialogWithCaption(HWND owner, std::uint32_t kind, std::uint32_t* index, const char* caption) {
  (void)kSelectRegistered;
  const SizeTable* table = ActiveSizeTable();
  if (!table || !index || kind >= kSizeKindCount) return 0;
  // The rows are drawn from a copy, so a key that KeyText clears while drawing does not change the
  // active table.
  FillEditedTable(*table);
  SelectSizeBlock block{kind, *index, caption};
  const INT_PTR result =
      DialogBoxParam(nullptr, "SELECTSIZEDLG", owner, &SelectSizeDlgProc, reinterpret_cast<LPARAM>(&block));
  FreeEditedTable();
  // On Cancel or failure the caller's index is left alone.
  if (result != 1) return 0;
  *index = block.index;
  return 1;
}

int ShowSelectSizeDialog(HWND owner, std::uint32_t kind, std::uint32_t* index) {
  return ShowSelectSizeDialogWithCaption(owner, kind, index, nullptr);
}

// Tells which list an item's size index counts in. Slots share the list of the holes, text-like
// items use the fonts, and types not named here use the lines.
std::uint32_t EntitySizeKind(std::uint16_t type, const void* payload, std::uint32_t payloadSize) {
  switch (type) {
    case Type_Circle: return SizeKind_Circles;
    case Type_Rectangle: return SizeKind_Rectangles;
    case Type_Text: case Type_AttributeLocator: case Type_Datum: case Type_Label: return SizeKind_Fonts;
    case Type_PlatedSlot: case Type_NonPlatedSlot: return SizeKind_Holes;
    case Type_Hole: {
      const auto* p = static_cast<const std::uint8_t*>(payload);
      // Tests that the payload reaches the flags byte before reading it. A hole that is too short
      // for it, or has no payload, counts as a plain hole.
      const bool via = p && payloadSize > offsetof(pl3::HoleLayout, flags) &&
                       (p[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia);
      return via ? SizeKind_Vias : SizeKind_Holes;
    }
    default: return SizeKind_Lines;
  }
}

int SelectEntitySize(HWND owner, const Tower* entity, std::uint32_t* index) {
  Entity* e = TowerEntity(entity);
  // Asks for room for two 32-bit words, so the size index can be read and written within the
  // payload.
  std::uint8_t* payload = PayloadOfAtLeast(e, sizeof(std::uint32_t) * 2);
  if (!payload) return 0;
  std::uint32_t chosen = ReadU32(payload, offsetof(GraphicHead, sizeIndex));
  if (!ShowSelectSizeDialog(owner, EntitySizeKind(e->typeCode, payload, e->payloadSize), &chosen)) return 0;
  // Writes the new index straight into the item's payload, and does so after OK alone; Cancel
  // returns before this point.
  WriteU32(payload, offsetof(GraphicHead, sizeIndex), chosen);
  if (index) *index = chosen;
  return 1;
}
