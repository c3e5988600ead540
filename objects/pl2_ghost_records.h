// The earlier-generation (ghost) symbol records (162 to 167) as the rest of
// the program reads them: whether a definition is placed, the removal of
// definitions nothing places, and the box of a ghost symbol's own items.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct Tower;

// The payload of a placed ghost symbol's info (164) and of a pad group's
// info (166), and a pin (167).
constexpr std::uint32_t kPl2SymbolInfoSize = 8;  // u32 definition reference, u32 flags
constexpr std::uint32_t kPl2SymbolMirrored = 0x2;
constexpr std::uint32_t kPl2PadInfoSize = 8;     // u32 flags, u32 pad layer code
constexpr std::uint32_t kPl2PadSurfaceMount = 0x1;
constexpr std::uint32_t kPl2PinNameLength = 16;
struct Pl2PinRecord {
  std::int32_t x;
  std::int32_t y;
  char name[kPl2PinNameLength + 1];
  char filler[3];
};
static_assert(sizeof(Pl2PinRecord) == 28);

// When `start` is set the box first becomes the normalised box of the two
// points; then it grows to take both points in.
void ExtendBoxByTwoPoints(pl3::Box* box, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          int start);
// 0 unless `typeCode` is 162; then 1 when some placed ghost symbol (163) of
// the design has an info record (164) whose first word is `reference`.
int IsPl2DefinitionPlaced(const Tower* design, std::uint32_t reference, std::uint16_t typeCode);
// Deletes every ghost symbol definition (162) of the design that no placed
// ghost symbol refers to; returns how many went.
int DeleteUnreferencedPl2Symbols(const Tower* design);
// Unites the extents of the items under the Tower into the box: a track's
// ends widened by its half-width, a circle's centre +- its radius, a
// rectangle's corners, a hole's centre +- its larger size, a pad group's own
// children. With `first` set the first item found sets the box. Returns how
// many items it took.
int GetPl2SymbolItemsBox(const Tower* tower, pl3::Box* box, int first);
