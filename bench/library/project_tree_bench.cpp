// Filling the project tree from a container of 5,000 items in 200 folders:
// AddFileToWorkspace (listing every folder through the store, a record and a
// sorted tree item per entry, the root expanded) against listing the same
// folders bare with NetFS_ListDirectory into a sorted vector of entry names.
// The tree is emptied outside the timed part; both sides must end with the
// same number of entries. Counter vs_bare: the tree's time over the bare
// listing's (the goal is within 4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "library/project_tree.h"
#include "platform/commctrl.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/netfs_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kFolders = 200;
constexpr int kItemsPerFolder = 25;

std::string WriteContainer() {
  NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
  char path[64];
  for (int f = 0; f < kFolders; ++f)
    for (int i = 0; i < kItemsPerFolder; ++i) {
      std::snprintf(path, sizeof path, "\\F%03d\\Item%02d?pcbsymbol\\data", f, (i * 7) % kItemsPerFolder);
      NetfsTreePutContent(root, path, "x", 1);
    }
  const ByteBuffer image = NetfsBuildImage(root);
  const std::string file = (std::filesystem::temp_directory_path() / "pl3_project_tree_bench.p3p").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                              static_cast<std::streamsize>(image.size()));
  return file;
}

// Every entry name below the folder, each folder's listing sorted, as the
// tree would hold them; "system" entries left out.
void ListBare(NetFSHandle* handle, const std::string& folder, std::vector<std::string>* names) {
  auto listing = NetFS_ListDirectory(handle, folder.c_str());
  if (!listing) return;
  std::vector<std::string> here;
  for (std::uint32_t i = 0; i < listing->Count(); ++i) {
    const DirectoryEntry& e = listing->Entry(i);
    std::string name(EntryName(e));
    if (name.size() > 7 && name.compare(name.size() - 7, 7, "?system") == 0) continue;
    here.push_back(name);
    if ((e.flags & 1) && name.find('?') == std::string::npos) ListBare(handle, folder + name + "\\", names);
  }
  std::sort(here.begin(), here.end());
  names->insert(names->end(), here.begin(), here.end());
}

void BM_ProjectTreeAgainstBareListing(benchmark::State& state) {
  NetFS_Initialise();
  const std::string file = WriteContainer();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ProjectTreeBenchFrame";
  RegisterClassA(&wc);
  FrameWindow = CreateWindowExA(0, "ProjectTreeBenchFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 600, nullptr, nullptr,
                                wc.hInstance, nullptr);
  HWND window = CreateProjectWindow();
  ContainerRecord* container = FilingSystem_OpenContainer(file.c_str(), "Administrator", "");
  if (!window || !container) {
    state.SkipWithError("no project window or container");
    return;
  }
  ++container->useCount;  // the bench's own hold: emptying the tree leaves the container open
  double tree = 0, bare = 0;
  std::size_t treeItems = 0, bareItems = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    int found = 0;
    HTREEITEM root = AddFileToWorkspace(container, &found, 1);
    tree += Seconds(start);
    benchmark::DoNotOptimize(root);
    treeItems = TreeView_GetCount(ProjectTreeView()) - 1;
    state.PauseTiming();
    ClearProjectTree();
    state.ResumeTiming();

    start = Clock::now();
    std::vector<std::string> names;
    ListBare(container->handle, "\\", &names);
    bare += Seconds(start);
    benchmark::DoNotOptimize(names.data());
    bareItems = names.size();
  }
  if (treeItems != bareItems || treeItems != kFolders * (kItemsPerFolder + 1))
    state.SkipWithError("the two sides hold different entries");
  state.counters["vs_bare"] = tree / bare;
  state.counters["tree_ms"] = 1000 * tree / static_cast<double>(state.iterations());
  state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
  std::printf("project tree over bare listing: %.2f times\n", tree / bare);
  --container->useCount;
  DestroyWindow(window);
  DestroyWindow(FrameWindow);
  FrameWindow = nullptr;
  ShutdownFilingSystem();
  NetFS_CloseAll();
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_ProjectTreeAgainstBareListing)->Unit(benchmark::kMillisecond);
