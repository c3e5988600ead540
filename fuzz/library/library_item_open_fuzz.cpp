// A library item's data stream opened headless and painted once. The first
// byte chooses the kind (schematic symbol, shape, pad stack, PCB symbol); the
// rest is the item stream, parsed under a library parent. A stream whose root
// is of that kind gets a view window, its block is retrieved from its saved
// view state as the item's editor does when it opens the item, the view is
// redrawn and painted, and everything is freed again. Broken items (pins
// without a cross-reference, duplicate function names, a pad-stack instance
// whose definition reference points nowhere, a pad stack without its origin,
// a mechanical symbol with outlines and named pads) must open with a message
// or not at all, never crash. Streams above kLargestInput are refused unread.
#include <cstddef>
#include <cstdint>

#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "fuzz/pcb/board_stream_window.h"
#include "app/editor_window_rows.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 20;
constexpr char kViewClass[] = "LibraryItemFuzzView";

struct ItemKind {
  std::uint16_t root;
  CurrentWindowData* (*retrieve)(void* window, Tower* design);
};
constexpr ItemKind kKinds[] = {
    {25, &RetrieveSchematicSymbolData},
    {Type_ShapeDefinition, &RetrieveShapeData},
    {Type_PadStackDefinition, &RetrievePadStackData},
    {Type_SymbolDefinition, &RetrieveSymbolData},
};

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintEditorView(window, reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA)));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The view every item opens in, made once.
HWND StartView() {
  static HWND view = nullptr;
  if (view) return view;
  StartHeadlessBoardFrame();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ViewProc;
  wc.lpszClassName = kViewClass;
  RegisterClassA(&wc);
  view = CreateWindowExA(0, kViewClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(view, SW_SHOW);
  return view;
}

// The item opened in a view of its kind's editor and painted; the item stays the caller's.
void OpenAndPaint(const ItemKind& kind, Tower* design) {
  HWND view = StartView();
  CurrentWindowData* block = kind.retrieve(view, design);
  if (block) {
    block->Window = view;
    SetWindowLongPtrA(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(block));
    ActiveWindowData = block;
    UpdateViewGlobals();
    RedrawView(view);
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
    ActiveWindowData = nullptr;
    SetWindowLongPtrA(view, GWLP_USERDATA, 0);
    FreeWindowData(*block);
    delete block;
  }
}

Tower* OpenOfKind(Tower* design, void* context) {
  const ItemKind& kind = *static_cast<const ItemKind*>(context);
  if (design && TowerEntity(design)->typeCode == kind.root) OpenAndPaint(kind, design);
  return design;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kLargestInput) return -1;  // not kept in the corpus
  StartView();
  ItemKind kind = kKinds[data[0] % 4];
  WithParsedStream(data + 1, size - 1, &OpenOfKind, &kind);
  return 0;
}
