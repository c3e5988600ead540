/*
 * Holds the pages of the Gerber options sheet, the small Gerber flags dialog, and the settings and
 * design records behind them. The output file, layer flags and format live in statics reached
 * through accessor functions, while the clearance amounts and the expand and contract flags are
 * child records of a design. Each page fills its controls on WM_INITDIALOG, reports edits to the
 * sheet through MarkPageChanged, and hands Notify two functions, one that stores and one that
 * restores. The layer page differs: it changes the shared flags at once and keeps a copy from its
 * opening to go back to. The clearance controls and their show, read and store functions also
 * serve the pad stack's dialog, so their control ids and flag bits have to suit both.
 */
#include "output/gerber_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/key_fields.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "output/option_page_helpers.h"
#include "output/print_pages.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "store/file_dialogs.h"
#include "store/tower.h"

namespace {

// WS_CHILD is needed because a property sheet hosts its pages as child windows.
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Auto radio buttons clear the others of their group by themselves; a group runs from one WS_GROUP
// control to the next in tab order.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

// Output File (143).
constexpr int kFileNameId = 349;
constexpr int kBrowseId = 474;
const DialogControl kOutputFileControls[] = {
    {"STATIC", -1, "Output file:", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kFileNameId, "", 7, 21, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kBrowseId, "Browse...", 192, 20, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// Positions and sizes are dialog units, not pixels. The number 143 has to match the one in
// kGerberPages, which is how the sheet finds this template.
const DialogTemplate kOutputFilePage{nullptr, 143, "Output File", 0, 0, 250, 150, kPageStyle, kOutputFileControls};

// Layers (142).
constexpr DWORD kLayerListStyle =
    LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER |
    WS_TABSTOP;
// LBS_NOTIFY brings the selection and double-click messages LayerListPage acts on, and
// LBS_OWNERDRAWFIXED brings its WM_MEASUREITEM and WM_DRAWITEM. There is no LBS_SORT, so items
// stay in the order FillLayerList adds them.
const DialogControl kGerberLayersControls[] = {
    {"LISTBOX", kLayerListId, "", 7, 7, 170, 136, kLayerListStyle},
    {"BUTTON", kLayersOnId, "On", 185, 7, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kLayersOffId, "Off", 185, 25, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSelectAllLayersId, "Select All", 185, 43, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kGerberLayersPage{nullptr, 142, "Layers", 0, 0, 250, 150, kPageStyle, kGerberLayersControls};

// Format/Misc (1022).
constexpr int kImperialId = 3257, kMetricId = 3258, kTopViasId = 3092, kBottomViasId = 3093;
constexpr int kRemoveSilkId = 3207, kTrianglesId = 3391, kOutlinesId = 3497;
// WS_GROUP on Imperial opens the radio group and WS_GROUP on Top Layer closes it. The two unit ids
// are neighbours, as CheckRadioButton works on a range of ids from first to last.
const DialogControl kFormatControls[] = {
    {"BUTTON", kImperialId, "Imperial", 7, 7, 60, 10, kRadio | WS_GROUP},
    {"BUTTON", kMetricId, "Metric", 70, 7, 60, 10, kRadio},
    {"BUTTON", -1, "Resist Over Vias", 7, 22, 150, 36, BS_GROUPBOX},
    {"BUTTON", kTopViasId, "Top Layer", 14, 33, 60, 10, kCheck | WS_GROUP},
    {"BUTTON", kBottomViasId, "Bottom Layer", 80, 33, 60, 10, kCheck},
    {"BUTTON", kRemoveSilkId, "Remove Silkscreen Over Copper", 7, 64, 160, 10, kCheck},
    {"BUTTON", kTrianglesId, "Output polygons as discrete triangles", 7, 78, 180, 10, kCheck},
    {"BUTTON", kOutlinesId, "Create Board Outline Objects", 7, 92, 160, 10, kCheck},
};
const DialogTemplate kFormatPage{nullptr, 1022, "Format/Silkscreen/Resist", 0, 0, 250, 150, kPageStyle,
                                 kFormatControls};

}  // namespace

// The page shows the first eight; the pad stack's dialog adds OK and Cancel.
const DialogControl kExtraClearanceControls[kExtraClearanceDialogControlCount] = {
    {"BUTTON", -1, "Solder Resist", 7, 7, 230, 30, BS_GROUPBOX},
    {"BUTTON", kExpandId, "Expand by", 14, 19, 55, 10, kCheck},
    {"EDIT", kResistAmountId, "", 72, 18, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", kResistUnitId, "", 137, 18, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", -1, "Paste Mask", 7, 42, 230, 30, BS_GROUPBOX},
    {"BUTTON", kContractId, "contract by", 14, 54, 55, 10, kCheck},
    {"EDIT", kPasteAmountId, "", 72, 53, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", kPasteUnitId, "", 137, 53, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 130, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 187, 80, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

namespace {

// Extra Clearance (1056): the controls of kExtraClearanceControls.
const DialogTemplate kClearancePage{nullptr, 1056, "Extra Clearance", 0, 0, 250, 150, kPageStyle,
                                    std::span(kExtraClearanceControls, kExtraClearancePageControlCount)};

// The Gerber flags dialog.
const DialogControl kGerberFlagsControls[] = {
    {"BUTTON", kExpandId, "Expand Solder Resist", 7, 7, 120, 10, kCheck},
    {"BUTTON", kContractId, "Contract Paste Mask", 7, 21, 120, 10, kCheck},
    {"BUTTON", IDOK, "OK", 20, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 80, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// Found by name, with 0 in place of a number. It reuses the ids of the clearance check boxes, but
// its values go to the Type_GerberFlags record, not to the clearance record.
const DialogTemplate kGerberFlagsDlg{kGerberFlagsDialog, 0, "Gerber Options", 0, 0, 140, 62,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kGerberFlagsControls};

// Runs during static initialisation. It stands below the templates because objects of one source
// file are initialised in the order they are defined.
const bool kRegistered = optionpages::RegisterTemplates(
    {&kOutputFilePage, &kGerberLayersPage, &kFormatPage, &kClearancePage, &kGerberFlagsDlg});

// Null when no window is active; the two store functions then do nothing.
const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

using optionpages::Check;
using optionpages::Checked;
using optionpages::Enable;
using optionpages::Notify;
using optionpages::Text;

// ---- Layer list ------------------------------------------------------------------

// What a layer page keeps while it is open: the flags on entry and the focus pen.
struct LayerPageState {
  // Copied before the first edit, because the page writes its changes straight into OutputLayers()
  // and could not otherwise take them back.
  OutputLayerFlags saved;
  // Owned by the page: made in WM_INITDIALOG, deleted in WM_DESTROY.
  HPEN pen = nullptr;
};

// Null until WM_INITDIALOG has stored the state and again after WM_DESTROY. Windows sends some
// messages, such as WM_MEASUREITEM for the list, before WM_INITDIALOG, so callers have to allow
// for null.
LayerPageState* LayerStateOf(HWND page) {
  return reinterpret_cast<LayerPageState*>(GetWindowLongPtr(page, GWLP_USERDATA));
}

HWND LayerList(HWND page) { return GetDlgItem(page, kLayerListId); }

// Asks for the count first, to size the buffer. An empty selection, or LB_ERR (-1) as the count,
// gives an empty vector.
std::vector<int> SelectedItems(HWND page) {
  const auto count = static_cast<int>(SendMessage(LayerList(page), LB_GETSELCOUNT, 0, 0));
  std::vector<int> items(count > 0 ? count : 0);
  if (count > 0)
    SendMessage(LayerList(page), LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items.data()));
  return items;
}

// An item's position is not its layer number, since absent layers get no item: with layers 0, 2
// and 5 present, item 1 is layer 2. The number is therefore kept as item data, and the mask holds
// it to 0 to 255.
std::uint32_t LayerOfItem(HWND page, int item) {
  return static_cast<std::uint32_t>(SendMessage(LayerList(page), LB_GETITEMDATA, static_cast<WPARAM>(item), 0)) & 0xFF;
}

void FillLayerList(HWND page) {
  HWND list = LayerList(page);
  SendMessage(list, WM_SETFONT, SendDlgItemMessage(page, kSelectAllLayersId, WM_GETFONT, 0, 0), FALSE);
  // In dialog units; the list heeds them only because it has LBS_USETABSTOPS.
  const int tabs[2] = {0, 8};
  SendMessage(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(tabs));
  const CurrentWindowData* w = ActiveWindowData;
  // Without an active window the list stays empty, and so both layer buttons end up disabled.
  if (!w) return;
  for (int layer = 0; layer < 256; ++layer) {
    const LayerRecord& r = w->layerTable.layers[layer];
    if (!(r.flags & kLayerPresent)) continue;
    // One zeroed byte more than the record's name, so a name that fills its whole field still ends
    // in a null.
    char name[kLayerNameSize + 1] = {};
    std::memcpy(name, r.name, kLayerNameSize);
    const auto at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // Uses the index LB_ADDSTRING returned, so the layer number stays with its own string.
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), layer);
  }
}

// Writes the flags at once, then clears the selection (-1 means every item). LB_SETSEL sends no
// LBN_SELCHANGE, so the buttons have to be updated by hand; with nothing selected both go grey.
// The flags must be written before the selection is cleared, because the loop reads it.
void SetSelectedLayers(HWND page, std::uint32_t on) {
  for (int item : SelectedItems(page)) OutputLayers().flags[LayerOfItem(page, item)] = on;
  SendMessage(LayerList(page), LB_SETSEL, FALSE, -1);
  InvalidateRect(LayerList(page), nullptr, TRUE);
  UpdateLayerButtons(page);
  MarkPageChanged(page);
}

}  // namespace

// Made on the first call and kept until the program ends, so the choice outlives the page and does
// not belong to any one design. The reference is to the live object: writing through it changes
// what every other caller sees.
OutputLayerFlags& OutputLayers() {
  static OutputLayerFlags flags;
  return flags;
}
GerberSettings& GerberOptions() {
  static GerberSettings settings;
  return settings;
}
OptionPageFlags& OptionPageState() {
  static OptionPageFlags flags;
  return flags;
}

// PSM_CHANGED makes the sheet enable its Apply button. The sheet must be the page's direct parent,
// as it is for a property sheet page.
void MarkPageChanged(HWND page) { SendMessage(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

// ---- Design records --------------------------------------------------------------------

ExtraClearance ReadExtraClearance(const Tower* design) {
  // Keeps the defaults of ExtraClearance when the design has no such record or one that is too
  // short; of a longer one only the first sizeof record bytes are taken.
  ExtraClearance record;
  if (const std::uint8_t* p = ChildPayloadOfAtLeast(design, Type_ExtraClearance, sizeof record))
    std::memcpy(&record, p, sizeof record);
  return record;
}

// Replaces rather than updates: the old records are deleted first, so the design does not gather
// several of this type. The pointer InsertEntity returns is not needed afterwards and is released.
void StoreExtraClearance(const Tower* design, const ExtraClearance& record) {
  if (!design) return;
  DeleteChildEntities(design, Type_ExtraClearance);
  Tower* t = InsertEntity(design, sizeof record, Type_ExtraClearance, &record);
  ReleaseTower(&t);
}

// Used by both the sheet page and the pad stack's dialog, which have the same control ids. The
// buffer is large enough, since a 32-bit value has at most 10 digits. In the flags, bit 1 is
// expand and bit 2 is contract.
void ShowExtraClearance(HWND dialog, const ExtraClearance& r) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", r.resistAmount);
  SetDlgItemTextA(dialog, kResistAmountId, text);
  std::snprintf(text, sizeof text, "%u", r.pasteAmount);
  SetDlgItemTextA(dialog, kPasteAmountId, text);
  FillUnitsCombo(dialog, kResistUnitId, r.resistUnit, 0);
  FillUnitsCombo(dialog, kPasteUnitId, r.pasteUnit, 0);
  Check(dialog, kExpandId, r.flags & 1);
  Check(dialog, kContractId, r.flags & 2);
}

// The counterpart of ShowExtraClearance. strtoul stops at the first character that is no digit, so
// "12 mil" gives 12, while empty text or text that starts with a letter gives 0.
ExtraClearance ReadExtraClearanceControls(HWND dialog) {
  ExtraClearance r;
  r.resistAmount = static_cast<std::uint32_t>(std::strtoul(Text(dialog, kResistAmountId).c_str(), nullptr, 10));
  r.pasteAmount = static_cast<std::uint32_t>(std::strtoul(Text(dialog, kPasteAmountId).c_str(), nullptr, 10));
  // No selection leaves no unit.
  r.resistUnit = GetUnitsComboSelection(dialog, kResistUnitId, 0xFFFFFFFF);
  r.pasteUnit = GetUnitsComboSelection(dialog, kPasteUnitId, 0xFFFFFFFF);
  // Built from the two boxes alone: both ticked give 3, and other bits of an earlier record are
  // not carried over.
  r.flags = (Checked(dialog, kExpandId) ? 1u : 0u) | (Checked(dialog, kContractId) ? 2u : 0u);
  return r;
}

// Returns 0, both options off, when the design has no record of at least four bytes.
std::uint32_t ReadGerberFlags(const Tower* design) {
  std::uint32_t flags = 0;
  if (const std::uint8_t* p = ChildPayloadOfAtLeast(design, Type_GerberFlags, sizeof flags))
    std::memcpy(&flags, p, sizeof flags);
  return flags;
}

// Deletes before inserting, for the same reason as StoreExtraClearance.
void StoreGerberFlags(const Tower* design, std::uint32_t flags) {
  if (!design) return;
  DeleteChildEntities(design, Type_GerberFlags);
  Tower* t = InsertEntity(design, sizeof flags, Type_GerberFlags, &flags);
  ReleaseTower(&t);
}

// Ends with 1 on OK, even when the flags are as before, and 0 on Cancel. There is no WM_CLOSE case
// because the default dialog handling turns closing into an IDCANCEL command.
INT_PTR CALLBACK GerberFlagsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  (void)kRegistered;
  if (message == WM_INITDIALOG) {
    const std::uint32_t flags = ReadGerberFlags(ActiveDesign());
    Check(dialog, kExpandId, flags & 1);
    Check(dialog, kContractId, flags & 2);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    // The active design is looked up again here instead of being kept from WM_INITDIALOG. Bits 1
    // and 2 match the ones read there.
    StoreGerberFlags(ActiveDesign(), (Checked(dialog, kExpandId) ? 1u : 0u) | (Checked(dialog, kContractId) ? 2u : 0u));
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

// ---- The save dialog -------------------------------------------------------------------

std::string SanitiseProposedFileName(const std::string& proposed) {
  // Drive and folder end at the last separator; the rest is the name and extension.
  std::size_t nameStart = proposed.find_last_of("\\/");
  // In "C:\out\top:1.GBX" the last separator is at index 6, so the name starts at 7 and the
  // drive's colon is left alone; the result is "C:\out\top_1.GBX". Without a separator the whole
  // string is the name.
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  // A drive's colon is always followed by a separator in the program's
  // paths ("C:\\"), so a colon after the last separator belongs to the name.
  std::string path = proposed;
  // Each forbidden character is replaced one for one, so the length stays the same. The slashes in
  // the set cannot match here, as the name begins after the last one. A path that ends in a
  // separator has no name and passes unchanged.
  for (std::size_t i = nameStart; i < path.size(); ++i)
    if (std::strchr("*/:<>?\\|", path[i])) path[i] = '_';
  return path;
}

std::optional<std::string> ChooseSaveFileName(HWND owner, const char* proposed, const char* filter,
                                              const char* defaultExtension, DWORD flags, const char* title) {
  // A null proposal counts as an empty one.
  const std::string path = SanitiseProposedFileName(proposed ? proposed : "");
  SetupOpenFileName(owner, filter, defaultExtension, nullptr);
  // Title and flags go into the shared structure after SetupOpenFileName has prepared it and
  // before the dialog uses it. The flags are assigned, not added, so the caller has to pass the
  // full set.
  SharedOpenFileName.lpstrTitle = title;
  SharedOpenFileName.Flags = flags;
  return ShowSaveFileDialog(owner, path.c_str());
}

// ---- Output File -----------------------------------------------------------------------

// The file shows as a person writes its path and is kept in the program's form.
INT_PTR CALLBACK GerberOutputFilePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      pl3::SetDlgItemPath(page, kFileNameId, GerberOptions().fileName);
      return TRUE;
    case WM_NOTIFY:
      // The first function takes the path from the edit box into the settings, the second puts the
      // stored path back into the box.
      return Notify(
          page, lParam,
          [&] { GerberOptions().fileName = pl3::GetDlgItemPath(page, kFileNameId, GerberOptions().fileName); },
          [&] { pl3::SetDlgItemPath(page, kFileNameId, GerberOptions().fileName); });
    case WM_COMMAND:
      if (LOWORD(wParam) == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
        // Pairs of description and pattern, each ended by a null. The list needs one more null at
        // its end, which the literal's own terminator supplies.
        static const char kFilter[] = "Gerber File (*.GBX)\0*.GBX\0";
        const std::optional<std::string> chosen = ChooseSaveFileName(
            page, Text(page, kFileNameId).c_str(), kFilter, "GBX", OFN_OVERWRITEPROMPT, "Select Gerber Output File");
        if (chosen) {
          // The chosen path goes only into the edit box; the setting changes when the page's
          // storing function runs, so it can still be dropped.
          pl3::SetDlgItemPath(page, kFileNameId, *chosen);
          MarkPageChanged(page);
        }
        return TRUE;
      }
      if (LOWORD(wParam) == kFileNameId && HIWORD(wParam) == EN_CHANGE) MarkPageChanged(page);
      return FALSE;
    default: return FALSE;
  }
}

// ---- Layers ----------------------------------------------------------------------------

void UpdateLayerButtons(HWND page) {
  // On is offered when some selected layer is off, and Off when some selected layer is on. A mixed
  // selection thus enables both buttons, and an empty one neither.
  bool anyOn = false, anyOff = false;
  for (int item : SelectedItems(page)) (OutputLayers().flags[LayerOfItem(page, item)] ? anyOn : anyOff) = true;
  Enable(page, kLayersOnId, anyOff);
  Enable(page, kLayersOffId, anyOn);
}

// Serves the Gerber sheet and, with print set, a print page that adds the choice between same page
// and separate pages. Layer flags are changed as the user clicks, while the print mode waits for
// the storing function.
INT_PTR LayerListPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, bool print) {
  LayerPageState* state = LayerStateOf(page);
  switch (message) {
    case WM_INITDIALOG: {
      // The page owns this object through GWLP_USERDATA, and WM_DESTROY frees it. The copy must be
      // taken before the user can reach the controls.
      auto* fresh = new LayerPageState;
      fresh->saved = OutputLayers();
      fresh->pen = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
      SetWindowLongPtr(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fresh));
      FillLayerList(page);
      // Mode 1 is same page; any other value shows as separate pages.
      if (print) CheckRadioButton(page, kSamePageId, kSeparatePagesId, OutputLayers().mode == 1 ? kSamePageId : kSeparatePagesId);
      UpdateLayerButtons(page);
      return TRUE;
    }
    case WM_DESTROY:
      // Null if WM_INITDIALOG never ran. Clearing the window data afterwards keeps later messages
      // from reaching the freed object.
      if (state) {
        if (state->pen) DeleteObject(state->pen);
        delete state;
        SetWindowLongPtr(page, GWLP_USERDATA, 0);
      }
      return FALSE;
    case WM_MEASUREITEM: {
      // Eight dialog units, about one line of text, become pixels in the page's font, plus 4
      // pixels of room: where 8 units map to 16 pixels, an item is 20 high. This arrives before
      // WM_INITDIALOG, so it must not rely on the state.
      RECT units{0, 0, 0, 8};
      MapDialogRect(page, &units);
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(units.bottom + 4);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // A change of focus alone is redrawn only on the print page.
      const UINT actions = ODA_DRAWENTIRE | ODA_SELECT | (print ? ODA_FOCUS : 0u);
      if (item && (item->itemAction & actions)) DrawLayerListItem(page, state ? state->pen : nullptr, item);
      return TRUE;
    }
    case WM_NOTIFY:
      return Notify(
          page, lParam,
          [&] {
            // Only the mode is stored here, because the flags are already in OutputLayers().
            if (print) OutputLayers().mode = IsDlgButtonChecked(page, kSamePageId) == BST_CHECKED ? 1 : 2;
          },
          [&] {
            // Puts back the whole copy, flags and mode, and so undoes the clicks already written.
            if (state) OutputLayers() = state->saved;
          });
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kLayersOnId || id == kLayersOffId) {
        SetSelectedLayers(page, id == kLayersOnId ? 1 : 0);
      } else if (id == kSelectAllLayersId) {
        // Selecting everything changes no setting, so the page is not marked as changed. The
        // buttons need the explicit call, as LB_SETSEL sends no LBN_SELCHANGE.
        SendMessage(LayerList(page), LB_SETSEL, TRUE, -1);
        UpdateLayerButtons(page);
      } else if (id == kLayerListId && code == LBN_SELCHANGE) {
        UpdateLayerButtons(page);
      } else if (id == kLayerListId && code == LBN_DBLCLK) {
        // A double-click toggles just the item with the caret, whatever else is selected. LB_ERR
        // is negative and is passed over.
        const auto caret = static_cast<int>(SendMessage(LayerList(page), LB_GETCARETINDEX, 0, 0));
        if (caret >= 0) {
          std::uint32_t& flag = OutputLayers().flags[LayerOfItem(page, caret)];
          flag = flag ? 0 : 1;
          // Keeps the toggled item selected, so the button update that follows counts its new
          // flag.
          SendMessage(LayerList(page), LB_SETSEL, TRUE, caret);
          InvalidateRect(LayerList(page), nullptr, TRUE);
          UpdateLayerButtons(page);
          MarkPageChanged(page);
        }
      } else if (print && id == kSamePageId && OutputLayers().mode != 1) {
        // Reached only when the clicked choice differs from the stored mode. With mode 1, clicking
        // separate pages marks the page, while clicking same page again falls through to the last
        // branch.
        MarkPageChanged(page);
      } else if (print && id == kSeparatePagesId && OutputLayers().mode != 2) {
        MarkPageChanged(page);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

INT_PTR CALLBACK GerberLayersPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerListPage(page, message, wParam, lParam, false);
}

// ---- Format/Misc -----------------------------------------------------------------------

INT_PTR CALLBACK GerberFormatPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // One function both fills the page at the start and restores it later, so the two cannot drift
  // apart.
  auto show = [page] {
    const GerberSettings& s = GerberOptions();
    CheckRadioButton(page, kImperialId, kMetricId, (s.units & 1) ? kImperialId : kMetricId);
    Check(page, kTopViasId, s.format & kGerberTentTopVias);
    Check(page, kRemoveSilkId, s.format & kGerberRemoveSilkOverCopper);
    Check(page, kBottomViasId, s.format & kGerberTentBottomVias);
    // The stored bit is the negative of the box: a format of 0 shows the box ticked, and unticking
    // it sets kGerberNoTriangles.
    Check(page, kTrianglesId, !(s.format & kGerberNoTriangles));
    Check(page, kOutlinesId, s.format & kGerberBoardOutlines);
  };
  switch (message) {
    case WM_INITDIALOG: show(); return TRUE;
    case WM_NOTIFY:
      return Notify(
          page, lParam,
          [&] {
            // The format is rebuilt from the five boxes, so a bit without a box here does not
            // survive. A new format option therefore needs a line both here and in show.
            GerberSettings& s = GerberOptions();
            s.units = Checked(page, kImperialId) ? 1 : 0;
            s.format = (Checked(page, kTopViasId) ? kGerberTentTopVias : 0) |
                       (Checked(page, kRemoveSilkId) ? kGerberRemoveSilkOverCopper : 0) |
                       (Checked(page, kBottomViasId) ? kGerberTentBottomVias : 0) |
                       (Checked(page, kTrianglesId) ? 0 : kGerberNoTriangles) |
                       (Checked(page, kOutlinesId) ? kGerberBoardOutlines : 0);
          },
          show);
    case WM_COMMAND:
      // Suffices for the whole page, as its active controls are all check boxes and radio buttons.
      if (HIWORD(wParam) == BN_CLICKED) MarkPageChanged(page);
      return FALSE;
    default: return FALSE;
  }
}

// ---- Extra Clearance -------------------------------------------------------------------

INT_PTR CALLBACK ExtraClearancePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Reads the record afresh from the active design on each call, so restoring shows what is stored
  // and drops what was typed.
  auto show = [page] { ShowExtraClearance(page, ReadExtraClearance(ActiveDesign())); };
  switch (message) {
    case WM_INITDIALOG: show(); return TRUE;
    case WM_NOTIFY:
      return Notify(
          page, lParam,
          [&] { StoreExtraClearance(ActiveDesign(), ReadExtraClearanceControls(page)); },
          show);
    case WM_COMMAND: {
      const int code = HIWORD(wParam);
      // The codes are tested without the control id: the boxes, edit fields and unit lists of this
      // page all count as changes. A new control with another notification code has to be added
      // here.
      if (code == BN_CLICKED || code == EN_CHANGE || code == CBN_SELCHANGE) MarkPageChanged(page);
      return FALSE;
    }
    default: return FALSE;
  }
}

// The resource numbers must equal those in the registered templates above. The row of nulls ends
// the table and is included in the size of 5.
const PropertySheetPage kGerberPages[5] = {
    {"Output File", MAKEINTRESOURCE(143), &GerberOutputFilePageProc},
    {"Layers", MAKEINTRESOURCE(142), &GerberLayersPageProc},
    {"Format/Misc", MAKEINTRESOURCE(1022), &GerberFormatPageProc},
    {"Extra Clearance", MAKEINTRESOURCE(1056), &ExtraClearancePageProc},
    {nullptr, nullptr, nullptr},
};
