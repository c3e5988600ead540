// Find Symbol's search on a board of 20,000 placed symbols (R1 ... R20000,
// placed in that order), against a plain scan without regard to case over
// the same designators held in a std::vector<std::string> in the same order
// (newest first, as the tower keeps them):
//   FindLastPlaced  the newest part's designator, typed in lower case
//                   (FindPlacedSymbolByDesignator: upper-casing, the walk of
//                   the placed symbols, each one's designator string read
//                   from the store), against the scan;
//   FindMissing     a designator no part carries: the whole walk, against
//                   the whole scan.
// Both sides must agree on what they found (its position); each prints the
// ratio of the two (goal: under 20, the store walk included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/find_component.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/type_codes.h"
#include "platform/text_case.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kParts = 20000;
constexpr int kSearchesPerRound = 50;

struct Board {
  Board() {
    setenv("PL3_BACKEND", "headless", 1);
    InitTowerStore();
    design = NewTower(0);
    LastLevel(design).typeCode = Type_PCB;
    InsertAtLastLevel(design, 0);
    for (int i = 1; i <= kParts; ++i) {
      const std::string name = "R" + std::to_string(i);
      Tower* instance = InsertEmptyEntity(design, Type_SymbolInstance);
      Tower* group = InsertEmptyEntity(instance, Type_Designator);
      Tower* text = InsertEntity(group, static_cast<std::uint32_t>(name.size() + 1), Type_DesignatorString,
                                 name.c_str());
      for (Tower** t : {&text, &group, &instance}) ReleaseTower(t);
      names.insert(names.begin(), name);  // newest first
    }
    window.editorKind = kEditorPcb;
    window.design = design;
    ActiveWindowData = &window;
  }
  Tower* design = nullptr;
  CurrentWindowData window;
  std::vector<std::string> names;
};
Board& TheBoard() {
  static Board board;
  return board;
}

// The position of the found part among the placed ones (newest first), -1 for none.
int PositionOf(const Board& b, const Tower* found) {
  if (!found) return -1;
  const char* text = GetInstanceDesignatorText(found);
  for (std::size_t i = 0; text && i < b.names.size(); ++i)
    if (b.names[i] == text) return static_cast<int>(i);
  return -2;
}

int Scan(const std::vector<std::string>& names, const std::string& wanted) {
  benchmark::DoNotOptimize(names.data());
  for (std::size_t i = 0; i < names.size(); ++i)
    if (pl3::EqualsNoCase(names[i], wanted)) return static_cast<int>(i);
  return -1;
}

void Compare(benchmark::State& state, const char* typed) {
  Board& b = TheBoard();
  const int expected = Scan(b.names, typed);
  // Both sides' texts are made outside the timed loops: the store's search
  // upper-cases its copy in place.
  std::vector<std::vector<char>> copies(kSearchesPerRound, std::vector<char>(typed, typed + std::strlen(typed) + 1));
  const std::string wanted = typed;
  Clock::duration store{}, plain{};
  int checked = 0;
  for (auto _ : state) {
    for (auto& c : copies) std::memcpy(c.data(), typed, c.size());
    std::vector<Tower*> found(kSearchesPerRound, nullptr);
    auto start = Clock::now();
    for (int i = 0; i < kSearchesPerRound; ++i) found[i] = FindPlacedSymbolByDesignator(copies[i].data());
    store += Clock::now() - start;
    start = Clock::now();
    int scanned = 0;
    for (int i = 0; i < kSearchesPerRound; ++i) {
      benchmark::ClobberMemory();  // each scan reads the names again, as each search walks the store again
      scanned += Scan(b.names, wanted);
    }
    plain += Clock::now() - start;
    benchmark::DoNotOptimize(scanned);
    for (Tower*& t : found) {
      if (PositionOf(b, t) != expected) state.SkipWithError("the two searches disagree");
      ReleaseTower(&t);
    }
    if (scanned != expected * kSearchesPerRound) state.SkipWithError("the scan is not steady");
    ++checked;
  }
  const double ratio = plain.count() ? static_cast<double>(store.count()) / static_cast<double>(plain.count()) : 0;
  state.counters["store_over_scan"] = ratio;
  std::printf("%s: found at %d; Find Symbol's search / plain scan = %.2f over %d rounds\n", typed, expected, ratio,
              checked);
}

void FindLastPlaced(benchmark::State& state) { Compare(state, "r20000"); }
void FindMissing(benchmark::State& state) { Compare(state, "q1"); }

}  // namespace

BENCHMARK(FindLastPlaced)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindMissing)->Unit(benchmark::kMillisecond);
