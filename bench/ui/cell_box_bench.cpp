// The CELLBOX grid: 10,000 rows of 6 cells filled through message 1028 and
// drawn screen by screen (the first screen, then 100 pages down) against a
// plain reference that formats the same 60,000 texts and draws the cells of
// the same screens with DrawText into the same framebuffer. Painting must
// cost per row shown, not per row held; the ratio is printed.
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
#include "ui/cell_box.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 10000;
constexpr int kColumns = 6;
// Both sides use this width: MakeGrid gives it to each grid column and Draw steps its rectangles
// by it, so they cover equal cells. Six columns take 540 of the grid's 600 pixels.
constexpr int kWidth = 90;
constexpr int kPages = 100;

struct Setup {
  HWND frame = nullptr;
  Setup() {
    // Set before the first class or window call, so that the choice of backend is in place when
    // the windows are made.
    setenv("PL3_BACKEND", "headless", 1);
    RegisterCellBoxClass(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "CellBoxBenchFrame";
    RegisterClassA(&wc);
    frame = CreateWindowExA(0, "CellBoxBenchFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                            nullptr, nullptr, nullptr);
  }
};
Setup& Once() {
  // The static local is built on the first call only, so the classes are registered once however
  // often the benchmark function is entered. The frame is kept for the life of the process.
  static Setup setup;
  return setup;
}

// Column 5 of row 9999 gives "F9999.5". Fill and Format both take their texts from here, which is
// what lets a grid cell be compared with a reference string.
void CellText(char* out, std::size_t size, int column, int row) {
  std::snprintf(out, size, "%c%d.%d", 'A' + column, row, column);
}

HWND MakeGrid(HWND frame) {
  HWND grid = CreateWindowExA(0, "CELLBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 440, frame, nullptr, nullptr, nullptr);
  SendMessageA(grid, 1025, MAKEWPARAM(kColumns, 0), 0);
  for (int c = 0; c < kColumns; ++c) CellBoxAddColumn(grid, {c, kWidth, kCellText, kCellText, "Column"});
  return grid;
}

// Fills every cell through message 1028.
void Fill(HWND grid) {
  char text[32];
  CellBoxSetRowCount(grid, kRows);
  for (int row = 0; row < kRows; ++row)
    for (int c = 0; c < kColumns; ++c) {
      CellText(text, sizeof text, c, row);
      CellBoxSetCellText(grid, c, row, text);
    }
}

// Draws the first screen and 100 pages after it; the last top row.
int Page(HWND grid) {
  HWND list = GetDlgItem(grid, kCellBoxRowListId);
  // Back to the first cell, since an earlier round left the list paged down and each round must
  // paint the same screens.
  CellBoxSetCurrentCell(grid, 0, 0);
  // The whole list is invalidated and updated at once, so a full screen is painted inside the
  // timed span rather than only what scrolling uncovered.
  InvalidateRect(list, nullptr, FALSE);
  UpdateWindow(list);
  for (int page = 0; page < kPages; ++page) {
    SendMessageA(list, WM_KEYDOWN, VK_NEXT, 1);
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
  }
  return static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
}

// The same texts formatted.
void Format(std::vector<std::string>& texts) {
  char text[32];
  for (int row = 0; row < kRows; ++row)
    for (int c = 0; c < kColumns; ++c) {
      CellText(text, sizeof text, c, row);
      // Row by row: row 2, column 3 lands at 2 * 6 + 3 = 15. The vector must already hold kRows *
      // kColumns strings, as nothing here grows it.
      texts[static_cast<std::size_t>(row * kColumns + c)] = text;
    }
}

// The cells of the same screens drawn with DrawText.
int Draw(HWND list, const std::vector<int>& tops, int rowsShown, int rowHeight, const std::vector<std::string>& texts) {
  HDC dc = GetDC(list);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
  int drawn = 0;
  for (int top : tops)
    for (int r = 0; r < rowsShown && top + r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        RECT cell{c * kWidth, r * rowHeight, (c + 1) * kWidth, (r + 1) * rowHeight};
        FillRect(dc, &cell, window);
        // The indent comes after FillRect so that the background still covers the full cell and
        // only the text moves in by 2 pixels.
        cell.left += 2;
        const std::string& s = texts[static_cast<std::size_t>((top + r) * kColumns + c)];
        DrawTextA(dc, s.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS | DT_NOPREFIX);
        ++drawn;
      }
  ReleaseDC(list, dc);
  return drawn;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void GridAgainstDrawText(benchmark::State& state) {
  Setup& setup = Once();
  HWND grid = MakeGrid(setup.frame);
  HWND list = GetDlgItem(grid, kCellBoxRowListId);
  // The screens the grid shows, for the reference to draw the same ones.
  Fill(grid);
  const int last = Page(grid);
  std::vector<int> tops;
  // Repeats Page's key presses without forcing paints, noting the top row after each. With the
  // starting 0 this gives 101 screens for Draw to reproduce.
  SendMessageA(list, LB_SETTOPINDEX, 0, 0);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  tops.push_back(0);
  for (int page = 0; page < kPages; ++page) {
    SendMessageA(list, WM_KEYDOWN, VK_NEXT, 1);
    tops.push_back(static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0)));
  }
  const int rowHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(list, &client);
  // Rounds up so that a row cut off by the bottom edge counts as shown: a client 100 high with
  // rows of 16 gives 115 / 16 = 7, not 6.
  const int rowsShown = (client.bottom + rowHeight - 1) / rowHeight;
  std::vector<std::string> texts(static_cast<std::size_t>(kRows * kColumns));
  Format(texts);
  // Two spot checks guard the comparison: the recorded paging must end on the same top row as the
  // painted one, and the last cell of the last row must hold the last formatted text.
  if (tops.back() != last || CellBoxGetCellText(grid, 5, kRows - 1) != texts.back()) {
    state.SkipWithError("the grid shows other screens or texts than the reference");
    return;
  }
  Clock::duration fill{}, page{}, format{}, draw{};
  long consumed = 0;
  for (auto _ : state) {
    // Each round times the four parts in turn, and the sums are divided by one another only at the
    // end, so the iteration count cancels out. The untimed Fill and Page above mean that the grid
    // already holds its rows here.
    auto start = Clock::now();
    Fill(grid);
    fill += Clock::now() - start;
    start = Clock::now();
    consumed += Page(grid);
    page += Clock::now() - start;
    start = Clock::now();
    Format(texts);
    format += Clock::now() - start;
    start = Clock::now();
    consumed += Draw(list, tops, rowsShown, rowHeight, texts);
    draw += Clock::now() - start;
  }
  benchmark::DoNotOptimize(consumed);
  DestroyWindow(grid);
  // Above 1 the grid is slower. For example, 30 ms filling and 10 ms paging against 10 ms
  // formatting and 10 ms drawing give 40 / 20 = 2.
  const double ratio = Seconds(fill + page) / Seconds(format + draw);
  state.counters["ratio"] = ratio;
  state.counters["paint_ratio"] = Seconds(page) / Seconds(draw);
  std::printf("CELLBOX filled with %d x %d cells and paged %d times: %.2f times formatting and drawing the shown "
              "cells (filling %.2f times formatting, painting %.2f times DrawText)\n",
              kRows, kColumns, kPages, ratio, Seconds(fill) / Seconds(format), Seconds(page) / Seconds(draw));
}
BENCHMARK(GridAgainstDrawText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
