// Grid set blocks read from fuzzer bytes (a count byte, the set's head, then
// as many grids as the bytes hold), then a run of operations: describe,
// delete, move up, move down, append. Each block is allocated to its exact
// size, so a read or write past it is caught; after every step the count and
// the grids kept are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/grid_set_routines.h"
#include "fuzz/fuzz_input.h"

namespace {

GridSet* ReadSet(FuzzInput& in) {
  const std::uint32_t wanted = in.Byte() % 24;
  GridSet head{};
  in.Take(&head, sizeof head);
  std::vector<GridEntry> grids;
  for (std::uint32_t i = 0; i < wanted; ++i) {
    GridEntry g{};
    if (!in.Take(&g, sizeof g)) break;
    grids.push_back(g);
  }
  head.count = static_cast<std::uint32_t>(grids.size());
  auto* set = static_cast<GridSet*>(std::malloc(GetGridSize(head.count)));
  std::memcpy(set, &head, sizeof head);
  if (!grids.empty()) std::memcpy(GridSetEntry(set, 0), grids.data(), grids.size() * sizeof(GridEntry));
  return set;
}

// The grids of a set as bytes, for comparing what an operation kept.
std::vector<std::uint8_t> GridBytes(const GridSet* set) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(GridSetEntry(set, 0));
  return {first, first + std::size_t{set->count} * sizeof(GridEntry)};
}

void Describe(const GridEntry* grid) {
  char* text = FormatGridDescription(grid);
  if (!text) std::abort();
  // The text ends in a unit name or, for an unknown unit, the blank before it.
  const std::size_t n = std::strlen(text);
  if (n == 0 || n > 80) std::abort();
  std::free(text);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in{data, size};
  GridSet* set = ReadSet(in);
  Describe(&set->current);
  std::uint8_t op = 0;
  while (in.Take(&op, 1)) {
    const std::uint32_t count = set->count;
    const std::uint32_t i = in.Byte() % (count + 2);  // now and then past the end
    const std::vector<std::uint8_t> before = GridBytes(set);
    switch (op % 5) {
      case 0:
        if (i < count) Describe(GridSetEntry(set, i));
        break;
      case 1:
        DeleteGrid(set, i);
        Check(set->count == (i < count ? count - 1 : count));
        if (i < count) {
          std::vector<std::uint8_t> kept = before;
          kept.erase(kept.begin() + std::ptrdiff_t{i} * std::ptrdiff_t{sizeof(GridEntry)},
                     kept.begin() + std::ptrdiff_t{i + 1} * std::ptrdiff_t{sizeof(GridEntry)});
          Check(GridBytes(set) == kept);
        }
        break;
      case 2:
      case 3: {
        const bool up = op % 5 == 2;
        (up ? MoveGridUp : MoveGridDown)(set, i);
        Check(set->count == count);
        const bool moves = up ? i > 0 && i < count : count > 0 && i + 1 < count;
        if (moves) {
          const std::uint32_t j = up ? i - 1 : i + 1;
          Check(std::memcmp(GridSetEntry(set, j), before.data() + std::size_t{i} * sizeof(GridEntry), sizeof(GridEntry)) == 0);
          Check(std::memcmp(&set->current, GridSetEntry(set, j), sizeof(GridEntry)) == 0);
        } else {
          Check(GridBytes(set) == before);
        }
        break;
      }
      default: {
        if (count >= 64) break;
        GridEntry g = set->current;
        in.Take(&g, sizeof g);
        GridSet* longer = AppendGrid(set, &g);
        if (!longer) break;
        Check(longer->count == count + 1);
        Check(std::memcmp(GridSetEntry(longer, count), &g, sizeof g) == 0);
        Check(before.empty() || std::memcmp(GridSetEntry(longer, 0), before.data(), before.size()) == 0);
        std::free(set);
        set = longer;
        break;
      }
    }
  }
  std::free(set);
  return 0;
}
