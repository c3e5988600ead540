#include "output/dxf_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "app/command_seams.h"
#include "app/consoles.h"
#include "draw/entity_geometry.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/raster_state.h"
#include "objects/entity_record.h"
#include "objects/console_seams.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "platform/kernel_base.h"
#include "platform/kernel_files.h"
#include "platform/long_work.h"
#include "platform/session_end.h"
#include "platform/text_case.h"
#include "store/file_dialogs.h"
#include "store/seams.h"
#include "store/text_reader.h"
#include "store/tower.h"

namespace {

// ---- Group codes and values --------------------------------------------------------

struct GroupRow {
  std::int32_t first, last;
  std::uint32_t type, kind;
};
constexpr GroupRow kGroupTable[] = {
    {0, 9, 1, DXFValue_Text},          {10, 59, 2, DXFValue_Double},     {60, 79, 3, DXFValue_Integer},
    {90, 99, 4, DXFValue_Integer},     {100, 100, 1, DXFValue_Text},     {102, 102, 1, DXFValue_Text},
    {105, 105, 1, DXFValue_Text},      {140, 147, 4, DXFValue_Integer},  {170, 178, 3, DXFValue_Integer},
    {270, 289, 5, DXFValue_Integer},   {300, 309, 1, DXFValue_Text},     {310, 319, 6, DXFValue_Text},
    {320, 329, 7, DXFValue_Text},      {330, 369, 8, DXFValue_Text},     {999, 999, 9, DXFValue_Text},
    {1000, 1009, 1, DXFValue_Text},    {1010, 1059, 10, DXFValue_Double}, {1060, 1070, 3, DXFValue_Integer},
    {1071, 1071, 4, DXFValue_Integer},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr char kCtrlZ = '\x1A';
// The byte-order mark a UTF-8 file may open with.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool AtEndOfData(const TextReader& reader) { return reader.position >= reader.size; }

// Nothing but blanks, line ends and the Ctrl+Z of older systems from the
// reader's position on: no group at all.
bool OnlyBlanksFollow(const TextReader& reader) {
  for (std::uint32_t i = reader.position; i < reader.size; ++i) {
    const char c = reader.data[i];
    if (!IsBlank(c) && c != '\r' && c != '\n' && c != kCtrlZ && c != 0) return false;
  }
  return true;
}

// Leading blanks and an optional sign; the rest of the text after them.
std::size_t SkipBlanks(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// A decimal integer after optional blanks and sign, stopping at the first
// other character; false when there is no digit. Values past the 32-bit
// range are held at its ends.
bool ParseDXFInteger(const std::string& text, std::int64_t& value) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t v = 0;
  bool digit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digit = true;
    if (v < (std::int64_t{1} << 40)) v = v * 10 + (text[i] - '0');
  }
  v = negative ? -v : v;
  value = v;
  return digit;
}

std::int32_t ClampToInt32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// A decimal or exponent-form number after optional blanks and sign, stopping
// at the first other character; 0 when there is none. A number too large for
// a double reads as infinite (and is then out of every range).
double ParseDXFDouble(const std::string& text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Only digits and a full stop may begin the number: no "inf", "nan" or hex.
  if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0.0;
  double v = 0.0;
  const char* first = text.data() + i;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
  if (error == std::errc::result_out_of_range)
    v = std::numeric_limits<double>::infinity();
  else if (error != std::errc())
    v = 0.0;
  (void)end;
  return negative ? -v : v;
}

// ---- Coordinates -----------------------------------------------------------------

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());

// Inside the 32-bit range, where the arithmetic of an arc's draw state holds.
bool InInt32Range(double v) { return v >= kInt32Min && v <= kInt32Max; }  // false for NaN

// Inside the world, where the views draw a coordinate as it is.
bool InWorld(double v) { return v >= kDXFWorldLow && v <= kDXFWorldHigh; }  // false for NaN

// A DXF point mapped about the origin, in world units before truncation.
struct MappedPoint {
  double x, y;
  bool ok() const { return InWorld(x) && InWorld(y); }
  bool inInt32() const { return InInt32Range(x) && InInt32Range(y); }
  pl3::Point world() const { return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}; }
};

MappedPoint MapWorld(pl3::Point origin, double worldX, double worldY) {
  return {origin.x + worldX, origin.y - worldY};
}
MappedPoint MapDXF(pl3::Point origin, double x, double y) {
  return MapWorld(origin, x * kDXFUnitsPerMillimetre, y * kDXFUnitsPerMillimetre);
}

// ---- Stored pieces -----------------------------------------------------------------

const pl3::Transform* CopyTransform() {
  return ActiveWindowData ? &ActiveWindowData->PlacementTransform : &pl3::kIdentityTransform;
}

constexpr std::uint8_t kOutlineLayer = 1;

// Zeroes the header and the payload bytes a piece uses (the whole working
// record is far larger than a line or an arc).
void ClearWorkingRecord(EntityRecord& record, std::size_t payloadBytes) {
  std::memset(static_cast<void*>(&record), 0, offsetof(EntityRecord, payload) + payloadBytes);
}
constexpr std::uint8_t kBoardOutlineLineState = 0x20;

// Keeps the node of a piece just stored (when `kept` is given) and lets its
// Tower go; whether it was stored.
bool KeepStored(Tower* stored, std::vector<NodeRef>* kept) {
  if (stored && kept) kept->push_back(NodeRefOf(TowerEntity(stored)));
  const bool ok = stored != nullptr;
  ReleaseTower(&stored);
  return ok;
}

// An arc with its centre, radius and direction vectors (from the centre);
// vectors are scaled to the radius and the draw state prepared. The caller
// has checked that the circle lies in the 32-bit range.
void PrepareDXFArc(EntityRecord& record, pl3::Point centre, std::int32_t radius, pl3::Point start, pl3::Point end,
                   std::int32_t width, bool swapEnds) {
  ClearWorkingRecord(record, sizeof(ArcPayload));
  InitialiseEntityRecord(&record, Type_BoardOutlineArc, CopyTransform(), kOutlineLayer);
  ArcPayload& arc = record.as<ArcPayload>();
  arc.head.sizeFlags = kSizeCustom;
  arc.width = width;
  arc.radius = radius;
  arc.centreX = centre.x;
  arc.centreY = centre.y;
  arc.startX = start.x;
  arc.startY = start.y;
  arc.endX = end.x;
  arc.endY = end.y;
  if (swapEnds) SwapSegmentEnds(&arc.startX);  // start and end directions exchange
  ScaleVectorToLength(radius, &arc.startX, &arc.startY);
  ScaleVectorToLength(radius, &arc.endX, &arc.endY);
  pl3::PrepareArcEnds(&arc);
}

// The arc as drawn (its ends and the rim it sweeps past, without its width)
// lies in the world.
bool ArcInWorld(const ArcPayload& arc) {
  pl3::Box box{};
  pl3::GetArcBox(&arc, nullptr, &box);
  const double w = arc.width;
  return InWorld(box.xmin + w) && InWorld(box.ymin + w) && InWorld(box.xmax - w) && InWorld(box.ymax - w);
}

Tower* StoreDXFLine(const Tower* design, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t width, std::uint8_t layer);

// The box about a centre at a radius lies in the 32-bit range, where the
// arc's draw state can be worked out.
bool CircleInInt32Range(const MappedPoint& centre, double radius) {
  return radius >= 1.0 && InInt32Range(radius) && InInt32Range(centre.x - radius) &&
         InInt32Range(centre.x + radius) && InInt32Range(centre.y - radius) && InInt32Range(centre.y + radius);
}

// ---- The import --------------------------------------------------------------------

// Takes the pieces an import stored out of the design again. The session is
// ending: each piece ticks, so that the watchdog sees the way back to the
// loop go on.
void TakeOut(const Tower* design, const std::vector<NodeRef>& pieces) {
  for (NodeRef piece : pieces) {
    pl3::LongWorkTick();
    Tower* t = EntityToTower(design, NodeAt<Entity>(piece), -1);
    if (t) DeleteEntity(t);
    ReleaseTower(&t);
  }
}

struct Import {
  const Tower* design;
  pl3::Point origin;
  TextReader& reader;
  DXFGroup group;
  DXFImportResult result;
  std::vector<NodeRef> stored;  // every piece this import stored
  bool stopped = false;
  bool inEntities = false;
  std::string section;  // the name of the section being read; empty outside
  std::string entityName;        // the entity being read, as the file names it
  std::uint32_t entityLine = 0;  // the line of its name

  // Reads the next group, passing over groups whose code is outside the
  // table; false (and the import stops) at the end of the data or at a line
  // that cannot be read.
  bool Next() {
    for (;;) {
      // A session that ends while a large file is read ends the import.
      if (!pl3::LongWorkTick()) {
        result.sessionEnded = true;
        stopped = true;
        return false;
      }
      const int r = ReadDXFGroup(reader, group);
      if (r == DXFRead_Group) return true;
      if (r == DXFRead_UnknownCode) continue;
      if (r == DXFRead_Unreadable) result.unreadableLine = group.linesRead;
      // The data ends before the EOF group that closes every DXF file: the
      // file was cut short, inside a section or after one.
      if (r == DXFRead_End) {
        result.cutShortLine = group.linesRead;
        result.cutShortSection = section;
      }
      pl3::DebugTrace("error reading.\n");
      stopped = true;
      return false;
    }
  }

  // A piece of the entity being read that is not imported, counted and
  // named by its entity (the first kDXFNamedEntities of them).
  void Skip(DXFSkipReason why) {
    ++result.skipped;
    if (why == DXFSkip_OutsideWorld) ++result.outside;
    std::vector<DXFSkippedEntity>& named = result.skippedEntities;
    if (!named.empty() && named.back().line == entityLine && named.back().reason == why) {
      ++named.back().pieces;
      return;
    }
    if (named.size() < kDXFNamedEntities) named.push_back({entityName, entityLine, why, 1});
  }

  void Line(const MappedPoint& a, const MappedPoint& b, std::int32_t width) {
    if (!a.ok() || !b.ok()) return Skip(DXFSkip_OutsideWorld);
    const pl3::Point p = a.world(), q = b.world();
    if (KeepStored(StoreDXFLine(design, p.x, p.y, q.x, q.y, width, kOutlineLayer), &stored)) ++result.lines;
  }

  void Arc(const MappedPoint& centre, double radius, const MappedPoint& start, const MappedPoint& end,
           std::int32_t width, bool swapEnds) {
    // No radius (or none a number gives): nothing to draw, wherever it is.
    if (!(radius >= 1.0)) return Skip(std::isfinite(radius) ? DXFSkip_NoSize : DXFSkip_OutsideWorld);
    if (!CircleInInt32Range(centre, radius) || !start.inInt32() || !end.inInt32()) return Skip(DXFSkip_OutsideWorld);
    const pl3::Point c = centre.world(), s = start.world(), e = end.world();
    const pl3::Point sv{static_cast<std::int32_t>(std::int64_t{s.x} - c.x),
                        static_cast<std::int32_t>(std::int64_t{s.y} - c.y)};
    const pl3::Point ev{static_cast<std::int32_t>(std::int64_t{e.x} - c.x),
                        static_cast<std::int32_t>(std::int64_t{e.y} - c.y)};
    EntityRecord record;
    PrepareDXFArc(record, c, static_cast<std::int32_t>(radius), sv, ev, width, swapEnds);
    const ArcPayload& arc = record.as<ArcPayload>();
    if (!ArcInWorld(arc)) return Skip(DXFSkip_OutsideWorld);
    if (KeepStored(InsertEntity(design, sizeof(ArcPayload), Type_BoardOutlineArc, &arc), &stored)) ++result.arcs;
  }

  bool AtCodeZero() const { return group.code == 0; }

  // The EOF group that closes the file. Writers pad its value with blanks,
  // and files from older systems end with Ctrl+Z (0x1A) right after it: the
  // file is whole all the same.
  bool AtEndOfFileGroup() const {
    if (group.type != 1) return false;
    std::string_view value = group.text;
    while (!value.empty() && (IsBlank(value.back()) || value.back() == kCtrlZ)) value.remove_suffix(1);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    return pl3::EqualsNoCase(value, "EOF");
  }

  // LINE: 10 x1, 20 y1, 11 x2, 21 y2; stored at the next code 0.
  void ReadLine() {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    while (Next()) {
      if (AtCodeZero()) {
        Line(MapDXF(origin, x1, y1), MapDXF(origin, x2, y2), kDXFThinWidth);
        return;
      }
      switch (group.code) {
        case 10: x1 = group.real; break;
        case 20: y1 = group.real; break;
        case 11: x2 = group.real; break;
        case 21: y2 = group.real; break;
        default: break;
      }
    }
  }

  // Reads groups up to the next code 0; false when the data ended first.
  bool SkipToCodeZero() {
    while (Next())
      if (AtCodeZero()) return true;
    return false;
  }

  // POLYLINE with its VERTEX records: a line from each vertex to the next.
  // The code-0 group that ends the vertex list (SEQEND) stays pending.
  void ReadPolyline() {
    if (!SkipToCodeZero() || !IsDXFText(group, "VERTEX")) return;
    bool havePrevious = false;
    MappedPoint previous{};
    double x = 0, y = 0;
    for (;;) {
      if (!SkipVertexValues(x, y)) return;
      const MappedPoint vertex = MapDXF(origin, x, y);
      if (havePrevious) Line(previous, vertex, kDXFThinWidth);
      previous = vertex;
      havePrevious = true;
      if (!IsDXFText(group, "VERTEX")) return;
    }
  }
  bool SkipVertexValues(double& x, double& y) {
    while (Next()) {
      if (AtCodeZero()) return true;
      if (group.code == 10) x = group.real;
      if (group.code == 20) y = group.real;
    }
    return false;
  }

  // CIRCLE: 10 cx, 20 cy, 40 r; a full arc, both vectors (r, 0).
  void ReadCircle() {
    double cx = 0, cy = 0, r = 0;
    while (Next()) {
      if (AtCodeZero()) {
        const MappedPoint centre = MapDXF(origin, cx, cy);
        const double radius = std::trunc(r * kDXFUnitsPerMillimetre);
        const MappedPoint rim{centre.x + radius, centre.y};
        Arc(centre, radius, rim, rim, kDXFThinWidth, false);
        return;
      }
      switch (group.code) {
        case 10: cx = group.real; break;
        case 20: cy = group.real; break;
        case 40: r = group.real; break;
        default: break;
      }
    }
  }

  // ARC: 10 cx, 20 cy, 40 r, 50 and 51 the end angles in degrees. The ends
  // are exchanged so that the arc runs in the board's sense after the y turn.
  void ReadArc() {
    double cx = 0, cy = 0, r = 0, a1 = 0, a2 = 0;
    while (Next()) {
      if (AtCodeZero()) {
        a1 *= kDXFRadiansPerDegree;
        a2 *= kDXFRadiansPerDegree;
        const MappedPoint centre = MapDXF(origin, cx, cy);
        const MappedPoint start = MapDXF(origin, cx + r * std::cos(a1), cy + r * std::sin(a1));
        const MappedPoint end = MapDXF(origin, cx + r * std::cos(a2), cy + r * std::sin(a2));
        Arc(centre, std::trunc(r * kDXFUnitsPerMillimetre), start, end, kDXFThinWidth, true);
        return;
      }
      switch (group.code) {
        case 10: cx = group.real; break;
        case 20: cy = group.real; break;
        case 40: r = group.real; break;
        case 50: a1 = group.real; break;
        case 51: a2 = group.real; break;
        default: break;
      }
    }
  }

  // LWPOLYLINE: vertices (10, 20) with bulges (42) in world units, flag 70
  // bit 0 closed. The arrays grow with the vertices read; group 90's count
  // only reserves room (and no more than a sane amount of it).
  void ReadLightweightPolyline() {
    std::vector<double> xs, ys, bulges;
    std::uint32_t flags = 0;
    while (Next()) {
      if (AtCodeZero()) {
        DrawLightweightPolyline(xs, ys, bulges, (flags & 1) != 0);
        return;
      }
      switch (group.code) {
        case 90:
          if (group.integer > 0) {
            const std::size_t room = static_cast<std::size_t>(std::min(group.integer, 1 << 16)) + 1;
            xs.reserve(room);
            ys.reserve(room);
            bulges.reserve(room);
          }
          break;
        case 10:
          xs.push_back(group.real * kDXFUnitsPerMillimetre);
          ys.push_back(0.0);
          bulges.push_back(0.0);
          break;
        case 20:
          if (!ys.empty()) ys.back() = group.real * kDXFUnitsPerMillimetre;
          break;
        case 42:
          if (!bulges.empty()) bulges.back() = group.real;
          break;
        case 43: pl3::DebugTrace("width\n"); break;
        case 70: flags = static_cast<std::uint32_t>(group.integer); break;
        default: break;
      }
    }
  }

  void DrawLightweightPolyline(std::vector<double>& xs, std::vector<double>& ys, std::vector<double>& bulges,
                               bool closed) {
    if (closed && !xs.empty()) {
      xs.push_back(xs.front());
      ys.push_back(ys.front());
      bulges.push_back(bulges.front());
    }
    for (std::size_t i = 1; i < xs.size(); ++i) {
      const double bulge = bulges[i - 1];
      if (bulge == 0.0) {
        Line(MapWorld(origin, xs[i - 1], ys[i - 1]), MapWorld(origin, xs[i], ys[i]), kDXFPolylineWidth);
        continue;
      }
      const double dx = xs[i - 1] - xs[i];
      const double dy = ys[i - 1] - ys[i];
      const double h = std::sqrt(IntPower(dx, 2) + IntPower(dy, 2)) / 2.0;
      // Coincident ends give no arc (its radius would be 0 / 0).
      if (!(h > 0.0)) {
        if (!std::isfinite(h)) Skip(DXFSkip_OutsideWorld);
        continue;
      }
      const double s = h * bulge;
      const double t = std::tan(2.0 * std::atan(bulge));
      const double r = (IntPower(h, 2) + IntPower(s, 2)) / (2.0 * s);
      // A bulge so slight (a writer's rounding) that the arc strays less than
      // a world unit from its chord, on a radius past every coordinate: the
      // chord is what it draws.
      if (std::fabs(s) < 1.0 && !InInt32Range(r)) {
        Line(MapWorld(origin, xs[i - 1], ys[i - 1]), MapWorld(origin, xs[i], ys[i]), kDXFPolylineWidth);
        continue;
      }
      const double cx = (xs[i - 1] + xs[i]) / 2.0 + dy / (2.0 * t);
      const double cy = (ys[i - 1] + ys[i]) / 2.0 - dx / (2.0 * t);
      Arc(MapWorld(origin, cx, cy), std::trunc(std::fabs(r)), MapWorld(origin, xs[i - 1], ys[i - 1]),
          MapWorld(origin, xs[i], ys[i]), kDXFPolylineWidth, r > 0.0);
    }
  }

  // One entity of the ENTITIES section by the name of its code-0 group; the
  // code-0 group after it is left in `group`, pending.
  void ReadEntity() {
    entityName = group.text.substr(0, 40);
    entityLine = group.linesRead;
    if (IsDXFText(group, "LINE")) return ReadLine();
    if (IsDXFText(group, "POLYLINE")) return ReadPolyline();
    if (IsDXFText(group, "CIRCLE")) return ReadCircle();
    if (IsDXFText(group, "ARC")) return ReadArc();
    if (IsDXFText(group, "LWPOLYLINE")) return ReadLightweightPolyline();
    SkipToCodeZero();
  }

  // Takes out every piece this import stored: the design is as it was.
  void Abandon() {
    TakeOut(design, stored);
    stored.clear();
    result.lines = result.arcs = result.skipped = result.outside = 0;
    result.skippedEntities.clear();
  }

  void Run() {
    bool pending = false;
    for (;;) {
      if (!pending && !Next()) return;
      pending = false;
      if (!AtCodeZero()) continue;  // a value outside any entity
      if (IsDXFText(group, "SECTION")) {
        section = "(unnamed)";  // until its name is read
        if (!Next()) return;
        inEntities = IsDXFText(group, "ENTITIES");
        if (group.type == 1) section = group.text;
      } else if (IsDXFText(group, "ENDSEC")) {
        inEntities = false;
        section.clear();
      } else if (AtEndOfFileGroup()) {
        return;
      } else if (inEntities) {
        ReadEntity();
        if (stopped) return;
        pending = true;
      }
    }
  }
};

}  // namespace

bool DXFGroupTypeOf(std::int64_t code, std::uint32_t& type, std::uint32_t& kind) {
  for (const GroupRow& row : kGroupTable) {
    if (code >= row.first && code <= row.last) {
      type = row.type;
      kind = row.kind;
      return true;
    }
  }
  return false;
}

int ReadDXFGroup(TextReader& reader, DXFGroup& group) {
  group.text.clear();
  group.integer = 0;
  group.real = 0.0;
  if (!ReadTextLine(reader, true)) return DXFRead_End;
  ++group.linesRead;
  std::int64_t code = 0;
  // A code line without a number is unreadable, unless it is the data's last
  // line: then the file ended inside the group.
  if (!ParseDXFInteger(reader.line, code)) return AtEndOfData(reader) ? DXFRead_End : DXFRead_Unreadable;
  std::uint32_t type = 0, kind = DXFValue_Text;
  const bool known = DXFGroupTypeOf(code, type, kind);
  if (!known) kind = DXFValue_Text;
  group.code = static_cast<std::uint32_t>(ClampToInt32(code));
  group.type = type;
  group.kind = kind;
  if (!ReadTextLine(reader, true)) return DXFRead_End;  // a code whose value the file no longer holds
  ++group.linesRead;
  const std::string& value = reader.line;
  switch (kind) {
    case DXFValue_Integer: {
      std::int64_t v = 0;
      ParseDXFInteger(value, v);
      group.integer = ClampToInt32(v);
      break;
    }
    case DXFValue_Double: group.real = ParseDXFDouble(value); break;
    default: group.text = value; break;
  }
  return known ? DXFRead_Group : DXFRead_UnknownCode;
}

bool IsDXFText(const DXFGroup& group, const char* text) {
  return group.type == 1 && text && pl3::EqualsNoCase(group.text, text);
}

double IntPower(double base, int exponent) {
  const bool reciprocal = exponent < 0;
  // The magnitude in unsigned arithmetic, so that the most negative exponent does not overflow.
  unsigned n = reciprocal ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
  double result = 1.0;
  double square = base;
  while (n) {
    if (n & 1u) result *= square;
    square *= square;
    n >>= 1;
  }
  return reciprocal ? 1.0 / result : result;
}

namespace {

Tower* StoreDXFLine(const Tower* design, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t width, std::uint8_t layer) {
  EntityRecord record;
  ClearWorkingRecord(record, sizeof(LinePayload));
  InitialiseEntityRecord(&record, Type_Track, CopyTransform(), layer);
  record.header.state |= kBoardOutlineLineState;
  LinePayload& line = record.as<LinePayload>();
  line.head.sizeFlags = kSizeCustom;
  line.width = width;
  line.x1 = x1;
  line.y1 = y1;
  line.x2 = x2;
  line.y2 = y2;
  return StoreGraphicRecord(design, &record, 0);
}

}  // namespace

bool AddDXFLine(const Tower* design, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t width, std::uint8_t layer) {
  return KeepStored(StoreDXFLine(design, x1, y1, x2, y2, width, layer), nullptr);
}

DXFImportResult ImportDXF(const Tower* design, pl3::Point origin, TextReader& reader) {
  // Editors that save UTF-8 put a byte-order mark before the first code.
  bool byteOrderMark = false;
  if (reader.position == 0 && std::string_view(reader.data).starts_with(kUtf8ByteOrderMark)) {
    reader.position = static_cast<std::uint32_t>(kUtf8ByteOrderMark.size());
    byteOrderMark = true;
  }
  Import import{design, origin, reader, {}, {}, {}, false, false, {}, {}, 0};
  import.result.opened = true;
  import.result.origin = origin;
  if (OnlyBlanksFollow(reader)) {
    import.result.empty = true;
    import.result.byteOrderMarkOnly = byteOrderMark;
    return import.result;
  }
  import.Run();
  if (import.result.sessionEnded) import.Abandon();
  import.result.stored = std::move(import.stored);
  return import.result;
}

DXFImportResult ImportDXF(const Tower* design, pl3::Point origin, const char* path) {
  DXFImportResult refused;
  TextReaderPtr reader = OpenTextReader(path, kDXFMaxFileBytes, &refused.refusal);
  if (!reader) return refused;
  return ImportDXF(design, origin, *reader);
}

namespace {

// A box and a warning line in the log, both naming the file.
void WarnAboutDXFFile(HWND owner, const std::string& text) {
  const CurrentWindowData* w = ActiveWindowData;
  ConsolePane* pane = w && w->Console ? static_cast<ConsolePane*>(w->Console) : ProgramLogPane;
  AddConsoleMessage(pane, kConsoleImport, 0, 0, 0, kConsoleIconWarning, "%s", text.c_str());
  ShowMessage(owner, text.c_str(), "Insert DXF");
}

std::string Plural(std::uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "1 line and 3 arcs were imported from it."
std::string ImportedText(const DXFImportResult& result) {
  return Plural(result.lines, "line", "lines") + " and " + Plural(result.arcs, "arc", "arcs") +
         " were imported from it.";
}

// Millimetres of a world coordinate, as the status bar counts them from the
// world's corner.
std::string Millimetres(std::int32_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v / kDXFUnitsPerMillimetre);
  return text;
}

// "the LINE of line 13", "the LWPOLYLINE of line 40 (3 pieces, no radius)".
std::string EntityNamed(const DXFSkippedEntity& e) {
  std::string text = "the " + e.name + " of line " + std::to_string(e.line);
  std::string notes;
  if (e.pieces > 1) notes = Plural(e.pieces, "piece", "pieces");
  if (e.reason == DXFSkip_NoSize) notes += notes.empty() ? "no radius" : ", no radius";
  return notes.empty() ? text : text + " (" + notes + ")";
}

}  // namespace

std::string DXFSkippedText(const char* path, const DXFImportResult& result) {
  std::string text = "The DXF file \"" + pl3::DisplayPath(path ? path : "") + "\" has " +
                     Plural(result.skipped, "piece that was", "pieces that were") + " not imported";
  const std::uint32_t sizeless = result.skipped - std::min(result.outside, result.skipped);
  if (result.outside) {
    text += ": " + std::to_string(result.outside) + (result.outside == 1 ? " lies" : " lie") +
            " outside the world from the window's coordinate origin (the world runs from " +
            Millimetres(kDXFWorldLow) + " to " + Millimetres(kDXFWorldHigh) + " mm on each axis; the origin stands at " +
            Millimetres(result.origin.x) + ", " + Millimetres(result.origin.y) + " mm)";
  }
  if (sizeless)
    text += (result.outside ? " and " : ": ") + std::to_string(sizeless) + (sizeless == 1 ? " has" : " have") +
            " no radius";
  std::uint32_t named = 0;
  std::string names;
  for (const DXFSkippedEntity& e : result.skippedEntities) {
    names += (names.empty() ? "" : ", ") + EntityNamed(e);
    named += e.pieces;
  }
  if (!names.empty()) {
    text += ". Not imported: " + names;
    if (named < result.skipped) text += ", and " + Plural(result.skipped - named, "piece more", "pieces more");
  }
  return text + ". " + ImportedText(result);
}

void ReportDXFImport(HWND owner, const char* path, const DXFImportResult& result) {
  if (!result.refusal.empty()) {
    WarnAboutDXFFile(owner, "The DXF file \"" + pl3::DisplayPath(path ? path : "") + "\" cannot be read: " +
                                result.refusal + ".");
    return;
  }
  if (result.empty) {
    WarnAboutDXFFile(owner, "The DXF file \"" + pl3::DisplayPath(path ? path : "") + "\" " +
                                (result.byteOrderMarkOnly ? "holds only a byte-order mark" : "is empty") +
                                ": nothing was imported.");
    return;
  }
  // A whole file that made nothing and passed nothing over: entities of no
  // kind the import takes, or none at all.
  if (result.opened && !result.sessionEnded && !result.unreadableLine && !result.cutShortLine &&
      result.lines + result.arcs + result.skipped == 0) {
    WarnAboutDXFFile(owner, "The DXF file \"" + pl3::DisplayPath(path ? path : "") +
                                "\" holds nothing to import: no lines, polylines, circles or arcs among its entities.");
    return;
  }
  char text[256];
  if (result.skipped) WarnAboutDXFFile(owner, DXFSkippedText(path, result));
  const std::string file = pl3::DisplayPath(path ? path : "");
  const std::string took = ImportedText(result);
  if (result.unreadableLine) {
    std::snprintf(text, sizeof text, " could not be read past line %u; ", result.unreadableLine);
    WarnAboutDXFFile(owner, "The DXF file \"" + file + "\"" + text + took);
  }
  if (result.cutShortLine) {
    if (!result.cutShortSection.empty())
      std::snprintf(text, sizeof text, " ends at line %u, inside its %.40s section: it looks cut short. ",
                    result.cutShortLine, result.cutShortSection.c_str());
    else
      std::snprintf(text, sizeof text, " ends at line %u without the EOF group that closes a DXF file: it looks "
                    "cut short. ", result.cutShortLine);
    WarnAboutDXFFile(owner, "The DXF file \"" + file + "\"" + text + took);
  }
}

int ImportDXFCommand(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  static const char kFilter[] = "DXF (R14) File (*.DXF)\0*.DXF\0";
  SetupOpenFileName(window, kFilter, "DXF", nullptr);
  SharedOpenFileName.lpstrTitle = "Select DXF File";
  const std::optional<std::string> path = ShowOpenFileDialog(window, nullptr);
  if (!path) return 0;
  if (GetFileAttributes(path->c_str()) == INVALID_FILE_ATTRIBUTES) {
    char text[kDialogPathChars + 64];
    std::snprintf(text, sizeof text, "File \"%s\" does not exist.", pl3::DisplayPath(*path).c_str());
    ShowMessage(window, text, "Open DXF Error");
    return 0;
  }
  // A folder, a device, a FIFO or a file past the bound is refused unread by
  // the import, and a file of no data is named: ReportDXFImport says either.
  const DXFImportResult result = ImportDXF(w->design, w->CoordinateOrigin, path->c_str());
  // Abandoned, the design as it was: the program is ending, and nobody is
  // there to read a report.
  if (result.sessionEnded) return 0;
  const DWORD openError = GetLastError();
  // What the import stored is one step: Undo takes it all away, Redo brings
  // it all back.
  // A session that ends while the step is recorded (a large import's step
  // takes a while) finds the import given up like one it stops while it
  // reads: its step and its pieces are taken back, the design as it was.
  if (!result.stored.empty()) {
    for (NodeRef piece : result.stored) {
      if (!pl3::LongWorkTick()) {
        DropUndoStep(w->UndoStep);
        TakeOut(w->design, result.stored);
        return 0;
      }
      RecordUndoInsert(piece, w->UndoStep);
    }
    CloseUndoStep(*w, "Insert DXF");
  }
  // Nobody is there to read a report once the session has ended.
  if (pl3::SessionEndRequested()) return result.lines + result.arcs > 0 ? 1 : 0;
  ReportDXFImport(window, path->c_str(), result);
  if (!result.opened && result.refusal.empty()) {
    const char* why = openError == ERROR_ACCESS_DENIED ? "permission denied" : "it could not be opened";
    WarnAboutDXFFile(window, "The DXF file \"" + pl3::DisplayPath(*path) + "\" cannot be read: " + why + ".");
  }
  return result.lines + result.arcs > 0 ? 1 : 0;
}
