// Loading a component model: ac_load_ac with its normal pass on the largest
// AC3D file of the shared test data, against reading the same file's lines
// alone (open, read line by line, close). Prints the ratio as x_lines.
// The model's textures are not beside it, so each load also reports them
// missing, as the 3D view would.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/draw/bench_view.h"
#include "output/ac3d_model.h"

namespace {

// The largest "*.ac" of the shared test data's ac3d folder (PL3_SHARED_DIR,
// else ../shared beside the source root), or "" when absent.
std::string LargestModel() {
  const char* env = std::getenv("PL3_SHARED_DIR");
  const std::filesystem::path folder = std::filesystem::path(env ? env : PL3_SHARED_DIR) / "testdata" / "ac3d";
  std::error_code error;
  std::string best;
  std::uintmax_t bestSize = 0;
  for (const auto& f : std::filesystem::directory_iterator(folder, error)) {
    if (f.path().extension() != ".ac" || f.file_size() <= bestSize) continue;
    bestSize = f.file_size();
    best = f.path().string();
  }
  return best;
}

// The file's lines read the way the reader reads them: up to 254 characters.
long ReadLines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  char buffer[255];
  long characters = 0;
  while (std::fgets(buffer, sizeof buffer, f)) characters += static_cast<long>(std::char_traits<char>::length(buffer));
  std::fclose(f);
  return characters;
}

long LoadModel(const std::string& path) {
  ACObject* root = ac_load_ac(path.c_str());
  const long surfaces = root ? root->num_kids : -1;
  ac_free_object_tree(root);
  return surfaces;
}

void BM_LoadModelWithNormals(benchmark::State& state) {
  const std::string path = LargestModel();
  if (path.empty()) {
    state.SkipWithError("../shared/testdata/ac3d is absent");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(LoadModel(path));
  const double load = drawbench::SecondsPerCall([&] { benchmark::DoNotOptimize(LoadModel(path)); }, 20);
  const double lines = drawbench::SecondsPerCall([&] { benchmark::DoNotOptimize(ReadLines(path)); }, 20);
  state.counters["x_lines"] = load / lines;
  state.SetLabel(std::filesystem::path(path).filename().string());
}
BENCHMARK(BM_LoadModelWithNormals)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
