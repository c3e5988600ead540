// New pages and the page of a number.
#include <cstring>

#include "objects/type_codes.h"
#include "schematic/schematic_pages.h"
#include "store/tower.h"

Tower* NewPage(const Tower* schematic) {
  if (!schematic) return nullptr;
  // The counter holds the number the next page gets and moves on only once the page exists: with 3
  // stored, the page gets 3 and the counter becomes 4.
  const std::int32_t number = PageCounterOf(schematic);
  Tower* page = InsertEmptyEntity(schematic, Type_Page);
  if (!page) return nullptr;
  Tower* record = InsertEntity(page, sizeof number, Type_PageNumber, &number);
  ReleaseTower(&record);
  SetPageCounter(schematic, number + 1);
  return page;
}

Tower* FindPage(const Tower* schematic, std::int32_t number) {
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) {
    if (PageNumberOf(pages) != number) continue;
    // The copy outlives the scan's own handle, which is released here; the caller releases the
    // copy.
    Tower* found = DuplicateTower(pages);
    ReleaseTower(&pages);
    return found;
  }
  ReleaseTower(&pages);
  return nullptr;
}
