#include "pcb/board_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/new_documents.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/size_files.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "pcb/layer_counts.h"
#include "platform/kernel_base.h"
#include "store/tower.h"

namespace {

// The middle of the world, and the unit the sizes below are counted in (one
// pixel at 1/400 inch a pixel).
constexpr std::int32_t kCentreX = 384048000;
constexpr std::int32_t kCentreY = 384048000;
constexpr std::int32_t kUnit = 91440;

// splitmix64: the same numbers for the same seed on every machine.
struct Numbers {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::int32_t Below(std::uint32_t n) { return static_cast<std::int32_t>(Next() % n); }
};

// The copper layers of a board of `count` layers, top first.
std::vector<std::uint8_t> CopperLayers(std::uint64_t count) {
  std::vector<std::uint8_t> layers;
  for (std::uint64_t layer = Layer_Top; layer < count; ++layer) layers.push_back(static_cast<std::uint8_t>(layer));
  layers.push_back(count >= 2 ? Layer_Bottom : Layer_Top);
  return layers;
}

// The creation stamp would make two runs differ: a generated board is dated
// by this fixed day.
constexpr SYSTEMTIME kGeneratedDate{2000, 1, 6, 1, 0, 0, 0, 0};

void FixCreationDate(const CurrentWindowData& block) {
  for (NodeRef g = TowerEntity(block.design)->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    if (NodeAt<TypeGroup>(g)->typeCode != Type_Date) continue;
    for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next) {
      Entity* entity = NodeAt<Entity>(e);
      if (entity->payloadSize >= sizeof kGeneratedDate)
        std::memcpy(EntityPayload(entity), &kGeneratedDate, sizeof kGeneratedDate);
    }
  }
}

template <typename T>
bool Insert(const CurrentWindowData& block, std::uint16_t code, const T& payload) {
  Tower* stored = InsertEntity(block.design, sizeof payload, code, &payload);
  const bool done = stored != nullptr;
  ReleaseTower(&stored);
  return done;
}

// Says why the generation stopped; false.
bool StoreFull(std::string* error) {
  *error = "the store is full";
  return false;
}

std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

pl3::Transform Shift(std::int32_t tx, std::int32_t ty) {
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = tx;
  t.ty = ty;
  return t;
}

struct OriginPayload {
  std::int32_t x, y;
  std::uint16_t flags, pad;
};

// Generated pads: 60 by 30 thou, in rows of eight at 100 thou.
constexpr std::int32_t kThou = 36576;
constexpr int kPadsInRow = 8;
constexpr std::int32_t kPadPitch = 100 * kThou;

// How the pads are shared over the placed symbols: how many symbols, and
// the pads of each (its definition's and the pins it carries; the last row
// of eight, as a row of its own, carries fewer pins than its definition has).
struct PadShare {
  std::uint64_t pads, symbols;
  bool rows;  // rows of eight, each a symbol
  static PadShare Of(const BoardRequest& r) {
    if (r.symbols == 0) return {r.pads, (r.pads + kPadsInRow - 1) / kPadsInRow, true};
    return {r.pads, r.symbols, false};
  }
  std::uint32_t DefinitionPads(std::uint64_t s) const {
    if (rows) return kPadsInRow;
    return static_cast<std::uint32_t>(pads / symbols + (s < pads % symbols ? 1 : 0));
  }
  std::uint32_t Pins(std::uint64_t s) const {
    if (rows) return static_cast<std::uint32_t>(std::min<std::uint64_t>(kPadsInRow, pads - s * kPadsInRow));
    return DefinitionPads(s);
  }
};

// The generated pads' copper: a track 30 thou long and 15 thou either side,
// its resist opening a unit wider on each side.
constexpr std::int32_t kPadHalfLength = 15 * kThou;
constexpr std::int32_t kPadHalfWidth = 15 * kThou;
constexpr std::int32_t kPadOpeningHalfWidth = kPadHalfWidth + kUnit;

// A definition of `count` track pads (halfLength, halfWidth) in rows of
// `across`, `pitch` apart; with an opening (not 0) the pads open the solder
// resist on both sides.
struct PadGrid {
  std::uint32_t across;
  pl3::Point pitch;
  std::int32_t halfLength, halfWidth, opening;
};
Tower* GridOfPadsDefinition(const CurrentWindowData& block, std::uint32_t count, const PadGrid& grid) {
  Tower* definition = InsertEntity(block.design, 0, Type_SymbolDefinition, nullptr);
  Tower* stack = GenerateResistedPadStack(definition, grid.halfLength, grid.halfWidth, grid.opening);
  for (std::uint32_t k = 0; k < count; ++k) {
    const pl3::Point at{static_cast<std::int32_t>(k % grid.across) * grid.pitch.x,
                        static_cast<std::int32_t>(k / grid.across) * grid.pitch.y};
    Tower* pad = GeneratePad(definition, stack, k + 1, at);
    ReleaseTower(&pad);
  }
  ReleaseTower(&stack);
  return definition;
}

// A definition of `count` pads in rows of eight, 100 thou apart both ways;
// `resisted`, the pads open the solder resist on both sides.
Tower* RowsOfPadsDefinition(const CurrentWindowData& block, std::uint32_t count, bool resisted) {
  return GridOfPadsDefinition(block, count, {kPadsInRow, {kPadPitch, kPadPitch}, kPadHalfLength, kPadHalfWidth,
                                             resisted ? kPadOpeningHalfWidth : 0});
}

// The netlist of nets "N1" to "N<nets>", each with the nodes of the pads
// dealt to it.
bool InsertNetlist(const CurrentWindowData& block, std::uint64_t nets, std::uint64_t pads) {
  if (nets == 0) return true;
  Tower* netlist = InsertEntity(block.design, 0, Type_NetHierGroup, nullptr);
  bool done = netlist != nullptr;
  for (std::uint64_t n = 0; n < nets && done; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "N%llu", static_cast<unsigned long long>(n + 1));
    const auto nodes = static_cast<std::uint32_t>(pads / nets + (n < pads % nets ? 1 : 0));
    Tower* net = GenerateNet(netlist, static_cast<std::uint32_t>(n + 1), name, nodes);
    done = net != nullptr;
    ReleaseTower(&net);
  }
  ReleaseTower(&netlist);
  return done;
}

// The pins of symbol s: the pads placed before it (`pad`) tell their nets.
std::vector<GeneratedPin> SymbolPins(const BoardRequest& request, const PadShare& share, std::uint64_t s,
                                     std::uint64_t* pad) {
  std::vector<GeneratedPin> pins(share.Pins(s));
  for (GeneratedPin& pin : pins) {
    if (request.nets)
      pin = {static_cast<std::uint32_t>(*pad % request.nets + 1), static_cast<std::uint32_t>(*pad / request.nets + 1)};
    ++*pad;
  }
  return pins;
}

// Places the symbols of the request, each where `where` (symbol, its pad
// count) puts it, one definition for each number of pads.
template <typename Where>
bool InsertSymbols(const CurrentWindowData& block, const BoardRequest& request, Where where) {
  if (!InsertNetlist(block, request.nets, request.pads + request.dense)) return false;
  if (request.pads == 0) return true;
  const PadShare share = PadShare::Of(request);
  // One definition for each number of pads, made when first placed.
  std::vector<std::pair<std::uint32_t, Tower*>> definitions;
  std::uint64_t pad = 0;  // the pads placed so far, which the nets are dealt by
  bool done = true;
  for (std::uint64_t s = 0; s < share.symbols && done; ++s) {
    const std::uint32_t count = share.DefinitionPads(s);
    auto found = std::find_if(definitions.begin(), definitions.end(), [&](const auto& d) { return d.first == count; });
    if (found == definitions.end())
      found = definitions.insert(definitions.end(), {count, RowsOfPadsDefinition(block, count, !request.conflicts)});
    const std::vector<GeneratedPin> pins = SymbolPins(request, share, s, &pad);
    const pl3::Point at = where(s, count);
    Tower* symbol = GeneratePlacedSymbol(block.design, found->second, at.x, at.y, pins);
    done = symbol != nullptr;
    ReleaseTower(&symbol);
  }
  for (auto& d : definitions) ReleaseTower(&d.second);
  return done;
}

// Symbols at random within the square: they may overlap each other.
bool InsertPads(const CurrentWindowData& block, const BoardRequest& request, Numbers& numbers, std::int32_t left,
                std::int32_t top, std::uint32_t side) {
  return InsertSymbols(block, request, [&](std::uint64_t, std::uint32_t count) {
    // The block of rows lies within the square where it can.
    const std::int64_t width = std::int64_t{std::min<std::uint32_t>(count, kPadsInRow)} * kPadPitch;
    const std::int64_t height = std::int64_t{(count - 1) / kPadsInRow} * kPadPitch;
    const auto reach = static_cast<std::uint32_t>(std::max<std::int64_t>(1, std::int64_t{side} - width));
    const auto rise = static_cast<std::uint32_t>(std::max<std::int64_t>(1, std::int64_t{side} - height));
    const std::int32_t x = left + numbers.Below(reach), y = top + numbers.Below(rise);
    return pl3::Point{x, y};
  });
}

// ---- A dense block: a grid array at the clearance limit ----------------------------------------
// Pads of 16 by 8 thou (a track 8 thou long, 4 thou either side), 24 thou
// apart across and 16 thou down: 8 thou of gap, the default rule's
// clearance, between each pad and its neighbours on both axes.
constexpr std::int32_t kDenseHalfLength = 4 * kThou;
constexpr std::int32_t kDenseHalfWidth = 4 * kThou;
constexpr std::int32_t kDenseOpening = 5 * kThou;
constexpr std::int32_t kDensePitchX = 24 * kThou;
constexpr std::int32_t kDensePitchY = 16 * kThou;
constexpr std::uint32_t kDenseSide = 16;  // a symbol's pads: 16 by 16
// How far the block stands right of the square.
constexpr std::int32_t kDenseGap = 200 * kThou;

struct DenseLayout {
  std::uint64_t symbols = 0, columns = 0, rows = 0;  // symbols, and the symbols across and down
  static DenseLayout Of(std::uint64_t pads) {
    DenseLayout l;
    l.symbols = (pads + kDenseSide * kDenseSide - 1) / (kDenseSide * kDenseSide);
    l.columns = static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(l.symbols))));
    l.rows = l.columns ? (l.symbols + l.columns - 1) / l.columns : 0;
    return l;
  }
  std::uint64_t Width() const { return columns * kDenseSide * static_cast<std::uint64_t>(kDensePitchX); }
  std::uint64_t Height() const { return rows * kDenseSide * static_cast<std::uint64_t>(kDensePitchY); }
};

Tower* DenseDefinition(const CurrentWindowData& block, std::uint32_t count) {
  return GridOfPadsDefinition(block, count, {kDenseSide, {kDensePitchX, kDensePitchY}, kDenseHalfLength,
                                             kDenseHalfWidth, kDenseOpening});
}

// The request's dense block, its first pad's centre at `corner`, the pads
// dealt to the nets after the request's other pads. False when the store is
// full.
bool InsertDenseBlock(const CurrentWindowData& block, const BoardRequest& request, pl3::Point corner) {
  if (request.dense == 0) return true;
  const DenseLayout layout = DenseLayout::Of(request.dense);
  const std::uint32_t whole = kDenseSide * kDenseSide;
  Tower* full = DenseDefinition(block, whole);
  Tower* last = nullptr;
  std::uint64_t pad = request.pads;
  bool done = full != nullptr;
  for (std::uint64_t s = 0; s < layout.symbols && done; ++s) {
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, request.dense - s * whole));
    if (count < whole) last = DenseDefinition(block, count);
    std::vector<GeneratedPin> pins(count);
    for (GeneratedPin& pin : pins) {
      if (request.nets)
        pin = {static_cast<std::uint32_t>(pad % request.nets + 1), static_cast<std::uint32_t>(pad / request.nets + 1)};
      ++pad;
    }
    const auto x = corner.x + static_cast<std::int32_t>(s % layout.columns * kDenseSide) * kDensePitchX;
    const auto y = corner.y + static_cast<std::int32_t>(s / layout.columns * kDenseSide) * kDensePitchY;
    Tower* symbol = GeneratePlacedSymbol(block.design, count < whole ? last : full, x, y, pins);
    done = symbol != nullptr;
    ReleaseTower(&symbol);
  }
  ReleaseTower(&last);
  ReleaseTower(&full);
  return done;
}

// The dense block's first pad right of a square whose right edge and top are given.
pl3::Point DenseCorner(std::int32_t right, std::int32_t top) {
  return {right + kDenseGap + kDensePitchX / 2, top + kDensePitchY / 2};
}

}  // namespace

CurrentWindowData* NewGeneratedBoard(std::uint32_t layers) {
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  if (!info) return nullptr;
  info->layerCount = layers;
  CurrentWindowData* block = CreatePCBData(nullptr, info);
  if (!block) return nullptr;
  // A board without its window's size lists opens with "Could not load new
  // size table!".
  if (!block->sizeTable) {
    const char* file = EditorSizeFilePath(block->editorKind);  // none here: the built-in sizes
    block->sizeTable = LoadSizeTableForEditor(block->editorKind, file ? file : "").release();
  }
  FixCreationDate(*block);
  return block;
}

namespace {

// The side of the square the items are scattered over: it grows with their
// number (and a pad's share of board is 64 tracks'), so a large board stays
// about as dense as a small one.
std::uint64_t SquareSide(const BoardRequest& r) {
  const double share = static_cast<double>(r.tracks) + 64.0 * static_cast<double>(r.pads);
  return (400 + static_cast<std::uint64_t>(std::sqrt(share)) * 4) * kUnit;
}
// How far the planes reach past the square.
constexpr std::int32_t kPlaneMargin = 20 * kUnit;

// The request's planes over the area and a little past it: the top layer's
// first, then the bottom's, then the inner layers'. False when the store is
// full.
bool InsertPlanes(const CurrentWindowData& block, const BoardRequest& request, const std::vector<std::uint8_t>& layers,
                  const pl3::Box& area) {
  const pl3::Box box{area.xmin - kPlaneMargin, area.ymin - kPlaneMargin, area.xmax + kPlaneMargin,
                     area.ymax + kPlaneMargin};
  std::vector<std::uint8_t> planeLayers{layers.front()};
  if (layers.size() > 1) planeLayers.push_back(layers.back());
  planeLayers.insert(planeLayers.end(), layers.begin() + 1, layers.end() - (layers.size() > 1 ? 1 : 0));
  for (std::uint64_t k = 0; k < request.planes && k < planeLayers.size(); ++k) {
    Tower* plane = GeneratePlane(block.design, planeLayers[k], box, 0);
    const bool stored = plane != nullptr;
    ReleaseTower(&plane);
    if (!stored) return false;
  }
  return true;
}

// ---- A board laid out as a designer's -----------------------------------------------------------
// The symbols stand on a grid of 100 thou squares, one pad a square; a pad's
// tracks and vias lie within its square and carry its net.

// The copper of a pad reaches at most this far from its centre on each
// axis, so that the copper of two pads is at least 20 thou apart.
constexpr std::int32_t kPadReach = 40 * kThou;
// The widest generated track's half width.
constexpr std::int32_t kMostHalfWidth = 4 * kUnit;

struct ShelfLayout {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> places;  // each symbol's top left square (column, row)
  std::uint64_t columns = 0, rows = 0;                             // the squares the symbols take
  // The side of the square the layout needs, in world units.
  std::uint64_t Side() const { return std::max(columns, rows) * static_cast<std::uint64_t>(kPadPitch); }
};

// The symbols in shelves, left to right and top to bottom, a free square
// between two symbols of a shelf; the shelves about as wide as the whole is
// tall.
ShelfLayout ShelveSymbols(const BoardRequest& request) {
  ShelfLayout layout;
  if (request.pads == 0) return layout;
  const PadShare share = PadShare::Of(request);
  const auto columnsOf = [&](std::uint64_t s) { return std::min<std::uint64_t>(share.DefinitionPads(s), kPadsInRow); };
  const auto rowsOf = [&](std::uint64_t s) { return (std::uint64_t{share.DefinitionPads(s)} + kPadsInRow - 1) / kPadsInRow; };
  double squares = 0;
  for (std::uint64_t s = 0; s < share.symbols; ++s) squares += static_cast<double>((columnsOf(s) + 1) * rowsOf(s));
  const std::uint64_t width = std::max<std::uint64_t>(kPadsInRow + 1, static_cast<std::uint64_t>(std::ceil(std::sqrt(squares))));
  layout.places.reserve(share.symbols);
  std::uint64_t x = 0, y = 0, shelf = 0;
  for (std::uint64_t s = 0; s < share.symbols; ++s) {
    if (x > 0 && x + columnsOf(s) > width) {
      y += shelf;
      x = shelf = 0;
    }
    layout.places.emplace_back(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    x += columnsOf(s) + 1;
    shelf = std::max(shelf, rowsOf(s));
    layout.columns = std::max(layout.columns, x);
  }
  layout.rows = y + shelf;
  return layout;
}

// A pad of the laid-out board: its centre and the net it carries.
struct LaidPad {
  pl3::Point at;
  GeneratedPin pin;
};

// The pads that carry a net, in placing order, where the layout puts them.
std::vector<LaidPad> LaidPads(const BoardRequest& request, const ShelfLayout& layout, pl3::Point origin) {
  std::vector<LaidPad> pads;
  const PadShare share = PadShare::Of(request);
  std::uint64_t pad = 0;
  for (std::uint64_t s = 0; s < share.symbols; ++s) {
    const std::vector<GeneratedPin> pins = SymbolPins(request, share, s, &pad);
    for (std::uint32_t k = 0; k < pins.size(); ++k) {
      const std::int32_t x = origin.x + static_cast<std::int32_t>(layout.places[s].first + k % kPadsInRow) * kPadPitch;
      const std::int32_t y = origin.y + static_cast<std::int32_t>(layout.places[s].second + k / kPadsInRow) * kPadPitch;
      pads.push_back({{x, y}, pins[k]});
    }
  }
  return pads;
}

// The i-th of n shared out: n / count each, one more for the first n % count.
std::uint64_t ShareOf(std::uint64_t n, std::uint64_t count, std::uint64_t i) {
  return n / count + (i < n % count ? 1 : 0);
}

// The corners of a pad's copper about its centre: the centre (where its
// via stands), then a ring of half side `a` entered from above; turned by
// `quarter` quarter turns.
pl3::Point RingCorner(pl3::Point centre, std::int32_t a, std::uint32_t corner, std::uint32_t quarter) {
  static constexpr std::int32_t kCorners[6][2] = {{0, 0}, {0, -1}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  std::int32_t x = kCorners[corner][0] * a, y = kCorners[corner][1] * a;
  for (std::uint32_t q = 0; q < quarter % 4; ++q) {
    const std::int32_t turned = -y;
    y = x;
    x = turned;
  }
  return {centre.x + x, centre.y + y};
}
// The six tracks of a pad on one layer: the stub from the centre up to the
// ring, then round the ring back to the stub.
constexpr std::uint32_t kPadTrackSlots = 6;
std::pair<std::uint32_t, std::uint32_t> SlotCorners(std::uint32_t slot) {
  return slot + 1 < kPadTrackSlots ? std::pair{slot, slot + 1} : std::pair{5u, 1u};
}

void SetNet(pl3::GraphicLayoutHead& head, const GeneratedPin& pin) {
  head.netIds[0] = pin.net;
  head.netIds[1] = pin.node;
}

bool GenerateLaidOutBoard(const CurrentWindowData& block, const BoardRequest& request, std::string* error) {
  Numbers numbers{request.seed};
  const std::vector<std::uint8_t> layers = CopperLayers(request.layers);
  const ShelfLayout layout = ShelveSymbols(request);
  const auto width = static_cast<std::int32_t>(layout.columns * kPadPitch);
  const auto height = static_cast<std::int32_t>(layout.rows * kPadPitch);
  const pl3::Point corner{kCentreX - width / 2, kCentreY - height / 2};
  // A square's pad stands at its middle.
  const std::vector<LaidPad> pads = LaidPads(request, layout, {corner.x + kPadPitch / 2, corner.y + kPadPitch / 2});
  HolePayload via;
  if (request.vias && !MakeRoutingVia(block, {0, 0}, &via)) {
    *error = "the board has no via size";
    return false;
  }
  const std::int32_t viaRadius = request.vias ? std::abs(via.hole.size2) : 0;
  const std::int32_t ring = std::max(kPadReach - std::max(kMostHalfWidth, viaRadius), 5 * kThou);
  // Each pad's turn of its ring, drawn before its tracks.
  const auto count = static_cast<std::uint64_t>(pads.size());
  for (std::uint64_t p = 0; p < count; ++p) {
    const auto quarter = static_cast<std::uint32_t>(numbers.Below(4));
    const bool hasVia = p < request.vias;
    const std::uint64_t tracks = ShareOf(request.tracks, count, p);
    for (std::uint64_t t = 0; t < tracks; ++t) {
      // Without a via the pad's tracks stay on its own layer.
      const std::uint8_t layer = hasVia ? layers[t % layers.size()] : Layer_Top;
      const std::uint64_t slot = (hasVia ? t / layers.size() : t) % kPadTrackSlots;
      const auto [from, to] = SlotCorners(static_cast<std::uint32_t>(slot));
      const std::int32_t halfWidth = (1 + numbers.Below(4)) * kUnit;
      pl3::TrackLayout track = MakeTrackRecord(layer, RingCorner(pads[p].at, ring, from, quarter),
                                               RingCorner(pads[p].at, ring, to, quarter), halfWidth);
      SetNet(track.head, pads[p].pin);
      if (!Insert(block, Type_Track, track)) return StoreFull(error);
    }
  }
  // A pad's via (the first pads have one each) stands on it.
  for (std::uint64_t p = 0; p < count && p < request.vias; ++p) {
    via.hole.centreX = pads[p].at.x;
    via.hole.centreY = pads[p].at.y;
    SetNet(via.hole.head, pads[p].pin);
    if (!Insert(block, Type_Hole, via)) return StoreFull(error);
  }
  if (!InsertSymbols(block, request, [&](std::uint64_t s, std::uint32_t) {
        return pl3::Point{corner.x + static_cast<std::int32_t>(layout.places[s].first) * kPadPitch + kPadPitch / 2,
                          corner.y + static_cast<std::int32_t>(layout.places[s].second) * kPadPitch + kPadPitch / 2};
      }))
    return StoreFull(error);
  if (!InsertDenseBlock(block, request, DenseCorner(corner.x + width, corner.y))) return StoreFull(error);
  return InsertPlanes(block, request, layers, {corner.x, corner.y, corner.x + width, corner.y + height}) ||
         StoreFull(error);
}

bool LaidOut(const BoardRequest& r) { return r.nets > 0 && !r.conflicts; }

}  // namespace

std::string BoardRequestProblem(const BoardRequest& r) {
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  if (r.tracks > kMaxGeneratedTracks || r.vias > kMaxGeneratedVias || r.pads > kMaxGeneratedPads ||
      r.layers > kMaxGeneratedLayers || r.nets > kMaxGeneratedNets)
    return "the board asked for is larger than a generated board may be";
  if (r.layers < 1) return "a board needs one copper layer or more";
  if (r.planes > r.layers)
    return n(r.planes) + " planes asked for on " + n(r.layers) + " copper layers: at most one plane a layer";
  if (r.symbols > r.pads)
    return n(r.symbols) + " placed symbols asked for with " + n(r.pads) + " pads: each symbol needs a pad";
  if (r.symbols && (r.pads + r.symbols - 1) / r.symbols > kMaxPadsInGeneratedSymbol)
    return n(r.pads) + " pads over " + n(r.symbols) + " placed symbols: at most " + n(kMaxPadsInGeneratedSymbol) +
           " pads a symbol";
  if (r.dense > kMaxGeneratedDensePads) return "the dense block asked for is larger than a generated one may be";
  if (r.nets && r.pads + r.dense < 2 * r.nets)
    return n(r.nets) + " nets asked for with " + n(r.pads + r.dense) + " pads: each net needs two pads";
  // Two vias in one square would stand closer than "Drills Too Close" allows.
  if (LaidOut(r) && r.vias > r.pads)
    return n(r.vias) + " vias asked for with " + n(r.pads) +
           " pads: a board with nets has room for one via a pad (--conflicts scatters them)";
  // Coordinates below 0 or past twice the middle are off the world.
  const std::uint64_t half = static_cast<std::uint64_t>(kCentreX) - kPlaneMargin;
  if (LaidOut(r) && ShelveSymbols(r).Side() / 2 > half)
    return n(r.pads) + " pads in placed symbols, each in a square of 100 thou, would spread the board past the edge "
                       "of the world";
  if (!LaidOut(r) && SquareSide(r) / 2 > half)
    return n(r.tracks) + " tracks and " + n(r.pads) +
           " pads would spread the board past the edge of the world (a pad takes the room of 64 tracks)";
  // The dense block stands right of the square, from its top down.
  const std::uint64_t squareHalf = LaidOut(r) ? ShelveSymbols(r).Side() / 2 : SquareSide(r) / 2;
  const DenseLayout dense = DenseLayout::Of(r.dense);
  if (r.dense && (squareHalf + kDenseGap + dense.Width() > half || dense.Height() > squareHalf + half))
    return n(r.dense) + " pads in a dense block would spread the board past the edge of the world";
  return {};
}

BoardRequest RealisticBoardRequest(std::uint64_t items, std::uint64_t seed) {
  BoardRequest r;
  r.tracks = items * 8 / 10;
  r.vias = items / 10;
  r.pads = items / 10;
  r.planes = 2;
  r.layers = 4;
  r.nets = items / 100;
  r.seed = seed;
  return r;
}

namespace {

bool GenerateScatteredBoard(const CurrentWindowData& block, const BoardRequest& request, std::string* error) {
  Numbers numbers{request.seed};
  const std::vector<std::uint8_t> layers = CopperLayers(request.layers);
  // Short tracks over the square, which lies inside the world's coordinates.
  const auto side = static_cast<std::uint32_t>(SquareSide(request));
  const std::int32_t left = kCentreX - static_cast<std::int32_t>(side / 2);
  const std::int32_t top = kCentreY - static_cast<std::int32_t>(side / 2);
  for (std::uint64_t i = 0; i < request.tracks; ++i) {
    // The numbers are drawn in this order, so the same seed gives the same board.
    const std::uint8_t layer = layers[numbers.Next() % layers.size()];
    const pl3::Point from{left + numbers.Below(side), top + numbers.Below(side)};
    const bool across = numbers.Next() & 1;
    const std::int32_t length = (10 + numbers.Below(60)) * kUnit;
    const std::int32_t halfWidth = (1 + numbers.Below(4)) * kUnit;
    const pl3::Point to{across ? from.x + length : from.x, across ? from.y : from.y + length};
    if (!Insert(block, Type_Track, MakeTrackRecord(layer, from, to, halfWidth))) return StoreFull(error);
  }
  for (std::uint64_t i = 0; i < request.vias; ++i) {
    HolePayload via;
    const pl3::Point at{left + numbers.Below(side), top + numbers.Below(side)};
    if (!MakeRoutingVia(block, at, &via)) {
      *error = "the board has no via size";
      return false;
    }
    if (!Insert(block, Type_Hole, via)) return StoreFull(error);
  }
  if (!InsertPads(block, request, numbers, left, top, side)) return StoreFull(error);
  if (!InsertDenseBlock(block, request, DenseCorner(left + static_cast<std::int32_t>(side), top))) return StoreFull(error);
  return InsertPlanes(block, request, layers,
                      {left, top, left + static_cast<std::int32_t>(side), top + static_cast<std::int32_t>(side)}) ||
         StoreFull(error);
}

}  // namespace

bool GenerateBoardItems(const CurrentWindowData& block, const BoardRequest& request, std::string* error) {
  if (std::string problem = BoardRequestProblem(request); !problem.empty()) {
    *error = std::move(problem);
    return false;
  }
  return LaidOut(request) ? GenerateLaidOutBoard(block, request, error) : GenerateScatteredBoard(block, request, error);
}

// ---- Placed pads and their nets ----------------------------------------------------------------

namespace {

// The entities a stack is built of, released when the build ends.
struct MadeTowers {
  std::vector<Tower*> towers;
  Tower* Add(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
    towers.push_back(InsertEntity(parent, size, code, data));
    return towers.back();
  }
  ~MadeTowers() {
    for (Tower*& t : towers) ReleaseTower(&t);
  }
};

// A pad-stack definition whose copper reaches `reach` from its origin.
Tower* NewPadStack(const Tower* definition, std::int32_t reach, bool surface, MadeTowers& made) {
  Tower* stack = InsertEntity(definition, 0, Type_PadStackDefinition, nullptr);
  std::uint8_t stackInfo[28] = {};
  stackInfo[0] = surface ? 0x1 : 0;  // single-sided: a surface pad
  std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  made.Add(stack, Type_PadStackDefinitionInfo, stackInfo, sizeof stackInfo);
  const OriginPayload origin{0, 0, 0, 0};
  made.Add(stack, Type_Origin, &origin, sizeof origin);
  const pl3::Box box{-reach, -reach, reach, reach};
  made.Add(stack, Type_BoundingBox, &box, sizeof box);
  return stack;
}

// One layer of a stack: a shape holding the record, on the layer (with
// flags kPadLayerAllInner: on every inner layer).
template <typename Record>
void AddStackLayer(const Tower* stack, std::uint8_t layer, std::uint8_t flags, std::uint16_t code, const Record& copper,
                   MadeTowers& made) {
  Tower* shape = made.Add(stack, Type_ShapeDefinition, nullptr, 0);
  made.Add(shape, code, &copper, sizeof copper);
  std::uint8_t entry[44] = {};
  entry[4] = layer;
  entry[6] = flags;
  const std::uint32_t shapeRef = RefOf(shape);
  std::memcpy(entry + 8, &shapeRef, 4);
  std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  made.Add(stack, Type_PadStackLayerInfo, entry, sizeof entry);
}

}  // namespace

namespace {

// A through pad's solder resist openings, as a designer makes them: the
// opening's record on the top and the bottom resist layers.
template <typename Record>
void AddResistOpenings(const Tower* stack, std::uint16_t code, Record opening, MadeTowers& made) {
  for (std::uint8_t layer : {Layer_TopSolderResist, Layer_BottomSolderResist}) {
    opening.head.layer = layer;
    AddStackLayer(stack, layer, 0, code, opening, made);
  }
}

// A stack whose copper is a top-layer track; with an opening (not 0, a
// through pad's) a track of that half width on both resist layers too. The
// stack's box holds all of it.
Tower* TrackPadStack(const Tower* definition, std::int32_t halfLength, std::int32_t width, bool surface,
                     std::int32_t opening) {
  MadeTowers made;
  Tower* stack = NewPadStack(definition, halfLength + std::max(width / 2, opening), surface, made);
  const auto track = [&](std::uint8_t layer, std::int32_t halfWidth) {
    return MakeTrackRecord(layer, {-halfLength, 0}, {halfLength, 0}, halfWidth);
  };
  AddStackLayer(stack, Layer_Top, 0, Type_Track, track(Layer_Top, width), made);
  if (opening != 0) AddResistOpenings(stack, Type_Track, track(Layer_TopSolderResist, opening), made);
  return stack;
}

// A round through stack; with an opening (not 0) a disc of that radius on
// the top and bottom solder resist layers too. The stack's box holds all of it.
Tower* RoundPadStack(const Tower* definition, std::int32_t radius, std::int32_t opening) {
  MadeTowers made;
  Tower* stack = NewPadStack(definition, std::max(radius, opening), false, made);
  pl3::CircleLayout disc{};
  disc.head.transform = pl3::kIdentityTransform;
  disc.size = radius;
  for (std::uint8_t layer : {std::uint8_t{Layer_Top}, std::uint8_t{Layer_Bottom}}) {
    disc.head.layer = layer;
    AddStackLayer(stack, layer, 0, Type_Circle, disc, made);
  }
  disc.head.layer = 2;
  AddStackLayer(stack, 2, kPadLayerAllInner, Type_Circle, disc, made);
  if (opening == 0) return stack;
  disc.size = opening;
  AddResistOpenings(stack, Type_Circle, disc, made);
  return stack;
}

}  // namespace

Tower* GeneratePadStack(const Tower* definition, std::int32_t halfLength, std::int32_t width, bool surface) {
  return TrackPadStack(definition, halfLength, width, surface, 0);
}

Tower* GenerateResistedPadStack(const Tower* definition, std::int32_t halfLength, std::int32_t width,
                                std::int32_t opening) {
  return TrackPadStack(definition, halfLength, width, false, opening);
}

Tower* GenerateRoundPadStack(const Tower* definition, std::int32_t radius) {
  return RoundPadStack(definition, radius, 0);
}

Tower* GenerateResistedRoundPadStack(const Tower* definition, std::int32_t radius, std::int32_t opening) {
  return RoundPadStack(definition, radius, opening);
}

Tower* GeneratePad(const Tower* definition, const Tower* stack, std::uint32_t xref, pl3::Point at) {
  Tower* pad = InsertEntity(definition, 0, Type_PadStackInstanceHier, nullptr);
  std::uint8_t padInfo[36] = {};
  const std::uint32_t stackRef = RefOf(stack);
  std::memcpy(padInfo + 4, &xref, 4);
  std::memcpy(padInfo + 8, &stackRef, 4);
  const pl3::Transform placed = Shift(at.x, at.y);
  std::memcpy(padInfo + 12, &placed, sizeof placed);
  Tower* info = InsertEntity(pad, sizeof padInfo, Type_PadStackInfo, padInfo);
  ReleaseTower(&info);
  return pad;
}

Tower* GeneratePadDefinition(const Tower* design, const std::vector<pl3::Point>& pads, bool surface) {
  Tower* definition = InsertEntity(design, 0, Type_SymbolDefinition, nullptr);
  Tower* stack = GeneratePadStack(definition, 10000, 20000, surface);
  for (std::size_t k = 0; k < pads.size(); ++k) {
    Tower* pad = GeneratePad(definition, stack, static_cast<std::uint32_t>(k + 1), pads[k]);
    ReleaseTower(&pad);
  }
  ReleaseTower(&stack);
  return definition;
}

Tower* GenerateRoundPadDefinition(const Tower* design, const std::vector<pl3::Point>& pads, std::int32_t radius) {
  Tower* definition = InsertEntity(design, 0, Type_SymbolDefinition, nullptr);
  Tower* stack = GenerateRoundPadStack(definition, radius);
  for (std::size_t k = 0; k < pads.size(); ++k) {
    Tower* pad = GeneratePad(definition, stack, static_cast<std::uint32_t>(k + 1), pads[k]);
    ReleaseTower(&pad);
  }
  ReleaseTower(&stack);
  return definition;
}

Tower* GeneratePlacedSymbol(const Tower* design, const Tower* definition, std::int32_t tx, std::int32_t ty,
                            const std::vector<GeneratedPin>& pins) {
  Tower* instance = InsertEntity(design, 0, Type_SymbolInstance, nullptr);
  const std::uint32_t info[2] = {0, RefOf(definition)};
  const pl3::Transform at = Shift(tx, ty);
  for (Tower* t : {InsertEntity(instance, sizeof info, Type_SymbolInstanceInfo, info),
                   InsertEntity(instance, sizeof at, Type_Transform, &at)}) {
    ReleaseTower(&t);
  }
  for (std::size_t k = 0; k < pins.size(); ++k) {
    PadStackInstanceInfo pin{};
    pin.xref = static_cast<std::uint32_t>(k + 1);
    pin.netIds[0] = pins[k].net;
    pin.netIds[1] = pins[k].node;
    Tower* t = InsertEntity(instance, sizeof pin, Type_PadStackInstanceInfo, &pin);
    ReleaseTower(&t);
  }
  return instance;
}

Tower* GenerateNet(const Tower* netlist, std::uint32_t id, const char* name, std::uint32_t nodes, std::uint32_t flags) {
  Tower* net = InsertEntity(netlist, 0, Type_Net, nullptr);
  const std::uint32_t info[2] = {id, flags};
  Tower* made[2] = {InsertEntity(net, sizeof info, Type_NetInfo, info),
                    InsertEntity(net, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_NetName, name)};
  for (Tower*& t : made) ReleaseTower(&t);
  for (std::uint32_t k = 1; k <= nodes; ++k) {
    Tower* hier = InsertEntity(net, 0, Type_SubNetHier, nullptr);
    Tower* xref = InsertEntity(hier, sizeof k, Type_Xref, &k);
    ReleaseTower(&xref);
    ReleaseTower(&hier);
  }
  return net;
}

Tower* GeneratePlane(const Tower* design, std::uint8_t layer, const pl3::Box& box, std::uint32_t net) {
  return GenerateBoxPolygon(design, Type_Plane, layer, box, net);
}

Tower* GenerateBoxPolygon(const Tower* design, std::uint16_t code, std::uint8_t layer, const pl3::Box& box,
                          std::uint32_t net) {
  const pl3::Point corners[4] = {{box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
  std::vector<std::uint8_t> bytes(PolygonStoredSize(4), 0);
  auto* polygon = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
  polygon->head.layer = layer;
  polygon->head.netIds[0] = net;
  polygon->head.transform = pl3::kIdentityTransform;
  polygon->count = 4;
  polygon->extra[0] = {box.xmin, box.ymin};
  polygon->extra[1] = {box.xmax, box.ymax};
  std::memcpy(pl3::PolygonPoints(polygon), corners, sizeof corners);
  const std::uint8_t triangles[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(pl3::PolygonTriangles(polygon), triangles, sizeof triangles);
  return InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), code, bytes.data());
}

// ---- A routed net --------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kRoutedColumns = 20;
constexpr std::int32_t kRoutedPitch = 100 * kUnit;
constexpr std::int32_t kRoutedZig = kRoutedPitch / 8;
constexpr std::int32_t kRoutedPadRadius = 12 * kUnit;
constexpr std::int32_t kRoutedViaRadius = 6 * kUnit;
constexpr std::int32_t kRoutedTrackHalfWidth = 2 * kUnit;

HolePayload Drill(pl3::Point at, std::int32_t drill, std::int32_t pad, std::uint8_t flags, std::uint8_t last) {
  HolePayload h{};
  h.hole.head.layer = Layer_Top;
  h.hole.head.spare = last;
  h.hole.head.transform = pl3::kIdentityTransform;
  h.hole.flags = flags;
  h.hole.size1 = drill;
  h.hole.size2 = pad;
  h.hole.centreX = at.x;
  h.hole.centreY = at.y;
  return h;
}

// A definition of one round pad "1" at its origin: a copper disc on each of
// the layers, plated through.
Tower* RoundPadDefinition(const Tower* design, const std::vector<std::uint8_t>& layers) {
  Tower* definition = InsertEntity(design, 0, Type_SymbolDefinition, nullptr);
  Tower* stack = InsertEntity(definition, 0, Type_PadStackDefinition, nullptr);
  std::uint8_t stackInfo[28] = {};
  std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  std::vector<Tower*> made;
  made.push_back(InsertEntity(stack, sizeof stackInfo, Type_PadStackDefinitionInfo, stackInfo));
  const OriginPayload origin{0, 0, 0, 0};
  made.push_back(InsertEntity(stack, sizeof origin, Type_Origin, &origin));
  const pl3::Box box{-kRoutedPadRadius, -kRoutedPadRadius, kRoutedPadRadius, kRoutedPadRadius};
  made.push_back(InsertEntity(stack, sizeof box, Type_BoundingBox, &box));
  const HolePayload drill = Drill({0, 0}, kRoutedPadRadius / 3, kRoutedPadRadius / 3, kHolePlated, Layer_Bottom);
  made.push_back(InsertEntity(stack, sizeof drill, Type_Hole, &drill));
  for (const std::uint8_t layer : layers) {
    Tower* shape = InsertEntity(stack, 0, Type_ShapeDefinition, nullptr);
    CirclePayload disc{};
    disc.head.layer = layer;
    disc.head.transform = pl3::kIdentityTransform;
    disc.size = kRoutedPadRadius;
    made.push_back(InsertEntity(shape, sizeof disc, Type_Circle, &disc));
    std::uint8_t entry[44] = {};
    entry[4] = layer;
    const std::uint32_t shapeRef = RefOf(shape);
    std::memcpy(entry + 8, &shapeRef, 4);
    std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
    made.push_back(InsertEntity(stack, sizeof entry, Type_PadStackLayerInfo, entry));
    made.push_back(shape);
  }
  Tower* pad = GeneratePad(definition, stack, 1, {0, 0});
  SetPadLabel(pad, "1");
  made.push_back(pad);
  made.push_back(stack);
  for (Tower*& t : made) ReleaseTower(&t);
  return definition;
}

// The zig-zag from p to q of `count` tracks: the first half on layer a, the
// rest on b, a via between them when they differ.
bool InsertZigZag(const CurrentWindowData& block, pl3::Point p, pl3::Point q, std::uint32_t count, std::uint8_t a,
                  std::uint8_t b, RoutedNet* net) {
  const double dx = q.x - p.x, dy = q.y - p.y, length = std::sqrt(dx * dx + dy * dy);
  const double nx = -dy / length * kRoutedZig, ny = dx / length * kRoutedZig;
  const std::uint32_t half = count / 2;
  const auto corner = [&](std::uint32_t i) {
    const double side = (i == 0 || i == half || i == count) ? 0.0 : (i % 2 ? 1.0 : -1.0);
    return pl3::Point{static_cast<std::int32_t>(p.x + dx * i / count + nx * side),
                      static_cast<std::int32_t>(p.y + dy * i / count + ny * side)};
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!Insert(block, Type_Track, MakeTrackRecord(i < half ? a : b, corner(i), corner(i + 1), kRoutedTrackHalfWidth)))
      return false;
    ++net->segments;
  }
  if (a == b) return true;
  ++net->vias;
  return Insert(block, Type_Hole, Drill(corner(half), kRoutedViaRadius / 2, kRoutedViaRadius, kHoleIsVia, Layer_Bottom));
}

}  // namespace

bool GenerateRoutedNet(const CurrentWindowData& block, const RoutedNetRequest& request, RoutedNet* net,
                       std::string* error) {
  *net = RoutedNet{};
  const std::uint32_t copper = CountCopperLayersOf(block.layerTable);
  const std::uint32_t rows = (request.pads + kRoutedColumns - 1) / kRoutedColumns;
  // Each pad joins the next in its row and the one below it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> joins;
  for (std::uint32_t i = 0; i < request.pads; ++i) {
    if ((i + 1) % kRoutedColumns != 0 && i + 1 < request.pads) joins.emplace_back(i, i + 1);
    if (i + kRoutedColumns < request.pads) joins.emplace_back(i, i + kRoutedColumns);
  }
  if (copper == 0 || request.pads > 100'000 || joins.empty() || request.segments < 2 * joins.size() ||
      request.segments > kMaxGeneratedTracks) {
    *error = "a routed net needs copper layers and two tracks or more for each pair of neighbouring pads";
    return false;
  }
  const std::vector<std::uint8_t> layers = CopperLayers(copper);
  Tower* definition = RoundPadDefinition(block.design, layers);
  Tower* netlist = InsertEntity(block.design, 0, Type_NetHierGroup, nullptr);
  Tower* netRecord = GenerateNet(netlist, 1, "ROUTED", request.pads, 0);
  const std::int32_t left = kCentreX - static_cast<std::int32_t>(kRoutedColumns - 1) * kRoutedPitch / 2;
  const std::int32_t top = kCentreY - static_cast<std::int32_t>(rows - 1) * kRoutedPitch / 2;
  for (std::uint32_t i = 0; i < request.pads; ++i) {
    const pl3::Point at{left + static_cast<std::int32_t>(i % kRoutedColumns) * kRoutedPitch,
                        top + static_cast<std::int32_t>(i / kRoutedColumns) * kRoutedPitch};
    net->pads.push_back(at);
    Tower* instance = GeneratePlacedSymbol(block.design, definition, at.x, at.y, {{1, i + 1}});
    Tower* group = InsertEntity(instance, 0, Type_Designator, nullptr);
    char designator[16];
    std::snprintf(designator, sizeof designator, "P%u", i + 1);
    SetDesignatorText(group, designator);
    ReleaseTower(&group);
    ReleaseTower(&instance);
  }
  for (Tower** t : {&definition, &netlist, &netRecord}) ReleaseTower(t);
  Numbers numbers{request.seed};
  const auto per = static_cast<std::uint32_t>(request.segments / joins.size());
  const auto extra = static_cast<std::uint32_t>(request.segments % joins.size());
  for (std::size_t j = 0; j < joins.size(); ++j) {
    const std::uint8_t a = layers[numbers.Next() % layers.size()];
    const std::uint8_t b = layers[numbers.Next() % layers.size()];
    const std::uint32_t count = per + (j < extra ? 1 : 0);
    if (!InsertZigZag(block, net->pads[joins[j].first], net->pads[joins[j].second], count, a, b, net)) {
      *error = "the store is full";
      return false;
    }
  }
  return true;
}
