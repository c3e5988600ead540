// "Edit DRC Rules" (dialog 1146): the rule list over a working copy of the
// design's rule set.
#include "drc/rule_editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/dialog_header.h"
#include "app/start_values.h"
#include "drc/drc_rules.h"
#include "drc/rule_editor_records.h"
#include "edit/status_seams.h"
#include "objects/entity_copy.h"
#include "objects/entity_group_copy.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

namespace {

// The list is owner-drawn without LBS_HASSTRINGS, so it stores the entry pointers themselves.
// LBS_SORT makes it ask for the order through WM_COMPAREITEM, and it reports removed lines through
// WM_DELETEITEM.
const DialogControl kControls[] = {
    {"LISTBOX", kRuleList, "", 7, 7, 250, 150,
     LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kRuleNewButton, "New...", 265, 7, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kRuleEditButton, "Edit...", 265, 25, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kRuleDeleteButton, "Delete", 265, 43, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kRuleMoveUpButton, "Move Up", 265, 67, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kRuleMoveDownButton, "Move Down", 265, 85, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 265, 125, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 265, 143, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kEditRulesDialog, "Edit DRC Rules", 0, 0, 332, 166,
                               DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Runs during static initialisation, so that the template is known by its number before
// EditDRCRules opens the dialog.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// 36,576 world units to the thou, times 8.
constexpr std::uint32_t kNewRuleClearance = 292'608;  // 8 thou
constexpr int kColumnCount = 3;
const char* const kColumnTitles[kColumnCount] = {"Distance", "Enabled", "Name"};
const float kColumnFractions[kColumnCount] = {1.0f, 0.3f, 0.3f};

// Created in OnInit, kept in the dialog's DWLP_USER slot and deleted in OnDestroy.
struct RuleListState {
  Tower* ruleSet = nullptr;  // the working copy (not owned)
  bool modified = false;
};

// Null before OnInit and after OnDestroy, which is why the dialog procedure tests it before
// passing on a command.
RuleListState* StateOf(HWND dialog) { return reinterpret_cast<RuleListState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }
HWND List(HWND dialog) { return GetDlgItem(dialog, kRuleList); }
int LineCount(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCOUNT, 0, 0)); }
int Selection(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCURSEL, 0, 0)); }

// The range test also takes in the -1 that Selection returns without a selection, so callers can
// pass that, or a neighbour's index past either end, and test for null.
RuleListEntry* EntryAt(HWND dialog, int index) {
  if (index < 0 || index >= LineCount(dialog)) return nullptr;
  const LRESULT data = SendMessageA(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<RuleListEntry*>(data);
}

// The entry's name, active state and clearance text, from its rule.
void RefreshEntry(RuleListEntry& entry) {
  // Lines are drawn from these cached values, so a changed rule shows its old text until this has
  // run again.
  const DRCRule fields = ReadRuleFields(entry.rule);
  entry.name = ReadRuleName(entry.rule);
  entry.active = fields.active;
  entry.clearanceText = RuleClearanceText(ReadRuleClearance(entry.rule), fields.unit);
}

// Adds the line of a rule (the Tower taken over); the list sorts it by order.
int AddRuleLine(HWND dialog, Tower* rule, std::uint32_t order) {
  auto* entry = new RuleListEntry;
  entry->rule = rule;
  entry->order = order;
  RefreshEntry(*entry);
  // The list compares entries while it inserts, so the order must be set before this message is
  // sent.
  const LRESULT index = SendMessageA(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  // LB_ERR and LB_ERRSPACE are both negative. The list did not take the entry, so no WM_DELETEITEM
  // will free it and it is released here.
  if (index < 0) {
    ReleaseTower(&entry->rule);
    delete entry;
    return -1;
  }
  return static_cast<int>(index);
}

// Keeps the sort key and the stored record in step, reading the record first so that its other
// fields survive. The line does not move, as a list box sorts only when a line is added.
void SetOrder(RuleListEntry& entry, std::uint32_t order) {
  entry.order = order;
  DRCRule fields = ReadRuleFields(entry.rule);
  fields.order = order;
  WriteRuleFields(entry.rule, fields);
}

// Every rule's Order (and its line's key) becomes its list position from 1.
void RenumberRules(HWND dialog) {
  for (int i = 0, n = LineCount(dialog); i < n; ++i) {
    // Orders 5, 9, 9 down the list become 1, 2, 3, so repeated or missing numbers do not last.
    if (RuleListEntry* entry = EntryAt(dialog, i)) SetOrder(*entry, static_cast<std::uint32_t>(i + 1));
  }
}

void Select(HWND dialog, int index) { SendMessageA(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void Changed(HWND dialog) {
  if (RuleListState* state = StateOf(dialog)) state->modified = true;
  UpdateRuleButtons(dialog);
  InvalidateRect(List(dialog), nullptr, TRUE);
}

// A rule whose payload a file cut short is stored whole in the working copy,
// its missing fields 0, so that the editor can write every field.
void RestoreShortRules(const Tower* source, const Tower* copy) {
  std::vector<Tower*> rules = ChildTowers(source, Type_DRCRule);
  for (Tower* rule : rules) {
    if (TowerEntity(rule)->payloadSize >= sizeof(DRCRule)) continue;
    const DRCRule fields = ReadRuleFields(rule);
    Tower* whole = InsertEntity(copy, sizeof fields, Type_DRCRule, &fields);
    // The new entity has just its own fields; the name, the clearance and the two sides are child
    // entities and have to be copied as well.
    if (whole) CopyChildrenTransformed(rule, whole);
    // Gives up the Tower only; the entity it refers to stays in the set.
    ReleaseTower(&whole);
  }
  ReleaseTowers(rules);
}

// A scratch entity holding a copy of the rule set (all its descendants) and
// a Tower on that copy; an empty set when there is none to copy.
Tower* CopyRuleSetInto(const Tower* scratch, const Tower* ruleSet) {
  if (!TowerEntity(ruleSet)) return InsertEmptyEntity(scratch, Type_DRCRuleSet);
  Tower* copy = CopyEntityGroupTransformed(scratch, ruleSet);
  if (copy) RestoreShortRules(ruleSet, copy);
  return copy;
}

// The working set's groups replaced by those of the configured copy.
void ReplaceGroups(const Tower* ruleSet, const Tower* configured) {
  for (std::uint16_t code : {Type_DRCNetGroup, Type_DRCComponentGroup}) {
    // The old groups go first, or the configured ones would be added beside them and a group
    // removed while configuring would remain.
    DeleteChildEntities(ruleSet, code);
    // Newest first, as every copy of a group walks its children: each copy
    // turns the order round, and the records make an even number of copies
    // from the design and back, so the design keeps the order written.
    std::vector<Tower*> groups = ChildTowers(configured, code);
    for (Tower* group : groups) {
      Tower* copy = CopyAndInsertEntity(ruleSet, group, &pl3::kIdentityTransform);
      ReleaseTower(&copy);
    }
    ReleaseTowers(groups);
  }
}

// Runs "Configure Rule" on `rule` inside a scratch copy of the working set's
// groups; on OK the working set takes the groups and a copy of the rule,
// which is returned (null after Cancel).
Tower* ConfigureInScratch(HWND dialog, const Tower* ruleSet, const Tower* rule, bool fresh) {
  Tower* scratch = NewScratchEntity();
  Tower* copy = CopyRuleSetInto(scratch, ruleSet);
  // Leaves the groups in the copy but none of the rules, so that the rule being configured is the
  // only one there.
  DeleteChildEntities(copy, Type_DRCRule);
  // ConfigureRule is given just the dialog, so the rule is placed in this global before the call.
  RuleBeingConfigured = fresh ? NewDRCRule(copy) : CopyAndInsertEntity(copy, rule, &pl3::kIdentityTransform);
  Tower* result = nullptr;
  if (RuleBeingConfigured && ConfigureRule(dialog)) {
    ReplaceGroups(ruleSet, copy);
    // The rule being replaced is still in the working set at this point; OnEdit deletes it once it
    // has the new one. The caller owns the returned Tower.
    result = CopyAndInsertEntity(ruleSet, RuleBeingConfigured, &pl3::kIdentityTransform);
  }
  // Both Towers refer to entities inside the scratch entity, so they are given up before it is
  // deleted.
  ReleaseTower(&RuleBeingConfigured);
  ReleaseTower(&copy);
  DeleteTopLevelEntity(&scratch);
  return result;
}

void OnNew(HWND dialog) {
  RuleListState* state = StateOf(dialog);
  const int selected = Selection(dialog);
  Tower* rule = ConfigureInScratch(dialog, state->ruleSet, nullptr, true);
  if (!rule) return;
  // The new rule goes right after the selection (first without one); the
  // lines after it move one place down.
  const int place = selected >= 0 ? selected + 1 : 0;
  // Opens a free number for the new rule. With three lines and the first selected, place is 1: the
  // lines at 2 and 1 take orders 4 and 3, and the new rule gets 2, so the list sorts it in
  // between.
  for (int i = LineCount(dialog) - 1; i >= place; --i) {
    if (RuleListEntry* entry = EntryAt(dialog, i)) SetOrder(*entry, static_cast<std::uint32_t>(i + 2));
  }
  DRCRule fields = ReadRuleFields(rule);
  fields.order = static_cast<std::uint32_t>(place + 1);
  WriteRuleFields(rule, fields);
  const int index = AddRuleLine(dialog, rule, fields.order);
  if (index >= 0) Select(dialog, index);
  RenumberRules(dialog);
  Changed(dialog);
}

void OnEdit(HWND dialog) {
  RuleListState* state = StateOf(dialog);
  const int selected = Selection(dialog);
  RuleListEntry* entry = EntryAt(dialog, selected);
  if (!entry) return;
  Tower* rule = ConfigureInScratch(dialog, state->ruleSet, entry->rule, false);
  if (!rule) return;
  // Reached only when a replacement exists, so Cancel leaves the old rule alone. The entity is
  // deleted while its Tower is still held.
  DeleteEntity(entry->rule);
  ReleaseTower(&entry->rule);
  entry->rule = rule;
  // Writes the line's own order into the new record, so that the rule keeps its place without
  // being sorted in again.
  SetOrder(*entry, entry->order);
  RefreshEntry(*entry);
  Changed(dialog);
}

void OnDelete(HWND dialog) {
  const int selected = Selection(dialog);
  RuleListEntry* entry = EntryAt(dialog, selected);
  // The last rule cannot be deleted, the same limit that UpdateRuleButtons puts on the button.
  if (!entry || LineCount(dialog) < 2) return;
  // Must come before LB_DELETESTRING, which sends WM_DELETEITEM and so frees the entry along with
  // its Tower.
  DeleteEntity(entry->rule);
  SendMessageA(List(dialog), LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  const int n = LineCount(dialog);
  // The rule that moved up is selected, or the new last one: deleting index 2 of three lines
  // leaves n = 2 and selects 1.
  Select(dialog, selected < n ? selected : n - 1);
  RenumberRules(dialog);
  Changed(dialog);
}

// Exchanges the selected rule with its neighbour `step` lines away.
void OnMove(HWND dialog, int step) {
  const int selected = Selection(dialog);
  RuleListEntry* a = EntryAt(dialog, selected);
  RuleListEntry* b = EntryAt(dialog, selected + step);
  if (!a || !b) return;
  const std::uint32_t orderA = a->order, orderB = b->order;
  // The contents change places while the list keeps its two pointers, so no line is removed or
  // sorted again. The orders then go back to their slots: if a had 2 and b had 3, a now holds the
  // other rule, whose 3 is set to 2.
  std::swap(*a, *b);
  SetOrder(*a, orderA);
  SetOrder(*b, orderB);
  Select(dialog, selected + step);
  Changed(dialog);
}

void OnInit(HWND dialog, Tower* ruleSet) {
  auto* state = new RuleListState{ruleSet, false};
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  SetUpRuleListColumns(dialog);
  FillRuleList(dialog, ruleSet);
  state->modified = false;
  UpdateRuleButtons(dialog);
}

void OnDestroy(HWND dialog) {
  // A parent gets WM_DESTROY before its children are destroyed, so the header can still be asked
  // for its widths.
  StoreHeaderColumnWidths(dialog, kRuleListHeader, ColumnWidthSet(kRuleListColumnSet));
  SaveColumnWidths(kRuleListColumnSet);
  // Sends WM_DELETEITEM for the lines, which releases the entries and their Towers while the
  // working set still exists.
  SendMessageA(List(dialog), LB_RESETCONTENT, 0, 0);
  delete StateOf(dialog);
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

INT_PTR OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case kRuleNewButton: OnNew(dialog); return TRUE;
    case kRuleEditButton: OnEdit(dialog); return TRUE;
    case kRuleDeleteButton: OnDelete(dialog); return TRUE;
    case kRuleMoveUpButton: OnMove(dialog, -1); return TRUE;
    case kRuleMoveDownButton: OnMove(dialog, 1); return TRUE;
    case kRuleList:
      if (code == LBN_SELCHANGE) UpdateRuleButtons(dialog);
      return TRUE;
    case IDOK:
      RenumberRules(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Set and released by ConfigureInScratch, so it is meaningful only while ConfigureRule runs. Code
// that uses it must not release it.
Tower* RuleBeingConfigured = nullptr;

bool IsMetricRuleUnit(std::uint32_t unit) { return unit == 2 || unit == 3 || unit == 5; }

// Units other than kRuleUnitMillimetre are shown in thou; a new rule's clearance reads "8.0 thou".
std::string RuleClearanceText(std::uint32_t clearance, std::uint32_t unit) {
  char text[64];
  if (unit == kRuleUnitMillimetre)
    std::snprintf(text, sizeof text, "%.2f mm", clearance / kWorldUnitsPerMillimetre);
  else
    std::snprintf(text, sizeof text, "%.1f thou", clearance / kWorldUnitsPerThou);
  return text;
}

// The whole text must be one decimal number, with blanks allowed around it: " 8.5 " passes, "8
// thou" does not. Scanning by hand also refuses the hex, "inf" and "nan" forms that strtod
// accepts. *value is written only on success, and a huge exponent such as 1e999 still succeeds
// with an infinite value, so callers must check the range.
bool ReadDecimalText(std::string_view text, double* value) {
  std::size_t i = 0, n = text.size();
  auto blank = [&](std::size_t k) { return std::isspace(static_cast<unsigned char>(text[k])) != 0; };
  auto digit = [&](std::size_t k) { return k < n && std::isdigit(static_cast<unsigned char>(text[k])) != 0; };
  while (i < n && blank(i)) ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so ".5" and "5." pass while "." and "+" fail.
  std::size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
    if (!digit(k)) return false;
    while (digit(k)) ++k;
    i = k;
  }
  const std::size_t end = i;
  while (i < n && blank(i)) ++i;
  if (i != n) return false;
  // A string_view need not end in a null character, which strtod relies on, so the number is
  // copied.
  const std::string number(text.substr(start, end - start));
  *value = std::strtod(number.c_str(), nullptr);
  return true;
}

// Null when the set has no entity or the insert fails; otherwise the caller owns the returned
// Tower. OnNew gives the rule its final order later.
Tower* NewDRCRule(const Tower* ruleSet) {
  const DRCRule fields{0, kRuleDifferentNets, 1, DisplayUnitsCode};
  Tower* rule = TowerEntity(ruleSet) ? InsertEntity(ruleSet, sizeof fields, Type_DRCRule, &fields) : nullptr;
  if (!rule) return nullptr;
  InsertChildText(rule, Type_Name, "New Rule");
  const DRCRuleClearance clearance{kNewRuleClearance};
  ReplaceChildRecord(rule, Type_DRCRuleClearance, &clearance, sizeof clearance);
  for (std::uint16_t side : {Type_DRCRuleSources, Type_DRCRuleTargets}) {
    Tower* t = InsertEmptyEntity(rule, side);
    ReleaseTower(&t);
  }
  return rule;
}

void FillRuleList(HWND dialog, const Tower* ruleSet) {
  SendMessageA(List(dialog), LB_RESETCONTENT, 0, 0);
  // Each Tower passes to its line, so the vector is not released here as it is in
  // RestoreShortRules.
  for (Tower* rule : ChildTowers(ruleSet, Type_DRCRule)) AddRuleLine(dialog, rule, ReadRuleFields(rule).order);
  if (LineCount(dialog) > 0) Select(dialog, 0);
  RenumberRules(dialog);
}

void UpdateRuleButtons(HWND dialog) {
  const int n = LineCount(dialog);
  const int selected = Selection(dialog);
  auto enable = [dialog](int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); };
  enable(kRuleEditButton, n > 0);
  enable(kRuleDeleteButton, n >= 2);
  enable(kRuleMoveUpButton, n >= 2 && selected != 0);
  enable(kRuleMoveDownButton, n >= 2 && selected != n - 1);
}

void SetUpRuleListColumns(HWND dialog) {
  SetUpHeaderColumns(dialog, kRuleList, kRuleListHeader, ColumnWidthSet(kRuleListColumnSet), kColumnCount,
                     kColumnTitles, kColumnFractions);
}

void DrawRuleListItem(HWND dialog, const DRAWITEMSTRUCT* item) {
  // An empty list box sends itemID -1 when it gets the focus, and then there is no entry to draw.
  if (!item || item->itemID == static_cast<UINT>(-1) || !item->itemData) return;
  const auto* entry = reinterpret_cast<const RuleListEntry*>(item->itemData);
  PaintListLine(*item);
  // The name with every "&" doubled, so that it is drawn as written.
  std::string name;
  for (char c : entry->name) {
    name += c;
    if (c == '&') name += '&';
  }
  const std::string texts[kColumnCount] = {name, entry->active == 1 ? "Yes" : "No", entry->clearanceText};
  HWND header = GetDlgItem(dialog, kRuleListHeader);
  RECT cell = item->rcItem;
  const int share = (item->rcItem.right - item->rcItem.left) / kColumnCount;
  for (int column = 0; column < kColumnCount; ++column) {
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    const bool known = header && SendMessageA(header, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
    // Each cell starts where the previous one ended, so the text follows the header's widths: 120,
    // 40 and 140 give cells at 0, 120 and 160.
    cell.right = cell.left + (known ? hd.cxy : share);
    RECT text = cell;
    text.left += 2;
    DrawTextA(item->hDC, texts[column].c_str(), static_cast<int>(texts[column].size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    cell.left = cell.right;
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR CALLBACK DRCRulesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<Tower*>(lParam));
      return TRUE;
    case WM_COMMAND:
      return StateOf(dialog) ? OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_COMPAREITEM: {
      const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
      if (!c || c->CtlID != kRuleList) return 0;
      const auto* a = reinterpret_cast<const RuleListEntry*>(c->itemData1);
      const auto* b = reinterpret_cast<const RuleListEntry*>(c->itemData2);
      // Widened to 64 bits because the orders are unsigned: 1 - 3 would wrap to 4,294,967,294 and
      // sort as greater, while here it is -2.
      const std::int64_t difference = static_cast<std::int64_t>(a->order) - b->order;
      return difference < 0 ? -1 : difference > 0 ? 1 : 0;
    }
    case WM_DELETEITEM: {
      const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      if (!d || d->CtlID != kRuleList) return FALSE;
      // Frees a listed entry whether one line is deleted or the whole list is reset, so code that
      // removes lines must not free entries itself.
      auto* entry = reinterpret_cast<RuleListEntry*>(d->itemData);
      if (entry) ReleaseTower(&entry->rule);
      delete entry;
      return AnswerDialog(dialog, TRUE);
    }
    case WM_DRAWITEM:
      if (wParam != kRuleList) return FALSE;
      DrawRuleListItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY: OnDestroy(dialog); return FALSE;
    default: return FALSE;
  }
}

INT_PTR EditDRCRules(HWND owner) {
  const Tower* design = ActiveDesignTower();
  if (!TowerEntity(design)) return 0;
  // Null when the design has no rule set; CopyRuleSetInto then starts an empty one, and there is
  // nothing to delete after OK.
  Tower* designSet = OpenChildTower(design, Type_DRCRuleSet);
  Tower* scratch = NewScratchEntity();
  Tower* working = CopyRuleSetInto(scratch, designSet);
  INT_PTR result = 0;
  if (working)
    result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kEditRulesDialog), owner, &DRCRulesDlgProc,
                             reinterpret_cast<LPARAM>(working));
  // Tested against 1 because DialogBoxParamA returns -1 when the dialog cannot be opened. Until
  // this point the design is unchanged, so Cancel just drops the working copy.
  if (result == 1) {
    // The old set is removed before the working one is copied in, so that the design does not hold
    // both.
    if (designSet) DeleteEntity(designSet);
    Tower* stored = CopyEntityGroupTransformed(design, working);
    ReleaseTower(&stored);
  }
  ReleaseTower(&working);
  ReleaseTower(&designSet);
  DeleteTopLevelEntity(&scratch);
  return result == 1 ? 1 : 0;
}
