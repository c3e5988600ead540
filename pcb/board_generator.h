// Boards of any sensible size made up for trying the editor on: short tracks
// and routing vias scattered over a square about the middle of the world,
// the same records for the same seed on every machine. The generator tool
// (pl3_projectgen board), the benchmarks and the fuzz seeds all make their
// boards here.
#pragma once
#include <cstdint>
#include <string>

struct CurrentWindowData;

// What a generated board may hold: far more than any real board, and still a
// few hundred megabytes of memory at most.
constexpr std::uint64_t kMaxGeneratedTracks = 2'000'000;
constexpr std::uint64_t kMaxGeneratedVias = 500'000;
constexpr std::uint64_t kMaxGeneratedLayers = 32;

struct BoardRequest {
  std::uint64_t tracks = 0;
  std::uint64_t vias = 0;
  std::uint64_t layers = 2;  // copper layers, 1 to kMaxGeneratedLayers
  std::uint64_t seed = 1;
};

// A new board as New PCB makes it with `layers` copper layers, its window's
// size lists loaded (a saved board keeps them with its view) and its creation
// date fixed, so that two runs write the same bytes. The program's start-up
// (InitialiseApplication) must have run. Null when no board could be made.
CurrentWindowData* NewGeneratedBoard(std::uint32_t layers);

// Inserts the request's tracks, then its vias, into the board of `block`,
// spread over the copper layers the request names (at most the board's).
// False, with the reason in `error`, when the board has no via size for the
// vias asked for or the request is out of range; the tracks made before stay.
bool GenerateBoardItems(const CurrentWindowData& block, const BoardRequest& request, std::string* error);
