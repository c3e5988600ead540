// Boards of any sensible size made up for trying the editor on: short tracks
// and routing vias about the middle of the world, the same records for the
// same seed on every machine. A board with a netlist is laid out as a
// designer's is: its copper belongs to the pads it joins; one without is
// scattered. The generator tool
// (pl3_projectgen board), the benchmarks and the fuzz seeds all make their
// boards here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"

struct CurrentWindowData;
struct Tower;

// What a generated board may hold: far more than any real board, and still a
// few hundred megabytes of memory at most. Tracks and pads together are held
// further to the room the world's coordinates give the square they are
// scattered over (a pad takes the room of 64 tracks: about 60,000 pads alone).
constexpr std::uint64_t kMaxGeneratedTracks = 2'000'000;
constexpr std::uint64_t kMaxGeneratedVias = 500'000;
constexpr std::uint64_t kMaxGeneratedLayers = 32;
constexpr std::uint64_t kMaxGeneratedPads = 500'000;
// A placed symbol of a generated board holds at most this many pads (32 rows
// of eight: a large grid array), so that it fits on the board.
constexpr std::uint64_t kMaxPadsInGeneratedSymbol = 256;
// Every net of a generated netlist joins two pads or more.
constexpr std::uint64_t kMaxGeneratedNets = kMaxGeneratedPads / 2;
// The most pads of a dense block (about 5 by 7 inches).
constexpr std::uint64_t kMaxGeneratedDensePads = 100'000;

struct BoardRequest {
  std::uint64_t tracks = 0;
  std::uint64_t vias = 0;
  std::uint64_t layers = 2;  // copper layers, 1 to kMaxGeneratedLayers
  std::uint64_t seed = 1;
  // Top-layer through pads, 60 by 30 thou in rows of eight at 100 thou, each
  // row a placed symbol of one definition; the square grows with them. Each
  // opens the solder resist on both sides, 2.5 thou past its copper (but
  // with `conflicts`, below: the muddle's pads have no openings).
  std::uint64_t pads = 0;
  // Planes over the whole square: the top layer's first, then the bottom's,
  // then the inner layers' (at most one a layer).
  std::uint64_t planes = 0;
  // The placed symbols the pads are shared over, one definition for each
  // number of pads a symbol holds (the first pads % symbols hold one more),
  // its pads in rows of eight. 0: rows of eight, each row a symbol, as above.
  std::uint64_t symbols = 0;
  // Nets "N1", "N2", ... of a netlist the pads are dealt to in placing order
  // (pad i on net i % nets + 1, its node i / nets + 1). 0: no netlist and
  // pads on no net.
  //
  // With nets, the placed symbols stand apart on a 100 thou grid, and each
  // pad's share of the tracks and vias is drawn within its own square of the
  // grid (a via at the pad, a ring of tracks round it on each copper layer),
  // carrying the pad's net: no copper touches two nets, and copper of
  // different nets stays at least 20 thou apart. Such a board has room for
  // one via a pad (the first pads get them); a pad without a via gets its
  // tracks on the top layer. Without nets, or with `conflicts`,
  // the tracks and vias carry no net and are scattered over the square at
  // random, crossing each other and the pads (which are placed at random),
  // as a board in the middle of a muddle would be. The planes carry no net.
  std::uint64_t nets = 0;
  bool conflicts = false;
  // A grid array packed at the clearance limit beside the square, as copper
  // is under a large ball grid array: this many small top-layer through pads
  // (16 by 8 thou) in placed symbols of 16 by 16 pads, laid edge to edge, each
  // pad 8 thou (the default rule's clearance) from its neighbours on either
  // axis. With nets the block's pads are dealt to them after the other pads,
  // so neighbours carry different nets; without, they carry none.
  std::uint64_t dense = 0;
};

// Why the request cannot be generated, in a sentence; empty when it can.
std::string BoardRequestProblem(const BoardRequest& request);

// The realistic board the benchmarks time: of `items` items, 80% tracks, 10%
// routing vias and 10% pads in placed symbols (rows of eight) over four copper
// layers, two planes, and one net per 100 items with the pads dealt to them.
BoardRequest RealisticBoardRequest(std::uint64_t items, std::uint64_t seed);

// A new board as New PCB makes it with `layers` copper layers, its window's
// size lists loaded (a saved board keeps them with its view) and its creation
// date fixed, so that two runs write the same bytes. The program's start-up
// (InitialiseApplication) must have run. Null when no board could be made.
CurrentWindowData* NewGeneratedBoard(std::uint32_t layers);

// Inserts the request's tracks, then its vias, its pads and its planes, into
// the board of `block`, spread over the copper layers the request names (at
// most the board's).
// False, with the reason in `error`, when the board has no via size for the
// vias asked for or the request is out of range (BoardRequestProblem, checked
// before anything is made); the tracks made before a full store stay.
bool GenerateBoardItems(const CurrentWindowData& block, const BoardRequest& request, std::string* error);

// ---- Placed pads and their nets ------------------------------------------------------------------
// Symbols whose pads carry the nets of a netlist, for the ratsnest's tests
// and benchmarks. Each returns a new Tower the caller releases.

// The net id and node id a placed pad carries (0, 0: none).
struct GeneratedPin {
  std::uint32_t net;
  std::uint32_t node;
};
// A pad stack under the symbol definition whose copper is a top-layer track
// from (-halfLength, 0) to (halfLength, 0), `width` its half width, its box
// reaching halfLength + width / 2 from the origin: a through pad, or a
// first-side surface pad when `surface`.
Tower* GeneratePadStack(const Tower* definition, std::int32_t halfLength, std::int32_t width, bool surface = false);
// The same through pad with its solder resist openings, as a designer makes
// it: a track of the opening's half width over the copper's on the top and
// the bottom resist layers (34 and 35), the box holding the opening.
Tower* GenerateResistedPadStack(const Tower* definition, std::int32_t halfLength, std::int32_t width,
                                std::int32_t opening);
// A through pad stack whose copper is a disc of the radius about its origin
// on the top and bottom layers and on every inner layer.
Tower* GenerateRoundPadStack(const Tower* definition, std::int32_t radius);
// The same with its solder resist openings, as a designer makes a through
// pad: a disc of the opening's radius on the top and the bottom resist
// layers (34 and 35).
Tower* GenerateResistedRoundPadStack(const Tower* definition, std::int32_t radius, std::int32_t opening);
// A pad of the definition with that Xref, drawn by the stack, placed at `at`.
Tower* GeneratePad(const Tower* definition, const Tower* stack, std::uint32_t xref, pl3::Point at);
// A symbol definition under the design with one pad per point (Xref 1, 2,
// ... in order) whose copper is a short top-layer track: through pads, or
// first-side surface pads when `surface`.
Tower* GeneratePadDefinition(const Tower* design, const std::vector<pl3::Point>& pads, bool surface = false);
// The same with round through pads of the radius.
Tower* GenerateRoundPadDefinition(const Tower* design, const std::vector<pl3::Point>& pads, std::int32_t radius);
// An instance of the definition at (tx, ty) whose pad k carries pins[k].
Tower* GeneratePlacedSymbol(const Tower* design, const Tower* definition, std::int32_t tx, std::int32_t ty,
                            const std::vector<GeneratedPin>& pins);
// A net under the netlist (a Net Hier Group) with `nodes` nodes (Xref 1 to
// nodes) and the Net Info flags.
Tower* GenerateNet(const Tower* netlist, std::uint32_t id, const char* name, std::uint32_t nodes,
                   std::uint32_t flags = 0x10);

// A plane of the net (0: none) over the box on the layer, directly under the
// design: four corners, its box and two triangles. Null when the store is full.
Tower* GeneratePlane(const Tower* design, std::uint8_t layer, const pl3::Box& box, std::uint32_t net);
// The same polygon stored as another polygon item (a keepout: 41, ...).
Tower* GenerateBoxPolygon(const Tower* design, std::uint16_t code, std::uint8_t layer, const pl3::Box& box,
                          std::uint32_t net);
// ---- A routed net --------------------------------------------------------------------------------
// One net of many pads joined by tracks and vias over every copper layer of
// a board, for the trace length report's benchmark and screen check.

struct RoutedNetRequest {
  std::uint32_t pads = 200;       // placed in rows of 20
  std::uint32_t segments = 3000;  // tracks, shared out over the joins of neighbouring pads
  std::uint64_t seed = 1;
};
struct RoutedNet {
  std::vector<pl3::Point> pads;  // the pad centres, in placing order
  std::uint32_t segments = 0;
  std::uint32_t vias = 0;
};
// Net 1 "ROUTED" of a new netlist: placed symbols "P1", "P2", ... of one
// round through-hole pad "1" with copper on every copper layer of the board,
// each pad joined to its right and lower neighbours by a zig-zag of tracks on
// one copper layer to a via halfway and on another from there (both drawn at
// random; no via when they are the same). False, with the reason, when the
// request leaves fewer than two tracks a join or the board has no copper.
bool GenerateRoutedNet(const CurrentWindowData& block, const RoutedNetRequest& request, RoutedNet* net,
                       std::string* error);
