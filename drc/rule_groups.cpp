// The "Net Groups" and "Component Groups" pages of "Configure Rule" (dialog
// 1151) and "New Net Group" (dialog 1150): named groups of nets or
// designators that a rule's side may name. Groups are added to and deleted
// from the sheet's scratch copy at once.
#include <algorithm>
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

// The group list has no LBS_SORT, so LB_ADDSTRING appends and the lines already there keep their
// numbers when a group is added; the stored line number in the page state relies on that. The
// member list is sorted and owner-drawn, so its order comes from the page's answers to
// WM_COMPAREITEM.
const DialogControl kPageControls[] = {
    {"BUTTON", -1, "Groups", 7, 4, 110, 174, BS_GROUPBOX},
    {"LISTBOX", kGroupList, "", 13, 16, 98, 136, LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kGroupNewButton, "New...", 13, 158, 45, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGroupDeleteButton, "Delete", 66, 158, 45, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", -1, "Details", 123, 4, 130, 174, BS_GROUPBOX},
    {"LISTBOX", kGroupMemberList, "", 129, 16, 118, 156,
     LBS_OWNERDRAWFIXED | LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
};
const DialogTemplate kPageTemplate{nullptr, kGroupPageDialog, "Groups", 0, 0, 260, 184,
                                   WS_CHILD | WS_CAPTION | DS_CONTROL, kPageControls};
const bool kPageRegistered = pl3::RegisterDialogTemplate(&kPageTemplate);

const DialogControl kNewControls[] = {
    {"STATIC", -1, "Name:", 7, 9, 30, 8, SS_LEFT},
    {"EDIT", kGroupNameEdit, "", 40, 7, 140, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 76, 26, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 130, 26, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNewTemplate{nullptr, kNewGroupDialog, "New Net Group", 0, 0, 187, 46,
                                  DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNewControls};
const bool kNewRegistered = pl3::RegisterDialogTemplate(&kNewTemplate);

// What differs between the two pages.
struct GroupKind {
  // groupCode finds and inserts the groups under the rule set, memberCode the names stored under
  // one group. Both page procedures share their code and differ by the GroupKind they pass.
  std::uint16_t groupCode;   // DRCNetGroup or DRCComponentGroup
  std::uint16_t memberCode;  // Net Name or Imported Designator
  const char* allLine;
  WPARAM siblingQuery;       // the side pages refill the lists of this kind
};
constexpr GroupKind kNetGroups{Type_DRCNetGroup, Type_NetName, "All Nets", kRuleNetsChanged};
constexpr GroupKind kComponentGroups{Type_DRCComponentGroup, Type_ImportedDesignator, "All Components",
                                     kRuleComponentsChanged};

// Made in OnInit, freed on WM_DESTROY and kept in the page's DWLP_USER slot in between. The member
// list is one control reused for whichever group is shown, so its selection belongs to the group
// at line shown until ShowGroup replaces it.
struct GroupPageState {
  const GroupKind* kind = nullptr;
  int shown = -1;  // the line of the group whose members the list shows
  // Set by a click in the member list and cleared once the selection is written or its group is
  // deleted. Adding or deleting a group does not set it, because those edits go to the rule set
  // directly.
  bool changed = false;
  // Built once, after the member list is filled; it stays right because the page does not add or
  // remove member lines later.
  EntryNameIndex index;  // the member list's names
};

GroupPageState* StateOf(HWND page) { return reinterpret_cast<GroupPageState*>(GetWindowLongPtrA(page, DWLP_USER)); }
HWND Groups(HWND page) { return GetDlgItem(page, kGroupList); }
HWND Members(HWND page) { return GetDlgItem(page, kGroupMemberList); }
int GroupCount(HWND page) { return static_cast<int>(SendMessageA(Groups(page), LB_GETCOUNT, 0, 0)); }

// Returns the Tower the line holds, which stays owned by the list: callers must not release it.
// The range check turns -1, the value for no group shown, into null.
Tower* GroupAt(HWND page, int line) {
  if (line < 0 || line >= GroupCount(page)) return nullptr;
  const LRESULT data = SendMessageA(Groups(page), LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<Tower*>(data);
}

// Adds a group's line holding its Tower (taken over).
int AddGroupLine(HWND page, Tower* group) {
  const std::string name = EntityTextOf(TowerEntity(group));
  const LRESULT line = SendMessageA(Groups(page), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // LB_ERR and LB_ERRSPACE are both negative. Without a line no WM_DELETEITEM would ever release
  // the Tower, so it is released here.
  if (line < 0) {
    ReleaseTower(&group);
    return -1;
  }
  SendMessageA(Groups(page), LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(group));
  return static_cast<int>(line);
}

// Tells the property sheet that the page has changes, which enables Apply. It leaves
// state->changed alone, so callers with a pending selection set that themselves.
void MarkChanged(HWND page) { SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

void ShowMembers(HWND page, const Tower* group, std::uint16_t memberCode) {
  GroupPageState* state = StateOf(page);
  HWND list = Members(page);
  ClearEntrySelection(list);
  const std::vector<std::string> members = ChildTexts(group, memberCode);
  if (members.empty()) {
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) SendMessageA(list, LB_SETSEL, TRUE, 0);
  } else if (state) {
    SelectEntriesByName(list, state->index, members);
  }
  InvalidateRect(list, nullptr, TRUE);
}

// Replaces the stored names as a whole: the old ones are deleted first, so a repeated save does
// not pile up duplicates. A null result from TowerEntity leaves the store untouched.
void SaveMembers(HWND page, const Tower* group, std::uint16_t memberCode) {
  if (!TowerEntity(group)) return;
  DeleteChildEntities(group, memberCode);
  for (const std::string& text : SelectedEntryTexts(Members(page))) InsertChildText(group, memberCode, text);
}

// Writes the shown group's members when they changed.
void SaveShown(HWND page) {
  GroupPageState* state = StateOf(page);
  if (!state->changed) return;
  SaveMembers(page, GroupAt(page, state->shown), state->kind->memberCode);
  state->changed = false;
}

// Makes a line current and loads its members, with -1 meaning no group. LB_SETCURSEL sent from
// code raises no LBN_SELCHANGE, so this does not re-enter OnCommand. Unsaved member changes must
// be saved or dropped before the call, as the selection is overwritten here.
void ShowGroup(HWND page, int line) {
  GroupPageState* state = StateOf(page);
  SendMessageA(Groups(page), LB_SETCURSEL, static_cast<WPARAM>(line), 0);
  state->shown = line;
  ShowMembers(page, GroupAt(page, line), state->kind->memberCode);
  const bool any = GroupCount(page) > 0;
  EnableWindow(GetDlgItem(page, kGroupDeleteButton), any ? TRUE : FALSE);
  EnableWindow(Members(page), any ? TRUE : FALSE);
}

void OnInit(HWND page, const GroupKind& kind) {
  auto* state = new GroupPageState;
  state->kind = &kind;
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  Tower* ruleSet = ConfiguredRuleSet();
  std::vector<Tower*> groups = ChildTowers(ruleSet, kind.groupCode);
  // Each Tower from ChildTowers passes to its line, or is released by AddGroupLine when that
  // fails. The lines appear in the reverse of the order ChildTowers returns.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) AddGroupLine(page, *it);
  ReleaseTower(&ruleSet);
  // Without a netlist the member list stays empty and so does the index, but the groups are still
  // listed and can be added or deleted.
  Tower* netlist = OpenDesignNetlist();
  if (netlist) {
    HWND list = Members(page);
    std::vector<RuleEntryLine> lines{{2, kind.allLine}};
    for (const std::string& name :
         kind.groupCode == Type_DRCNetGroup ? NetlistNetNames(netlist) : NetlistDesignators(netlist))
      lines.push_back({0, name});
    AddEntryLines(list, std::move(lines));
    state->index = BuildEntryNameIndex(list);
  }
  ReleaseTower(&netlist);
  // Comes after the member list and index are filled, since it selects the first group's names in
  // them.
  ShowGroup(page, GroupCount(page) > 0 ? 0 : -1);
}

void OnNew(HWND page) {
  GroupPageState* state = StateOf(page);
  Tower* ruleSet = ConfiguredRuleSet();
  // The request lives on this stack frame, which is enough because the dialog is modal. It lends
  // the rule set to the dialog for its duplicate check, so the rule set is released only after the
  // dialog has closed and the group is inserted.
  NewGroupRequest request{ruleSet, state->kind->groupCode, {}};
  if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(kNewGroupDialog), page, &NewGroupDlgProc,
                      reinterpret_cast<LPARAM>(&request)) != 1) {
    ReleaseTower(&ruleSet);
    return;
  }
  // The size counts the terminating null: "GND" is stored as 4 bytes.
  Tower* group = InsertEntity(ruleSet, static_cast<std::uint32_t>(request.name.size() + 1), state->kind->groupCode,
                              request.name.c_str());
  ReleaseTower(&ruleSet);
  if (!group) return;
  // The previously shown group's selection is still in the member list here; ShowGroup below would
  // overwrite it before it was written.
  SaveShown(page);
  const int line = AddGroupLine(page, group);
  ShowGroup(page, line);
  // Sent after the insertion, so that sibling pages refilling their lists read a rule set that
  // already has the group.
  SendMessageA(GetParent(page), PSM_QUERYSIBLINGS, state->kind->siblingQuery, 0);
  MarkChanged(page);
}

void OnDelete(HWND page) {
  GroupPageState* state = StateOf(page);
  const int line = static_cast<int>(SendMessageA(Groups(page), LB_GETCURSEL, 0, 0));
  Tower* group = GroupAt(page, line);
  if (!group) return;
  // The entity is deleted while its Tower is still alive. LB_DELETESTRING then sends WM_DELETEITEM
  // to this page, which releases the Tower, so group must not be used after that line.
  DeleteEntity(group);
  SendMessageA(Groups(page), LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  state->changed = false;  // the shown group went with its changes
  const int n = GroupCount(page);
  SendMessageA(GetParent(page), PSM_QUERYSIBLINGS, state->kind->siblingQuery, 0);
  ShowGroup(page, line < n ? line : n - 1);
  MarkChanged(page);
}

INT_PTR OnCommand(HWND page, int id, int code) {
  GroupPageState* state = StateOf(page);
  switch (id) {
    case kGroupNewButton: OnNew(page); return TRUE;
    case kGroupDeleteButton: OnDelete(page); return TRUE;
    case kGroupList:
      if (code == LBN_SELCHANGE) {
        // The list box has already moved its own selection, but shown still names the previous
        // group, so the save goes to the right one.
        SaveShown(page);
        ShowGroup(page, static_cast<int>(SendMessageA(Groups(page), LB_GETCURSEL, 0, 0)));
      }
      return TRUE;
    case kGroupMemberList:
      if (code == LBN_SELCHANGE) {
        ApplyAllLineClick(Members(page), true);
        state->changed = true;
        MarkChanged(page);
      }
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR OnNotify(HWND page, const NMHDR* note) {
  switch (note->code) {
    // FALSE lets the page lose activation. Saving at this point means a sibling page that opens
    // next reads current groups.
    case PSN_KILLACTIVE: SaveShown(page); return AnswerDialog(page, FALSE);
    case PSN_APPLY: SaveShown(page); return AnswerDialog(page, PSNRET_NOERROR);
    default: return FALSE;
  }
}

INT_PTR GroupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const GroupKind& kind) {
  INT_PTR result = 0;
  // Goes first so that the shared entry list code can handle the owner-drawn member list's
  // messages; what it declines falls through to the switch.
  if (HandleEntryListMessage(page, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInit(page, kind); return TRUE;
    // State exists from WM_INITDIALOG to WM_DESTROY, and notifications outside that span find a
    // null pointer.
    case WM_COMMAND: return StateOf(page) ? OnCommand(page, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_NOTIFY: return StateOf(page) ? OnNotify(page, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    // The list box sends this for each removed line with nonzero item data, whether by
    // LB_DELETESTRING or LB_RESETCONTENT. It is the one place where the Towers held by lines are
    // released.
    case WM_DELETEITEM: {
      const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      if (!d || d->CtlID != kGroupList) return FALSE;
      auto* group = reinterpret_cast<Tower*>(d->itemData);
      ReleaseTower(&group);
      return AnswerDialog(page, TRUE);
    }
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its children are destroyed, so the list still exists and
      // emptying it releases the groups' Towers through WM_DELETEITEM above. Clearing the slot
      // after the delete keeps later messages off the freed state.
      SendMessageA(Groups(page), LB_RESETCONTENT, 0, 0);
      delete StateOf(page);
      SetWindowLongPtrA(page, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// These wrappers fix the member code for callers outside the page. The save versions write the
// current selection at once, without looking at the page's changed flag.
void ShowNetGroupMembers(HWND page, const Tower* group) { ShowMembers(page, group, Type_NetName); }
void ShowComponentGroupMembers(HWND page, const Tower* group) { ShowMembers(page, group, Type_ImportedDesignator); }
void SaveNetGroupMembers(HWND page, const Tower* group) { SaveMembers(page, group, Type_NetName); }
void SaveComponentGroupMembers(HWND page, const Tower* group) { SaveMembers(page, group, Type_ImportedDesignator); }

INT_PTR CALLBACK NetGroupsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return GroupPageProc(page, message, wParam, lParam, kNetGroups);
}

INT_PTR CALLBACK ComponentGroupsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return GroupPageProc(page, message, wParam, lParam, kComponentGroups);
}

INT_PTR CALLBACK NewGroupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SendDlgItemMessageA(dialog, kGroupNameEdit, EM_LIMITTEXT, kRuleNameLimit, 0);
      return TRUE;
    case WM_COMMAND: {
      auto* request = reinterpret_cast<NewGroupRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (LOWORD(wParam) != IDOK || !request) return FALSE;
      // EM_LIMITTEXT restrains typing but not text set by code, so the length is cut again here.
      const std::string name = DialogItemText(dialog, kGroupNameEdit).substr(0, kRuleNameLimit);
      const std::vector<std::string> taken = ChildTexts(request->ruleSet, request->groupCode);
      // The comparison is exact, so "VCC" and "vcc" count as different names. It covers groups of
      // the requested kind alone: a net group and a component group may share a name. A refused
      // name beeps and leaves the dialog open for another try.
      if (name.empty() || std::find(taken.begin(), taken.end(), name) != taken.end()) {
        MessageBeep(MB_ICONEXCLAMATION);
        return TRUE;
      }
      request->name = name;
      EndDialog(dialog, 1);
      return TRUE;
    }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}
