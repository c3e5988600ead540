// A PCB item's data stream opened end to end, headless: the stream is parsed
// under a project parent, a stream whose root is a PCB becomes the pending
// item of a new PCB window (its saved view read, its records checked, the
// display list built, the view painted), and the window is closed again.
// Short board records, lists past their payload, nameless datums and
// dangling earlier-generation records must neither crash nor be read past.
// The walk handlers are the program's, so the display list is built from
// every item. Each input's work is bounded: streams above kLargestInput are
// refused unread, and the screen, which sizes every window's surface, is
// small, so that a run reaches thousands of inputs a minute. Seeds: the
// committed corpus and the generated boards (README.md).
#include <cstddef>
#include <cstdint>

#include "fuzz/pcb/board_stream_window.h"
#include "platform/user.h"

namespace {

// Far above the seeds (a new board's stream is some 35 KiB, the generated
// ones up to 50 KiB) and what mutation makes of them.
constexpr std::size_t kLargestInput = 1 << 20;

void Paint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;  // not kept in the corpus
  OpenBoardStreamInWindow(data, size, &Paint);
  return 0;
}
