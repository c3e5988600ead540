// DXF import: the lines, polylines, circles and arcs of a DXF file's
// ENTITIES section become board outline lines (39) and arcs (38) of a design.
// Drawing units are millimetres; a DXF point (x, y) lands at
// (ox + x * 1440000, oy - y * 1440000) for the window's coordinate origin
// (ox, oy), the y axis turned so that it grows upwards on the board.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "geometry/types.h"
#include "platform/win_types.h"
#include "store/node_pool.h"

struct Tower;
struct TextReader;

// World units per DXF drawing unit (a millimetre).
inline constexpr double kDXFUnitsPerMillimetre = 1440000.0;
// The outline widths: LINE, POLYLINE, CIRCLE and ARC pieces, and LWPOLYLINE pieces (0.2 mm).
inline constexpr std::int32_t kDXFThinWidth = 1;
inline constexpr std::int32_t kDXFPolylineWidth = 288000;
inline constexpr double kDXFRadiansPerDegree = 0.017453292519444445;

// The value kinds of a group.
enum DXFValueKind : std::uint32_t { DXFValue_Text = 1, DXFValue_Integer = 2, DXFValue_Double = 3 };

// The group pair read last: its type (1 to 10, from the code's row of the
// group-code table), value kind, code and value.
struct DXFGroup {
  std::uint32_t type = 0;
  std::uint32_t kind = 0;
  std::uint32_t code = 0;
  std::string text;
  std::int32_t integer = 0;
  double real = 0.0;
  std::uint32_t linesRead = 0;  // lines taken from the reader by this group's reads so far
};

// What ReadDXFGroup found.
enum DXFReadResult : int {
  DXFRead_Group = 0,        // a group of the table was read
  DXFRead_End = 1,          // the data ended before a group was whole (before its code, in it, before its value)
  DXFRead_UnknownCode = 2,  // a code outside the table; its value was read as text
  DXFRead_Unreadable = 3,   // a code line without a number, with more data after it
};

// The group type and value kind of a group code; false for a code outside
// the table.
bool DXFGroupTypeOf(std::int64_t code, std::uint32_t& type, std::uint32_t& kind);

// Reads the next code line and value line into the group (its previous text
// is dropped first).
int ReadDXFGroup(TextReader& reader, DXFGroup& group);

// True when the group holds text (type 1) equal to `text` without regard to case.
bool IsDXFText(const DXFGroup& group, const char* text);

// base raised to an integer exponent by repeated squaring; the reciprocal for
// a negative exponent.
double IntPower(double base, int exponent);

// Stores one board outline line (custom size, state bit 0x20 on the working
// record) under the design. Returns false when nothing could be stored.
bool AddDXFLine(const Tower* design, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t width, std::uint8_t layer);

// The world a piece must lie in, on both axes: the coordinates the views
// draw as they are. A coordinate below 0 would be drawn wrapped round to
// the far side of the world.
inline constexpr std::int32_t kDXFWorldLow = 0;
inline constexpr std::int32_t kDXFWorldHigh = std::numeric_limits<std::int32_t>::max();

// Why a piece was not imported.
enum DXFSkipReason : std::uint32_t {
  DXFSkip_OutsideWorld = 1,  // it would lie outside the world, or past every number
  DXFSkip_NoSize = 2,        // a circle or arc without a radius
};
// An entity some of whose pieces were not imported: its name as the file
// gives it ("LINE", "LWPOLYLINE"), the line of that name, why, and how many
// of its pieces.
struct DXFSkippedEntity {
  std::string name;
  std::uint32_t line = 0;
  DXFSkipReason reason = DXFSkip_OutsideWorld;
  std::uint32_t pieces = 0;
};
// The entities named in the report at most; the rest are counted.
inline constexpr std::size_t kDXFNamedEntities = 6;

// What an import made and what it passed over.
struct DXFImportResult {
  bool opened = false;          // the file could be opened and read
  std::uint32_t lines = 0;      // board outline lines stored
  std::uint32_t arcs = 0;       // board outline arcs stored
  std::uint32_t skipped = 0;    // pieces not imported: outside the world, or without a radius
  std::uint32_t unreadableLine = 0;  // 1-based line where reading stopped early, 0 when it ran to the end
  // The file's last line when its data ended before the EOF group that
  // closes every DXF file, inside a section (before the section's ENDSEC) or
  // after its last ENDSEC: the file was cut short. 0 otherwise (and for data
  // of no line at all). The section it ended in is named; none after an ENDSEC.
  std::uint32_t cutShortLine = 0;
  std::string cutShortSection;  // the name of that section ("ENTITIES", "BLOCKS" ...)
  // Why the file was not read at all when it was refused before reading: no
  // regular file, or larger than kDXFMaxFileBytes ("it is larger than ...").
  std::string refusal;
  // The session ended while the file was read: the import stopped and took
  // out what it had stored, leaving the design as it was (counts 0).
  bool sessionEnded = false;
  // The file holds no data at all: nothing, or only blank lines, perhaps
  // after a byte-order mark (`byteOrderMarkOnly`). Nothing was read.
  bool empty = false;
  bool byteOrderMarkOnly = false;
  // Of the pieces skipped, those that would lie outside the world.
  std::uint32_t outside = 0;
  // The first entities with skipped pieces, in the file's order.
  std::vector<DXFSkippedEntity> skippedEntities;
  // Every piece stored, newest last: the import's undo step.
  std::vector<NodeRef> stored;
  // The coordinate origin the pieces were mapped from.
  pl3::Point origin{};
};

// DXF files larger than this are not read.
inline constexpr std::uint64_t kDXFMaxFileBytes = std::uint64_t{256} << 20;

// Imports the file's entities into the design with the coordinate origin.
DXFImportResult ImportDXF(const Tower* design, pl3::Point origin, const char* path);
// The same from a reader already open (a memory reader for tests and fuzzing).
DXFImportResult ImportDXF(const Tower* design, pl3::Point origin, TextReader& reader);

// The messages after an import of the file at `path`: that it was refused
// unread and why, that it held no data, that it was whole but held nothing
// to import (no entity the import takes), how many pieces were skipped, and
// where reading stopped early or the file ended before its ENTITIES section
// did, with what was imported. Each is a box and a warning in the active
// document's log (else the program's), naming the file. Nothing when none
// of these happened.
void ReportDXFImport(HWND owner, const char* path, const DXFImportResult& result);
// The report of the pieces not imported: how many lie outside the design
// area (with the area and the origin in millimetres) and how many have no
// radius, the first entities they belong to by name and line, and what was
// imported.
std::string DXFSkippedText(const char* path, const DXFImportResult& result);

// "Insert DXF": asks for the file and imports it into the window's design at
// the window's coordinate origin. 1 when something was made.
int ImportDXFCommand(HWND window);
