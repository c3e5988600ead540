// What a double click on a log line asks of the schematic editor, which lies
// above app/: defined there (schematic/schematic_pages.cpp).
#pragma once
#include <cstdint>

struct CurrentWindowData;

// Switches a schematic window to a page; 1 when it was shown, 0 when there is
// no such page.
int ShowSchematicPage(CurrentWindowData* window, std::int32_t page);
