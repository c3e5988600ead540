// A workspace file loaded into the project tree, saved, and loaded and saved
// again: no crash, no sanitizer report, nothing read past the file's end, and
// the second save gives the same bytes as the first (what the tree showed
// after the first load comes back whole). The set-up writes a small container
// "workspace_fuzz.p3p" (two items, one in a nested folder) into the folder
// the fuzzer runs in (removed again at exit), so that a root path of that
// name in the input opens it; the seeds under corpus/library_workspace_fuzz
// name it, a missing file and a damaged length. The workspace files go to a
// scratch folder of the run's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core_utilities.h"
#include "fuzz/scratch_folder.h"
#include "app/ui_seams.h"
#include "library/project_tree.h"
#include "library/workspace_file.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/netfs_writer.h"

namespace {

// Far above any workspace the tree could hold for the one container.
constexpr std::size_t kLargestInput = 1 << 16;
constexpr const char* kContainer = "workspace_fuzz.p3p";

void WriteAll(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store, the container and the project window under a frame, made once.
HWND StartTree() {
  NetFS_Initialise();
  NetFS_SetRetryInterval(1);
  NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
  if (!NetfsTreePutContent(root, "\\Board?pcb\\data", "data", 4) ||
      !NetfsTreePutContent(root, "\\Lib\\Sub\\R1?pcbsymbol\\data", "data", 4))
    std::abort();
  const ByteBuffer image = NetfsBuildImage(root);
  WriteAll(kContainer, image.data(), image.size());
  std::atexit([] {
    NetFS_CloseAll();
    std::error_code ignored;
    std::filesystem::remove(kContainer, ignored);
  });
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "WorkspaceFuzzFrame";
  RegisterClassA(&wc);
  FrameWindow = CreateWindowExA(0, "WorkspaceFuzzFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 400, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!FrameWindow || !RegisterProjectWindowClass(GetModuleHandleA(nullptr)) || !CreateProjectWindow() ||
      !ProjectTreeView())
    std::abort();
  return ProjectTreeView();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;  // not kept in the corpus
  static const FuzzScratchFolder folder("pl3-workspace-fuzz-");
  static const HWND tree = StartTree();
  const std::filesystem::path input = folder.path / "input.p3w";
  const std::filesystem::path first = folder.path / "first.p3w";
  const std::filesystem::path second = folder.path / "second.p3w";
  WriteAll(input, data, size);
  ClearProjectTree();
  LoadWorkspace(tree, input.string().c_str());
  SaveWorkspace(tree, first.string().c_str());
  ClearProjectTree();
  LoadWorkspace(tree, first.string().c_str());
  SaveWorkspace(tree, second.string().c_str());
  ClearProjectTree();
  const std::string a = ReadAll(first), b = ReadAll(second);
  if (a.empty() || a != b) std::abort();
  // Nothing of this input stays open for the next.
  if (TreeView_GetRoot(tree)) std::abort();
  return 0;
}
