// The property grid: 50 categories of 200 text properties each, folded shut
// and opened again 100 times (a paint after each) and then paged through from
// top to bottom, against a plain reference that keeps the same rows in a
// std::vector, rebuilds its shown rows by the same rule and draws the shown
// ones with DrawText into the same framebuffer. A fold must cost a walk of
// the shown items, not a new row list; the ratio is printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "ui/property_grid.h"

namespace {

using Clock = std::chrono::steady_clock;
// With these numbers the open grid has 50 * (1 + 200) = 10,050 rows and the folded one has 50, so
// one fold and open shows 10,100 rows and a pass of 100 shows 1,010,000.
constexpr int kCategories = 50;
constexpr int kProperties = 200;
constexpr int kFolds = 100;
constexpr int kSplitter = 100;

struct Setup {
  HWND frame = nullptr;
  Setup() {
    // The backend is set before the first class or window is created, so that no window exists
    // ahead of the choice.
    setenv("PL3_BACKEND", "headless", 1);
    RegisterPropertyGridClasses(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "PropertyGridBenchFrame";
    RegisterClassA(&wc);
    frame = CreateWindowExA(0, "PropertyGridBenchFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                            nullptr, nullptr, nullptr);
  }
};
// The frame is built on the first call and kept for the rest of the process, so the class is
// registered once.
Setup& Once() {
  static Setup setup;
  return setup;
}

// A negative property asks for the category's own caption: Name(3, -1) is "Category 3", Name(3, 7)
// is "Property 7". Property names therefore repeat from category to category, and only the values
// differ.
std::string Name(int category, int property) {
  return property < 0 ? "Category " + std::to_string(category) : "Property " + std::to_string(property);
}
std::string Value(int category, int property) {
  return std::to_string(category) + "." + std::to_string(property) + " mm";
}

// Category ids run from 1 to 50 (c + 1). AllOpen lists the same ids, so the two ranges have to
// change together.
void Fill(HWND grid) {
  for (int c = 0; c < kCategories; ++c) {
    PropertyItem* category =
        AddPropertyCategory(grid, nullptr, Name(c, -1).c_str(), static_cast<std::uint32_t>(c + 1), kPropertyExpanded);
    for (int p = 0; p < kProperties; ++p)
      AddPropertyText(grid, category, Name(c, p).c_str(), Value(c, p).c_str(), 0, 0);
  }
}

// Every category open again, by the saved-folding message.
PropertyFoldNode* AllOpen() {
  PropertyFoldNode* head = nullptr;
  // Each node is put in front of the last, so counting down from 50 leaves id 1 at the head. The
  // caller owns the list and releases it with FreePropertyFoldList.
  for (int c = kCategories; c >= 1; --c) head = new PropertyFoldNode{head, nullptr, static_cast<std::uint32_t>(c)};
  return head;
}

void Paint(HWND list) {
  InvalidateRect(list, nullptr, FALSE);
  // UpdateWindow paints before it returns, so the cost of the paint falls inside the measured time
  // instead of waiting in the message queue.
  UpdateWindow(list);
}

// Folds and opens the grid, then pages it through; the shown row count.
long FoldAndPage(HWND grid, const PropertyFoldNode* open, const std::vector<int>& tops) {
  // Folding messages go to the grid, while scrolling and painting go to the list inside it.
  HWND list = GetDlgItem(grid, kPropertyListId);
  long shown = 0;
  for (int i = 0; i < kFolds; ++i) {
    SendMessageA(grid, kPropertyGridFoldAll, 0, 0);
    Paint(list);
    shown += PropertyGridRowCount(grid);
    SendMessageA(grid, kPropertyGridRestoreFolding, reinterpret_cast<WPARAM>(open), 0);
    Paint(list);
    shown += PropertyGridRowCount(grid);
  }
  // The last step above left every category open, so the tops, which are computed for all 10,050
  // rows, are in range here.
  for (int top : tops) {
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    Paint(list);
  }
  return shown;
}

// ---- The reference --------------------------------------------------------------------------

struct Row {
  std::string name;
  std::string value;
  // An index and not a pointer, because rows grows while it is filled and may move its elements.
  int category;  // the index of its category row, -1 for a category
  bool open;
};

struct Reference {
  std::vector<Row> rows;
  std::vector<int> shown;

  void Rebuild() {
    shown.clear();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const Row& r = rows[static_cast<std::size_t>(i)];
      // A category row is shown whether open or not; a property row only while its category is
      // open.
      if (r.category < 0 || rows[static_cast<std::size_t>(r.category)].open) shown.push_back(i);
    }
  }
  void SetOpen(bool open) {
    // Only category rows carry a meaningful open flag; the properties keep the false they were
    // filled with.
    for (Row& r : rows)
      if (r.category < 0) r.open = open;
    Rebuild();
  }
};

void FillReference(Reference& ref) {
  for (int c = 0; c < kCategories; ++c) {
    // Taken before the push, so it is the index the category row is about to get: 0, 201, 402 and
    // so on.
    const int category = static_cast<int>(ref.rows.size());
    ref.rows.push_back({Name(c, -1), "", -1, true});
    for (int p = 0; p < kProperties; ++p) ref.rows.push_back({Name(c, p), Value(c, p), category, false});
  }
  ref.Rebuild();
}

// Draws straight into the list's device context, outside WM_PAINT, from row `top` down to the
// bottom edge or the last shown row.
int Draw(HWND list, const Reference& ref, int top) {
  RECT client;
  GetClientRect(list, &client);
  HDC dc = GetDC(list);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
  int drawn = 0;
  // The test is on the row's upper edge, so a row cut off by the bottom of the client area is
  // still drawn.
  for (int y = 0, i = top; y < client.bottom && i < static_cast<int>(ref.shown.size()); y += kPropertyRowHeight, ++i) {
    const Row& r = ref.rows[static_cast<std::size_t>(ref.shown[static_cast<std::size_t>(i)])];
    RECT row{0, y, client.right, y + kPropertyRowHeight};
    FillRect(dc, &row, window);
    RECT name{kPropertyGlyphWidth + 2, y, kPropertyGlyphWidth + kSplitter, row.bottom};
    DrawTextA(dc, r.name.c_str(), -1, &name, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    RECT value{kPropertyGlyphWidth + kSplitter + 2, y, client.right, row.bottom};
    DrawTextA(dc, r.value.c_str(), -1, &value, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    ++drawn;
  }
  ReleaseDC(list, dc);
  return drawn;
}

// Follows the same steps as FoldAndPage: folded first, then open, a draw after each, and the
// paging last with everything open. The shown counts of the two can then be compared.
long ReferenceFoldAndPage(HWND list, Reference& ref, const std::vector<int>& tops) {
  long shown = 0;
  for (int i = 0; i < kFolds; ++i) {
    for (bool open : {false, true}) {
      ref.SetOpen(open);
      Draw(list, ref, 0);
      shown += static_cast<long>(ref.shown.size());
    }
  }
  for (int top : tops) Draw(list, ref, top);
  return shown;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void GridAgainstDrawText(benchmark::State& state) {
  Setup& setup = Once();
  HWND grid = CreateWindowExA(0, "PROPERTYGRID", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 440, setup.frame, nullptr,
                              nullptr, nullptr);
  HWND list = GetDlgItem(grid, kPropertyListId);
  Fill(grid);
  Reference ref;
  FillReference(ref);
  PropertyFoldNode* open = AllOpen();
  RECT client;
  GetClientRect(list, &client);
  // Whole rows only, so a partly visible last row comes again at the top of the next page and none
  // is skipped. The list has to be at least one row high, or the loop over the tops would not
  // advance.
  const int page = client.bottom / kPropertyRowHeight;
  std::vector<int> tops;
  for (int top = 0; top < kCategories * (kProperties + 1); top += page) tops.push_back(top);
  // Checked before any timing, as a ratio means nothing if the two sides hold different rows; both
  // should count 10,050.
  if (PropertyGridRowCount(grid) != static_cast<int>(ref.shown.size()) ||
      PropertyGridItemCount(grid) != static_cast<int>(ref.rows.size())) {
    state.SkipWithError("the grid shows other rows than the reference");
    return;
  }
  Clock::duration gridTime{}, referenceTime{};
  long consumed = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const long gridShown = FoldAndPage(grid, open, tops);
    gridTime += Clock::now() - start;
    start = Clock::now();
    // The reference draws into the grid's own list window, so both sides have the same client size
    // and target.
    const long referenceShown = ReferenceFoldAndPage(list, ref, tops);
    referenceTime += Clock::now() - start;
    if (gridShown != referenceShown) state.SkipWithError("the grid folded to other rows than the reference");
    consumed += gridShown + referenceShown;
  }
  benchmark::DoNotOptimize(consumed);
  FreePropertyFoldList(open);
  DestroyWindow(grid);
  // Taken over the summed times of all the iterations; above 1 the grid is slower than the
  // reference.
  const double ratio = Seconds(gridTime) / Seconds(referenceTime);
  state.counters["ratio"] = ratio;
  std::printf("Property grid of %d x %d properties folded and opened %d times and paged through %zu screens: "
              "%.2f times a plain vector drawn with DrawText\n",
              kCategories, kProperties, kFolds, tops.size(), ratio);
}
// The time the benchmark itself reports covers both sides together; only the ratio counter tells
// them apart.
BENCHMARK(GridAgainstDrawText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
