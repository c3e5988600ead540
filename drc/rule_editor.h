// The rule editor of a board: "Edit DRC Rules" (dialog 1146) lists, creates,
// edits, deletes and reorders the clearance rules of the active design, and
// "Configure Rule" (a five-page sheet) edits one rule with its sides and the
// net and component groups. All editing works on copies in the store's
// scratch area: the list on a working copy of the rule set, the sheet on a
// scratch copy holding the rule being configured and the groups; Cancel at
// either level leaves what lies below as it was.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/user.h"

struct Tower;

// ---- Dialogs and controls ------------------------------------------------------

constexpr int kEditRulesDialog = 1146;
constexpr int kGeneralPageDialog = 1148;
constexpr int kRuleSidePageDialog = 1149;
constexpr int kNewGroupDialog = 1150;
constexpr int kGroupPageDialog = 1151;

// "Edit DRC Rules".
constexpr int kRuleNewButton = 3159;
constexpr int kRuleEditButton = 3177;
constexpr int kRuleDeleteButton = 471;
constexpr int kRuleMoveUpButton = 3285;
constexpr int kRuleMoveDownButton = 3286;
constexpr int kRuleList = 3288;
constexpr int kRuleListHeader = 3289;
// The remembered column widths of the rule list.
constexpr int kRuleListColumnSet = 30012;

// The General page.
constexpr int kRuleNameEdit = 414;
constexpr int kRuleClearanceEdit = 364;
constexpr int kRuleUnitCombo = 3314;  // item 0 "mm", item 1 "thou"
constexpr int kRuleActiveCheck = 3293;
constexpr int kRuleSameRadio = 3294;
constexpr int kRuleDifferentRadio = 3295;
constexpr int kRuleEitherRadio = 3296;
constexpr int kRuleLayerList = 3206;
// The longest name the name fields take.
constexpr int kRuleNameLimit = 1023;

// A side page: the box of each object class (by class code - 1), the order
// of the classes on the page, then the lists.
constexpr int kSideClassBoxes[9] = {3300, 3299, 3298, 3297, 3303, 3301, 3490, 3491, 3632};
constexpr std::uint32_t kSideClassOrder[9] = {4, 3, 1, 2, 6, 5, 7, 8, 9};
constexpr int kSideNetList = 3302;
constexpr int kSideComponentList = 3182;

// A group page and "New Net Group".
constexpr int kGroupList = 3310;
constexpr int kGroupMemberList = 3311;
constexpr int kGroupNewButton = 3159;
constexpr int kGroupDeleteButton = 471;
constexpr int kGroupNameEdit = 414;

// The sheet's sibling queries between the pages (PSM_QUERYSIBLINGS wParam).
constexpr WPARAM kRuleNetsChanged = 1;        // side pages refill their net lists
constexpr WPARAM kRuleComponentsChanged = 2;  // side pages refill their component lists
constexpr WPARAM kRuleQueryNetMode = 3;       // lParam: std::uint32_t* for 0 either, 1 same, 2 different
constexpr WPARAM kRuleCopyNetSelection = 4;   // lParam: the asking page, whose net list takes the Source's

// ---- Clearance texts -----------------------------------------------------------

constexpr double kWorldUnitsPerThou = 36576.0;
constexpr double kWorldUnitsPerMillimetre = 1440000.0;

// The rule list's text of a clearance: "%.2f mm" for unit 5, else "%.1f thou".
std::string RuleClearanceText(std::uint32_t clearance, std::uint32_t unit);
// True for the units the General page shows in millimetres (2, 3 and 5).
bool IsMetricRuleUnit(std::uint32_t unit);
// Reads a decimal number filling the whole text (blanks around it allowed);
// false for anything else, "inf" and "nan" included.
bool ReadDecimalText(std::string_view text, double* value);

// ---- The rule list ("Edit DRC Rules") -------------------------------------------

// The item data of one line of the rule list.
struct RuleListEntry {
  std::string name;            // the rule's Name, as written
  Tower* rule = nullptr;       // the DRCRule in the working copy (owned)
  std::string clearanceText;   // RuleClearanceText of the rule
  std::uint32_t active = 0;    // the rule's Active field
  std::uint32_t order = 0;     // the line's position key, from 1
};

// Edits the rule set of the active editor window's design; returns when the
// dialog closes, 1 after OK (the design then holds the edited set in place
// of its newest one), 0 otherwise.
INT_PTR EditDRCRules(HWND owner);
// The procedure of dialog 1146; its parameter is the working rule set.
INT_PTR CALLBACK DRCRulesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Inserts a new rule under the rule set: "New Rule", Order 0, different nets,
// active, the program's display unit, 8 thou, empty sides. Returns its Tower.
Tower* NewDRCRule(const Tower* ruleSet);
// One line per rule of the set, ordered by Order; the first selected; then
// each rule's Order becomes its list position from 1.
void FillRuleList(HWND dialog, const Tower* ruleSet);
// Enables the list's buttons by the lines and the selection.
void UpdateRuleButtons(HWND dialog);
// WM_DRAWITEM of the rule list.
void DrawRuleListItem(HWND dialog, const DRAWITEMSTRUCT* item);
// The header over the rule list: "Name", "Enabled", "Distance", with the
// widths of column set 30012 when it holds some.
void SetUpRuleListColumns(HWND dialog);

// ---- "Configure Rule" -----------------------------------------------------------

// The rule the sheet's pages read and write, while the sheet is shown.
extern Tower* RuleBeingConfigured;
// Shows the sheet for RuleBeingConfigured; non-zero after OK.
INT_PTR ConfigureRule(HWND owner);

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Writes the General page into the rule; false (after a beep, nothing
// written) when the clearance is too large for a world-unit value.
bool SaveGeneralPage(HWND page, const Tower* rule);

INT_PTR CALLBACK SourcePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TargetPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Both side pages: `sideCode` is DRCRuleSources (7004) or DRCRuleTargets (7005).
INT_PTR RuleSidePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, std::uint16_t sideCode);
// Writes the page's boxes and lists into the rule's side of that code.
void SaveRuleSide(HWND page, std::uint16_t sideCode);

INT_PTR CALLBACK NetGroupsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ComponentGroupsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Selects the members of a group in the page's member list (the first line
// when the group has none).
void ShowNetGroupMembers(HWND page, const Tower* group);
void ShowComponentGroupMembers(HWND page, const Tower* group);
// Writes the member list's selection into the group.
void SaveNetGroupMembers(HWND page, const Tower* group);
void SaveComponentGroupMembers(HWND page, const Tower* group);
// "New Net Group" (dialog 1150), for either kind of group: lParam a
// NewGroupRequest. OK refuses, with a beep, an empty name and the name of a
// group of the kind that the rule set already holds; otherwise the name is
// kept in the request and the dialog ends with 1.
struct NewGroupRequest {
  const Tower* ruleSet = nullptr;
  std::uint16_t groupCode = 0;  // DRCNetGroup (7002) or DRCComponentGroup (7003)
  std::string name;
};
INT_PTR CALLBACK NewGroupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A line of the side, group and member lists: 2 the "All" line, 1 a group,
// 0 a net or designator.
struct RuleEntryLine {
  int kind = 0;
  std::string text;
};
// Byte order of two lines' texts.
int CompareEntryNames(const RuleEntryLine* a, const RuleEntryLine* b);
