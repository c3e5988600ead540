// The search of the import settings list: 10,000 remembered answers, looked
// up by 10,000 keys (half of them present), against std::lower_bound over
// the same sorted list. Both count the keys found and sum their choices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "legacy/pl2_reader.h"
#include "legacy/pl2_symbols.h"

namespace {

constexpr int kEntries = 10000;

struct Lists {
  Pl2ImportContext context;
  std::vector<std::uint32_t> probes;
  Lists() {
    std::mt19937 random(11);
    for (int i = 0; i < kEntries; ++i)
      context.importSettings.push_back({{'S', 'Y', 'M'}, static_cast<std::uint32_t>(random()), i % 11});
    std::sort(context.importSettings.begin(), context.importSettings.end(),
              [](const ImportSettingEntry& a, const ImportSettingEntry& b) { return a.key < b.key; });
    for (int i = 0; i < kEntries; ++i)
      probes.push_back(i % 2 ? context.importSettings[random() % kEntries].key : static_cast<std::uint32_t>(random()));
  }
};

Lists& Shared() {
  static Lists lists;
  return lists;
}

std::int64_t SearchAll(const Lists& l) {
  std::int64_t sum = 0;
  for (std::uint32_t key : l.probes)
    if (const ImportSettingEntry* e = FindImportSetting(l.context, key)) sum += e->choice + 1;
  return sum;
}

std::int64_t LowerBoundAll(const Lists& l) {
  std::int64_t sum = 0;
  const auto& list = l.context.importSettings;
  for (std::uint32_t key : l.probes) {
    const auto at = std::lower_bound(list.begin(), list.end(), key,
                                     [](const ImportSettingEntry& e, std::uint32_t k) { return e.key < k; });
    if (at != list.end() && at->key == key) sum += at->choice + 1;
  }
  return sum;
}

// Both searches in turn over the same probes; the ratio is the list's own
// search over the library's.
void BM_ImportSettingSearch(benchmark::State& state) {
  const Lists& l = Shared();
  double search = 0, bound = 0;
  std::int64_t searched = 0, bounded = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(searched = SearchAll(l));
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bounded = LowerBoundAll(l));
    const auto end = std::chrono::steady_clock::now();
    search += std::chrono::duration<double>(middle - start).count();
    bound += std::chrono::duration<double>(end - middle).count();
  }
  if (searched != bounded) state.SkipWithError("the searches disagree");
  std::printf("settings search over %d entries: %.3f ms, std::lower_bound %.3f ms, ratio %.2f\n", kEntries,
              1000 * search / static_cast<double>(state.iterations()),
              1000 * bound / static_cast<double>(state.iterations()), search / bound);
}
BENCHMARK(BM_ImportSettingSearch);

}  // namespace
