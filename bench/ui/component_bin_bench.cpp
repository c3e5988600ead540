// The Component Bin pane: a board's 10,000 netlist components listed (message
// 1030) and 5,000 of them marked placed one by one (message 1124, as the
// editors send it), against a plain reference that reads the same fields
// into a std::vector and, after each change, re-sorts it whole in two groups
// (unplaced, then placed) by CompareNamesNatural. Both end with the same
// designators in the same order, checked. Counter vs_resort: the pane's time
// over the reference's (the goal is at most 1: a placed mark moves one
// entry, it does not sort all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/tower.h"
#include "ui/bin_editor_seams.h"
#include "ui/component_bin.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kComponents = 10000;
constexpr int kMarked = 5000;

void PutText(const Tower* parent, std::uint16_t code, const std::string& text) {
  // The size counts one byte past the text so that the terminating zero is stored too. Releasing
  // the Tower afterwards gives up only this handle; the entity stays under its parent.
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}

// A board whose netlist holds the components U1 .. U10000 in a shuffled
// order, each with a "VALUE" and a "NAME".
Tower* NewBoard() {
  // The caller owns the returned Tower and must both delete the entity and release the handle, as
  // the end of the benchmark does.
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  for (int k = 0; k < kComponents; ++k) {
    // 7919 shares no factor with 10,000, so k = 0 .. 9999 gives each number from 1 to 10,000
    // exactly once: U1, U7920, U5839 and so on. A component count that is a multiple of 7919 would
    // produce duplicates.
    const int n = (k * 7919) % kComponents + 1;
    Tower* component = InsertEmptyEntity(netlist, Type_ImportedSymbol);
    PutText(component, Type_ImportedDesignator, "U" + std::to_string(n));
    Tower* attributes = InsertEmptyEntity(component, 289);
    // Each field becomes a 290 entry holding its name under 291 and its text under 292. U7920 gets
    // the value "63k" and the name "SO3".
    for (const auto& [field, text] : {std::pair<const char*, std::string>{"VALUE", std::to_string(n % 97) + "k"},
                                      std::pair<const char*, std::string>{"NAME", "SO" + std::to_string(n % 13)}}) {
      Tower* entry = InsertEmptyEntity(attributes, 290);
      PutText(entry, 291, field);
      PutText(entry, 292, text);
      ReleaseTower(&entry);
    }
    ReleaseTower(&attributes);
    ReleaseTower(&component);
  }
  ReleaseTower(&netlist);
  return design;
}

// The designators marked placed, in the order they are marked.
std::vector<std::string> MarkOrder() {
  std::vector<std::string> out;
  // The same kind of stride, in another order than the netlist's: U1, U4730, U9459. As 104729
  // shares no factor with 10,000, the 5,000 marks name different components, so each mark changes
  // an entry.
  for (int k = 0; k < kMarked; ++k) out.push_back("U" + std::to_string((k * 104729) % kComponents + 1));
  return out;
}

// ---- The reference ------------------------------------------------------------------------------------

struct PlainEntry {
  std::string designator, value, name;
  int placed;
};

std::string Field(const Tower* component, const char* name) {
  // The returned text belongs to the caller, so it is copied and then freed. A null result becomes
  // an empty string, and free accepts null.
  char* text = GetImportedSymbolField(component, name);
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

void ResortInTwoGroups(std::vector<PlainEntry>& entries) {
  // The partition returns the first placed entry, which bounds both sorts, so neither can move an
  // entry across the groups. With U1 and U3 unplaced, marking U1 gives U3, U1.
  const auto placed = std::stable_partition(entries.begin(), entries.end(), [](const PlainEntry& e) { return !e.placed; });
  auto byDesignator = [](const PlainEntry& a, const PlainEntry& b) {
    return pl3::CompareNamesNatural(a.designator, b.designator) < 0;
  };
  std::sort(entries.begin(), placed, byDesignator);
  std::sort(placed, entries.end(), byDesignator);
}

std::vector<PlainEntry> PlainFill(const Tower* design) {
  std::vector<PlainEntry> entries;
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  Tower* components = GetChildTower(netlist, Type_ImportedSymbol);
  // The Tower serves as a cursor: each FindNextEntity moves it to the next component, and the
  // Field calls below read the one it stands on.
  while (FindNextEntity(components)) {
    const std::string designator = Field(components, "DESIGNATOR");
    entries.push_back({designator, Field(components, "VALUE"), Field(components, "NAME"),
                       IsDesignatorPlaced(design, designator.c_str())});
  }
  ReleaseTower(&components);
  ReleaseTower(&netlist);
  ResortInTwoGroups(entries);
  return entries;
}

// Finds the designator by a linear scan that ignores case and stops at the first match, then sorts
// everything again. The scan is part of the reference's time.
void PlainMark(std::vector<PlainEntry>& entries, const std::string& designator) {
  for (PlainEntry& e : entries)
    if (pl3::EqualsNoCase(e.designator, designator)) {
      e.placed = 1;
      break;
    }
  ResortInTwoGroups(entries);
}

// ---- The run --------------------------------------------------------------------------------------------

void BM_ComponentBinMarksAgainstResorting(benchmark::State& state) {
  setenv("PL3_BACKEND", "headless", 1);
  pl3::ResetGlobalStateForTests();
  InitialiseApplication();
  RegisterComponentBin(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = "ComponentBinBenchFrame";
  RegisterClassA(&wc);
  HWND frame = CreateWindowExA(0, "ComponentBinBenchFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 800,
                               nullptr, nullptr, nullptr, nullptr);
  HWND pane = CreateWindowExA(0, kComponentBinClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 760, frame, nullptr, nullptr,
                              nullptr);
  Tower* design = NewBoard();
  CurrentWindowData window(kEditorPcb);
  window.design = design;
  // Points at a local object, so it has to be cleared before this function returns.
  ActiveWindowData = &window;
  const std::vector<std::string> marks = MarkOrder();

  double bin = 0, plain = 0;
  bool alike = true;
  for (auto _ : state) {
    auto start = Clock::now();
    // SendMessageA returns only after the pane has handled the message, so the pointers passed in
    // WPARAM need to live no longer than the call. The rebuild is timed along with the marks, as
    // PlainFill is on the other side.
    SendMessageA(pane, kBinRebuild, reinterpret_cast<WPARAM>(&window), 0);
    for (const std::string& d : marks) SendMessageA(pane, kBinSetPlaced, reinterpret_cast<WPARAM>(d.c_str()), 1);
    bin += Seconds(start);

    start = Clock::now();
    std::vector<PlainEntry> entries = PlainFill(design);
    for (const std::string& d : marks) PlainMark(entries, d);
    plain += Seconds(start);

    // The check stands outside both timed spans. Sizes are compared first so that indexing the
    // pane's rows by the reference's count stays in range, and the loop stops at the first
    // difference.
    const BinOrder* order = ComponentBinRows(pane);
    alike = alike && order && order->rows.size() == entries.size();
    for (std::size_t i = 0; alike && i < entries.size(); ++i)
      alike = entries[i].designator == order->rows[i]->designator && entries[i].placed == static_cast<int>(order->rows[i]->placed);
    benchmark::DoNotOptimize(entries.data());
  }
  if (!alike) state.SkipWithError("the pane and the reference ended in different orders");
  // Below 1 the pane is faster: 50 ms against 1000 ms gives 0.05.
  const double ratio = bin / plain;
  state.counters["vs_resort"] = ratio;
  state.counters["bin_ms"] = 1000 * bin / static_cast<double>(state.iterations());
  state.counters["resort_ms"] = 1000 * plain / static_cast<double>(state.iterations());
  std::printf("Component Bin: 10,000 listed and 5,000 marked placed: %.3f of the re-sorting reference\n", ratio);
  // Destroying the frame takes its child pane with it, so the pane is gone before the window data
  // and the design it was filled from.
  DestroyWindow(frame);
  ActiveWindowData = nullptr;
  DeleteEntity(design);
  ReleaseTower(&design);
}
// One iteration already holds 5,000 full re-sorts of 10,000 entries on the reference side.
BENCHMARK(BM_ComponentBinMarksAgainstResorting)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
