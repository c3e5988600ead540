// "Configure Rule": the five-page sheet over the rule being configured, and
// its General page (dialog 1148): name, clearance and unit, active, net mode
// and layers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "drc/drc_rules.h"
#include "drc/rule_editor.h"
#include "drc/rule_editor_records.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "store/tower.h"
#include "ui/property_sheet.h"

namespace {

// The layer list has no LBS_SORT, so "All Layers", added first, stays at index 0, which the saving
// code counts on. WS_GROUP on "Same" and on the layer list bounds the radio group in which one
// choice switches off the others.
const DialogControl kControls[] = {
    {"STATIC", -1, "Name:", 7, 9, 40, 8, SS_LEFT},
    {"EDIT", kRuleNameEdit, "", 50, 7, 170, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Clearance:", 7, 27, 40, 8, SS_LEFT},
    {"EDIT", kRuleClearanceEdit, "", 50, 25, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", kRuleUnitCombo, "", 115, 25, 45, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", kRuleActiveCheck, "Active", 170, 26, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", -1, "Nets", 7, 44, 213, 26, BS_GROUPBOX},
    {"BUTTON", kRuleSameRadio, "Same", 15, 55, 55, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kRuleDifferentRadio, "Different", 80, 55, 60, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", kRuleEitherRadio, "Either", 150, 55, 55, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", -1, "Layers", 7, 74, 213, 100, BS_GROUPBOX},
    {"LISTBOX", kRuleLayerList, "", 15, 86, 197, 82,
     LBS_MULTIPLESEL | LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
};
const DialogTemplate kTemplate{nullptr, kGeneralPageDialog, "General", 0, 0, 227, 180,
                               WS_CHILD | WS_CAPTION | DS_CONTROL, kControls};
// Initialised at program start, which registers the template before a sheet asks for it by number;
// kControls and kTemplate must stand above it, as one source file initialises in order of
// definition.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

constexpr int kUnitMillimetre = 0;  // the unit list's items
constexpr int kUnitThou = 1;
// The largest signed 32-bit value, about 1491.3 mm or 58712.9 thou.
constexpr double kLargestClearance = 2147483647.0;

struct GeneralPageState {
  bool changed = false;
  bool filling = true;  // the page's own filling is no change
};

// Null before WM_INITDIALOG and after WM_DESTROY; the page's procedure drops commands and
// notifications then.
GeneralPageState* StateOf(HWND page) { return reinterpret_cast<GeneralPageState*>(GetWindowLongPtrA(page, DWLP_USER)); }

void MarkChanged(HWND page) {
  GeneralPageState* state = StateOf(page);
  if (!state || state->filling) return;
  state->changed = true;
  SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void FillLayers(HWND page, const Tower* rule) {
  HWND list = GetDlgItem(page, kRuleLayerList);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All Layers"));
  std::vector<std::uint8_t> chosen;
  Tower* layers = GetChildTower(rule, Type_DRCRuleLayer);
  while (layers && FindNextEntity(layers)) {
    const Entity* e = TowerEntity(layers);
    if (e->payloadSize >= 1) chosen.push_back(EntityPayload(e)[0]);
  }
  ReleaseTower(&layers);
  bool any = false;
  if (ActiveWindowData) {
    for (int layer = 1; layer <= 32; ++layer) {
      const LayerRecord& record = ActiveWindowData->layerTable.layers[layer];
      if (!(record.flags & kLayerPresent)) continue;
      const std::string name(record.name, strnlen(record.name, sizeof record.name));
      const int index = static_cast<int>(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
      // Absent layers take no line, so index and layer differ: with only layers 1 and 16 present,
      // 16 stands at index 2. The item data keeps the number for SaveGeneralPage.
      SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), layer);
      const bool on = std::find(chosen.begin(), chosen.end(), layer) != chosen.end();
      if (on) SendMessageA(list, LB_SETSEL, TRUE, index);
      any = any || on;
    }
  }
  // A rule without layer records shows as "All Layers"; SaveGeneralPage writes that choice the
  // same way.
  if (!any) SendMessageA(list, LB_SETSEL, TRUE, 0);
}

void OnInit(HWND page) {
  auto* state = new GeneralPageState;
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  const Tower* rule = RuleBeingConfigured;
  const DRCRule fields = ReadRuleFields(rule);
  SendDlgItemMessageA(page, kRuleNameEdit, EM_LIMITTEXT, kRuleNameLimit, 0);
  // EM_LIMITTEXT holds back typing only, not text set by the program, so the name is cut here as
  // well.
  SetDlgItemTextA(page, kRuleNameEdit, ReadRuleName(rule).substr(0, kRuleNameLimit).c_str());
  CheckDlgButton(page, kRuleActiveCheck, fields.active ? BST_CHECKED : BST_UNCHECKED);
  const int netButton = fields.netMode == kRuleSameNet        ? kRuleSameRadio
                        : fields.netMode == kRuleDifferentNets ? kRuleDifferentRadio
                                                               : kRuleEitherRadio;
  // CheckRadioButton unchecks the whole range of numbers but one, so the three radio numbers must
  // stay consecutive, with no other button between.
  CheckRadioButton(page, kRuleSameRadio, kRuleEitherRadio, netButton);
  SendDlgItemMessageA(page, kRuleUnitCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("mm"));
  SendDlgItemMessageA(page, kRuleUnitCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("thou"));
  const std::uint32_t clearance = ReadRuleClearance(rule);
  char text[64];
  if (IsMetricRuleUnit(fields.unit)) {
    std::snprintf(text, sizeof text, "%.2f", clearance / kWorldUnitsPerMillimetre);
    SendDlgItemMessageA(page, kRuleUnitCombo, CB_SETCURSEL, kUnitMillimetre, 0);
  } else {
    std::snprintf(text, sizeof text, "%.1f", clearance / kWorldUnitsPerThou);
    SendDlgItemMessageA(page, kRuleUnitCombo, CB_SETCURSEL, kUnitThou, 0);
  }
  SetDlgItemTextA(page, kRuleClearanceEdit, text);
  FillLayers(page, rule);
  // Cleared last, since the edit fields send EN_CHANGE while they are filled above, and
  // MarkChanged must ignore those.
  state->filling = false;
  state->changed = false;
}

// Writes the page when it changed; false keeps the page open.
bool SaveIfChanged(HWND page) {
  GeneralPageState* state = StateOf(page);
  // An unchanged page is not written, because the field shows a rounded clearance: 300000 units
  // appear as "0.21" mm, and writing that back would give about 302400.
  if (!state || !state->changed) return true;
  if (!SaveGeneralPage(page, RuleBeingConfigured)) return false;
  state->changed = false;
  return true;
}

INT_PTR OnNotify(HWND page, const NMHDR* note) {
  switch (note->code) {
    // TRUE keeps the page active, FALSE lets it go. A successful save clears `changed`, so a
    // PSN_APPLY that follows does not write the page again.
    case PSN_KILLACTIVE: return AnswerDialog(page, SaveIfChanged(page) ? FALSE : TRUE);
    case PSN_APPLY: return AnswerDialog(page, SaveIfChanged(page) ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
    default: return FALSE;
  }
}

INT_PTR OnCommand(HWND page, int id, int code) {
  switch (id) {
    case kRuleNameEdit:
    case kRuleClearanceEdit:
      if (code == EN_CHANGE) MarkChanged(page);
      return TRUE;
    case kRuleUnitCombo:
      if (code == CBN_SELCHANGE) MarkChanged(page);
      return TRUE;
    case kRuleActiveCheck:
    case kRuleSameRadio:
    case kRuleDifferentRadio:
    case kRuleEitherRadio:
      if (code == BN_CLICKED) MarkChanged(page);
      return TRUE;
    case kRuleLayerList:
      if (code == LBN_SELCHANGE) {
        // The lines are plain strings whose item data is a layer number, so the second argument
        // must be false; true would use that number as a RuleEntryLine pointer. The LB_SETSEL
        // calls within send no LBN_SELCHANGE, so they do not lead back here.
        ApplyAllLineClick(GetDlgItem(page, kRuleLayerList), false);
        MarkChanged(page);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

bool SaveGeneralPage(HWND page, const Tower* rule) {
  if (!TowerEntity(rule)) return true;
  const bool thou = SendDlgItemMessageA(page, kRuleUnitCombo, CB_GETCURSEL, 0, 0) == kUnitThou;
  double number = 0;
  // A text that is no number, or a negative one, reads as 0.
  if (!ReadDecimalText(DialogItemText(page, kRuleClearanceEdit), &number) || number < 0) number = 0;
  const double product = number * (thou ? kWorldUnitsPerThou : kWorldUnitsPerMillimetre);
  // The check stands before the first write, so a refusal leaves the rule whole. As a negated
  // comparison it also refuses an infinite product or NaN. 1500 mm gives 2160000000 and is
  // refused; 1000 mm gives 1440000000 and passes.
  if (!(product <= kLargestClearance)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
  }
  ReplaceChildText(rule, Type_Name, DialogItemText(page, kRuleNameEdit).substr(0, kRuleNameLimit));
  // Read first, so a field with no control on this page keeps its value.
  DRCRule fields = ReadRuleFields(rule);
  fields.active = IsDlgButtonChecked(page, kRuleActiveCheck) == BST_CHECKED ? 1 : 0;
  fields.unit = thou ? kRuleUnitThou : kRuleUnitMillimetre;
  fields.netMode = IsDlgButtonChecked(page, kRuleSameRadio) == BST_CHECKED        ? kRuleSameNet
                   : IsDlgButtonChecked(page, kRuleDifferentRadio) == BST_CHECKED ? kRuleDifferentNets
                                                                                  : 0;
  WriteRuleFields(rule, fields);
  // Fractions of a world unit are cut off: 0.0001 thou gives 3.6576 and is kept as 3, while 8 thou
  // gives exactly 292608.
  const DRCRuleClearance clearance{static_cast<std::uint32_t>(std::trunc(product))};
  ReplaceChildRecord(rule, Type_DRCRuleClearance, &clearance, sizeof clearance);
  DeleteChildEntities(rule, Type_DRCRuleLayer);
  HWND list = GetDlgItem(page, kRuleLayerList);
  const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  // With "All Layers" selected, or nothing at all, no record follows the deletion above; otherwise
  // one is inserted for each selected line.
  if (n > 1 && SendMessageA(list, LB_GETSEL, 0, 0) <= 0) {
    for (int i = 1; i < n; ++i) {
      if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
      const DRCRuleLayer layer{static_cast<std::uint8_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0))};
      Tower* t = InsertEntity(rule, sizeof layer, Type_DRCRuleLayer, &layer);
      ReleaseTower(&t);
    }
  }
  return true;
}

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInit(page); return TRUE;
    case WM_COMMAND: return StateOf(page) ? OnCommand(page, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_NOTIFY: return StateOf(page) ? OnNotify(page, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case PSM_QUERYSIBLINGS:
      // An answer of 0 lets the sheet pass the query on to the next page; 1 ends it here. The mode
      // comes from the buttons, so a choice not yet written to the rule counts too.
      if (wParam != kRuleQueryNetMode || !lParam) return AnswerDialog(page, 0);
      *reinterpret_cast<std::uint32_t*>(lParam) = IsDlgButtonChecked(page, kRuleSameRadio) == BST_CHECKED ? 1
                                                  : IsDlgButtonChecked(page, kRuleDifferentRadio) == BST_CHECKED ? 2
                                                                                                                 : 0;
      return AnswerDialog(page, 1);
    case WM_DESTROY:
      delete StateOf(page);
      SetWindowLongPtrA(page, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR ConfigureRule(HWND owner) {
  // The caller sets RuleBeingConfigured and keeps it until the sheet returns, because this page
  // reads it both when it is initialised and when it saves.
  if (!RuleBeingConfigured) return 0;
  // Source and Target share one dialog, as do the two group pages; their procedures tell them
  // apart. The null entry ends the table.
  const PropertySheetPage pages[] = {
      {"General", MAKEINTRESOURCE(kGeneralPageDialog), &GeneralPageProc},
      {"Source", MAKEINTRESOURCE(kRuleSidePageDialog), &SourcePageProc},
      {"Target", MAKEINTRESOURCE(kRuleSidePageDialog), &TargetPageProc},
      {"Net Groups", MAKEINTRESOURCE(kGroupPageDialog), &NetGroupsPageProc},
      {"Component Groups", MAKEINTRESOURCE(kGroupPageDialog), &ComponentGroupsPageProc},
      {nullptr, nullptr, nullptr},
  };
  return ShowPropertySheet(owner, "Configure Rule", pages) == 1 ? 1 : 0;
}
