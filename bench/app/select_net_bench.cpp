// Select Net filled from a board of 10,000 nets (the combo kept in natural
// order through its compare requests, one insertion at a time) against the
// same names read from the same netlist and sorted once in natural order.
// Prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/select_net_dialog.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNets = 10000;

// A board whose netlist holds N1 ... N10000 in a shuffled order, each with
// its Net Info.
Tower* NetBoard() {
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  Tower* group = InsertEmptyEntity(design, Type_NetHierGroup);
  std::vector<int> order(kNets);
  for (int i = 0; i < kNets; ++i) order[i] = i + 1;
  // The fixed seed makes the insertion order the same on each run, so results stay comparable, and
  // shuffling leaves real ordering work to both sides.
  std::shuffle(order.begin(), order.end(), std::mt19937(49));
  for (int n : order) {
    Tower* net = InsertEmptyEntity(group, Type_Net);
    const std::string name = "N" + std::to_string(n);
    // The length takes in the terminating zero, 7 bytes for "N10000", because the name is read
    // back as a plain C string.
    FreeTower(InsertEntity(net, static_cast<std::uint32_t>(name.size() + 1), Type_NetName, name.c_str()));
    const std::uint32_t info[2] = {static_cast<std::uint32_t>(n), 0};
    FreeTower(InsertEntity(net, sizeof info, Type_NetInfo, info));
    FreeTower(net);
  }
  FreeTower(group);
  return design;
}

// Owns a copy of the name, so the sorted list stays valid after the netlist cursor is freed.
struct NameAndId {
  std::string name;
  std::uint32_t id;
};

void SelectNetFill(benchmark::State& state) {
  setenv("PL3_BACKEND", "headless", 1);
  InitTowerStore();
  CurrentWindowData block(kEditorPcb, NetBoard());
  ActiveWindowData = &block;
  // Static, so the captureless hook below can write them and the check after the loop can read
  // them.
  static std::string first, last;
  static int rows = 0;
  // Stands in for the user: it notes the row count and the end rows, then ends the dialog so that
  // the timed call can return.
  pl3::SetDialogHook(kSelectNetDialogId, [](HWND d) {
    rows = static_cast<int>(SendDlgItemMessage(d, kSelectNetCombo, CB_GETCOUNT, 0, 0));
    const auto at = [d](int i) {
      return reinterpret_cast<const SelectNetItem*>(
                 SendDlgItemMessage(d, kSelectNetCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))
          ->name;
    };
    first = at(0);
    last = at(rows - 1);
    EndDialog(d, 0);
  });
  std::vector<NameAndId> sorted;
  sorted.reserve(kNets);
  Clock::duration full{}, bare{};
  for (auto _ : state) {
    auto start = Clock::now();
    std::uint32_t chosen = 0;
    benchmark::DoNotOptimize(ShowSelectNetDialog(nullptr, &chosen));
    full += Clock::now() - start;

    start = Clock::now();
    // Clearing keeps the capacity reserved above, so no pass pays for growing the vector.
    sorted.clear();
    // Walking the netlist is timed too, since the dialog also has to gather its names.
    Tower* nets = GetAllNetsTower(block.design);
    while (nets && FindNextEntity(nets)) {
      const auto* name = static_cast<const char*>(GetEntityData(nets, Type_NetName));
      const auto* info = static_cast<const std::uint32_t*>(GetEntityData(nets, Type_NetInfo));
      if (name && info) sorted.push_back({name, info[0]});
    }
    FreeTower(nets);
    std::sort(sorted.begin(), sorted.end(),
              [](const NameAndId& a, const NameAndId& b) { return pl3::NaturalOrderLess(a.name, b.name); });
    benchmark::DoNotOptimize(sorted.data());
    bare += Clock::now() - start;
  }
  // The last name tells the orders apart: natural order ends at N10000, while a plain string sort
  // would end at N9999.
  if (rows != kNets || first != "N1" || last != "N10000" || sorted.front().name != "N1")
    state.SkipWithError("the two sides did not list the same nets in the same order");
  pl3::ClearDialogHooks();
  // The block is a local of this function, so the global pointer must let go of it before the
  // return.
  ActiveWindowData = nullptr;
  DeleteEntity(block.design);
  FreeTower(block.design);
  const double ratio = std::chrono::duration<double>(full) / std::chrono::duration<double>(bare);
  state.counters["ratio"] = ratio;
  std::printf("Select Net over %d nets: %.2f times a plain natural-order sort of the names\n", kNets, ratio);
}
// The reported time per iteration covers both sides together; the ratio counter is the figure to
// read.
BENCHMARK(SelectNetFill)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
