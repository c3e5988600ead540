// A library item's data stream opened in its editor window, headless, and
// painted once. The first byte chooses the kind (schematic symbol, shape, pad
// stack, PCB symbol); the rest is the item stream, parsed under a project
// parent. A stream whose root is of that kind becomes the pending item of a
// new window of the kind's class, made as the frame makes it when a stored
// item is opened (the window reads its saved view state, builds its block,
// log pane and tab, and draws), the window is painted and closed again
// through the MDI client, so that nothing outlives the input. Broken items
// (pins without a cross-reference, duplicate function names, a pad-stack
// instance whose definition reference points nowhere, a pad stack without
// its origin, a mechanical symbol with outlines and named pads, no saved view
// state) must open with a message or not at all, never crash. Message boxes
// are recorded by the headless backend, not waited on. Streams above
// kLargestInput are refused unread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/frame_hub_seams.h"
#include "fuzz/pcb/board_stream_window.h"
#include "library/pad_stack_window.h"
#include "library/pcb_symbol_window.h"
#include "library/schematic_symbol_window.h"
#include "library/shape_window.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"

namespace {

// Far above the seeds (some 26 KiB each) and what mutation makes of them.
constexpr std::size_t kLargestInput = 1 << 20;

struct ItemKind {
  std::uint16_t root;
  HWND (*create)();
};
// The frame's creators of the four library windows, as opening a stored item
// reaches them by its type code.
constexpr ItemKind kKinds[] = {
    {kItemSchematicSymbol, [] { return CreateSchematicSymbolWindow(nullptr); }},
    {kItemShape, [] { return CreateShapeWindow(nullptr); }},
    {kItemPadStack, [] { return CreatePadStackWindow(nullptr); }},
    {kItemPcbSymbol, [] { return CreatePcbSymbolWindow(nullptr); }},
};

// The headless frame with the library windows' classes, made once.
void StartLibraryFrame() {
  static const bool started = [] {
    StartHeadlessBoardFrame();
    return RegisterSchematicSymbolWindowClass(nullptr) && RegisterShapeWindowClass(nullptr) &&
           RegisterPadStackWindowClass(nullptr) && RegisterSymbolWindowClass(nullptr);
  }();
  if (!started) std::abort();
}

void Paint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kLargestInput) return -1;  // not kept in the corpus
  StartLibraryFrame();
  const ItemKind& kind = kKinds[data[0] % 4];
  OpenItemStreamInWindow(data + 1, size - 1, kind.root, kind.create, &Paint);
  // A window that outlived its close would carry this input's item into the next.
  if (GetWindow(MDIClientWindow, GW_CHILD)) std::abort();
  return 0;
}
