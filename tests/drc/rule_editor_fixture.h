// The rule editor driven as a user would: "Edit DRC Rules", the "Configure
// Rule" sheets it opens and "New Net Group", each answered in turn by the
// steps a test queues, over a board with a netlist and four copper layers.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "drc/rule_editor.h"
#include "objects/layer_table.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/drc/drc_rules_fixture.h"

namespace ruletest {

using Steps = std::function<void(HWND)>;

inline std::deque<Steps>& Queue(int which) {
  static std::deque<Steps> queues[3];
  return queues[which];
}
enum { kListQueue, kSheetQueue, kNewGroupQueue };

inline void RunNext(int which, HWND dialog) {
  if (Queue(which).empty()) return;
  Steps steps = std::move(Queue(which).front());
  Queue(which).pop_front();
  steps(dialog);
}

// The sheet's page `index` shown, and its window.
inline HWND ShowPage(HWND sheet, int index) {
  SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
enum PageIndex { kGeneral, kSource, kTarget, kNetGroups, kComponentGroups };

inline int Count(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0)); }
inline bool Selected(HWND dialog, int id, int line) {
  return SendDlgItemMessageA(dialog, id, LB_GETSEL, static_cast<WPARAM>(line), 0) > 0;
}

// The texts of an entry list's lines (side, member lists).
inline std::vector<std::string> EntryTexts(HWND dialog, int id) {
  std::vector<std::string> texts;
  for (int i = 0, n = Count(dialog, id); i < n; ++i)
    texts.push_back(reinterpret_cast<const RuleEntryLine*>(SendDlgItemMessageA(dialog, id, LB_GETITEMDATA, i, 0))->text);
  return texts;
}
inline std::vector<std::string> SelectedEntryTextsOf(HWND dialog, int id) {
  std::vector<std::string> texts;
  const std::vector<std::string> all = EntryTexts(dialog, id);
  for (int i = 0, n = Count(dialog, id); i < n; ++i)
    if (Selected(dialog, id, i)) texts.push_back(all[static_cast<std::size_t>(i)]);
  return texts;
}
inline int EntryIndex(HWND dialog, int id, const std::string& text) {
  const std::vector<std::string> all = EntryTexts(dialog, id);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == text) return static_cast<int>(i);
  return -1;
}
// A plain list's line of that text.
inline int TextIndex(HWND dialog, int id, const char* text) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(text)));
}

// A user's click on a line of a multiple-selection list: the line toggles
// and takes the caret, and the list tells its dialog.
inline void ClickLine(HWND dialog, int id, int line) {
  ASSERT_GE(line, 0);
  HWND list = GetDlgItem(dialog, id);
  const bool on = SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(line), 0) > 0;
  SendMessageA(list, LB_SETSEL, on ? FALSE : TRUE, line);
  SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(line), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}
inline void ClickEntry(HWND dialog, int id, const std::string& text) { ClickLine(dialog, id, EntryIndex(dialog, id, text)); }

// The rule list's lines in list order.
inline std::vector<const RuleListEntry*> RuleLines(HWND dialog) {
  std::vector<const RuleListEntry*> lines;
  for (int i = 0, n = Count(dialog, kRuleList); i < n; ++i)
    lines.push_back(reinterpret_cast<const RuleListEntry*>(SendDlgItemMessageA(dialog, kRuleList, LB_GETITEMDATA, i, 0)));
  return lines;
}
inline std::vector<std::string> RuleNames(HWND dialog) {
  std::vector<std::string> names;
  for (const RuleListEntry* e : RuleLines(dialog)) names.push_back(e->name);
  return names;
}
inline void SelectRule(HWND dialog, const std::string& name) {
  const std::vector<std::string> names = RuleNames(dialog);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) pl3::PickDialogListItem(dialog, kRuleList, static_cast<int>(i));
}
inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Every record under an entity, codes and payload bytes, depth first: two
// trees dump alike only when they hold the same records in the same order.
inline std::string Dump(const Tower* t) {
  std::string out;
  Tower* c = t ? GetAllChildrenTower(t) : nullptr;
  while (c && FindNextEntity(c)) {
    const Entity* e = TowerEntity(c);
    char head[32];
    std::snprintf(head, sizeof head, "%u[", static_cast<unsigned>(e->typeCode));
    out += head;
    for (std::uint32_t i = 0; i < e->payloadSize; ++i) {
      std::snprintf(head, sizeof head, "%02x", EntityPayload(e)[i]);
      out += head;
    }
    out += "]{" + Dump(c) + "}";
  }
  ReleaseTower(&c);
  return out;
}

class RuleEditorTest : public drctest::RuleDesign {
 protected:
  void SetUp() override {
    RuleDesign::SetUp();
    for (int layer = 0; layer < 40; ++layer) window.layerTable.layers[layer].flags = 0;
    const char* names[] = {"Top Layer", "Inner 1", "Inner 2", "Bottom Layer"};
    const int layers[] = {1, 2, 3, 32};
    for (int k = 0; k < 4; ++k) {
      LayerRecord& r = window.layerTable.layers[layers[k]];
      r.flags = kLayerVisible | kLayerPresent | kLayerCopperBit;
      std::snprintf(r.name, sizeof r.name, "%s", names[k]);
    }
    for (int q = 0; q < 3; ++q) Queue(q).clear();
    pl3::SetDialogHook(kEditRulesDialog, [](HWND d) { RunNext(kListQueue, d); });
    pl3::SetDialogHookByCaption("Configure Rule", [](HWND d) { RunNext(kSheetQueue, d); });
    pl3::SetDialogHook(kNewGroupDialog, [](HWND d) { RunNext(kNewGroupQueue, d); });
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    for (int q = 0; q < 3; ++q) Queue(q).clear();
    RuleDesign::TearDown();
  }

  // Runs the rule editor with the list's steps, and the sheets' in turn.
  INT_PTR Edit(Steps list, std::vector<Steps> sheets = {}, std::vector<Steps> newGroups = {}) {
    Queue(kListQueue).push_back(std::move(list));
    for (Steps& s : sheets) Queue(kSheetQueue).push_back(std::move(s));
    for (Steps& s : newGroups) Queue(kNewGroupQueue).push_back(std::move(s));
    return EditDRCRules(nullptr);
  }

  // A netlist of nets and designators.
  void AddNetlist(const std::vector<std::string>& nets, const std::vector<std::string>& designators) {
    std::uint32_t number = 1;
    for (const std::string& n : nets) drctest::Release(AddNet(number++, n));
    for (const std::string& d : designators) {
      Tower* symbol = InsertEmptyEntity(Netlist(), Type_ImportedSymbol);
      drctest::AddText(symbol, Type_ImportedDesignator, d);
      drctest::Release(symbol);
    }
  }

  // The design's newest rule set, its rules by name.
  Tower* RuleSet() { return OpenChildTower(design, Type_DRCRuleSet); }
  Tower* RuleNamed(const std::string& name) {
    Tower* set = RuleSet();
    Tower* found = nullptr;
    Tower* rules = set ? GetChildTower(set, Type_DRCRule) : nullptr;
    while (!found && rules && FindNextEntity(rules)) {
      if (drctest::Texts(rules, Type_Name) == std::vector<std::string>{name}) {
        found = DuplicateTower(rules);
        LastLevel(found).flags = kLevelLast | kLevelPositioned;
      }
    }
    ReleaseTower(&rules);
    ReleaseTower(&set);
    return found;
  }
  static DRCRule Fields(const Tower* rule) {
    DRCRule r{};
    std::memcpy(&r, TowerPayload(rule), sizeof r);
    return r;
  }
  static std::uint32_t U32Child(const Tower* parent, std::uint16_t code) {
    Tower* t = GetChildTower(parent, code);
    std::uint32_t v = 0xFFFFFFFFu;
    if (t && FindNextEntity(t)) std::memcpy(&v, TowerPayload(t), 4);
    ReleaseTower(&t);
    return v;
  }
  static std::vector<std::uint32_t> U32Children(const Tower* parent, std::uint16_t code) {
    std::vector<std::uint32_t> values;
    Tower* t = parent ? GetChildTower(parent, code) : nullptr;
    while (t && FindNextEntity(t)) {
      std::uint32_t v = 0;
      std::memcpy(&v, TowerPayload(t), std::min<std::uint32_t>(4, TowerEntity(t)->payloadSize));
      values.insert(values.begin(), v);
    }
    ReleaseTower(&t);
    return values;  // oldest first
  }
  Tower* Side(const Tower* rule, std::uint16_t code) { return OpenChildTower(rule, code); }
};

}  // namespace ruletest
