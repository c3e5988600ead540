/*
 * Runs the modal dialogs that list the layers of a layer table and edit one layer's record. The
 * two lists share one procedure and the three editors another, told apart by small constants that
 * say which columns or fields they have. All work on a SelectLayerBlock owned by the caller: its
 * address arrives as the dialog parameter and stays in GWLP_USERDATA, and chosenLayer says which
 * record is meant. A list gives its editor a copy of the block and takes it back on OK; the list's
 * own Cancel does not undo that, so a caller who wants to drop such edits passes a copy itself.
 */
#include "app/layer_dialogs.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "app/dialog_header.h"
#include "app/key_fields.h"
#include "app/start_values.h"
#include "edit/window_data.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// A record without this flag is not offered as a next layer, and its own next-layer combo is
// disabled.
constexpr std::uint32_t kLayerEnabled = 0x8;
// In pixels, for the rows of the lists and the entries of the colour combo alike.
constexpr int kRowHeight = 16;
// One swatch for each of the low bits of planeBit, 0x1 to 0x8000.
constexpr int kColourBitCount = 16;

// ---- Templates -------------------------------------------------------------------------

const DialogControl kAdvancedLayerControls[] = {
    {"LISTBOX", kLayerTableList, "", 7, 7, kLayerListWidth, 140,
     LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 72, 154, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 162, 154, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kEditLayerButton, "Edit Layer", 252, 154, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// The templates here have a name and no number; the name must be the string that the matching Run
// function passes.
const DialogTemplate kAdvancedLayerDlg{"ADVANCEDLAYERDLG", 0, "Configure Layers", 0, 0, kLayerListWidth + 14, 174,
                                       kDialogStyle, kAdvancedLayerControls};

const DialogControl kLayerColourControls[] = {
    {"LISTBOX", kLayerTableList, "", 7, 7, 220, 120,
     LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 20, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 134, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kEditLayerButton, "Edit Colour", 160, 134, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kLayerColourDlg{"LAYERCOLOURDLG", 0, "Configure Shape colours", 0, 0, 234, 154, kDialogStyle,
                                     kLayerColourControls};

constexpr DWORD kSwatchComboStyle = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kNameStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DialogControl kLayerOptionsControls[] = {
    {"STATIC", -1, "Type:", 7, 9, 50, 10, SS_LEFT},
    {"STATIC", kLayerKindText, "", 60, 9, 110, 10, SS_LEFT},
    {"STATIC", -1, "Name:", 7, 25, 50, 10, SS_LEFT},
    {"EDIT", kLayerNameField, "", 60, 23, 110, 12, kNameStyle},
    {"STATIC", -1, "Layer Active:", 7, 41, 50, 10, SS_LEFT},
    {"BUTTON", kLayerActiveCheck, "", 60, 40, 12, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"STATIC", -1, "Key Stroke:", 7, 57, 50, 10, SS_LEFT},
    {"EDIT", kLayerKeyField, "", 60, 55, 40, 12, WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Colour:", 7, 73, 50, 10, SS_LEFT},
    {"COMBOBOX", kLayerColourCombo, "", 60, 71, 110, 120, kSwatchComboStyle},
    {"STATIC", -1, "Next Layer:", 7, 89, 50, 10, SS_LEFT},
    {"COMBOBOX", kNextLayerCombo, "", 60, 87, 110, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 35, 108, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 108, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kLayerOptionsDlg{"LAYEROPTIONSDLG", 0, "Edit Layer", 0, 0, 180, 128, kDialogStyle,
                                      kLayerOptionsControls};

const DialogControl kSubLayerOptionsControls[] = {
    {"STATIC", -1, "Name:", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kLayerNameField, "", 60, 7, 110, 12, kNameStyle},
    {"STATIC", -1, "Layer Active:", 7, 25, 50, 10, SS_LEFT},
    {"BUTTON", kLayerActiveCheck, "", 60, 24, 12, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"STATIC", -1, "Key Stroke:", 7, 41, 50, 10, SS_LEFT},
    {"EDIT", kLayerKeyField, "", 60, 39, 40, 12, WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Colour:", 7, 57, 50, 10, SS_LEFT},
    {"COMBOBOX", kLayerColourCombo, "", 60, 55, 110, 120, kSwatchComboStyle},
    {"BUTTON", IDOK, "OK", 35, 76, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 76, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSubLayerOptionsDlg{"SUBLAYEROPTIONSDLG", 0, "Edit Layer", 0, 0, 180, 96, kDialogStyle,
                                         kSubLayerOptionsControls};

const DialogControl kColourOptionsControls[] = {
    {"STATIC", -1, "Name:", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kLayerNameField, "", 60, 7, 110, 12, kNameStyle},
    {"STATIC", -1, "Colour:", 7, 25, 50, 10, SS_LEFT},
    {"COMBOBOX", kLayerColourCombo, "", 60, 23, 110, 120, kSwatchComboStyle},
    {"BUTTON", IDOK, "OK", 35, 44, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 44, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kColourOptionsDlg{"COLOUROPTIONSDLG", 0, "Edit Shape Colour", 0, 0, 180, 64, kDialogStyle,
                                       kColourOptionsControls};

// The registrations are chained with &&, so one that returns false keeps those after it from being
// tried. The templates stand above this line because initialisation within a file follows the
// order of definition.
const bool kRegistered = pl3::RegisterDialogTemplate(&kAdvancedLayerDlg) &&
                         pl3::RegisterDialogTemplate(&kLayerColourDlg) &&
                         pl3::RegisterDialogTemplate(&kLayerOptionsDlg) &&
                         pl3::RegisterDialogTemplate(&kSubLayerOptionsDlg) &&
                         pl3::RegisterDialogTemplate(&kColourOptionsDlg);

// Null until WM_INITDIALOG has stored the address, and null for good when the dialog was opened
// without a block. Some messages arrive before that, so users of the result must allow for null.
SelectLayerBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<SelectLayerBlock*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

// A dialog that finds no block says so under "Error" and ends with 0.
bool TakeBlock(HWND dialog, LPARAM lParam, const char* missing) {
  // EndDialog does not leave the dialog procedure, so false tells the caller to return without
  // filling any control.
  if (!lParam) {
    MessageBox(dialog, missing, "Error", MB_OK);
    EndDialog(dialog, 0);
    return false;
  }
  SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
  return true;
}

int Run(const char* name, HWND owner, DLGPROC proc, SelectLayerBlock* block) {
  (void)kRegistered;
  // DialogBoxParam answers 0 or -1 when the dialog cannot be run; everything but 1 becomes 0, so a
  // failure reads as Cancel.
  return DialogBoxParam(nullptr, name, owner, proc, reinterpret_cast<LPARAM>(block)) == 1 ? 1 : 0;
}

// ---- The layer lists -------------------------------------------------------------------

// Configure Layers and Configure Shape colours differ in their columns, the
// message of a missing block and the editor their button opens.
struct LayerListDialog {
  LayerListKind columns;
  const char* missing;
  // Gets a copy of the block with chosenLayer already set, and answers 1 when the copy is to be
  // kept.
  int (*edit)(HWND owner, SelectLayerBlock* block);
};
const LayerListDialog kConfigureLayers{LayerListKind::Advanced, "AdvancedLayerDlg called without LParam",
                                       &RunLayerOptionsDialog};
// The editor behind this list has name, active box, key and colour but neither type nor next
// layer. The editor with name and colour alone is not reached from here.
const LayerListDialog kConfigureShapeColours{LayerListKind::Shape, "LayerColourDlg called without LParam",
                                             &RunSubLayerOptionsDialog};

// A row's position need not be the layer's number, so the number is read from the row's item data.
// Without a selection the list box answers LB_ERR, which is negative, and the result is -1.
int SelectedLayer(HWND dialog) {
  const LRESULT row = SendDlgItemMessage(dialog, kLayerTableList, LB_GETCURSEL, 0, 0);
  if (row < 0) return -1;
  return static_cast<int>(SendDlgItemMessage(dialog, kLayerTableList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

// The editor runs on a further copy with the selected layer as the chosen
// one; only its OK puts the copy in place.
void EditSelectedLayer(HWND dialog, SelectLayerBlock& block, const LayerListDialog& kind) {
  const int layer = SelectedLayer(dialog);
  // The range is tested before the cast to eight bits, which would fold a larger number back into
  // range: 256 would become 0.
  if (layer < 0 || layer >= static_cast<int>(kLayerCount)) {
    MessageBox(dialog, "No layers are selected", "Edit Layer", MB_OK);
    return;
  }
  // The whole block is copied, not just the chosen record, because the editor can change a second
  // one: a key letter is taken away from the layer that had it.
  auto copy = std::make_unique<SelectLayerBlock>(block);
  copy->chosenLayer = static_cast<std::uint8_t>(layer);
  // Taking the copy also makes the edited layer the chosen one; after Cancel the former choice
  // stays.
  if (kind.edit(dialog, copy.get()) == 1) block = *copy;
  // All rows are repainted, since an edit may have changed the letter of a layer in another row.
  InvalidateRect(GetDlgItem(dialog, kLayerTableList), nullptr, TRUE);
}

// A typed character selects the first listed layer whose key letter it is.
LRESULT SelectLayerByKey(HWND dialog, SelectLayerBlock& block, WPARAM wParam) {
  // The low word is the character and the high word the caret position. Upper-casing lets a typed
  // 'k' find the letter 'K', the form in which the key field stores it.
  const int typed = std::toupper(static_cast<unsigned char>(LOWORD(wParam)));
  HWND list = GetDlgItem(dialog, kLayerTableList);
  const auto rows = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // A typed value of 0 skips the search, because 0 is the letter of a layer without a key and
  // would match the first such layer.
  for (std::size_t i = 0; typed && i < kLayerCount; ++i) {
    if (block.table.layers[i].letter != typed) continue;
    // A layer with the right letter may have no row in the list; the search then goes on with the
    // next layer.
    for (int row = 0; row < rows; ++row) {
      if (static_cast<std::size_t>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0)) != i) continue;
      block.chosenLayer = static_cast<std::uint8_t>(i);
      SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
      return -2;
    }
  }
  // Answering WM_CHARTOITEM with -2 tells the list box that the key has been dealt with, so it
  // makes no selection of its own even when no layer matched.
  return -2;
}

INT_PTR LayerListProc(const LayerListDialog& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!TakeBlock(dialog, lParam, kind.missing)) return TRUE;
      CreateLayerListHeader(dialog, kLayerTableList, kLayerTableHeader, kind.columns);
      // chosenLayer comes from the caller here, and the fill stores each row's layer number as the
      // item data that SelectedLayer reads back.
      FillLayerList(dialog, kLayerTableList, reinterpret_cast<SelectLayerBlock*>(lParam), 0);
      SetFocus(GetDlgItem(dialog, kLayerTableList));
      // FALSE because the focus was set here; with TRUE the dialog manager would set it itself.
      return FALSE;
    case WM_MEASUREITEM:
      // For a list with rows of fixed height this arrives before WM_INITDIALOG, so the answer must
      // not depend on the block.
      if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) m->itemHeight = kRowHeight;
      return TRUE;
    case WM_DRAWITEM:
      DrawLayerListItem(dialog, kLayerTableHeader, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), BlockOf(dialog),
                        kind.columns);
      return TRUE;
    case WM_NOTIFY:
      return OnLayerListHeaderNotify(dialog, reinterpret_cast<const NMHDR*>(lParam), kLayerTableList,
                                     kLayerTableHeader, kind.columns);
    case WM_CHARTOITEM: {
      SelectLayerBlock* block = BlockOf(dialog);
      // -1 leaves the key to the list box's default handling.
      return block ? SelectLayerByKey(dialog, *block, wParam) : -1;
    }
    case WM_COMMAND: {
      SelectLayerBlock* block = BlockOf(dialog);
      const int id = LOWORD(wParam);
      // A double click on a row does the same as the edit button.
      if (id == kEditLayerButton || (id == kLayerTableList && HIWORD(wParam) == LBN_DBLCLK)) {
        if (block) EditSelectedLayer(dialog, *block, kind);
        return TRUE;
      }
      if (id == IDOK) {
        const int layer = SelectedLayer(dialog);
        // With no row selected, OK still ends with 1 and chosenLayer keeps its value.
        if (block && layer >= 0 && layer < static_cast<int>(kLayerCount))
          block->chosenLayer = static_cast<std::uint8_t>(layer);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    case WM_DESTROY:
      // Destruction follows OK, Cancel and closing alike, so changed column widths are kept even
      // when the layer edits are dropped.
      SaveColumnWidths(LayerListColumnSet(kind.columns));
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- Editing one layer -----------------------------------------------------------------

// What an editor of one record shows besides its name and colour.
struct LayerEditor {
  bool kindAndPartner;  // "Type:" and "Next Layer:"
  bool activeAndKey;    // "Layer Active:" and "Key Stroke:"
};
// The flags of each constant must fit the template it runs with: a set flag makes ShowLayer and
// StoreLayer use controls that the smaller templates do not have.
constexpr LayerEditor kEditLayer{true, true};
constexpr LayerEditor kEditShapeLayer{false, true};
constexpr LayerEditor kEditShapeColour{false, false};

// The combo is owner-drawn without CBS_HASSTRINGS, so the value passed to CB_ADDSTRING is kept as
// the item's data and not read as text; DrawSwatch gets it back as itemData. A current value that
// is not one of the sixteen single bits, such as 0x3, selects nothing, and StoreLayer then leaves
// it alone.
void FillColourSwatches(HWND dialog, std::uint32_t current) {
  HWND combo = GetDlgItem(dialog, kLayerColourCombo);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kColourBitCount; ++i) {
    const std::uint32_t bit = 1u << i;
    const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(bit));
    SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(bit));
    if (bit == current) SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

// The record itself is not excluded, so an enabled layer can be its own next layer.
bool ListedAsPartner(const LayerRecord& candidate, const LayerRecord& record) {
  return (candidate.flags & kLayerEnabled) && candidate.kind == record.kind;
}

// The partner the list shows selected on opening: the layer the record links
// to, or, when that one is not listed (an inner layer the board does not
// have), the layer a next-layer step reaches from it.
int ShownPartner(const SelectLayerBlock& block) {
  const LayerRecord& record = block.table.layers[block.chosenLayer];
  // The link is used as an index as it stands, so nextLayer must be below kLayerCount.
  if (ListedAsPartner(block.table.layers[record.nextLayer], record)) return record.nextLayer;
  // Suppose the record links to layer 5, which is not enabled, and the step reaches layer 9: then
  // 9 is shown. When nothing is reached the link itself is returned; it has no entry in the combo,
  // which then shows no selection.
  const int reached = LayerRowPartner(block.table, block.chosenLayer);
  return reached >= 0 ? reached : record.nextLayer;
}

// The partner list: every enabled record of the record's kind.
void FillPartners(HWND dialog, const SelectLayerBlock& block, const LayerRecord& record) {
  HWND combo = GetDlgItem(dialog, kNextLayerCombo);
  const int partner = ShownPartner(block);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < kLayerCount; ++i) {
    const LayerRecord& r = block.table.layers[i];
    if (!ListedAsPartner(r, record)) continue;
    // The name in a record may fill its field with no terminator. The zeroed buffer is one byte
    // longer, so the copy always ends in a zero.
    char name[kLayerNameSize + 1] = {};
    std::memcpy(name, r.name, kLayerNameSize);
    const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    if (static_cast<int>(i) == partner) SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  // The disabled state is also read by StoreLayer, which then leaves the link as it is.
  EnableWindow(combo, (record.flags & kLayerEnabled) ? TRUE : FALSE);
}

void ShowLayer(HWND dialog, const SelectLayerBlock& block, const LayerEditor& editor) {
  const LayerRecord& r = block.table.layers[block.chosenLayer];
  char name[kLayerNameSize + 1] = {};
  std::memcpy(name, r.name, kLayerNameSize);
  // The limit holds for typing only; a longer name set by the program still appears in full.
  SendDlgItemMessage(dialog, kLayerNameField, EM_LIMITTEXT, kEditedLayerNameLength, 0);
  SetDlgItemText(dialog, kLayerNameField, name);
  // The record's colour, key and flags are shown from the block, never from what an earlier dialog
  // displayed, so the editor opens on the state last accepted.
  FillColourSwatches(dialog, r.planeBit);
  if (editor.activeAndKey) {
    CheckDlgButton(dialog, kLayerActiveCheck, (r.flags & kLayerVisible) ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemKeyChar(dialog, kLayerKeyField, r.letter);
    MakeKeyCharField(dialog, kLayerKeyField);
  }
  if (editor.kindAndPartner) {
    SetDlgItemText(dialog, kLayerKindText, LayerKindName(r.kind));
    FillPartners(dialog, block, r);
  }
}

// The item data of a combo's selection, or -1 when nothing is selected.
LRESULT ComboChoice(HWND dialog, int id) {
  // CB_GETCURSEL answers CB_ERR, which is negative, when nothing is selected; asking for item data
  // with that index would be meaningless.
  const LRESULT at = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  return at < 0 ? -1 : SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

void StoreLayer(HWND dialog, SelectLayerBlock& block, const LayerEditor& editor) {
  LayerRecord& r = block.table.layers[block.chosenLayer];
  // Worked out before anything is written, while the block is still as it was on opening, so this
  // is the same partner that FillPartners selected.
  const int shownPartner = ShownPartner(block);
  // The field may hold more than a name may: the name is cut to 63 characters.
  char name[kEditedLayerNameLength + 1] = {};
  GetDlgItemText(dialog, kLayerNameField, name, sizeof name);
  // A name left as it was leaves the record's bytes as they were.
  if (std::strncmp(r.name, name, sizeof r.name) != 0) {
    // The copy below brings no terminator, so the old bytes must go first: "Top" written over
    // "Bottom" would otherwise read "Toptom".
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name, std::strlen(name));
  }
  const LRESULT colour = ComboChoice(dialog, kLayerColourCombo);
  // A swatch carries a bit from 0x1 to 0x8000, so a real choice is above 0; -1, for no selection,
  // keeps the old value.
  if (colour > 0) r.planeBit = static_cast<std::uint32_t>(colour);
  if (editor.kindAndPartner && IsWindowEnabled(GetDlgItem(dialog, kNextLayerCombo))) {
    // The link changes only when another partner was chosen: the one shown
    // on opening may stand for a link to a layer the board does not have yet.
    const LRESULT partner = ComboChoice(dialog, kNextLayerCombo);
    // With layer 9 shown in place of a link to layer 5, OK without touching the combo keeps 5,
    // while choosing layer 7 stores 7.
    if (partner >= 0 && partner < static_cast<LRESULT>(kLayerCount) && partner != shownPartner)
      r.nextLayer = static_cast<std::uint8_t>(partner);
  }
  if (!editor.activeAndKey) return;
  if (IsDlgButtonChecked(dialog, kLayerActiveCheck) == BST_CHECKED)
    r.flags |= kLayerVisible;
  else
    r.flags &= ~kLayerVisible;
  // A key letter names one layer: whoever had it gives it up. "none" keeps
  // the letter the layer had.
  if (const std::uint8_t key = GetDlgItemKeyChar(dialog, kLayerKeyField)) {
    // The loop runs over the edited record too and clears its letter if it already had this key,
    // so the letter must be set after the loop. If layer 2 has 'K' and layer 5 is given it, layer
    // 2 ends with 0 and layer 5 with 'K'.
    for (LayerRecord& other : block.table.layers)
      if (other.letter == key) other.letter = 0;
    r.letter = key;
  }
}

void DrawSwatch(const DRAWITEMSTRUCT& item) {
  // An item number of -1 means that there is no item to draw, as in a combo without a selection,
  // and the item data then holds no colour bit.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // The swatch is inset by 3 pixels at the sides and 2 above and below, so the background shows
  // around it and marks the selected entry. A row 16 pixels high leaves 12 for the colour.
  const RECT swatch{item.rcItem.left + 3, item.rcItem.top + 2, item.rcItem.right - 3, item.rcItem.bottom - 2};
  HBRUSH brush = CreateSolidBrush(LayerBitColour(static_cast<std::uint32_t>(item.itemData)));
  FillRect(item.hDC, &swatch, brush);
  // This brush is made anew for each drawing and must be released here; the one from
  // GetSysColorBrush belongs to the system and must not be deleted.
  DeleteObject(brush);
  DrawHollowRectangle(item.hDC, swatch, GetSysColor(COLOR_WINDOWTEXT));
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

// Only the OK branch writes to the block. Cancel and closing end with 0 and leave it as it was
// passed in.
INT_PTR LayerEditorProc(const LayerEditor& editor, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!TakeBlock(dialog, lParam, "LayerOptionsDlg called without LParam")) return TRUE;
      ShowLayer(dialog, *reinterpret_cast<SelectLayerBlock*>(lParam), editor);
      // TRUE lets the dialog manager give the focus to the first control with a tab stop, which is
      // the name field in all three templates.
      return TRUE;
    }
    case WM_MEASUREITEM:
      // This can arrive before the block is stored, so the height is a constant.
      if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) m->itemHeight = kRowHeight;
      return TRUE;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) DrawSwatch(*item);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Without a block nothing is stored, yet the dialog still ends with 1.
        if (SelectLayerBlock* block = BlockOf(dialog)) StoreLayer(dialog, *block, editor);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void DrawHollowRectangle(HDC dc, const RECT& rect, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HPEN oldPen = SelectObject(dc, pen);
  // The null brush leaves the inside untouched, so a colour filled in beforehand stays visible
  // within the outline.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  // The former objects go back first, because a pen must not be deleted while it is selected into
  // a device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

INT_PTR CALLBACK AdvancedLayerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerListProc(kConfigureLayers, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK LayerColourDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerListProc(kConfigureShapeColours, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK LayerOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerEditorProc(kEditLayer, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK SubLayerOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerEditorProc(kEditShapeLayer, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK ColourOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerEditorProc(kEditShapeColour, dialog, message, wParam, lParam);
}

// Answers 1 for OK and 0 otherwise. After 1 the block holds the edited table, with chosenLayer set
// to the row that was selected.
int RunAdvancedLayerDialog(HWND owner, SelectLayerBlock* block) {
  return Run("ADVANCEDLAYERDLG", owner, &AdvancedLayerDlgProc, block);
}
int RunLayerColourDialog(HWND owner, SelectLayerBlock* block) {
  return Run("LAYERCOLOURDLG", owner, &LayerColourDlgProc, block);
}
// The editors have no list to pick from, so chosenLayer must name a valid record before the call;
// it is used as a table index without a test.
int RunLayerOptionsDialog(HWND owner, SelectLayerBlock* block) {
  return Run("LAYEROPTIONSDLG", owner, &LayerOptionsDlgProc, block);
}
int RunSubLayerOptionsDialog(HWND owner, SelectLayerBlock* block) {
  return Run("SUBLAYEROPTIONSDLG", owner, &SubLayerOptionsDlgProc, block);
}
// Changes only the name and the colour bit of the chosen record; its key, flags and link stay as
// they were.
int RunColourOptionsDialog(HWND owner, SelectLayerBlock* block) {
  return Run("COLOUROPTIONSDLG", owner, &ColourOptionsDlgProc, block);
}
