// The order of the Component Bin's entries: unplaced before placed, each
// group by the sort column's text in natural order. The rows stay sorted, so
// a change of one entry's placed state is a binary search and one move, not
// a new sort of the whole list.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/core_utilities.h"
#include "geometry/natural_order.h"
#include "platform/text_case.h"
#include "store/tower.h"
#include "ui/component_bin.h"

namespace {

// Three ways over the natural order's total form, so that sorting and
// searching agree.
int CompareNatural(const char* a, const char* b) {
  if (pl3::NaturalOrderLess(a, b)) return -1;
  return pl3::NaturalOrderLess(b, a) ? 1 : 0;
}

// The whole order within a group: the column's text, then the designator,
// then (for two entries alike in both) the entries' addresses, so that no two
// entries are equivalent and a search finds the one it looks for.
int CompareWithinGroup(const BinEntry& a, const BinEntry& b, int column) {
  if (int c = CompareNatural(BinEntryText(a, column), BinEntryText(b, column))) return c;
  if (column != BinColumn_Designator)
    if (int c = CompareNatural(BinEntryText(a, BinColumn_Designator), BinEntryText(b, BinColumn_Designator))) return c;
  return std::less<const BinEntry*>()(&a, &b) ? -1 : (&a == &b ? 0 : 1);
}

struct RowLess {
  int column;
  int descending;
  bool operator()(const BinEntry* a, const BinEntry* b) const {
    return CompareBinEntries(*a, *b, column, descending) < 0;
  }
};

RowLess LessOf(const BinOrder& order) { return RowLess{order.sortColumn, order.descending}; }

std::string Key(const char* designator) { return pl3::UpperCopy(designator ? designator : ""); }

// The row an entry of the order stands at; -1 when it is not there.
int RowOf(const BinOrder& order, const BinEntry* entry) {
  const auto at = std::lower_bound(order.rows.begin(), order.rows.end(), entry, LessOf(order));
  return at != order.rows.end() && *at == entry ? static_cast<int>(at - order.rows.begin()) : -1;
}

void Unindex(BinOrder& order, const BinEntry* entry) {
  auto [first, last] = order.byDesignator.equal_range(Key(entry->designator));
  for (auto it = first; it != last; ++it)
    if (it->second == entry) {
      order.byDesignator.erase(it);
      return;
    }
}

// Puts an entry at its place by the current order.
void Place(BinOrder& order, BinEntry* entry) {
  const auto at = std::upper_bound(order.rows.begin(), order.rows.end(), entry, LessOf(order));
  order.rows.insert(at, entry);
  if (!entry->placed) ++order.unplacedCount;
}

// Takes the entry at a row out of the rows, leaving it alive.
BinEntry* Unplace(BinOrder& order, int row) {
  BinEntry* entry = order.rows[static_cast<std::size_t>(row)];
  order.rows.erase(order.rows.begin() + row);
  if (!entry->placed) --order.unplacedCount;
  return entry;
}

bool ValidRow(const BinOrder& order, int row) { return row >= 0 && static_cast<std::size_t>(row) < order.rows.size(); }

}  // namespace

BinEntry* NewBinEntry(const char* designator, const char* value, const char* name, std::uint32_t placed,
                      const Tower* component) {
  auto* entry = static_cast<BinEntry*>(std::calloc(1, sizeof(BinEntry)));
  if (!entry) return nullptr;
  entry->designator = DuplicateText(designator);
  entry->value = DuplicateText(value);
  entry->name = DuplicateText(name);
  entry->placed = placed ? 1 : 0;
  entry->component = component ? DuplicateTower(component) : nullptr;
  return entry;
}

void FreeBinEntry(BinEntry* entry) {
  if (!entry) return;
  std::free(entry->designator);
  std::free(entry->value);
  std::free(entry->name);
  ReleaseTower(&entry->component);
  std::free(entry);
}

const char* BinEntryText(const BinEntry& entry, int column) {
  const char* text = column == BinColumn_Value ? entry.value : column == BinColumn_Name ? entry.name : entry.designator;
  return text ? text : "";
}

int CompareBinEntries(const BinEntry& a, const BinEntry& b, int column, int descending) {
  if (a.placed != b.placed) return a.placed ? 1 : -1;
  const int c = CompareWithinGroup(a, b, column);
  return descending ? -c : c;
}

void SortBinOrder(BinOrder& order) { std::sort(order.rows.begin(), order.rows.end(), LessOf(order)); }

void InsertBinEntry(BinOrder& order, BinEntry* entry) {
  if (!entry) return;
  order.byDesignator.emplace(Key(entry->designator), entry);
  Place(order, entry);
}

int FindBinDesignator(const BinOrder& order, const char* designator) {
  if (!designator) return -1;
  const auto it = order.byDesignator.find(Key(designator));
  return it == order.byDesignator.end() ? -1 : RowOf(order, it->second);
}

int SetBinEntryPlaced(BinOrder& order, int row, std::uint32_t placed) {
  if (!ValidRow(order, row)) return -1;
  placed = placed ? 1 : 0;
  if (order.rows[static_cast<std::size_t>(row)]->placed == placed) return row;
  BinEntry* entry = Unplace(order, row);
  entry->placed = placed;
  Place(order, entry);
  return RowOf(order, entry);
}

void RemoveBinRow(BinOrder& order, int row) {
  if (!ValidRow(order, row)) return;
  BinEntry* entry = Unplace(order, row);
  Unindex(order, entry);
  FreeBinEntry(entry);
}

void ClearBinOrder(BinOrder& order) {
  for (BinEntry* entry : order.rows) FreeBinEntry(entry);
  order.rows.clear();
  order.byDesignator.clear();
  order.unplacedCount = 0;
}
