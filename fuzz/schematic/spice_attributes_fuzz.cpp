// "spiceattributes.xml" fuzzed: the input is read as the description file and
// every type's option tree is walked as the "Edit Spice Attributes" grid
// builds it: values reset to their defaults, the rows collected, then each
// list's entries chosen in turn with the rows collected again. Unparsable
// text, other roots, missing names, duplicate keys and deep nesting must be
// read and walked without a fault, and freed whole.
// The same bytes are then the simulator's output: cut at NUL bytes into
// fragments, each of the first 16 added to a small "Spice Console" window with
// AddSpiceConsoleText, which must keep every byte between the line feeds as
// its lines, and the console is painted and scrolled to its top.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/scroll.h"
#include "platform/user.h"
#include "schematic/spice_attributes.h"
#include "schematic/spice_console.h"

namespace {

HWND gParent = nullptr;
constexpr std::size_t kLargestInput = 1 << 16;
constexpr int kMostFragments = 16;
// Small, since each paint fills it whole: still a few lines and a scroll bar.
constexpr int kConsoleWidth = 160, kConsoleHeight = 80;

// The fragment again from the lines it added: the lines joined by line feeds.
bool FragmentKept(const SpiceConsoleState& s, std::size_t before, const std::string& fragment) {
  std::string joined;
  for (std::size_t i = before; i < s.lines.size(); ++i) {
    if (s.lines[i].find('\n') != std::string::npos) return false;
    joined += s.lines[i];
    joined += '\n';
  }
  std::string expected = fragment;
  if (!expected.empty() && expected.back() != '\n') expected += '\n';
  return joined == expected;
}

void FeedConsole(const std::uint8_t* data, std::size_t size) {
  HWND console = CreateWindowExA(0, "SPICECONSOLECLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, kConsoleWidth,
                                 kConsoleHeight, gParent, nullptr, nullptr, nullptr);
  SpiceConsoleState* s = SpiceConsoleOf(console);
  if (!s) __builtin_trap();
  const char* text = reinterpret_cast<const char*>(data);
  // Each fragment repaints the console: a bounded number of them per input.
  int fragments = 0;
  for (std::size_t at = 0; at <= size && fragments < kMostFragments; ++fragments) {
    std::size_t end = at;
    while (end < size && text[end] != '\0') ++end;
    const std::string fragment(text + at, end - at);
    const std::size_t before = s->lines.size();
    SendMessageA(console, kSpiceConsoleAddText, 0, reinterpret_cast<LPARAM>(fragment.c_str()));
    if (!FragmentKept(*s, before, fragment)) __builtin_trap();
    if (s->contentHeight != (static_cast<int>(s->lines.size()) + 1) * s->lineHeight) __builtin_trap();
    at = end + 1;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kConsoleWidth, kConsoleHeight);
  HBITMAP old = SelectObject(dc, bitmap);
  SendMessageA(console, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageA(console, WM_VSCROLL, SB_TOP, 0);
  SendMessageA(console, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DestroyWindow(console);
  // The queue emptied as the program's loop would: the closed console is
  // freed the next time a message is taken, and would otherwise pile up.
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}



void Walk(SpiceAttributeType* type) {
  ResetSpiceOptionValues(type->options);
  std::vector<SpiceOption*> rows;
  std::string key = type->rootKey ? type->rootKey : "";
  CollectSpiceOptionRows(type->options, &rows, &key);
  // Choosing an entry changes the rows; a bounded number of choices.
  int choices = 0;
  for (std::size_t i = 0; i < rows.size() && choices < 256; ++i) {
    SpiceOption* list = rows[i];
    if (list->kind != kSpiceOptionList) continue;
    for (SpiceOption* entry = list->children; entry && choices < 256; entry = entry->next, ++choices) {
      SetSpiceOptionValue(list, entry->name);
      std::vector<SpiceOption*> again;
      std::string chosenKey = key;
      CollectSpiceOptionRows(type->options, &again, &chosenKey);
      // List entries never make rows of their own.
      for (const SpiceOption* row : again)
        if (row->kind == kSpiceOptionListEntry) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PL3_BACKEND", "headless", 1);
  RegisterSpiceConsoleClass(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = "SpiceConsoleFuzzParent";
  RegisterClassA(&wc);
  gParent = CreateWindowExA(0, "SpiceConsoleFuzzParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  SpiceAttributeType* types = ParseSpiceAttributes(data, size);
  for (SpiceAttributeType* type = types; type; type = type->next) {
    Walk(type);
    (void)FindSpiceAttributeType(types, type->name);
  }
  FreeSpiceAttributeTypes(types);
  FeedConsole(data, size);
  return 0;
}
