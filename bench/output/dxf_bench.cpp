// The DXF import of the largest test drawing (about 277 KB of bulged
// polylines) into a fresh design, against a minimal reader that reads the
// same group pairs with strtol and strtod and builds the same line end
// points in a vector; and the vectorising of a 2,000 x 2,000 one-bit image
// against counting the same runs over its scan lines. Each prints its ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "output/bitmap_import.h"
#include "output/dxf_import.h"
#include "platform/image_files.h"
#include "store/text_reader.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The path in PL3_SHARED_DIR wins over the built-in default. If the file can't be opened, nothing
// is copied and the result is an empty string, which ImportGear takes as the sign to skip.
std::string GearDrawing() {
  const char* env = std::getenv("PL3_SHARED_DIR");
  const std::string shared = env ? env : PL3_SHARED_DEFAULT;
  std::ifstream in(shared + "/testdata/dxf/dxfviewer__Gear_Sample-iss4.DXF", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A fresh PCB symbol design with its window block.
struct Scratch {
  Tower* design = nullptr;
  CurrentWindowData block{kEditorPcbSymbol};
  // The root group is made only if there is none, so repeated Scratch objects share one store. The
  // type code is set before the design is inserted, and the block becomes the active window only
  // once it points to the design.
  Scratch() {
    if (!RootGroup()) InitTowerStore();
    design = NewTower(0);
    LastLevel(design).typeCode = Type_SymbolDefinition;
    InsertAtLastLevel(design, 0);
    block.design = design;
    ActiveWindowData = &block;
  }
  // The active window pointer is cleared first, because block is destroyed along with this object
  // and must not stay reachable through the global.
  ~Scratch() {
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
};

struct EndPoints {
  double x1, y1, x2, y2;
};

// The minimal reader: group pairs by strtol and strtod, POLYLINE vertices
// joined as the import joins them, LINE pieces as they stand.
std::size_t MinimalRead(const std::string& text, std::vector<EndPoints>& out) {
  const char* p = text.c_str();
  const char* end = p + text.size();
  bool inEntities = false, inVertex = false, havePrevious = false, sectionNext = false;
  double x = 0, y = 0, px = 0, py = 0;
  // Returns the line as a start and stop pair without its newline and moves the caller's pointer
  // past it. A carriage return stays in the range, and a last line without a newline ends at the
  // end of the text.
  auto line = [&](const char*& at) {
    const char* start = at;
    while (at < end && *at != '\n') ++at;
    const char* stop = at;
    if (at < end) ++at;
    return std::pair<const char*, const char*>(start, stop);
  };
  while (p < end) {
    const auto codeLine = line(p);
    const long code = std::strtol(codeLine.first, nullptr, 10);
    const auto value = line(p);
    if (code == 0) {
      std::string_view name(value.first, static_cast<std::size_t>(value.second - value.first));
      while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
      // A vertex's coordinates follow its code 0 pair, so it is complete only when the next code 0
      // arrives. Vertices A, B, C and then another record give two pieces, AB and BC.
      if (inVertex) {
        if (havePrevious) out.push_back({px, py, x, y});
        px = x;
        py = y;
        havePrevious = true;
      }
      inVertex = inEntities && name == "VERTEX";
      // This must come after the finished vertex has been stored: it breaks the chain, so the next
      // polyline's first vertex isn't joined to this one's last.
      if (!inVertex) havePrevious = false;
      if (name == "SECTION") sectionNext = true;
      if (name == "ENDSEC") inEntities = false;
      continue;
    }
    // The section's name comes in the code 2 pair after SECTION; clearing the flag keeps later
    // code 2 values from being read as section names.
    if (sectionNext && code == 2) {
      inEntities = std::strncmp(value.first, "ENTITIES", 8) == 0;
      sectionNext = false;
    }
    if (code == 10) x = std::strtod(value.first, nullptr) * 1440000.0;
    if (code == 20) y = std::strtod(value.first, nullptr) * 1440000.0;
  }
  return out.size();
}

void ImportGear(benchmark::State& state) {
  const std::string text = GearDrawing();
  if (text.empty()) {
    state.SkipWithError("the shared test drawing is absent");
    return;
  }
  double import = 0, minimal = 0;
  std::size_t made = 0, points = 0, rounds = 0;
  for (auto _ : state) {
    {
      Scratch scratch;
      TextReaderPtr reader = OpenTextReaderFromMemory(text.data(), text.size());
      // The clock starts after the design and reader exist and is read again before they are
      // destroyed, so only the import is timed.
      const auto start = Clock::now();
      const DXFImportResult r = ImportDXF(scratch.design, {0, 0}, *reader);
      import += Seconds(Clock::now() - start);
      made += r.lines + r.arcs;
    }
    std::vector<EndPoints> out;
    out.reserve(4096);
    const auto start = Clock::now();
    points += MinimalRead(text, out);
    benchmark::DoNotOptimize(out.data());
    minimal += Seconds(Clock::now() - start);
    ++rounds;
  }
  // The totals match only if the import makes one line or arc for each pair of joined vertices.
  if (made != points) state.SkipWithError("the two readers disagree");
  std::printf("DXF import %.2f ms, minimal reader %.2f ms, ratio %.2f; %zu lines\n", 1000 * import / rounds,
              1000 * minimal / rounds, import / minimal, made / rounds);
}
BENCHMARK(ImportGear)->Iterations(20)->Unit(benchmark::kMillisecond);

// A 2,000 x 2,000 image of stripes: runs of 7 on, 9 off, shifted by row.
pl3::OneBitImage Stripes() {
  pl3::OneBitImage image;
  image.width = image.height = 2000;
  image.pitch = 250;
  image.paletteZeroIsBlack = true;  // index 0 is the foreground
  // Every pixel starts as background, a set bit; the loop clears the foreground bits. In row 0, x
  // from 0 to 6 turns the first byte from 0xFF into 0x01.
  image.bits.assign(250u * 2000u, 0xFF);
  for (int y = 0; y < 2000; ++y)
    for (int x = 0; x < 2000; ++x)
      if ((x + y) % 16 < 7) image.bits[y * 250 + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  return image;
}

// Counts the changes from off to on, starting each row as off so that a run at the left edge
// counts. Row 0 has 125 runs; row 1 has 126, since the shift cuts one at each edge.
std::size_t CountRuns(const pl3::OneBitImage& image) {
  std::size_t runs = 0;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* line = image.bits.data() + static_cast<std::size_t>(y) * image.pitch;
    bool on = false;
    for (int x = 0; x < image.width; ++x) {
      // The leftmost pixel is the highest bit: x = 9 reads byte 1 shifted right by 6. A clear bit
      // is foreground, as Stripes sets it.
      const bool pixel = ((line[x >> 3] >> (7 - (x & 7))) & 1) == 0;
      runs += pixel && !on;
      on = pixel;
    }
  }
  return runs;
}

void Vectorise(benchmark::State& state) {
  const pl3::OneBitImage image = Stripes();
  double vectorise = 0, count = 0;
  std::size_t made = 0, runs = 0, rounds = 0;
  for (auto _ : state) {
    {
      Scratch scratch;
      const auto start = Clock::now();
      made += VectoriseOneBitImage(scratch.design, {0, 0}, image, 1000.0);
      vectorise += Seconds(Clock::now() - start);
    }
    const auto start = Clock::now();
    runs += CountRuns(image);
    count += Seconds(Clock::now() - start);
    ++rounds;
  }
  benchmark::DoNotOptimize(runs);
  // Equal totals mean one rectangle per run per scan line, with no merging between rows.
  if (made != runs) state.SkipWithError("the rectangles and runs disagree");
  std::printf("vectorising %.1f ms, counting runs %.2f ms, ratio %.0f; %zu rectangles\n", 1000 * vectorise / rounds,
              1000 * count / rounds, vectorise / count, made / rounds);
}
BENCHMARK(Vectorise)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
