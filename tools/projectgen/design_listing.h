// The listing of a schematic or a board open in memory, as
// pl3_projectgen listing prints it (tools/projectgen/design_listing.cpp
// describes its lines).
#pragma once
#include <string>
#include <vector>

struct CurrentWindowData;
struct Tower;

namespace projectgen {

// A board's lines; the active window's block is the board's (its layers and
// sizes name what the texts show).
std::vector<std::string> BoardListing(const Tower* design);
// A schematic's lines, page by page: the block (the active one, of a
// schematic window) shows each page while its texts are read, and shows its
// own design again after.
std::vector<std::string> SchematicListing(const Tower* schematic, CurrentWindowData& block);

}  // namespace projectgen
