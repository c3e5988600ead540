// The image decoder as a user meets it, in wall time (the decoder is a
// program of its own: its work is not this process's):
//
// ChooseBitmap: "Browse..." of the bitmap import choosing a 1200 x 900 PNG
// (LoadBitmapImportFile), again and again as later imports do (Arg 0), and
// as the first image of a session, the decoder started for it (Arg 1).
// ChooseBitmapAndOk: the same choice followed by OK's load of the chosen
// image as one bit a pixel (LoadChosenBitmap).
// DecodeInThisProcess: the decoder's own code decoding the same file in
// this process (the image library loaded here), the floor both stand on.
// SceneTiles: the 32 stored tiles of the 1,000-item board's 3D scene decoded
// as a scene read from a file has them (DecodeImageBytesEach), against the
// same tiles decoded in this process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "bench/drc/realistic_board.h"
#include "objects/type_codes.h"
#include "output/bitmap_import.h"
#include "output/scene3d.h"
#include "platform/image_decoder_process.h"
#include "platform/image_decoding.h"
#include "platform/image_files.h"
#include "store/node_pool.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

namespace {

constexpr int kWidth = 1200, kHeight = 900;

// A drawing-like picture: white, with black bars and a grey ramp.
std::string MakePicturePng() {
  std::vector<std::uint32_t> pixels(std::size_t{kWidth} * kHeight, 0xFFFFFF);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t& p = pixels[static_cast<std::size_t>(y) * kWidth + x];
      if ((x / 40) % 3 == 0 && (y / 30) % 2 == 0) p = 0;
      if (y > 700) p = 0x010101u * static_cast<std::uint32_t>(x * 255 / kWidth);
    }
  std::vector<std::uint8_t> png;
  pl3::EncodePngBytes(pixels.data(), kWidth, kHeight, kWidth, png);
  return std::string(png.begin(), png.end());
}

const std::string& PicturePath() {
  static const std::string path = [] {
    const std::string file = "/tmp/pl3_image_decoder_bench_" + std::to_string(getpid()) + ".png";
    std::ofstream(file, std::ios::binary) << MakePicturePng();
    return file;
  }();
  return path;
}

// The image library loaded in this process for the decoder's own code (the
// list of formats loads it).
bool BindLibraryHere() {
  static const bool bound = !pl3::ReadableImageFormats().empty();
  return bound;
}

template <typename Work>
void TimeWall(benchmark::State& state, Work work, const char* what) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) state.SkipWithError("the image was not read");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ms = total * 1e3 / static_cast<double>(state.iterations());
  state.counters["wall_ms"] = ms;
  std::printf("%s: %.2f ms wall\n", what, ms);
}

void ChooseBitmap(benchmark::State& state) {
  const std::string& path = PicturePath();
  const bool first = state.range(0) != 0;
  TimeWall(
      state,
      [&] {
        if (first) pl3::EndImageDecoder();
        BitmapImportBlock block;
        return LoadBitmapImportFile(block, path.c_str());
      },
      first ? "Browse... choosing a 1200 x 900 PNG, the first image of a session"
            : "Browse... choosing a 1200 x 900 PNG");
}
BENCHMARK(ChooseBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ChooseBitmapAndOk(benchmark::State& state) {
  const std::string& path = PicturePath();
  TimeWall(
      state,
      [&] {
        BitmapImportBlock block;
        if (!LoadBitmapImportFile(block, path.c_str())) return false;
        pl3::OneBitImage image;
        return LoadChosenBitmap(block, image) && image.width == kWidth;
      },
      "Browse... and OK on a 1200 x 900 PNG");
}
BENCHMARK(ChooseBitmapAndOk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The request the import's choice makes, answered by the decoder's code here.
pl3::DecodeOutcome DecodeHere(const std::string& bytes, pl3::DecodeOp op, std::uint64_t maxPixels,
                              std::uint64_t formats = pl3::kAnyImageFormat) {
  pl3::DecodeRequestHeader request;
  request.op = static_cast<std::uint32_t>(op);
  request.formats = formats;
  request.maxPixels = maxPixels;
  return pl3::DecodeImageRequest(request, "a.png", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void DecodeInThisProcess(benchmark::State& state) {
  if (!BindLibraryHere()) {
    state.SkipWithError("the image library cannot be loaded");
    return;
  }
  const std::string& path = PicturePath();
  TimeWall(
      state,
      [&] {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const pl3::DecodeOutcome outcome = DecodeHere(bytes, pl3::DecodeOp::kOneBit, pl3::kMaxOneBitPixels);
        return outcome.header.refused == 0 && outcome.header.width == kWidth;
      },
      "the same file read and decoded to one bit a pixel in this process");
}
BENCHMARK(DecodeInThisProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stored tiles of the 1,000-item board's scene.
const std::vector<std::string>& SceneTiles() {
  static const std::vector<std::string> tiles = [] {
    InitialiseApplication();
    CurrentWindowData* block = realboard::Make(1000);
    Tower* scene = NewTopLevelEntity(Type_View3D);
    BuildScene3D(block->design, scene);
    ForgetBuiltTiles();
    std::vector<std::string> out;
    Tower* set = GetChildTower(scene, Type_Scene3DImageSet);
    Tower* tile = set && FindNextEntity(set) ? GetChildTower(set, Type_Scene3DImageTile) : nullptr;
    while (tile && FindNextEntity(tile)) {
      Tower* image = GetChildTower(tile, Type_Scene3DTileImage);
      if (const Entity* e = image ? FindNextEntity(image) : nullptr)
        out.emplace_back(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize);
      ReleaseTower(&image);
    }
    ReleaseTower(&tile);
    ReleaseTower(&set);
    DeleteEntity(scene);
    ReleaseTower(&scene);
    ActiveWindowData = nullptr;
    return out;
  }();
  return tiles;
}

// Arg 0: through the decoder; 1: in this process.
void SceneTilesDecoded(benchmark::State& state) {
  const std::vector<std::string>& tiles = SceneTiles();
  const bool here = state.range(0) != 0;
  if (tiles.size() != 32 || (here && !BindLibraryHere())) {
    state.SkipWithError("no tiles, or no image library");
    return;
  }
  TimeWall(
      state,
      [&] {
        if (here) {
          for (const std::string& t : tiles)
            if (DecodeHere(t, pl3::DecodeOp::kPixels, std::uint64_t{kSceneTileSide} * kSceneTileSide,
                           pl3::ImageFormatBit(pl3::kImageFormatPng))
                    .header.refused)
              return false;
          return true;
        }
        std::vector<pl3::ImageBytes> images;
        for (const std::string& t : tiles) images.push_back({t.data(), t.size()});
        std::vector<pl3::DecodedPng> decoded;
        pl3::DecodeImageBytesEach(images, pl3::ImageFormatBit(pl3::kImageFormatPng), decoded);
        for (const pl3::DecodedPng& d : decoded)
          if (d.width != static_cast<int>(kSceneTileSide)) return false;
        return true;
      },
      here ? "the 32 tiles of the 1,000-item board's scene decoded in this process"
           : "the 32 tiles of the 1,000-item board's scene through the image decoder");
}
BENCHMARK(SceneTilesDecoded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
