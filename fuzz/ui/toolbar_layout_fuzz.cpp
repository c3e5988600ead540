// "Toolbars.CFG" from fuzzer bytes, read and applied to the ten bars of a
// headless frame, then written and read back: whatever the counts, ids,
// placements, rows and positions, no crash, every bar stays in exactly one
// place, and the written layout applied again writes the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/ui_seams.h"
#include "platform/user.h"
#include "ui/command_bars.h"
#include "ui/toolbars.h"

namespace {

HWND gFrame = nullptr;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    RECT area{0, 0, LOWORD(lParam), HIWORD(lParam)};
    CommandBars_LayOut(window, &area);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<ToolbarLayoutRecord> Saved() {
  std::uint32_t count = 0;
  ToolbarLayoutRecord* records = GetToolbarLayout(&count);
  std::vector<ToolbarLayoutRecord> out(records, records + count);
  std::free(records);
  return out;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// The queue emptied as the program's loop would: the windows an input closed
// (floating bars and panes moved into new ones) are freed the next time a
// message is taken, and would otherwise pile up from input to input.
void EmptyQueue() {
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PL3_BACKEND", "headless", 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &FrameProc;
  wc.lpszClassName = "ToolbarFuzzFrame";
  RegisterClassA(&wc);
  RegisterCommandBarClasses(nullptr);
  gFrame = CreateWindowExA(0, "ToolbarFuzzFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr,
                           nullptr, nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bars are made once; each input starts from the layout they had then,
  // so that none inherits the placements of the one before it.
  static const std::vector<ToolbarLayoutRecord> fresh = [] {
    InitCommandBars(gFrame);
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
      Check(CreateToolbar(id, ToolbarCaption(id), ToolbarButtons(id), ToolbarIcons(id)) != nullptr);
    std::atexit(&FreeToolbars);
    return Saved();
  }();
  ApplyToolbarLayout(fresh.data(), static_cast<std::uint32_t>(fresh.size()));
  Check(Saved().size() == fresh.size());
  const std::vector<ToolbarLayoutRecord> read = ParseToolbarLayout(data, size);
  Check(read.size() <= (size < 4 ? 0 : (size - 4) / sizeof(ToolbarLayoutRecord)));
  ApplyToolbarLayout(read.data(), static_cast<std::uint32_t>(read.size()));
  const std::vector<ToolbarLayoutRecord> first = Saved();
  // Every bar once: docked in one row, or floating, or hidden.
  Check(first.size() == kToolbarCount);
  bool seen[kToolbarCount] = {};
  for (const ToolbarLayoutRecord& r : first) {
    Check(r.id >= 0 && r.id < kToolbarCount && !seen[r.id]);
    seen[r.id] = true;
  }
  // Written and read back, the layout stays as it is.
  std::vector<std::uint8_t> bytes(4 + first.size() * sizeof(ToolbarLayoutRecord));
  const auto count = static_cast<std::uint32_t>(first.size());
  std::memcpy(bytes.data(), &count, 4);
  std::memcpy(bytes.data() + 4, first.data(), first.size() * sizeof(ToolbarLayoutRecord));
  const std::vector<ToolbarLayoutRecord> again = ParseToolbarLayout(bytes.data(), bytes.size());
  ApplyToolbarLayout(again.data(), static_cast<std::uint32_t>(again.size()));
  const std::vector<ToolbarLayoutRecord> second = Saved();
  Check(second.size() == first.size());
  Check(std::memcmp(second.data(), first.data(), first.size() * sizeof(ToolbarLayoutRecord)) == 0);
  EmptyQueue();
  return 0;
}
