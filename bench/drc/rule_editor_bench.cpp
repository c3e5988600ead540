// Opening the rule editor on a large board: "Edit DRC Rules" filling its list
// of 100 rules (FillRuleList) and the "Configure Rule" Source page filling
// its net list with 5,000 nets and 200 net groups, the rule's ten named nets
// selected; against a plain std::sort of the same 5,300 names in natural
// order into a std::vector. Both end with the same names in the same order,
// checked. Counter vs_sort: the dialogs' time over the sort's (the goal is
// at most 3: no per-line search of the whole netlist).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "drc/drc_rules.h"
#include "drc/rule_editor.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kNets = 5000, kGroups = 200, kRules = 100;

void PutText(const Tower* parent, std::uint16_t code, const std::string& text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}

std::string NetName(int k) { return "N" + std::to_string((k * 7919) % kNets + 1); }

// A board with the nets in a shuffled order, the groups and the rules; the
// names the reference sorts.
Tower* NewBoard(std::vector<std::string>* names) {
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  for (int k = 0; k < kNets; ++k) {
    Tower* net = InsertEmptyEntity(netlist, Type_Net);
    PutText(net, Type_NetName, NetName(k));
    names->push_back(NetName(k));
    ReleaseTower(&net);
  }
  ReleaseTower(&netlist);
  Tower* set = InsertEmptyEntity(design, Type_DRCRuleSet);
  for (int g = 0; g < kGroups; ++g) {
    const std::string name = "Group" + std::to_string(g);
    Tower* group = InsertEntity(set, static_cast<std::uint32_t>(name.size() + 1), Type_DRCNetGroup, name.c_str());
    for (int m = 0; m < 10; ++m) PutText(group, Type_NetName, NetName(g * 10 + m));
    ReleaseTower(&group);
  }
  for (int r = 0; r < kRules; ++r) {
    const DRCRule fields{static_cast<std::uint32_t>(kRules - r), kRuleDifferentNets, 1, kRuleUnitThou};
    Tower* rule = InsertEntity(set, sizeof fields, Type_DRCRule, &fields);
    PutText(rule, Type_Name, "Rule " + std::to_string(r));
    names->push_back("Rule " + std::to_string(r));
    const std::uint32_t clearance = 292'608;
    Tower* c = InsertEntity(rule, sizeof clearance, Type_DRCRuleClearance, &clearance);
    ReleaseTower(&c);
    Tower* sources = InsertEmptyEntity(rule, Type_DRCRuleSources);
    for (int n = 0; n < 10; ++n) PutText(sources, Type_DRCRuleNet, NetName(r * 37 + n));
    ReleaseTower(&sources);
    Tower* targets = InsertEmptyEntity(rule, Type_DRCRuleTargets);
    ReleaseTower(&targets);
    ReleaseTower(&rule);
  }
  ReleaseTower(&set);
  return design;
}

void BM_OpeningTheRuleEditorAgainstASort(benchmark::State& state) {
  setenv("PL3_BACKEND", "headless", 1);
  pl3::ResetGlobalStateForTests();
  InitialiseApplication();
  std::vector<std::string> allNames, netNames;
  Tower* design = NewBoard(&allNames);
  netNames.assign(allNames.begin(), allNames.begin() + kNets);
  for (int g = 0; g < kGroups; ++g) allNames.push_back("Group" + std::to_string(g));
  CurrentWindowData window(kEditorPcb);
  window.design = design;
  ActiveWindowData = &window;
  Tower* ruleSet = OpenChildTower(design, Type_DRCRuleSet);
  Tower* rule = GetChildTower(ruleSet, Type_DRCRule);
  FindNextEntity(rule);
  LastLevel(rule).flags = kLevelLast | kLevelPositioned;

  double dialogs = 0, plain = 0;
  bool alike = true;
  for (auto _ : state) {
    auto start = Clock::now();
    HWND list = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kEditRulesDialog), nullptr, &DRCRulesDlgProc,
                                   reinterpret_cast<LPARAM>(ruleSet));
    RuleBeingConfigured = rule;
    PROPSHEETPAGEA record{};
    record.dwSize = sizeof record;
    // The page is a child dialog: the list's dialog holds it here.
    HWND page = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kRuleSidePageDialog), list, &SourcePageProc,
                                   reinterpret_cast<LPARAM>(&record));
    dialogs += Seconds(start);

    start = Clock::now();
    std::vector<std::string> sorted = netNames;
    sorted.insert(sorted.end(), allNames.begin() + kNets, allNames.end());
    pl3::SortNamesNatural(sorted.begin(), sorted.end(), [](const std::string& s) -> const std::string& { return s; });
    plain += Seconds(start);

    // The page's net lines after "All Nets" and its groups are the sorted nets.
    std::vector<std::string> netsSorted = netNames;
    pl3::SortNamesNatural(netsSorted.begin(), netsSorted.end(), [](const std::string& s) -> const std::string& { return s; });
    HWND nets = GetDlgItem(page, kSideNetList);
    alike = alike && SendMessageA(nets, LB_GETCOUNT, 0, 0) == 1 + kGroups + kNets &&
            SendDlgItemMessageA(list, kRuleList, LB_GETCOUNT, 0, 0) == kRules &&
            SendMessageA(nets, LB_GETSELCOUNT, 0, 0) == 10;
    for (int i = 0; alike && i < kNets; ++i) {
      const auto* line = reinterpret_cast<const RuleEntryLine*>(SendMessageA(nets, LB_GETITEMDATA, 1 + kGroups + i, 0));
      alike = line && line->text == netsSorted[static_cast<std::size_t>(i)];
    }
    benchmark::DoNotOptimize(sorted.data());
    DestroyWindow(page);
    DestroyWindow(list);
    RuleBeingConfigured = nullptr;
  }
  if (alike) {
    const double ratio = dialogs / plain;
    state.counters["vs_sort"] = ratio;
    state.counters["dialogs_ms"] = 1000 * dialogs / static_cast<double>(state.iterations());
    state.counters["sort_ms"] = 1000 * plain / static_cast<double>(state.iterations());
    std::printf("Rule editor: 100 rules and a Source page of 5,000 nets and 200 groups: %.2f of the plain sort\n",
                ratio);
  } else {
    state.SkipWithError("the page's net list and the sorted names differ");
  }
  ReleaseTower(&rule);
  ReleaseTower(&ruleSet);
  ActiveWindowData = nullptr;
  DeleteEntity(design);
  ReleaseTower(&design);
}
BENCHMARK(BM_OpeningTheRuleEditorAgainstASort)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
