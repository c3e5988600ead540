// "dockingwindows.xml" from any bytes, loaded into a headless frame with the
// nine panes, saved and loaded again: no crash, no sanitizer report, and
// whatever loads saves to a file that loads back to the same file. The frame
// is made once: each input starts from the layout the fresh frame saved, so
// that no input inherits the panes of the one before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/user.h"
#include "ui/docking_panes.h"

namespace {

const char* const kCaptions[] = {"System Console", "Diagram Console", "Workspace", "Component Bin", "Layers",
                                 "Grids",          "Info",            nullptr,     "Spice Console", nullptr,
                                 "Tools"};

// Where the layout files go, one folder for the run.
struct Files {
  std::string first, second, fresh;
  Files() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("docking_layout_fuzz_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    first = (folder / "dockingwindows.xml").string();
    second = (folder / "saved.xml").string();
    fresh = (folder / "fresh.xml").string();
  }
};

// A frame with the nine panes, made once and taken down at exit.
struct Frame {
  HWND host = nullptr;
  RECT area{0, 0, 1000, 600};

  Frame() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "DockingFuzzHost";
    RegisterClassA(&wc);
    host = CreateWindowExA(0, "DockingFuzzHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 600, nullptr,
                           nullptr, nullptr, nullptr);
    HWND documents = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr, nullptr,
                                     nullptr);
    Docking_RegisterClasses();
    Docking_CreateChannelBars(host);
    Docking_CreateDocumentArea(host, documents);
    for (std::uint32_t id = 0; id < 11; ++id)
      if (kCaptions[id]) Docking_CreateGenericPane(host, id, kCaptions[id], nullptr);
  }
  ~Frame() {
    DestroyWindow(host);
    Docking_Shutdown();
  }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool LoadAndLayOut(Frame& f, const std::string& path) {
  if (!Docking_LoadLayout(path.c_str())) return false;
  Docking_InitLayout(&f.area);
  Docking_SetDockArea(&f.area);
  return true;
}

// The queue emptied as the program's loop would: the windows an input closed
// (floating bars and panes moved into new ones) are freed the next time a
// message is taken, and would otherwise pile up from input to input.
void EmptyQueue() {
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Files files;
  static Frame frame;
  static const std::string fresh = [] {
    Docking_InitLayout(&frame.area);
    Docking_SetDockArea(&frame.area);
    Docking_SaveLayout(files.fresh.c_str());
    return Slurp(files.fresh);
  }();
  if (fresh.empty() || !LoadAndLayOut(frame, files.fresh)) std::abort();
  {
    std::ofstream out(files.first, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (!LoadAndLayOut(frame, files.first)) {
    EmptyQueue();
    return 0;
  }
  Docking_SaveLayout(files.second.c_str());
  const std::string saved = Slurp(files.second);
  if (saved.empty() || !LoadAndLayOut(frame, files.second)) std::abort();
  Docking_SaveLayout(files.second.c_str());
  if (Slurp(files.second) != saved) std::abort();
  EmptyQueue();
  return 0;
}
