// The pages of a schematic window: each page keeps the view it was left in
// (its group 242 with the saved view 20000 and the view box 10454), and a page
// switch saves the old page's view and restores the new one's.
#pragma once
#include <cstdint>

#include "schematic/schematic_records.h"  // NewPage, FindPage

struct CurrentWindowData;
struct Tower;

// The page's number (11001), or 0.
std::int32_t PageNumberOf(const Tower* page);
// The schematic's page counter (11001), one past the last page, or 0.
std::int32_t PageCounterOf(const Tower* schematic);
void SetPageCounter(const Tower* schematic, std::int32_t counter);
void SetPageNumber(const Tower* page, std::int32_t number);

// Writes the block's view into the page's group 242 (created when missing) as
// its saved view 20000, with the block's view box as 10454.
void SavePageView(CurrentWindowData& block, const Tower* page);
// Reads the page's saved view into the block, keeping the window's own client
// geometry, its tool and mode; 0 when the page holds none.
int LoadPageView(CurrentWindowData& block, const Tower* page);

// ShowSchematicPage (app/console_action_seams.h) switches a block's window to
// a page and is defined with these.
