// "Plane Clearances" (dialog 1156) and the plane list it shares with
// "Configure Design Rules": the clearance a plane keeps on each copper layer,
// typed in thou or millimetres, stored in the plane clearance table with each
// layer's display unit.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drc/design_rule_config.h"
#include "drc/rule_editor.h"
#include "drc/rule_editor_records.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/plane_clearances.h"
#include "pcb/pcb_command_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "store/tower.h"

namespace {

const DialogControl kControls[] = {
    {"LISTBOX", kPlaneList, "", 7, 7, 170, 110,
     LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"EDIT", kPlaneClearanceEdit, "", 7, 122, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kPlaneThouRadio, "Thou", 75, 123, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kPlaneMillimetreRadio, "mm", 120, 123, 40, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", kPlaneSetHidden, "Button1", 0, 0, 1, 1, BS_PUSHBUTTON | WS_GROUP},
    {"BUTTON", kPlaneOkButton, "OK", 70, 142, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 127, 142, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kPlaneClearancesDialog, "Plane Clearances", 0, 0, 184, 163,
                               DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// The initialiser matters for its side effect: the template is registered during static
// initialisation, and the dialog is later opened by its id.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

constexpr double kLargestPlaneClearance = 500.0;  // in the item's unit, exclusive
constexpr int kValueColumn = 60;                  // pixels at the right of a line
const char kShownProperty[] = "PlaneListShown";   // the line shown in the edit, plus 1

// The edit's own window procedure, to which ClearanceEditProc passes everything it does not
// handle. SetUpPlaneList must set it before the edit receives any message through the replacement.
WNDPROC gEditProc = nullptr;

// The edit hands Enter to itself rather than to the dialog's default button,
// and its release applies the value.
LRESULT CALLBACK ClearanceEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Asked about Enter, the edit claims the key; otherwise the dialog manager would press the
  // default button and close the dialog.
  if (message == WM_GETDLGCODE && wParam == VK_RETURN)
    return CallWindowProcA(gEditProc, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
  // Swallowed because a single-line edit beeps when it gets this character.
  if (message == WM_CHAR && wParam == '\r') return 0;
  if (message == WM_KEYUP && wParam == VK_RETURN) {
    // The hidden button serves as a command id: its click is sent to the dialog without the button
    // being pressed, and OnPlaneCommand applies the text.
    SendMessageA(GetParent(edit), WM_COMMAND, MAKEWPARAM(kPlaneSetHidden, BN_CLICKED), 0);
    return 0;
  }
  return CallWindowProcA(gEditProc, edit, message, wParam, lParam);
}

HWND List(HWND dialog) { return GetDlgItem(dialog, kPlaneList); }

// Returns null for any index outside the list, including the -1 that LB_GETCURSEL gives when
// nothing is selected, so callers can pass a selection unchecked. The list keeps ownership of the
// item.
PlaneListItem* ItemAt(HWND dialog, int index) {
  if (index < 0 || index >= static_cast<int>(SendMessageA(List(dialog), LB_GETCOUNT, 0, 0))) return nullptr;
  const LRESULT data = SendMessageA(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<PlaneListItem*>(data);
}

// The index is stored plus 1 because GetPropA gives null for a property that is not set. A missing
// property and a stored -1 therefore both read as -1, no line shown.
int Shown(HWND dialog) { return static_cast<int>(reinterpret_cast<std::intptr_t>(GetPropA(dialog, kShownProperty))) - 1; }
void SetShown(HWND dialog, int index) {
  SetPropA(dialog, kShownProperty, reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(index + 1)));
}
int Selection(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCURSEL, 0, 0)); }

// The drawn line carries the unit. The edit gets the bare number, because its text is read back by
// ReadDecimalText.
std::string ValueText(const PlaneListItem& item, bool withUnit) {
  char text[64];
  if (item.unit == kPlaneUnitMillimetre)
    std::snprintf(text, sizeof text, withUnit ? "%.2f mm" : "%.2f", item.clearance / kWorldUnitsPerMillimetre);
  else
    std::snprintf(text, sizeof text, withUnit ? "%.1f thou" : "%.1f", item.clearance / kWorldUnitsPerThou);
  return text;
}

void ShowItem(HWND dialog, int index) {
  const PlaneListItem* item = ItemAt(dialog, index);
  // Recorded even when there is no item, so that a later selection change does not apply the
  // edit's text to an old line.
  SetShown(dialog, item ? index : -1);
  if (!item) return;
  SetDlgItemTextA(dialog, kPlaneClearanceEdit, ValueText(*item, false).c_str());
  CheckRadioButton(dialog, kPlaneThouRadio, kPlaneMillimetreRadio,
                   item->unit == kPlaneUnitMillimetre ? kPlaneMillimetreRadio : kPlaneThouRadio);
}

// The layer's display unit from the design's PlaneUnitHier (thou without).
std::uint32_t StoredUnit(const Tower* design, std::uint32_t layer) {
  Tower* hier = design ? OpenChildTower(design, Type_PlaneUnitHier) : nullptr;
  std::uint32_t unit = kPlaneUnitThou;
  Tower* entries = hier ? GetChildTower(hier, Type_PlaneUnitEntry) : nullptr;
  while (entries && FindNextEntity(entries)) {
    const Entity* e = TowerEntity(entries);
    // Entries too short to hold the whole record are passed over before the copy. The first entry
    // for the layer decides, and any unit other than millimetres reads as thou.
    if (e->payloadSize < sizeof(PlaneUnitEntry)) continue;
    PlaneUnitEntry entry;
    std::memcpy(&entry, EntityPayload(e), sizeof entry);
    if (entry.layer == layer) {
      unit = entry.unit == kPlaneUnitMillimetre ? kPlaneUnitMillimetre : kPlaneUnitThou;
      break;
    }
  }
  ReleaseTower(&entries);
  ReleaseTower(&hier);
  return unit;
}

void SetItemUnit(HWND dialog, std::uint32_t unit) {
  const int index = Selection(dialog);
  PlaneListItem* item = ItemAt(dialog, index);
  if (!item || item->unit == unit) return;
  // The unit has to change before the text is applied, because ApplyPlaneClearanceText scales by
  // the item's unit. The typed number is kept rather than converted: 10 thou becomes 10 mm.
  item->unit = unit;
  ApplyPlaneClearanceText(dialog, index);
  // Needed even though applying the text also redraws: if the text is rejected, the clearance
  // stays but the line must still show it in the new unit.
  InvalidateRect(List(dialog), nullptr, TRUE);
}

// Only Enter gives this audible answer. The other callers ignore a rejected text and the item
// keeps its last value.
void ApplyOrBeep(HWND dialog) {
  if (!ApplyPlaneClearanceText(dialog, Selection(dialog))) MessageBeep(MB_ICONEXCLAMATION);
}

INT_PTR OnPlaneCommand(HWND dialog, int id, int code) {
  switch (id) {
    case kPlaneList:
      if (code == LBN_SELCHANGE) {
        // The list has already moved its selection when this arrives, so the line being left comes
        // from the property. Its text must be applied before ShowItem overwrites the edit.
        if (Shown(dialog) >= 0) ApplyPlaneClearanceText(dialog, Shown(dialog));
        ShowItem(dialog, Selection(dialog));
      }
      return TRUE;
    case kPlaneSetHidden: ApplyOrBeep(dialog); return TRUE;
    case kPlaneThouRadio: SetItemUnit(dialog, kPlaneUnitThou); return TRUE;
    case kPlaneMillimetreRadio: SetItemUnit(dialog, kPlaneUnitMillimetre); return TRUE;
    // FALSE leaves OK, Cancel and any other command to the dialog procedure that called in.
    default: return FALSE;
  }
}

}  // namespace

// Reads the edit's text into the item at index, which must be the line the text belongs to.
// Returns 0 and changes nothing when there is no such item, the text is not a number, or the value
// is not above 0 and below 500 in the item's own unit. The range tests are written so that a NaN
// fails them too.
int ApplyPlaneClearanceText(HWND dialog, int index) {
  PlaneListItem* item = ItemAt(dialog, index);
  double value = 0;
  if (!item || !ReadDecimalText(DialogItemText(dialog, kPlaneClearanceEdit), &value) || !(value > 0) ||
      !(value < kLargestPlaneClearance))
    return 0;
  const double scale = item->unit == kPlaneUnitMillimetre ? kWorldUnitsPerMillimetre : kWorldUnitsPerThou;
  // The cast drops any fraction of a world unit.
  item->clearance = static_cast<std::uint32_t>(value * scale);
  InvalidateRect(List(dialog), nullptr, TRUE);
  return 1;
}

void SetUpPlaneList(HWND dialog) {
  const Tower* design = ActiveDesignTower();
  HWND list = List(dialog);
  if (ActiveWindowData) {
    for (std::uint32_t layer = 1; layer <= 32; ++layer) {
      if (!(ActiveWindowData->layerTable.layers[layer].flags & kLayerPresent)) continue;
      const std::int32_t clearance = GetPlaneClearance(design, static_cast<std::uint8_t>(layer));
      auto* item = new PlaneListItem{static_cast<std::uint32_t>(clearance), StoredUnit(design, layer), layer};
      // The list is owner-drawn without stored strings, so the pointer itself becomes the item's
      // data and the list line owns it until WM_DELETEITEM. A negative answer means it was not
      // added, so it is freed here.
      if (SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item)) < 0) delete item;
    }
  }
  HWND edit = GetDlgItem(dialog, kPlaneClearanceEdit);
  const LONG_PTR previous = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClearanceEditProc));
  // If the edit already runs ClearanceEditProc, the saved procedure is kept. Saving the
  // replacement as its own predecessor would make it call itself without end.
  if (previous && reinterpret_cast<WNDPROC>(previous) != &ClearanceEditProc) gEditProc = reinterpret_cast<WNDPROC>(previous);
  ShowWindow(GetDlgItem(dialog, kPlaneSetHidden), SW_HIDE);
  SetShown(dialog, -1);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the first line has to be shown by hand. With an empty
  // list the selection is -1 and nothing is shown.
  ShowItem(dialog, Selection(dialog));
}

void DrawPlaneClearanceItem(const DRAWITEMSTRUCT* item) {
  // Windows sends item -1 to draw the focus of an empty list; it has no data to read.
  if (!item || item->itemID == static_cast<UINT>(-1) || !item->itemData) return;
  const auto* line = reinterpret_cast<const PlaneListItem*>(item->itemData);
  PaintListLine(*item);
  RECT name = item->rcItem;
  name.left += 2;
  name.right -= kValueColumn;
  const char* layerName = "";
  std::string kept;
  if (ActiveWindowData && line->layer < kLayerCount) {
    const LayerRecord& record = ActiveWindowData->layerTable.layers[line->layer];
    // The name is a fixed-size field that may fill its array with no terminating zero, so the copy
    // is bounded by the field's size.
    kept.assign(record.name, strnlen(record.name, sizeof record.name));
    layerName = kept.c_str();
  }
  DrawTextA(item->hDC, layerName, -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  RECT value = item->rcItem;
  value.left = value.right - kValueColumn;
  const std::string text = ValueText(*line, true);
  DrawTextA(item->hDC, text.c_str(), -1, &value, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

void StorePlaneClearances(HWND dialog) {
  const Tower* design = ActiveDesignTower();
  if (!TowerEntity(design)) return;
  // The old units are removed first, so that the design keeps one group holding just the lines now
  // in the list.
  DeleteChildEntities(design, Type_PlaneUnitHier);
  Tower* hier = InsertEmptyEntity(design, Type_PlaneUnitHier);
  std::vector<std::uint8_t> table = BuildPlaneClearanceTable();
  const std::uint32_t count = table.size() >= sizeof(PlaneClearanceTable)
                                  ? reinterpret_cast<const PlaneClearanceTable*>(table.data())->count
                                  : 0;
  for (int i = 0, n = static_cast<int>(SendMessageA(List(dialog), LB_GETCOUNT, 0, 0)); i < n; ++i) {
    const PlaneListItem* item = ItemAt(dialog, i);
    if (!item) continue;
    const PlaneUnitEntry entry{item->layer, item->unit, 0};
    Tower* t = hier ? InsertEntity(hier, sizeof entry, Type_PlaneUnitEntry, &entry) : nullptr;
    ReleaseTower(&t);
    // The stored count is checked against the table's real size, so an entry that would run past
    // the end is not touched. Only entries already in the table are updated; a layer without one
    // adds none.
    for (std::uint32_t k = 0; k < count && sizeof(PlaneClearanceTable) + 8 * (k + 1) <= table.size(); ++k) {
      auto* e = reinterpret_cast<PlaneClearanceEntry*>(table.data() + sizeof(PlaneClearanceTable) + 8 * k);
      if (e->layer == item->layer) e->clearance = static_cast<std::int32_t>(item->clearance);
    }
  }
  ReleaseTower(&hier);
  // Stored once, after all lines have been merged into the copy.
  StorePlaneClearanceTable(table);
}

// Returns true when the message is dealt with, and the caller then returns *result. On false the
// caller goes on with its own handling, which lets two dialogs share the plane list.
bool HandlePlaneListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  switch (message) {
    case WM_COMMAND:
      *result = OnPlaneCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return *result != FALSE;
    case WM_DRAWITEM:
      if (wParam != kPlaneList) return false;
      DrawPlaneClearanceItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      *result = TRUE;
      return true;
    case WM_DELETEITEM: {
      const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      if (!d || d->CtlID != kPlaneList) return false;
      // The one place where a listed item is freed; the list sends this message for each line it
      // drops.
      delete reinterpret_cast<PlaneListItem*>(d->itemData);
      *result = AnswerDialog(dialog, TRUE);
      return true;
    }
    case WM_DESTROY:
      // A parent gets WM_DESTROY while its child windows still exist, so the list can be emptied
      // here and its WM_DELETEITEM messages still reach this function.
      SendMessageA(List(dialog), LB_RESETCONTENT, 0, 0);
      RemovePropA(dialog, kShownProperty);
      *result = FALSE;
      // False although work was done, so that the owning dialog can do its own clean-up as well.
      return false;
    default: return false;
  }
}

INT_PTR CALLBACK PlaneClearancesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  if (HandlePlaneListMessage(dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: SetUpPlaneList(dialog); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case kPlaneOkButton:
          // Text typed since the last Enter, line change or unit change is still only in the edit,
          // so it is applied before storing. A rejected text leaves the line's previous value to
          // be stored.
          ApplyPlaneClearanceText(dialog, Selection(dialog));
          StorePlaneClearances(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        // The edits live only in the list's items until StorePlaneClearances runs, so closing
        // without it discards them.
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

std::intptr_t ShowPlaneClearancesDialog(HWND owner) {
  if (!TowerEntity(ActiveDesignTower())) return 0;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kPlaneClearancesDialog), owner,
                                         &PlaneClearancesDlgProc, 0);
  // With no design open the function has already returned 0 without a dialog. A dialog that fails
  // to open gives -1, which also becomes 0, so 0 means the user made no choice.
  return result == 1 ? IDOK : result == 0 ? IDCANCEL : 0;
}
