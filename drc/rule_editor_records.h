// What the rule editor's dialogs share: bounded reads and writes of the rule
// records (a rule set comes from a file, so a short payload reads 0 for what
// it lacks and a name is read no further than its payload), the design's
// netlist names, and the entry lists of the side and group pages with their
// "All" line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "drc/rule_editor.h"
#include "drc/drc_rules.h"
#include "platform/user.h"
#include "store/tower.h"

// ---- Records ---------------------------------------------------------------

// The text of an entity's payload up to its NUL or its end; empty for none.
std::string EntityTextOf(const Entity* e);
// The rule's four fields, 0 for those a short payload lacks.
DRCRule ReadRuleFields(const Tower* rule);
// Writes the fields that the rule's payload holds.
void WriteRuleFields(const Tower* rule, const DRCRule& fields);
// The rule's Name (empty without one) and clearance (0 without one).
std::string ReadRuleName(const Tower* rule);
std::uint32_t ReadRuleClearance(const Tower* rule);
// Replaces every child of the code by one holding the bytes.
void ReplaceChildRecord(const Tower* parent, std::uint16_t code, const void* bytes, std::uint32_t size);
// Replaces every child of the code by one holding the text with its NUL.
void ReplaceChildText(const Tower* parent, std::uint16_t code, const std::string& text);
// Inserts a child holding the text with its NUL.
void InsertChildText(const Tower* parent, std::uint16_t code, const std::string& text);
// The texts of the children of a code, oldest first.
std::vector<std::string> ChildTexts(const Tower* parent, std::uint16_t code);
// A Tower on each child of the code, newest first (the caller releases them).
std::vector<Tower*> ChildTowers(const Tower* parent, std::uint16_t code);
void ReleaseTowers(std::vector<Tower*>& towers);

// The active window's design and its newest Net Hier Group (null without).
const Tower* ActiveDesignTower();
Tower* OpenDesignNetlist();
// The Net Names of the netlist's nets, and the Imported Designators of its
// Imported Symbols; empty without a netlist.
std::vector<std::string> NetlistNetNames(const Tower* netlist);
std::vector<std::string> NetlistDesignators(const Tower* netlist);

// ---- Entry lists -------------------------------------------------------------

// The order of the lines: the "All" line, groups, the rest; then by the
// natural order of their texts.
int CompareEntryLines(const RuleEntryLine* a, const RuleEntryLine* b);
// The line's data, or null.
RuleEntryLine* EntryLineAt(HWND list, int index);
// Adds many lines at once, in the list's order: sorted here, then each put
// at the end, so that filling a long list costs one sort.
void AddEntryLines(HWND list, std::vector<RuleEntryLine> lines);
// Empties the list (its lines' data freed by WM_DELETEITEM).
void ClearEntryList(HWND list);
// Every line but the first with its index, ordered by CompareEntryNames, and
// the look-up of a text among them (-1 for none). Valid until the list's
// lines change.
struct EntryIndexItem {
  const RuleEntryLine* line;
  int index;
};
using EntryNameIndex = std::vector<EntryIndexItem>;
EntryNameIndex BuildEntryNameIndex(HWND list);
int FindEntryByName(const EntryNameIndex& index, const std::string& text);
// Selects the lines whose texts the names give (through the index); true
// when one was found.
bool SelectEntriesByName(HWND list, const EntryNameIndex& index, const std::vector<std::string>& names);
// A user's click on a multiple-selection list with an "All" line: the line
// that took it is the caret line. With entryLines the lines are
// RuleEntryLines and clicking "All" off selects the plain ones only (no
// group); otherwise every line is plain.
void ApplyAllLineClick(HWND list, bool entryLines);
// The texts of the selected lines after the first, in list order; empty when
// the first line is selected or the list holds only that line.
std::vector<std::string> SelectedEntryTexts(HWND list);
// Deselects every line.
void ClearEntrySelection(HWND list);
// The dialog procedure's share of the entry lists: WM_COMPAREITEM,
// WM_DELETEITEM, WM_DRAWITEM and WM_MEASUREITEM of a list whose lines are
// RuleEntryLines. True when the message was one of theirs.
bool HandleEntryListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);

// Fills an owner-drawn line with the highlight colours when selected, the
// window's otherwise, and readies the text colour and transparent text.
void PaintListLine(const DRAWITEMSTRUCT& item);
// The whole text of a dialog control, however long.
std::string DialogItemText(HWND dialog, int id);
// Answers a dialog message through DWLP_MSGRESULT.
INT_PTR AnswerDialog(HWND dialog, LRESULT value);
// The rule set the rule being configured lies in (the sheet's scratch copy).
Tower* ConfiguredRuleSet();
