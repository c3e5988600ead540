/*
 * Runs four modal dialogs that edit SPICE data kept as child records under towers: the option
 * values of one placed gate, the gates of a package with a sub-dialog for a single gate, and the
 * two option texts of a schematic. Each entry point passes its data as lParam, the dialog
 * procedure keeps that pointer in DWLP_USER, and a result of 1 stands for OK. Records change only
 * after OK. Option values, however, are edited directly in the shared SpiceAttributeTypes tree,
 * which is why that tree is reset and reloaded from the gate's stored set before its dialog opens.
 */
#include "schematic/spice_dialogs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/attribute_dialogs.h"
#include "app/cell_box_seams.h"
#include "app/command_seams.h"
#include "app/grid_rows.h"
#include "objects/design_walks.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/text_case.h"
#include "schematic/package_records.h"
#include "schematic/spice_attributes.h"
#include "store/tower.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;

// ---- Records ----------------------------------------------------------------------------

void InsertText(const Tower* parent, std::uint16_t code, const char* text) {
  if (!text) text = "";
  // The length counts the closing zero, so "R1" is stored as 3 bytes and an empty text as 1. The
  // returned tower is released at once because callers only need the record to exist.
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

// The first child of `code` whose `nameCode` text equals the name, or null.
Tower* FindNamedChild(const Tower* parent, std::uint16_t code, std::uint16_t nameCode, const std::string& name) {
  // The walk tower moves from child to child, so a match is handed out as a duplicate and the walk
  // itself is released. The caller owns the result and must release it. Names are compared without
  // regard to case.
  Tower* walk = parent ? GetChildTower(parent, code) : nullptr;
  while (walk && FindNextEntity(walk)) {
    if (pl3::EqualsNoCase(ReadChildText(walk, nameCode), name)) {
      Tower* found = DuplicateTower(walk);
      ReleaseTower(&walk);
      return found;
    }
  }
  ReleaseTower(&walk);
  return nullptr;
}

// Option values of one level of the tree, and of the chosen entry of each
// list below it, from the set's 8001 records.
void LoadOptionValues(SpiceOption* options, const Tower* set) {
  for (SpiceOption* o = options; o; o = o->next) {
    // List entries are the choices of a list and hold no value of their own, and an option without
    // a name has no key to look its value up by.
    if (o->kind == kSpiceOptionListEntry || !o->name) continue;
    if (Tower* value = FindNamedChild(set, Type_SpiceValue, Type_SpiceValueName, o->name)) {
      SetSpiceOptionValue(o, ReadChildText(value, Type_SpiceValueText).c_str());
      ReleaseTower(&value);
    }
    // The value is set before the chosen entry is asked for, so the descent follows the stored
    // choice and not the one the list had before. Branches that are not chosen keep the values
    // they have.
    if (SpiceOption* entry = ChosenSpiceEntry(o)) LoadOptionValues(entry->children, set);
  }
}

// Mirrors LoadOptionValues: it takes the same path through the tree, so only options on chosen
// branches are written. An option that has no stored value before is simply added.
void StoreOptionValues(const SpiceOption* options, const Tower* set) {
  for (const SpiceOption* o = options; o; o = o->next) {
    if (o->kind == kSpiceOptionListEntry || !o->name) continue;
    // Options of one name in different branches share one stored value.
    if (Tower* old = FindNamedChild(set, Type_SpiceValue, Type_SpiceValueName, o->name)) {
      // The old record goes before the new one is inserted, so a name is never stored twice in the
      // set. When two visited options share a name, the one visited later decides the value.
      DeleteEntity(old);
      ReleaseTower(&old);
    }
    Tower* value = InsertEmptyEntity(set, Type_SpiceValue);
    if (value) {
      InsertText(value, Type_SpiceValueName, o->name);
      InsertText(value, Type_SpiceValueText, o->value ? o->value : "");
    }
    ReleaseTower(&value);
    // The set stays flat: options nested below a chosen entry are written beside their parent in
    // the same set, and the nesting is found again from the option tree when they are loaded.
    if (const SpiceOption* entry = ChosenSpiceEntry(o)) StoreOptionValues(entry->children, set);
  }
}

// The text of the gate-in-use record the symbol's oldest gate record names.
std::string FirstGateName(const Tower* packageInstance, const Tower* symbol) {
  // The loop has no early exit on purpose, since each gate found overwrites the name of a newer
  // one. With records made in the order A, B the walk meets B, then A, and A remains. A record
  // that is too short or whose gate is not found leaves the name as it was; with no records the
  // result is empty.
  std::string name;
  Tower* records = symbol ? GetChildTower(symbol, Type_SymbolGateRecord) : nullptr;
  while (records && FindNextEntity(records)) {  // newest first: the last one met is the first
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(records), sizeof(SymbolGateRecord));
    Tower* gate = p ? FindChildByReference(packageInstance, Type_GateInUse, ReadU32(p, 0)) : nullptr;
    if (gate) name = EntityText(gate);
    ReleaseTower(&gate);
  }
  ReleaseTower(&records);
  return name;
}

// ---- Dialog 1218 "Edit Spice Attributes" ------------------------------------------------

const DialogControl kAttributeControls[] = {
    {"CELLBOX", kSpiceGrid, "", 7, 7, 260, 140, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kSpiceOk, "OK", 85, 154, 55, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSpiceCancel, "Cancel", 146, 154, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSpiceApply, "Apply", 207, 154, 55, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};
const DialogTemplate kAttributeTemplate{nullptr, kSpiceAttributesDialogId, "Edit Spice Attributes", 0, 0, 274, 175,
                                        kDialogStyle, kAttributeControls};
// Registration is a side effect of initialising this constant, so the template is known before a
// dialog asks for it by its id. The entry point that opens the dialog mentions the constant to
// mark it as used.
const bool kAttributeRegistered = pl3::RegisterDialogTemplate(&kAttributeTemplate);

// State of one run of the dialog, living on the stack of RunSymbolSpiceAttributes. The options and
// the row pointers belong to the shared type list and must not be freed here. generatorKey is a
// result that the caller reads after OK, while rootKey stays fixed as its starting value.
struct AttributesBlock {
  SpiceOption* options;
  std::uint32_t unused;
  std::string generatorKey;
  std::string rootKey;
  std::vector<SpiceOption*> rows;  // a row's option by row index
};

// Null until WM_INITDIALOG has stored the pointer, so handlers that can run earlier have to test
// the result.
AttributesBlock* AttributesOf(HWND dialog) {
  return reinterpret_cast<AttributesBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Puts the rows of the option tree into the grid, the row's index as its data.
void FillSpiceOptionRows(HWND grid, AttributesBlock& block) {
  block.rows.clear();
  // CollectSpiceOptionRows gets the key by pointer and can replace it, so it starts from the root
  // key on each fill. Without this, a key left by an earlier list choice could outlive that
  // choice.
  block.generatorKey = block.rootKey;
  CollectSpiceOptionRows(block.options, &block.rows, &block.generatorKey);
  for (std::size_t i = 0; i < block.rows.size(); ++i) {
    const SpiceOption* o = block.rows[i];
    const int row = CellBoxAddRow(grid);
    if (row < 0) return;
    // OnCellChanged gets back from a grid row to its option through this index, so it must match
    // the position in block.rows.
    CellBoxSetRowData(grid, row, static_cast<std::uint32_t>(i));
    CellBoxSetCellText(grid, kNameColumn, row, o->name ? o->name : "");
    CellBoxSetCellText(grid, kValueColumn, row, o->value ? o->value : "");
    // Only lists become choice cells. Their children of the entry kind supply the selectable
    // texts; children of other kinds are passed over.
    if (o->kind != kSpiceOptionList) continue;
    CellBoxSetCellType(grid, kValueColumn, row, kCellChoice);
    for (const SpiceOption* entry = o->children; entry; entry = entry->next)
      if (entry->kind == kSpiceOptionListEntry) CellBoxAddCellOption(grid, kValueColumn, row, entry->name ? entry->name : "");
  }
}

void RefillRows(HWND dialog) {
  AttributesBlock* block = AttributesOf(dialog);
  HWND grid = GetDlgItem(dialog, kSpiceGrid);
  if (!block) return;
  // The row count sits above the low 16 bits of the size. Rows go from the last to the first so
  // that the numbers of those still to be deleted do not shift: with 3 rows the order is 2, 1, 0.
  for (int row = static_cast<int>(CellBoxGetSize(grid) >> 16) - 1; row >= 0; --row) CellBoxDeleteRow(grid, row);
  FillSpiceOptionRows(grid, *block);
}

void OnCellChanged(HWND dialog, const NMCELLBOX& note) {
  AttributesBlock* block = AttributesOf(dialog);
  if (!block || note.row < 0) return;
  EnableWindow(GetDlgItem(dialog, kSpiceApply), TRUE);
  HWND grid = GetDlgItem(dialog, kSpiceGrid);
  const std::uint32_t index = CellBoxGetRowData(grid, note.row);
  // The index is checked against the current rows because the vector is rebuilt on each refill.
  if (index >= block->rows.size()) return;
  SpiceOption* option = block->rows[index];
  if (!option) return;
  SetSpiceOptionValue(option, CellBoxGetCellText(grid, kValueColumn, note.row));
  // Another list choice brings other child options into view and can change the generator key, so
  // the whole grid is rebuilt. A plain value changes no other row and needs no refill.
  if (option->kind == kSpiceOptionList) RefillRows(dialog);
}

// Shared by the Cancel button, IDCANCEL and WM_CLOSE. The column widths are read from the grid, so
// they are saved before the dialog ends. The result 0 makes RunSymbolSpiceAttributes skip storing.
void CloseAttributes(HWND dialog) {
  SaveNameValueColumns(GetDlgItem(dialog, kSpiceGrid), kSpiceColumnSet);
  EndDialog(dialog, 0);
}

INT_PTR CALLBACK EditSpiceAttributesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Must come first: RefillRows below finds its block through DWLP_USER and would return
      // without adding a row.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      HWND grid = GetDlgItem(dialog, kSpiceGrid);
      CellBoxInitialise(grid, 0);
      SetUpNameValueColumns(grid, kSpiceColumnSet);
      // Stays disabled until OnCellChanged sees the first edit.
      EnableWindow(GetDlgItem(dialog, kSpiceApply), FALSE);
      RefillRows(dialog);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMCELLBOX*>(lParam);
      // Notifications of different controls share only the header, so code and sender are checked
      // before the cell fields behind it are used.
      if (!note || note->hdr.code != kCellChanged || static_cast<int>(note->hdr.idFrom) != kSpiceGrid) return FALSE;
      OnCellChanged(dialog, *note);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSpiceOk:
        case IDOK:
          // An edit still open in a cell is ended while the dialog and its block exist, before the
          // values are stored by the caller.
          CellBoxEndEdit(GetDlgItem(dialog, kSpiceGrid));
          EndDialog(dialog, 1);
          return TRUE;
        case kSpiceCancel:
        case IDCANCEL: CloseAttributes(dialog); return TRUE;
        case kSpiceApply: return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: CloseAttributes(dialog); return TRUE;
    default: return FALSE;
  }
}

// Step 8 of the editor: the values into the instance's set for the gate.
void StoreGateValues(HWND owner, const Tower* packageInstance, const std::string& gate, const SpiceOption* options,
                     const std::string& generatorKey) {
  // Sets are kept per package instance and keyed by gate name, so two gates of one package hold
  // separate values. A set is created, with its gate name, only when the gate has none yet.
  Tower* set = FindNamedChild(packageInstance, Type_SpiceSet, Type_SpiceSetGate, gate);
  if (!set) {
    set = InsertEmptyEntity(packageInstance, Type_SpiceSet);
    if (set) InsertText(set, Type_SpiceSetGate, gate.c_str());
  }
  if (!set) return;
  // All old values go first, including those of branches that are no longer chosen. After a list
  // is switched from one entry to another, the options found only under the former entry are
  // therefore not kept in the set.
  DeleteChildEntities(set, Type_SpiceValue);
  StoreOptionValues(options, set);
  // With an empty key the user gets a message, the values above remain stored, and a generator
  // already in the set is left untouched.
  if (!generatorKey.empty()) {
    DeleteChildEntities(set, Type_SpiceSetGenerator);
    InsertText(set, Type_SpiceSetGenerator, generatorKey.c_str());
  } else {
    MessageBox(owner, "No Generator!", "Pelmora3", MB_OK);
  }
  ReleaseTower(&set);
}

// ---- Dialog 1219 "Edit Spice Information" (one gate) -------------------------------------

const DialogControl kGateControls[] = {
    {"STATIC", -1, "Component Type:", 7, 9, 60, 10, SS_LEFT},
    {"COMBOBOX", kSpiceComponentTypeCombo, "", 70, 7, 150, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Gate:", 7, 27, 60, 10, SS_LEFT},
    {"EDIT", kSpiceGateNameEdit, "", 70, 25, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"CELLBOX", kSpiceGrid, "", 7, 43, 260, 100, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kSpiceOk, "OK", 85, 150, 55, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSpiceCancel, "Cancel", 146, 150, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSpiceApply, "Apply", 207, 150, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kGateTemplate{nullptr, kSpiceGateDialogId, "Edit Spice Information", 0, 0, 274, 171, kDialogStyle,
                                   kGateControls};
const bool kGateRegistered = pl3::RegisterDialogTemplate(&kGateTemplate);

struct GateRow {
  const char* title;
  int field;
};
// Ties each grid row to a field of the record. InitialiseGate adds rows in this order and
// AcceptGate reads them back by the same index, so a new entry here needs no other change in
// either loop.
constexpr GateRow kGateRows[] = {
    {"Pin Order", kSpicePinOrder},
    {"Model Library", kSpiceModelLibrary},
    {"Model Name", kSpiceModelName},
    {"Subcircuit Library", kSpiceSubcircuitLibrary},
    {"Subcircuit Name", kSpiceSubcircuitName},
};

// Maps a combo item's data back to its type. An index past the end runs off the list and gives
// null, as does a negative one: with 3 types, 0 to 2 are found and 3 is not.
SpiceAttributeType* TypeAt(int index) {
  SpiceAttributeType* type = SpiceAttributeTypes;
  for (int i = 0; type && i < index; ++i) type = type->next;
  return index >= 0 ? type : nullptr;
}

// Fills the controls from the record. If the record's type matches none in the list, as in a new
// gate with an empty type, the first type is preselected, and OK then stores that one.
void InitialiseGate(HWND dialog, const SpiceGateRecord& record) {
  HWND combo = GetDlgItem(dialog, kSpiceComponentTypeCombo);
  int chosen = 0;
  int index = 0;
  for (const SpiceAttributeType* type = SpiceAttributeTypes; type; type = type->next, ++index) {
    const char* shown = type->displayName ? type->displayName : (type->name ? type->name : "");
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown));
    // The item data carries the position in SpiceAttributeTypes, which AcceptGate hands to TypeAt.
    // The combo has no sort style, so this position also serves as the item index for
    // CB_SETCURSEL.
    SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), index);
    if (type->name && pl3::EqualsNoCase(type->name, record[kSpiceComponentType])) chosen = index;
  }
  if (index > 0) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  SetDlgItemTextA(dialog, kSpiceGateNameEdit, record[kSpiceGateName].c_str());
  HWND grid = GetDlgItem(dialog, kSpiceGrid);
  CellBoxInitialise(grid, 0);
  SetUpNameValueColumns(grid, kSpiceColumnSet);
  for (const GateRow& r : kGateRows) {
    const int row = CellBoxAddRow(grid);
    CellBoxSetCellText(grid, kNameColumn, row, r.title);
    CellBoxSetCellText(grid, kValueColumn, row, record[static_cast<std::size_t>(r.field)].c_str());
  }
}

std::string DialogText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  const int length = control ? GetWindowTextLengthA(control) : 0;
  // One extra byte leaves room for the closing zero: for "U1A" the length is 3 and the buffer 4.
  // The final resize cuts at the first zero, since the reported length may be larger than the text
  // really copied. A missing control gives an empty string.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  if (control) GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(strnlen(text.c_str(), text.size()));
  return text;
}

void AcceptGate(HWND dialog, SpiceGateRecord& record) {
  HWND combo = GetDlgItem(dialog, kSpiceComponentTypeCombo);
  const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  const SpiceAttributeType* type =
      selected < 0 ? nullptr : TypeAt(static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0)));
  // The internal name is stored, not the display name shown in the combo, because InitialiseGate
  // and RunSymbolSpiceAttributes look the type up by it.
  record[kSpiceComponentType] = type && type->name ? type->name : "";
  record[kSpiceGateName] = DialogText(dialog, kSpiceGateNameEdit);
  // This field has no control in the dialog and is emptied on each OK.
  record[kSpiceEighthField].clear();
  HWND grid = GetDlgItem(dialog, kSpiceGrid);
  // Ends an open cell edit before the cells are read below.
  CellBoxEndEdit(grid);
  for (int row = 0; row < static_cast<int>(std::size(kGateRows)); ++row) {
    const char* text = CellBoxGetCellText(grid, kValueColumn, row);
    record[static_cast<std::size_t>(kGateRows[row].field)] = text ? text : "";
  }
}

INT_PTR CALLBACK SpiceGateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before the switch, so it is still null while WM_INITDIALOG runs; that case has to use
  // lParam instead.
  auto* record = reinterpret_cast<SpiceGateRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      if (lParam) InitialiseGate(dialog, *reinterpret_cast<SpiceGateRecord*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSpiceOk:
        case IDOK:
          if (record) AcceptGate(dialog, *record);
          EndDialog(dialog, 1);
          return TRUE;
        case kSpiceCancel:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case kSpiceApply: return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

// The dialog works on a copy, and the caller's record is overwritten only after OK. Cancel,
// closing the window or a dialog that could not be opened all return false and leave the record as
// it was.
bool EditGate(HWND owner, SpiceGateRecord& record) {
  (void)kGateRegistered;
  SpiceGateRecord edited = record;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kSpiceGateDialogId), owner, &SpiceGateDlgProc,
                                         reinterpret_cast<LPARAM>(&edited));
  if (result != 1) return false;
  record = edited;
  return true;
}

// ---- Dialog 1220 "Edit Spice Information" (the package's gates) --------------------------

const DialogControl kGateListControls[] = {
    {WC_LISTVIEW, kSpiceGateList, "", 7, 7, 230, 130,
     LVS_REPORT | LVS_OWNERDATA | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kSpiceGateNew, "New...", 245, 7, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSpiceGateEdit, "Edit...", 245, 25, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSpiceGateDelete, "Delete", 245, 43, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 245, 105, 55, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 245, 123, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kGateListTemplate{nullptr, kSpiceGateListDialogId, "Edit Spice Information", 0, 0, 307, 144,
                                       kDialogStyle, kGateListControls};
const bool kGateListRegistered = pl3::RegisterDialogTemplate(&kGateListTemplate);

// The gates are a working copy of the package's records. New, Edit and Delete change just this
// vector, and the records are rewritten from it on OK, so Cancel needs no undo.
struct GateListBlock {
  const Tower* package;
  std::vector<SpiceGateRecord> gates;
};

GateListBlock* GateListOf(HWND dialog) {
  return reinterpret_cast<GateListBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

struct GateColumn {
  const char* title;
  int width;
  int field;
};
constexpr GateColumn kGateColumns[] = {{"Gate", 200, kSpiceGateName}, {"Type", 150, kSpiceComponentType}};

// The list is virtual (LVS_OWNERDATA): it knows only a count and asks for each row to be drawn.
// Every change to the vector must therefore be followed by this call, which also repaints, since
// an edited gate leaves the count the same.
void ShowGateCount(HWND dialog) {
  const GateListBlock* block = GateListOf(dialog);
  HWND list = GetDlgItem(dialog, kSpiceGateList);
  SendMessageA(list, LVM_SETITEMCOUNT, block ? block->gates.size() : 0, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void InitialiseGateList(HWND dialog, GateListBlock& block) {
  block.gates = ReadSpiceGates(block.package);
  HWND list = GetDlgItem(dialog, kSpiceGateList);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  const GridColumnHead heads[] = {{kGateColumns[0].title, kGateColumns[0].width},
                                  {kGateColumns[1].title, kGateColumns[1].width}};
  AddGridColumns(list, heads, static_cast<int>(std::size(heads)));
  ShowGateCount(dialog);
}

void DrawGateRow(HWND dialog, const DRAWITEMSTRUCT& item) {
  const GateListBlock* block = GateListOf(dialog);
  // The row number comes from the list's own count, so it is checked against the vector before it
  // is used as an index.
  if (!block || static_cast<int>(item.CtlID) != kSpiceGateList || item.itemID >= block->gates.size()) return;
  // True when the sole reason for drawing is that the row lost the focus; such a row is painted
  // without the selection colour.
  const bool focusOnly = item.itemAction == ODA_FOCUS && !(item.itemState & ODS_FOCUS);
  FillListRow(item, (item.itemState & ODS_SELECTED) && !focusOnly);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  HFONT old = font ? static_cast<HFONT>(SelectObject(item.hDC, font)) : nullptr;
  int left = item.rcItem.left;
  for (int c = 0; c < static_cast<int>(std::size(kGateColumns)); ++c) {
    // Asked for on every draw, because the user can drag the column borders. With widths 200 and
    // 150 and a left edge of 0, the texts occupy 2 to 198 and 202 to 348.
    const int width = static_cast<int>(SendMessageA(item.hwndItem, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    RECT cell{left + 2, item.rcItem.top, left + width - 2, item.rcItem.bottom};
    const std::string& text = block->gates[item.itemID][static_cast<std::size_t>(kGateColumns[c].field)];
    DrawTextA(item.hDC, text.c_str(), -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    left += width;
  }
  // The device context belongs to the sender of the message, so its former font is put back.
  if (old) SelectObject(item.hDC, old);
}

// The first row that is selected or focused, or -1.
int ChosenGateRow(HWND dialog) {
  const GateListBlock* block = GateListOf(dialog);
  HWND list = GetDlgItem(dialog, kSpiceGateList);
  const int count = block ? static_cast<int>(block->gates.size()) : 0;
  for (int row = 0; row < count; ++row)
    if (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED | LVIS_FOCUSED)) return row;
  return -1;
}

void OnGateListCommand(HWND dialog, int id) {
  GateListBlock* block = GateListOf(dialog);
  if (!block) return;
  switch (id) {
    case kSpiceGateNew: {
      SpiceGateRecord record{};
      // Goes to the end of the vector, and hence last in the stored order.
      if (EditGate(dialog, record)) block->gates.push_back(record);
      break;
    }
    case kSpiceGateEdit: {
      const int row = ChosenGateRow(dialog);
      // The result can be ignored, since EditGate changes the row only on OK.
      if (row >= 0) EditGate(dialog, block->gates[static_cast<std::size_t>(row)]);
      break;
    }
    case kSpiceGateDelete: {
      const int row = ChosenGateRow(dialog);
      if (row < 0) break;
      if (MessageBox(dialog, "Are you sure you want to remove this spice gate?", "Pelmora3", MB_YESNOCANCEL) == IDYES)
        block->gates.erase(block->gates.begin() + row);
      break;
    }
    // Ids that are not one of the three buttons return here and so skip the repaint below.
    default: return;
  }
  ShowGateCount(dialog);
}

INT_PTR CALLBACK SpiceGateListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      if (lParam) InitialiseGateList(dialog, *reinterpret_cast<GateListBlock*>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      DrawGateRow(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The package's gates are rewritten as a whole, even when nothing was changed. An empty
          // list removes them all.
          if (const GateListBlock* block = GateListOf(dialog)) WriteSpiceGates(block->package, block->gates);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: OnGateListCommand(dialog, LOWORD(wParam)); return TRUE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

// ---- Dialog 1336 "Configure Spice" -------------------------------------------------------

constexpr DWORD kOptionEditStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
const DialogControl kConfigureControls[] = {
    {"BUTTON", -1, "Analysis Options", 7, 7, 260, 70, BS_GROUPBOX},
    {"EDIT", kSpiceAnalysisEdit, "", 14, 19, 246, 52, kOptionEditStyle},
    {"BUTTON", -1, "Plot Options", 7, 82, 260, 70, BS_GROUPBOX},
    {"EDIT", kSpicePlotEdit, "", 14, 94, 246, 52, kOptionEditStyle},
    {"BUTTON", IDOK, "OK", 146, 158, 55, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 207, 158, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kConfigureTemplate{nullptr, kConfigureSpiceDialogId, "Configure Spice", 0, 0, 274, 179,
                                        kDialogStyle, kConfigureControls};
const bool kConfigureRegistered = pl3::RegisterDialogTemplate(&kConfigureTemplate);

// Replaces the schematic's configuration with a single new record holding both texts, so nothing
// of an earlier one is merged in.
void WriteConfiguration(const Tower* schematic, const std::string& analysis, const std::string& plot) {
  DeleteChildEntities(schematic, Type_SpiceConfiguration);
  Tower* configuration = InsertEmptyEntity(schematic, Type_SpiceConfiguration);
  if (!configuration) return;
  InsertText(configuration, Type_SpiceAnalysisOption, analysis.c_str());
  InsertText(configuration, Type_SpicePlotOption, plot.c_str());
  ReleaseTower(&configuration);
}

INT_PTR CALLBACK ConfigureSpiceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Keeps the schematic tower itself, which the caller owns and which stays valid because the
      // dialog is modal. OK reads it back to know where to write.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      Tower* configuration = lParam ? OpenChildTower(reinterpret_cast<const Tower*>(lParam), Type_SpiceConfiguration) : nullptr;
      SetDlgItemTextA(dialog, kSpiceAnalysisEdit, ReadChildText(configuration, Type_SpiceAnalysisOption).c_str());
      SetDlgItemTextA(dialog, kSpicePlotEdit, ReadChildText(configuration, Type_SpicePlotOption).c_str());
      ReleaseTower(&configuration);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const auto* schematic = reinterpret_cast<const Tower*>(GetWindowLongPtrA(dialog, DWLP_USER));
          if (schematic) WriteConfiguration(schematic, DialogText(dialog, kSpiceAnalysisEdit), DialogText(dialog, kSpicePlotEdit));
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::vector<SpiceGateRecord> ReadSpiceGates(const Tower* package) {
  std::vector<SpiceGateRecord> gates;
  // A package without SPICE information yields an empty vector, which a caller can't tell from one
  // whose information holds no gates.
  Tower* info = package ? OpenChildTower(package, Type_PackageSpiceInfo) : nullptr;
  Tower* walk = info ? GetChildTower(info, Type_SpiceGate) : nullptr;
  while (walk && FindNextEntity(walk)) {
    SpiceGateRecord record{};
    for (int k = 0; k < kSpiceGateFieldCount; ++k)
      record[static_cast<std::size_t>(k)] = ReadChildText(walk, static_cast<std::uint16_t>(Type_SpiceGateField + k));
    // Inserting at the front turns the walk's order round: gates stored as A, B, C are met as C,
    // B, A and returned as A, B, C. WriteSpiceGates inserts in vector order, so reading and
    // writing again keeps the order.
    gates.insert(gates.begin(), record);  // a walk meets the newest first
  }
  ReleaseTower(&walk);
  ReleaseTower(&info);
  return gates;
}

void WriteSpiceGates(const Tower* package, const std::vector<SpiceGateRecord>& gates) {
  // The package's tower must stand on an entity, as the records are inserted below it.
  if (!TowerEntity(package)) return;
  Tower* info = OpenChildTower(package, Type_PackageSpiceInfo);
  if (!info) info = InsertEmptyEntity(package, Type_PackageSpiceInfo);
  if (!info) return;
  DeleteChildEntities(info, Type_SpiceGate);
  for (const SpiceGateRecord& record : gates) {
    // Each field goes under its own code, Type_SpiceGateField plus its index, and empty fields are
    // written too. RunSymbolSpiceAttributes finds a gate by the same sum with kSpiceGateName. A
    // gate that can't be inserted is skipped and the rest are still written.
    Tower* gate = InsertEmptyEntity(info, Type_SpiceGate);
    for (int k = 0; gate && k < kSpiceGateFieldCount; ++k)
      InsertText(gate, static_cast<std::uint16_t>(Type_SpiceGateField + k), record[static_cast<std::size_t>(k)].c_str());
    ReleaseTower(&gate);
  }
  ReleaseTower(&info);
}

int RunSymbolSpiceAttributes(HWND owner, const Tower* packageInstance, const Tower* symbol) {
  (void)kAttributeRegistered;
  // The chain runs from the symbol to its gate name, from there to the gate record in the package
  // definition, and from that record's component type to the described type. A break at any link
  // leaves type null, and the function returns 0 without opening a dialog.
  Tower* package = packageInstance ? GetPackageDefinition(packageInstance) : nullptr;
  const std::string gate = FirstGateName(packageInstance, symbol);
  Tower* info = package ? OpenChildTower(package, Type_PackageSpiceInfo) : nullptr;
  Tower* gateRecord = info ? FindNamedChild(info, Type_SpiceGate, Type_SpiceGateField + kSpiceGateName, gate) : nullptr;
  SpiceAttributeType* type =
      gateRecord ? FindSpiceAttributeType(SpiceAttributeTypes, ReadChildText(gateRecord, Type_SpiceGateField + kSpiceComponentType).c_str())
                 : nullptr;
  // The towers can be released before the type is used, because it points into the
  // SpiceAttributeTypes list and not into the records.
  ReleaseTower(&gateRecord);
  ReleaseTower(&info);
  ReleaseTower(&package);
  if (!type) return 0;
  // The option tree is shared by all gates of this type. Without the reset, values entered for
  // another gate, or dropped with Cancel, would show up for a gate that has no stored value of its
  // own.
  ResetSpiceOptionValues(type->options);
  if (Tower* set = FindNamedChild(packageInstance, Type_SpiceSet, Type_SpiceSetGate, gate)) {
    LoadOptionValues(type->options, set);
    ReleaseTower(&set);
  }
  AttributesBlock block{type->options, 0, type->rootKey ? type->rootKey : "", type->rootKey ? type->rootKey : "", {}};
  if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(kSpiceAttributesDialogId), owner, &EditSpiceAttributesDlgProc,
                      reinterpret_cast<LPARAM>(&block)) != 1)
    return 0;
  // The options now hold the edited values, and block.generatorKey holds the key from the dialog's
  // last fill.
  StoreGateValues(owner, packageInstance, gate, type->options, block.generatorKey);
  return 1;
}

int EditSymbolSpiceAttributes(HWND owner, const Tower* packageInstance, const Tower* symbol) {
  RunSymbolSpiceAttributes(owner, packageInstance, symbol);
  return 0;
}

int EditPackageSpiceGates(HWND owner, const Tower* package) {
  (void)kGateListRegistered;
  GateListBlock block{package, {}};
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kSpiceGateListDialogId), owner, &SpiceGateListDlgProc,
                         reinterpret_cast<LPARAM>(&block)) == 1
             ? 1
             : 0;
}

int ConfigureSpice(HWND owner, const Tower* schematic) {
  (void)kConfigureRegistered;
  // Without an entity there is nothing to hold the configuration, so the dialog isn't opened.
  if (!TowerEntity(schematic)) return 0;
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kConfigureSpiceDialogId), owner, &ConfigureSpiceDlgProc,
                         reinterpret_cast<LPARAM>(schematic)) == 1
             ? 1
             : 0;
}

void ConfigureSimulation(HWND window, const Tower* schematic) {
  // OK counts as a design change even if both texts stayed the same; Cancel does not.
  if (ConfigureSpice(window, schematic)) RecordDesignChange();
}
