// The "Source" and "Target" pages of "Configure Rule" (dialog 1149): what a
// rule's side matches, by object class, net (or net group) and component (or
// component group).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drc/drc_rules.h"
#include "drc/rule_editor.h"
#include "drc/rule_editor_records.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "store/tower.h"

namespace {

// Owner-drawn without LBS_HASSTRINGS, so the control keeps one data value per line and asks the
// page, by WM_COMPAREITEM, where a line sorts.
constexpr DWORD kEntryListStyle =
    LBS_OWNERDRAWFIXED | LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// The boxes in the page's order (kSideClassOrder), two columns.
const DialogControl kControls[] = {
    {"BUTTON", -1, "Types", 7, 4, 246, 70, BS_GROUPBOX},
    {"BUTTON", kSideClassBoxes[3], "Surface mount pad", 14, 16, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
    {"BUTTON", kSideClassBoxes[2], "Plated through pad (Copper)", 14, 27, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kSideClassBoxes[0], "Copper", 14, 38, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kSideClassBoxes[1], "Via (Copper)", 14, 49, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kSideClassBoxes[5], "Non-plated through hole", 14, 60, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kSideClassBoxes[4], "Plated through hole", 134, 16, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kSideClassBoxes[6], "Board Outline", 134, 27, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kSideClassBoxes[7], "Plated Slot", 134, 38, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kSideClassBoxes[8], "Non Plated Slot", 134, 49, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", -1, "Nets", 7, 78, 120, 100, BS_GROUPBOX},
    {"LISTBOX", kSideNetList, "", 13, 90, 108, 84, kEntryListStyle | WS_GROUP},
    {"BUTTON", -1, "Components", 133, 78, 120, 100, BS_GROUPBOX},
    {"LISTBOX", kSideComponentList, "", 139, 90, 108, 84, kEntryListStyle | WS_GROUP},
};
const DialogTemplate kTemplate{nullptr, kRuleSidePageDialog, "Side", 0, 0, 260, 184,
                               WS_CHILD | WS_CAPTION | DS_CONTROL, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// Both pages run the same code; sideCode says which child of the rule a page reads and writes. The
// state lives from WM_INITDIALOG to WM_DESTROY.
struct SidePageState {
  std::uint16_t sideCode = 0;
  bool changed = false;
};

SidePageState* StateOf(HWND page) { return reinterpret_cast<SidePageState*>(GetWindowLongPtrA(page, DWLP_USER)); }

// Object classes count from 1 and the box array from 0, so class 4 gives kSideClassBoxes[3],
// "Surface mount pad". Callers must keep the class within 1 to kDRCClassCount. The array follows
// class numbers, not positions on the page.
int ClassBox(std::uint32_t objectClass) { return kSideClassBoxes[objectClass - 1]; }

// The caller releases the result. It is null when no rule is being configured.
Tower* OpenSide(std::uint16_t sideCode) {
  return RuleBeingConfigured ? OpenChildTower(RuleBeingConfigured, sideCode) : nullptr;
}

// Sets the page's own flag, which decides whether the side is rewritten, and tells the sheet,
// which enables Apply.
void MarkChanged(HWND page) {
  SidePageState* state = StateOf(page);
  if (!state) return;
  state->changed = true;
  SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// Fills a list with its "All" line, the rule set's groups of a kind and the
// netlist's names, and selects the side's entries (the "All" line when none
// is found). No netlist: the list stays empty.
void FillEntryList(HWND list, const char* allLine, std::uint16_t groupCode, const std::vector<std::string>& names,
                   const std::vector<std::string>& chosen) {
  // The list is refilled whenever a group page announces a change, so the old lines must go first
  // or they would appear twice.
  ClearEntryList(list);
  // Opened just to learn whether a netlist exists; the names themselves come in from the caller.
  Tower* netlist = OpenDesignNetlist();
  const bool present = netlist != nullptr;
  ReleaseTower(&netlist);
  if (!present) return;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  // The number in each line is its kind: 2 for the "All" line, 1 for a group, 0 for a plain net or
  // component name.
  std::vector<RuleEntryLine> lines{{2, allLine}};
  Tower* ruleSet = ConfiguredRuleSet();
  for (const std::string& group : ChildTexts(ruleSet, groupCode)) lines.push_back({1, group});
  ReleaseTower(&ruleSet);
  for (const std::string& name : names) lines.push_back({0, name});
  AddEntryLines(list, std::move(lines));
  // Built after the last line is in, because the list sorts on insertion and earlier positions
  // could shift.
  const EntryNameIndex index = BuildEntryNameIndex(list);
  if (!SelectEntriesByName(list, index, chosen)) SendMessageA(list, LB_SETSEL, TRUE, 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The selection is rebuilt from the stored side, not from what the list showed before. That loses
// nothing when a group page asks for the refill, since this page saved its selection on
// PSN_KILLACTIVE before the group page became active.
void FillNetList(HWND page, std::uint16_t sideCode) {
  Tower* side = OpenSide(sideCode);
  Tower* netlist = OpenDesignNetlist();
  FillEntryList(GetDlgItem(page, kSideNetList), "All Nets", Type_DRCNetGroup, NetlistNetNames(netlist),
                ChildTexts(side, Type_DRCRuleNet));
  ReleaseTower(&netlist);
  ReleaseTower(&side);
}

void FillComponentList(HWND page, std::uint16_t sideCode) {
  Tower* side = OpenSide(sideCode);
  Tower* netlist = OpenDesignNetlist();
  FillEntryList(GetDlgItem(page, kSideComponentList), "All Components", Type_DRCComponentGroup,
                NetlistDesignators(netlist), ChildTexts(side, Type_DRCRuleComponent));
  ReleaseTower(&netlist);
  ReleaseTower(&side);
}

void OnInit(HWND page, std::uint16_t sideCode) {
  auto* state = new SidePageState{sideCode, false};
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  Tower* side = OpenSide(sideCode);
  bool any = false;
  Tower* classes = side ? GetChildTower(side, Type_DRCObjectClass) : nullptr;
  while (classes && FindNextEntity(classes)) {
    DRCRuleObjectClass c{};
    const Entity* e = TowerEntity(classes);
    // Copies no more than the record holds. A payload too short leaves the rest of c zero, and a
    // class of 0 is skipped by the range check below.
    std::memcpy(&c, EntityPayload(e), std::min<std::uint32_t>(e->payloadSize, sizeof c));
    // Keeps ClassBox inside its array. A skipped record does not set any, so a side with nothing
    // but out-of-range classes is treated like one with none.
    if (c.objectClass < 1 || c.objectClass > kDRCClassCount) continue;
    CheckDlgButton(page, ClassBox(c.objectClass), BST_CHECKED);
    any = true;
  }
  ReleaseTower(&classes);
  ReleaseTower(&side);
  // No stored class means the side matches every class; SaveRuleSide relies on this by writing no
  // records for a full set.
  if (!any) {
    for (int box : kSideClassBoxes) CheckDlgButton(page, box, BST_CHECKED);
  }
  FillNetList(page, sideCode);
  FillComponentList(page, sideCode);
  state->changed = false;
}

// Copies the selected state of each line of this page's net list into the
// same line of the other page's.
void CopyNetSelection(HWND page, HWND other) {
  HWND from = GetDlgItem(page, kSideNetList);
  HWND to = GetDlgItem(other, kSideNetList);
  const int n = static_cast<int>(SendMessageA(to, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETSEL returns -1 for a line that does not exist, so comparing with 0 treats such a line
    // as not selected.
    const bool on = SendMessageA(from, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
    // LB_SETSEL takes the on/off state in wParam and the line in lParam, the reverse of
    // LB_GETSEL's use of wParam.
    SendMessageA(to, LB_SETSEL, on ? TRUE : FALSE, i);
  }
  InvalidateRect(to, nullptr, TRUE);
}

// The Target page with "Same" chosen shows the Source's nets, disabled; the
// Source's stored nets when the Source page has not been made.
void OnTargetActive(HWND page) {
  // Stays 0 if no page fills it in through the pointer.
  std::uint32_t mode = 0;
  SendMessageA(GetParent(page), PSM_QUERYSIBLINGS, kRuleQueryNetMode, reinterpret_cast<LPARAM>(&mode));
  HWND list = GetDlgItem(page, kSideNetList);
  // Enabled first, so that a list disabled by an earlier visit comes back when the mode is no
  // longer "Same".
  EnableWindow(list, TRUE);
  if (mode != kRuleSameNet) return;
  EnableWindow(list, FALSE);
  // The Source page answers 1 after copying its live selection. A result of 0 means no page did
  // so, and the rule's stored source nets are used instead, with the "All" line when none of them
  // is found.
  if (!SendMessageA(GetParent(page), PSM_QUERYSIBLINGS, kRuleCopyNetSelection, reinterpret_cast<LPARAM>(page))) {
    Tower* sources = OpenSide(Type_DRCRuleSources);
    ClearEntrySelection(list);
    if (!SelectEntriesByName(list, BuildEntryNameIndex(list), ChildTexts(sources, Type_DRCRuleNet)))
      SendMessageA(list, LB_SETSEL, TRUE, 0);
    ReleaseTower(&sources);
  }
  // The target's own stored nets may differ from the selection just put in, so the page is marked
  // for saving when it is left or applied.
  MarkChanged(page);
}

// SaveRuleSide deletes and rewrites the whole side, so it is skipped for a page the user only
// looked at. After PSN_KILLACTIVE has saved, a following PSN_APPLY finds changed false and does
// nothing.
bool SaveIfChanged(HWND page) {
  SidePageState* state = StateOf(page);
  if (state && state->changed) {
    SaveRuleSide(page, state->sideCode);
    state->changed = false;
  }
  return true;
}

INT_PTR OnNotify(HWND page, const NMHDR* note) {
  SidePageState* state = StateOf(page);
  switch (note->code) {
    case PSN_SETACTIVE:
      if (state->sideCode == Type_DRCRuleTargets) OnTargetActive(page);
      return AnswerDialog(page, 0);
    case PSN_KILLACTIVE: SaveIfChanged(page); return AnswerDialog(page, FALSE);
    case PSN_APPLY: SaveIfChanged(page); return AnswerDialog(page, PSNRET_NOERROR);
    default: return FALSE;
  }
}

INT_PTR OnQuery(HWND page, WPARAM code, LPARAM param) {
  SidePageState* state = StateOf(page);
  switch (code) {
    case kRuleNetsChanged: FillNetList(page, state->sideCode); return AnswerDialog(page, 0);
    case kRuleComponentsChanged: FillComponentList(page, state->sideCode); return AnswerDialog(page, 0);
    case kRuleCopyNetSelection: {
      const HWND asking = reinterpret_cast<HWND>(param);
      // The sheet forwards a query to its pages in turn until one returns nonzero. The asking
      // Target page gets its own query as well and must answer 0, or the search would end before
      // the Source page is reached.
      if (state->sideCode != Type_DRCRuleSources || !asking || asking == page) return AnswerDialog(page, 0);
      CopyNetSelection(page, asking);
      return AnswerDialog(page, 1);
    }
    default: return AnswerDialog(page, 0);
  }
}

INT_PTR OnCommand(HWND page, int id, int code) {
  // LBN_SELCHANGE comes from user clicks; the LB_SETSEL messages sent while filling do not raise
  // it, so a refill does not mark the page changed.
  if ((id == kSideNetList || id == kSideComponentList) && code == LBN_SELCHANGE) {
    ApplyAllLineClick(GetDlgItem(page, id), true);
    MarkChanged(page);
    return TRUE;
  }
  for (int box : kSideClassBoxes) {
    // The boxes are BS_AUTOCHECKBOX and toggle themselves, so there is nothing to do here but note
    // the change.
    if (id == box && code == BN_CLICKED) {
      MarkChanged(page);
      return TRUE;
    }
  }
  return FALSE;
}

// Writes the side's entries of one kind: the list's selection, or, when the
// list is empty because the design has no netlist, the entries it held.
void SaveEntries(const Tower* side, HWND list, std::uint16_t code, const std::vector<std::string>& before) {
  // Tests the number of lines, not of selected ones: a filled list with nothing selected writes
  // nothing and does not fall back to the old entries.
  const bool listed = SendMessageA(list, LB_GETCOUNT, 0, 0) > 0;
  for (const std::string& text : listed ? SelectedEntryTexts(list) : before) InsertChildText(side, code, text);
}

}  // namespace

// Replaces the rule's whole side with what the page shows. It writes whatever the page's changed
// flag says, and does nothing when the rule has no entity.
void SaveRuleSide(HWND page, std::uint16_t sideCode) {
  const Tower* rule = RuleBeingConfigured;
  if (!TowerEntity(rule)) return;
  Tower* old = OpenChildTower(rule, sideCode);
  // Read before the side is deleted, since SaveEntries needs these names when the lists are empty
  // for want of a netlist.
  const std::vector<std::string> nets = ChildTexts(old, Type_DRCRuleNet);
  const std::vector<std::string> components = ChildTexts(old, Type_DRCRuleComponent);
  ReleaseTower(&old);
  DeleteChildEntities(rule, sideCode);
  Tower* side = InsertEmptyEntity(rule, sideCode);
  if (!side) return;
  std::vector<std::uint32_t> checked;
  for (std::uint32_t c : kSideClassOrder) {
    if (IsDlgButtonChecked(page, ClassBox(c)) == BST_CHECKED) checked.push_back(c);
  }
  // A full set writes no class records, and OnInit reads the absence of records as every box
  // checked. With one box cleared, kDRCClassCount - 1 records are written.
  if (checked.size() < kDRCClassCount) {
    for (std::uint32_t c : checked) {
      const DRCRuleObjectClass record{c};
      Tower* t = InsertEntity(side, sizeof record, Type_DRCObjectClass, &record);
      ReleaseTower(&t);
    }
  }
  SaveEntries(side, GetDlgItem(page, kSideNetList), Type_DRCRuleNet, nets);
  SaveEntries(side, GetDlgItem(page, kSideComponentList), Type_DRCRuleComponent, components);
  ReleaseTower(&side);
}

INT_PTR RuleSidePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, std::uint16_t sideCode) {
  INT_PTR result = 0;
  // Lets the shared entry list code take the messages of the two owner-drawn lists before the
  // page's own handling.
  if (HandleEntryListMessage(page, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInit(page, sideCode); return TRUE;
    case WM_COMMAND: return StateOf(page) ? OnCommand(page, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_NOTIFY: return StateOf(page) ? OnNotify(page, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case PSM_QUERYSIBLINGS: return StateOf(page) ? OnQuery(page, wParam, lParam) : FALSE;
    case WM_DESTROY:
      // The slot is cleared after the delete, so messages that arrive while the lists are being
      // destroyed see no state and are ignored.
      delete StateOf(page);
      SetWindowLongPtrA(page, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK SourcePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RuleSidePageProc(page, message, wParam, lParam, Type_DRCRuleSources);
}

INT_PTR CALLBACK TargetPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RuleSidePageProc(page, message, wParam, lParam, Type_DRCRuleTargets);
}
