// The SPICE console and plots.
// (a) 1,000 "print v(2)" commands typed into the "Spice Console" and run
// through the binding, their output added to the console, against the same
// 1,000 commands given to the simulator's ngSpice_Command directly with a
// print callback that only counts lines. The binding runs each command in the
// simulator's background thread and hears of its end through the message
// loop: the console side runs that loop after each command until the binding
// is idle (pl3::SpiceBusy), as a user reads a command's answer before typing
// the next, so that no command is queued behind another and every line has
// arrived when the lines are counted. Both sides run on the same loaded
// simulator with the same circuit and must see the same number of output
// lines; the console must also hold one echo per command and nothing else.
// Counter console_vs_direct: the console's quickest round over the direct
// side's quickest round.
// (b) Spice_Redraw of a 100,000-point trace (with its grid, axes and labels)
// against a plain Polyline of the same points, already mapped, into the same
// 800 x 600 framebuffer. Before timing, both must leave trace pixels. Counter
// redraw_vs_polyline: the time of one Spice_Redraw over that of one plain
// drawing, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/pane_clients.h"
#include "app/settings_block.h"
#include "platform/dynlib.h"
#include "platform/gdi.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "schematic/spice_binding.h"
#include "schematic/spice_console.h"
#include "schematic/spice_start.h"

namespace {

// ---- (a) Commands through the console against the simulator directly ------------------------

constexpr int kCommands = 1000;
const char* const kDeck = "divider\nV1 1 0 DC 3\nR1 1 2 1k\nR2 2 0 2k\n.end\n";

// The simulator's own entries, as its shared-library interface declares them.
using NgPrint = int (*)(char*, int, void*);
using NgExit = int (*)(int, bool, bool, int, void*);
using NgInit = int (*)(NgPrint, void*, NgExit, void*, void*, void*, void*);
using NgCommand = int (*)(char*);

long directLines = 0;
int CountLine(char*, int, void*) {
  ++directLines;
  return 0;
}
int IgnoreExit(int, bool, bool, int, void*) { return 0; }

std::string Scratch() {
  const auto folder = std::filesystem::temp_directory_path() / "pl3_spice_console_bench";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "divider.cir") << kDeck;
  return folder.string();
}

// The direct side: the simulator loaded and started with the counting
// callback, the circuit sourced and solved; kCommands prints timed.
double DirectSeconds(const std::string& deck, long* lines) {
  HMODULE module = LoadLibrary("libngspice.so.0");
  if (!module) return -1;
  auto init = reinterpret_cast<NgInit>(GetProcAddress(module, "ngSpice_Init"));
  auto command = reinterpret_cast<NgCommand>(GetProcAddress(module, "ngSpice_Command"));
  if (!init || !command) return -1;
  init(&CountLine, nullptr, &IgnoreExit, nullptr, nullptr, nullptr, nullptr);
  std::string setup[] = {"set num_threads=1", "source " + deck, "op"};
  for (std::string& line : setup) command(line.data());
  directLines = 0;
  std::string print = "print v(2)";
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCommands; ++i) command(print.data());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *lines = directLines;
  FreeLibrary(module);
  return seconds;
}

// Longest wait for one command; a simulator that has not ended by then fails the round.
constexpr auto kCommandDeadline = std::chrono::seconds(10);

// Types the line and Enter, then runs the message loop until the binding has
// heard the command end and handed all its output to the console. False when
// it has not ended by the deadline.
bool RunLine(HWND console, const std::string& line) {
  for (char c : line) SendMessageA(console, WM_CHAR, static_cast<unsigned char>(c), 0);
  SendMessageA(console, WM_CHAR, 13, 0);
  const auto deadline = std::chrono::steady_clock::now() + kCommandDeadline;
  while (pl3::SpiceBusy()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // With a display the loop sleeps until the binding's wake, as the
    // program's own does; headless it returns at once, and the simulator's
    // thread is let have the processor on a loaded machine.
    WaitMessage();
    pl3::PumpMessages();
    std::this_thread::yield();
  }
  return true;
}

bool IsEcho(const std::string& line, const std::string& command) {
  return line.rfind("Spice ", 0) == 0 && line.size() > command.size() &&
         line.compare(line.size() - command.size() - 1, std::string::npos, ">" + command) == 0;
}

// The console side: StartSpice binds the simulator as the program does, the
// console is the "Spice Console" pane's window; kCommands prints typed.
// Every line the console added during the timed commands is counted, as an
// echo or as output; -1 when the simulator could not be loaded or a command
// did not end.
double ConsoleSeconds(const std::string& folder, const std::string& deck, long* lines, long* echoes) {
  *lines = *echoes = 0;
  static std::string install;
  install = pl3::ProgramPath(folder);
  SettingsBlock settings{};
  settings.InstallPath = install.data();
  SettingsBlock* saved = Settings;
  Settings = &settings;
  RegisterSpiceConsoleClass(nullptr);
  HWND console = CreateWindowExA(0, "SPICECONSOLECLASS", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
  SetPaneClientWindow(8, console);
  pl3::SetSpiceHostProgram(PL3_SPICE_HOST);
  StartSpice();
  FinishStartingSpice();
  double seconds = -1;
  if (SpiceEntries.ExecuteCommand && SpiceConsoleOf(console) && RunLine(console, "source " + deck) &&
      RunLine(console, "op")) {
    const std::string print = "print v(2)";
    const size_t before = SpiceConsoleOf(console)->lines.size();
    bool ended = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCommands && ended; ++i) ended = RunLine(console, print);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The echoed command lines apart, the simulator's own output.
    const std::vector<std::string>& all = SpiceConsoleOf(console)->lines;
    for (size_t i = before; i < all.size(); ++i) {
      if (IsEcho(all[i], print)) {
        ++*echoes;
      } else {
        ++*lines;
      }
    }
    if (!ended) seconds = -1;
  }
  // Unloaded, so that the next round starts both sides afresh.
  pl3::SetSpiceSimulatorPath(nullptr);
  SetPaneClientWindow(8, nullptr);
  DestroyWindow(console);
  UnregisterClassA("SPICECONSOLECLASS", nullptr);
  Settings = saved;
  return seconds;
}

void BM_SpiceConsoleVersusDirectCommands(benchmark::State& state) {
  const std::string folder = Scratch();
  const std::string hostDeck = folder + "/divider.cir";
  // The quickest round of each side: the machine's other load only adds.
  double direct = 1e9, console = 1e9;
  long directCount = 0, consoleCount = 0, echoes = 0;
  for (auto _ : state) {
    const double d = DirectSeconds(hostDeck, &directCount);
    const double c = ConsoleSeconds(folder, hostDeck, &consoleCount, &echoes);
    if (d < 0 || c < 0) {
      state.SkipWithError("the simulator could not be loaded or a command did not end");
      return;
    }
    if (directCount != consoleCount || directCount < kCommands || echoes != kCommands) {
      std::printf("direct side %ld lines; console %ld lines and %ld echoes of %d commands\n", directCount,
                  consoleCount, echoes, kCommands);
      state.SkipWithError("the two sides saw different output");
      return;
    }
    direct = std::min(direct, d);
    console = std::min(console, c);
    benchmark::DoNotOptimize(consoleCount);
  }
  const double ratio = direct > 0 ? console / direct : 0;
  state.counters["console_vs_direct"] = ratio;
  std::printf("%d commands: console + binding %.1f ms, ngSpice_Command %.1f ms; ratio %.2f (goal: within 1.5)\n",
              kCommands, console * 1e3, direct * 1e3, ratio);
}
BENCHMARK(BM_SpiceConsoleVersusDirectCommands)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- (b) Drawing a plot ------------------------------------------------------------------------

constexpr int kWidth = 800, kHeight = 600;
constexpr int kPoints = 100000;
constexpr COLORREF kTrace = RGB(0, 0, 255);

SpiceViewport MakeView() {
  SpiceViewport view;
  view.scaleName = "time";
  view.traces.push_back({"v(out)", {}});
  for (int i = 0; i < kPoints; ++i) {
    const double t = i * 1e-7;
    view.scale.push_back(t);
    view.traces[0].values.push_back(std::sin(t * 2e4) + 0.1 * std::sin(t * 7e5));
  }
  const RECT client{0, 0, kWidth, kHeight};
  Spice_Resize(&client, &view);
  Spice_ResetView(&view);
  return view;
}

// The same points as the plot maps them.
std::vector<POINT> Mapped(const SpiceViewport& view) {
  int left, top, right, bottom;
  pl3::SpicePlotArea(view, &left, &top, &right, &bottom);
  std::vector<POINT> points(view.scale.size());
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = {static_cast<LONG>(std::lround(left + (view.scale[i] - view.left) / (view.right - view.left) * (right - left))),
                 static_cast<LONG>(std::lround(bottom - (view.traces[0].values[i] - view.bottom) /
                                                            (view.top - view.bottom) * (bottom - top)))};
  return points;
}

void DrawPlain(HDC dc, HPEN pen, const std::vector<POINT>& points) {
  const RECT client{0, 0, kWidth, kHeight};
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HPEN old = SelectObject(dc, pen);
  Polyline(dc, points.data(), static_cast<int>(points.size()));
  SelectObject(dc, old);
}

int TracePixels(HDC dc) {
  int count = 0;
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3) count += GetPixel(dc, x, y) == kTrace;
  return count;
}

template <typename Draw>
double SecondsPerCall(Draw draw, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) draw();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void BM_SpiceRedrawVersusPolyline(benchmark::State& state) {
  SpiceViewport view = MakeView();
  const std::vector<POINT> points = Mapped(view);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
  HBITMAP oldBitmap = SelectObject(dc, bitmap);
  HPEN pen = CreatePen(PS_SOLID, 1, kTrace);
  Spice_Redraw(dc, &view);
  const int redrawn = TracePixels(dc);
  DrawPlain(dc, pen, points);
  const int plain = TracePixels(dc);
  if (redrawn == 0 || plain == 0) state.SkipWithError("a drawing left no trace");
  double redraw = 0, polyline = 0;
  for (auto _ : state) {
    redraw += SecondsPerCall([&] { Spice_Redraw(dc, &view); }, 1);
    polyline += SecondsPerCall([&] { DrawPlain(dc, pen, points); }, 1);
    benchmark::DoNotOptimize(GetPixel(dc, kWidth / 2, kHeight / 2));
  }
  const double ratio = polyline > 0 ? redraw / polyline : 0;
  state.counters["redraw_vs_polyline"] = ratio;
  std::printf("Spice_Redraw / plain Polyline: %.2f (goal: within 3)\n", ratio);
  DeleteObject(pen);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(BM_SpiceRedrawVersusPolyline)->Unit(benchmark::kMillisecond);

}  // namespace
