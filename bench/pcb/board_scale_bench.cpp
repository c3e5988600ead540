// The board operations a user waits for, timed on realistic generated boards
// of 1,000, 10,000 and 100,000 items: 80% tracks, 10% routing vias, 10% pads
// in placed symbols (rows of eight, each row a symbol), two planes, four
// copper layers and one net per 100 items, the pads dealt to the nets. Each
// board is made once and saved as a project item before anything is timed.
//   open    the item opened for editing and shown in a PCB window, as the
//           open command does (load, display list, first paint);
//   save    Save of the opened board back into its project;
//   drc     the whole design rule check, first and second run on one board
//           (fresh board each run, Close pressed by a timer): the board's
//           copper carries the nets of its pads, so the check runs every
//           step, which each run's log must show ("Connection check
//           passed.", the clearance, via and placement lines);
//   drc with conflicts
//           the same on the board of scattered copper (--conflicts): its
//           check stops at "Connection check failed." after thousands of
//           net conflicts, whose markers (capped by answering No after 100)
//           the second run removes first;
//   autocut Autocut with the dialog's first lengths (fresh board each run);
//   ratsnest RebuildNetMembers over the opened board;
//   view3d  View In 3D: the scene built from the board and its first frame
//           drawn in the new 3D window.
//   first open in a fresh program
//           the same open and first paint, timed in a new process that has
//           opened nothing before (this program started again with
//           --first-open FILE): what a user meets who starts the program on
//           the board, first-touch page faults of its memory and all; printed
//           with how many times a later open in one process it costs.
//   first save in a fresh program
//           Save of the opened board in a new process (--first-save FILE)
//           that opened it (not timed) and has saved nothing before, on a
//           copy of the board's file made for each run: what a user meets
//           who opens the board, changes it and saves; printed with how many
//           times a later save in one process ("save") it costs.
//   3D view first frame in a fresh program
//           View In 3D and its first frame in a new process (--first-view3d
//           FILE) that opened the board (not timed) and has drawn nothing in
//           3D before: the GL libraries loaded, the scene built, the frame
//           drawn.
//   save's file writes
//           per Save of the opened board, the renames onto the project file
//           (each a whole new file, seen through inotify), the write calls
//           and the bytes written (/proc/self/io), with the file's size.
//   save beside a plain write
//           a Save of the opened board and, in the same iteration, a plain
//           write of the bytes it saved (one write, fsync and a rename onto a
//           file beside it), each timed; prints the save's time over the
//           plain write's.
// Each run's result is checked (every track and every pad on a net in the
// display list, the saved size, markers placed, cut-outs made, ratsnest
// lines, one 3D component per placed symbol) and the run stops with an error
// when it is wrong. Boards: pcb/board_generator.h's RealisticBoardRequest
// (seed 97), laid out as a designer's board (every pad's tracks and vias
// about it on its net). Counters: cpu_ms, the least processor time of the runs
// (min of 3; the machine is shared), wall_ms likewise; each printed line
// gives the process's first run beside the least. After the 100,000-item
// run each operation prints "growth 10k->100k: xG (n^E)": linear is x10.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/pcb/bench_frame.h"
#include "app/application_globals.h"
#include "app/consoles.h"
#include "app/open_requests.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "output/output_commands.h"
#include "output/scene3d.h"
#include "output/view3d.h"
#include "pcb/autocut.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/pcb_save.h"
#include "pcb/pcb_window.h"
#include "pcb/ratsnest.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "store/tower_queries.h"
#include "tests/support/console_texts.h"

namespace {

constexpr char kItem[] = "\\Scale?pcb";

using benchframe::CountChildren;
using benchframe::PadsOnNets;
using benchframe::RealisticBoard;
using benchframe::TrackItems;

struct Bench {
  Tower* parent = nullptr;
  std::map<std::pair<std::uint64_t, bool>, std::string> files;  // by items, and with conflicts
};

Bench& TheBench() {
  static Bench* bench = [] {
    auto* b = new Bench;
    benchframe::MakeFrame("ScaleBenchFrame");
    RegisterView3DClass(nullptr);
    b->parent = benchframe::NewItemParent();
    return b;
  }();
  return *bench;
}

// The realistic board of that many items, or the same with its copper
// scattered over pads of different nets.
BoardRequest Request(std::uint64_t items, bool conflicts) {
  BoardRequest request = RealisticBoard(items);
  request.conflicts = conflicts;
  return request;
}

// The project file of the board of that many items, made on first use.
const std::string& BoardFile(std::uint64_t items, bool conflicts = false) {
  Bench& b = TheBench();
  std::string& file = b.files[{items, conflicts}];
  if (file.empty()) {
    const std::filesystem::path dir = benchframe::ScratchFolder("pl3_board_scale_bench");
    file = (dir / ("Scale" + std::to_string(items) + (conflicts ? "c" : "") + ".p3p")).string();
    std::filesystem::remove(file);
    HWND window = benchframe::NewBoardWindow("Scale");
    std::string error;
    if (!GenerateBoardItems(*PCBWindowData(window), Request(items, conflicts), &error)) {
      std::fprintf(stderr, "board_scale_bench: %s\n", error.c_str());
      std::abort();
    }
    benchframe::SaveAndCloseBoardWindow(window, file, "Scale");
  }
  return file;
}

// ---- Timing ------------------------------------------------------------------------------------

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The least processor and wall time of the timed parts of a benchmark's
// runs, and the processor time of the first (which, in a process that has
// not done the operation before, pays for the memory it first touches).
// Each run's times are kept for their medians. A run in a fresh program is
// every time a first: such runs keep no first of their own.
struct Timing {
  double cpu = 1e300, wall = 1e300;
  std::optional<double> firstCpu;
  std::vector<double> cpuRuns, wallRuns;
  double cpuStart = 0, wallStart = 0;
  void Start() {
    cpuStart = CpuSeconds();
    wallStart = WallSeconds();
  }
  void Stop() {
    const double taken = CpuSeconds() - cpuStart;
    if (!firstCpu) firstCpu = taken;
    Add(taken, WallSeconds() - wallStart);
  }
  void AddFreshRun(double runCpu, double runWall) { Add(runCpu, runWall); }
  void Add(double runCpu, double runWall) {
    cpuRuns.push_back(runCpu);
    wallRuns.push_back(runWall);
    cpu = std::min(cpu, runCpu);
    wall = std::min(wall, runWall);
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The least processor time of each operation by items, for the growth line.
std::map<std::string, std::map<std::uint64_t, double>>& Least() {
  static std::map<std::string, std::map<std::uint64_t, double>> least;
  return least;
}

// A benchmark that reports two operations names the second's counters with
// a prefix ("second_cpu_ms"), so that neither overwrites the other's.
void Report(benchmark::State& state, const char* operation, const Timing& t, const std::string& counters = "") {
  if (state.error_occurred() || t.cpu > 1e299) return;  // no figure from a run that went wrong
  const auto items = static_cast<std::uint64_t>(state.range(0));
  state.counters[counters + "cpu_ms"] = 1e3 * t.cpu;
  state.counters[counters + "wall_ms"] = 1e3 * t.wall;
  auto& least = Least()[operation];
  least[items] = t.cpu;
  std::printf("%s, %llu items: %.2f ms of processor time (least of %lld runs", operation,
              static_cast<unsigned long long>(items), 1e3 * t.cpu, static_cast<long long>(state.iterations()));
  if (t.firstCpu) std::printf("; the first %.2f ms", 1e3 * *t.firstCpu);
  if (!t.cpuRuns.empty())
    std::printf("; median %.2f ms of processor time, %.2f ms wall", 1e3 * Median(t.cpuRuns), 1e3 * Median(t.wallRuns));
  std::printf(")\n");
  if (items == 100'000 && least.count(10'000)) {
    const double growth = t.cpu / least[10'000];
    state.counters[counters + "growth"] = growth;
    std::printf("%s: growth 10k->100k: x%.1f (n^%.2f; linear is x10)\n", operation, growth, std::log10(growth));
  }
  std::fflush(stdout);
}

// ---- What is checked ---------------------------------------------------------------------------

const DisplayList* ListOf(HWND view) { return static_cast<const DisplayList*>(PCBWindowData(view)->Display); }

std::uint64_t RatsnestLines(const Tower* design) {
  std::uint64_t n = 0;
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) n += CountChildren(nets, Type_RatsNestInfo);
  ReleaseTower(&nets);
  return n;
}

void ClearRatsnest(const Tower* design) {
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) DeleteChildEntities(nets, Type_RatsNestInfo);
  ReleaseTower(&nets);
}

// ---- The board in a window ---------------------------------------------------------------------

// The board of the file opened for editing, shown and painted once, the
// active window; null when it does not open.
HWND OpenBoardFile(const std::string& file) {
  HWND view = benchframe::OpenBoardForEditing(file, kItem, TheBench().parent);
  if (!view) return nullptr;
  UpdateWindow(view);
  ActiveWindowData = PCBWindowData(view);
  return view;
}

HWND OpenBoard(std::uint64_t items, bool conflicts = false) { return OpenBoardFile(BoardFile(items, conflicts)); }

// The board of the benchmark's size opened, or null after the benchmark was
// told it does not open.
HWND OpenBoardOrSkip(benchmark::State& state) {
  HWND view = OpenBoard(static_cast<std::uint64_t>(state.range(0)));
  if (!view) state.SkipWithError("the board does not open");
  return view;
}

void CloseWindow(HWND view) {
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
  ActiveWindowData = nullptr;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);
}

// ---- The operations ----------------------------------------------------------------------------

void BM_OpenAndFirstPaint(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  const BoardRequest request = RealisticBoard(items);
  BoardFile(items);
  Timing t;
  for (auto _ : state) {
    t.Start();
    HWND view = OpenBoard(items);
    t.Stop();
    if (!view) {
      state.SkipWithError("the board does not open");
      break;
    }
    const std::uint64_t tracks = TrackItems(ListOf(view)), pads = PadsOnNets(ListOf(view));
    CloseWindow(view);
    if (tracks != benchframe::GeneratedTrackItems(request) || pads != request.pads) {
      state.SkipWithError(("the display list holds " + std::to_string(tracks) + " tracks and " + std::to_string(pads) +
                           " pads on nets").c_str());
      break;
    }
  }
  Report(state, "open + first paint", t);
}
BENCHMARK(BM_OpenAndFirstPaint)->Apply(Sizes);

// ---- A fresh program -------------------------------------------------------------------------

// What a fresh process measured of its first open.
struct FirstOpen {
  double cpu = 0, wall = 0;
  unsigned long long tracks = 0, pads = 0;
  bool ok = false;
};

// The lines this program prints when started again with the option and the
// file; none when it failed.
std::vector<std::string> RunChild(const char* option, const std::string& file) {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  // Appended piece by piece: the optimiser warns about a chain of + here.
  std::string command = "'";
  command.append(self, static_cast<std::size_t>(n));
  command += "' ";
  command += option;
  command += " '";
  command += file;
  command += "'";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return {};
  std::vector<std::string> lines;
  char line[512];
  while (std::fgets(line, sizeof line, child)) lines.emplace_back(line);
  if (pclose(child) != 0) return {};
  return lines;
}

// The figures of runs in fresh programs, and then, when the same operation
// was timed at that size in this process (`later`, its Report name), a line
// with how many times that one's least processor time the first costs
// ("... times a later open").
void ReportBesideLater(benchmark::State& state, const char* operation, const Timing& t, const char* later,
                       const char* laterWord) {
  Report(state, operation, t);
  const auto items = static_cast<std::uint64_t>(state.range(0));
  const auto& least = Least()[later];
  if (state.error_occurred() || !least.count(items) || least.at(items) <= 0) return;
  state.counters[std::string("vs_later_") + laterWord] = t.cpu / least.at(items);
  std::printf("%s, %llu items: %.2f ms of processor time, %.2f ms wall; %.1f times a later %s\n", operation,
              static_cast<unsigned long long>(items), 1e3 * t.cpu, 1e3 * t.wall, t.cpu / least.at(items), laterWord);
  std::fflush(stdout);
}

// In a program started again for one run: the frame made and the board of
// the file opened, neither timed; null, said on stderr, when it does not open.
HWND OpenInFreshProgram(const char* file) {
  TheBench();
  HWND view = OpenBoardFile(file);
  if (!view) std::fprintf(stderr, "board_scale_bench: %s does not open\n", file);
  return view;
}

// This program started again to open the file once; its report line.
FirstOpen RunFirstOpen(const std::string& file) {
  FirstOpen result;
  for (const std::string& line : RunChild("--first-open", file))
    if (std::sscanf(line.c_str(), "first-open %lf %lf %llu %llu", &result.cpu, &result.wall, &result.tracks,
                    &result.pads) == 4)
      result.ok = true;
  return result;
}

// The child's side: the frame made as above (not timed), then the one open
// and first paint of the board, timed, and the line the parent reads.
int FirstOpenChild(const char* file) {
  TheBench();
  const double cpu = CpuSeconds(), wall = WallSeconds();
  HWND view = OpenBoardFile(file);
  const double cpuTaken = CpuSeconds() - cpu, wallTaken = WallSeconds() - wall;
  if (!view) {
    std::fprintf(stderr, "board_scale_bench: %s does not open\n", file);
    return 1;
  }
  std::printf("first-open %.6f %.6f %llu %llu\n", cpuTaken, wallTaken,
              static_cast<unsigned long long>(TrackItems(ListOf(view))),
              static_cast<unsigned long long>(PadsOnNets(ListOf(view))));
  std::fflush(stdout);
  // The process ends here: the frame and the board go with it.
  std::_Exit(0);
}

void BM_FirstOpenInFreshProgram(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  const BoardRequest request = RealisticBoard(items);
  const std::string& file = BoardFile(items);
  Timing t;
  for (auto _ : state) {
    const FirstOpen run = RunFirstOpen(file);
    if (!run.ok) {
      state.SkipWithError("the fresh program did not open the board");
      break;
    }
    if (run.tracks != benchframe::GeneratedTrackItems(request) || run.pads != request.pads) {
      state.SkipWithError(("the fresh program's display list holds " + std::to_string(run.tracks) + " tracks and " +
                           std::to_string(run.pads) + " pads on nets")
                              .c_str());
      break;
    }
    t.AddFreshRun(run.cpu, run.wall);
  }
  ReportBesideLater(state, "first open in a fresh program", t, "open + first paint", "open");
}
BENCHMARK(BM_FirstOpenInFreshProgram)->Apply(Sizes);

// What was saved into the file loads back with every track of the
// benchmark's board; the benchmark is told when it does not.
void CheckSavedTracks(benchmark::State& state, const std::string& file) {
  Tower* loaded = FilingSystem_OpenAndLoad(file.c_str(), kItem, TheBench().parent);
  const std::uint64_t tracks = loaded ? CountChildren(loaded, Type_Track) : 0;
  if (loaded) {
    DeleteEntity(loaded);
    ReleaseTower(&loaded);
  }
  if (tracks != RealisticBoard(static_cast<std::uint64_t>(state.range(0))).tracks)
    state.SkipWithError(("the saved board loads back with " + std::to_string(tracks) + " tracks").c_str());
}

void BM_Save(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  HWND view = OpenBoard(items);
  if (!view) {
    state.SkipWithError("the board does not open");
    return;
  }
  const std::string& file = BoardFile(items);
  Timing t;
  std::uintmax_t first = 0;
  for (auto _ : state) {
    t.Start();
    const int saved = SavePCBWindow(view);
    t.Stop();
    const std::uintmax_t size = std::filesystem::file_size(file);
    if (!first) first = size;
    // A save of an unchanged board writes the same size again.
    if (!saved || size != first) {
      state.SkipWithError(("the save failed or wrote " + std::to_string(size) + " bytes").c_str());
      break;
    }
  }
  state.counters["file_mb"] = static_cast<double>(first) / 1e6;
  CloseWindow(view);
  if (!state.error_occurred()) CheckSavedTracks(state, file);
  Report(state, "save", t);
}
BENCHMARK(BM_Save)->Apply(Sizes);

// ---- The first save in a fresh program -----------------------------------------------------------

// The child's side: the frame made and the board opened (neither timed),
// then one Save of it, timed, in a process that has saved nothing before.
// Its line: cpu and wall seconds.
int FirstSaveChild(const char* file) {
  HWND view = OpenInFreshProgram(file);
  if (!view) return 1;
  const double cpu = CpuSeconds(), wall = WallSeconds();
  const int saved = SavePCBWindow(view);
  const double cpuTaken = CpuSeconds() - cpu, wallTaken = WallSeconds() - wall;
  if (!saved) {
    std::fprintf(stderr, "board_scale_bench: %s was not saved\n", file);
    return 1;
  }
  std::printf("first-save %.6f %.6f\n", cpuTaken, wallTaken);
  std::fflush(stdout);
  std::_Exit(0);
}

void BM_FirstSaveInFreshProgram(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  const std::filesystem::path board = BoardFile(items);
  // A copy for each run, so that the board the other benchmarks open stays
  // as it was made.
  const std::filesystem::path copy = board.parent_path() / ("FirstSave" + std::to_string(items) + ".p3p");
  Timing t;
  // A save puts a whole new file in place of the old one: its inode.
  const auto inode = [&copy] {
    struct stat s {};
    return stat(copy.c_str(), &s) == 0 ? s.st_ino : 0;
  };
  for (auto _ : state) {
    std::filesystem::copy_file(board, copy, std::filesystem::copy_options::overwrite_existing);
    const ino_t before = inode();
    double cpu = 0, wall = 0;
    bool ok = false;
    for (const std::string& line : RunChild("--first-save", copy.string()))
      ok |= std::sscanf(line.c_str(), "first-save %lf %lf", &cpu, &wall) == 2;
    if (!ok || inode() == before) {
      state.SkipWithError("the fresh program did not save the board");
      break;
    }
    t.AddFreshRun(cpu, wall);
  }
  if (!state.error_occurred()) CheckSavedTracks(state, copy.string());
  std::filesystem::remove(copy);
  ReportBesideLater(state, "first save in a fresh program", t, "save", "save");
}
BENCHMARK(BM_FirstSaveInFreshProgram)->Apply(Sizes);

// ---- The save's file writes ----------------------------------------------------------------------

// The write calls and bytes this process has written so far (/proc/self/io).
struct WriteCounts {
  unsigned long long calls = 0, bytes = 0;
};
WriteCounts WrittenSoFar() {
  WriteCounts w;
  FILE* io = std::fopen("/proc/self/io", "r");
  if (!io) return w;
  char line[128];
  while (std::fgets(line, sizeof line, io)) {
    std::sscanf(line, "syscw: %llu", &w.calls);
    std::sscanf(line, "wchar: %llu", &w.bytes);
  }
  std::fclose(io);
  return w;
}

// What one Save of the opened board writes to disk: the renames onto the
// project file (each a whole new file), the write calls and the bytes, per
// save, with the file's size; the kernel's own counts, not the program's.
void BM_SaveFileWrites(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  HWND view = OpenBoardOrSkip(state);
  if (!view) return;
  const std::filesystem::path file = BoardFile(items);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The moves away from the temporary name keep alike notices of two renames
  // from being folded into one.
  if (watch < 0 || inotify_add_watch(watch, file.parent_path().c_str(), IN_MOVED_TO | IN_MOVED_FROM) < 0) {
    state.SkipWithError("no inotify watch on the board's folder");
    CloseWindow(view);
    return;
  }
  // Renames onto the project file since the last call.
  const auto renames = [&] {
    int n = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        n += (e->mask & IN_MOVED_TO) && e->len && file.filename() == e->name;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    return n;
  };
  renames();
  int replaced = 0;
  WriteCounts written;
  Timing t;
  for (auto _ : state) {
    const WriteCounts before = WrittenSoFar();
    t.Start();
    const int saved = SavePCBWindow(view);
    t.Stop();
    const WriteCounts after = WrittenSoFar();
    written.calls += after.calls - before.calls;
    written.bytes += after.bytes - before.bytes;
    replaced += renames();
    if (!saved) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  close(watch);
  CloseWindow(view);
  if (state.error_occurred()) return;
  const double saves = static_cast<double>(state.iterations());
  const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
  state.counters["renames_per_save"] = replaced / saves;
  state.counters["writes_per_save"] = static_cast<double>(written.calls) / saves;
  state.counters["kb_written_per_save"] = static_cast<double>(written.bytes) / saves / 1e3;
  state.counters["file_kb"] = fileBytes / 1e3;
  std::printf("save's file writes, %llu items: %.1f renames onto the project file, %.1f write calls, %.1f KB written "
              "per save; the file is %.1f KB\n",
              static_cast<unsigned long long>(items), replaced / saves, static_cast<double>(written.calls) / saves,
              static_cast<double>(written.bytes) / saves / 1e3, fileBytes / 1e3);
  Report(state, "save (file writes counted)", t);
}
BENCHMARK(BM_SaveFileWrites)->Apply(Sizes);

// ---- A plain write of the same bytes -------------------------------------------------------------

// What a save cannot beat: the saved board's bytes written to a new file
// beside it in one call, flushed to the disk and renamed onto a file there,
// as a program that keeps nothing else about its file would save it. Timed
// beside a Save of the opened board in the same iteration, the two
// alternating, so that both meet the same machine; prints the save's time
// over the plain write's.
bool PlainWrite(const std::filesystem::path& target, const std::vector<char>& bytes) {
  const std::filesystem::path temporary = target.string() + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
  close(fd);
  return written && std::rename(temporary.c_str(), target.c_str()) == 0;
}

void BM_SaveBesidePlainWrite(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  HWND view = OpenBoardOrSkip(state);
  if (!view) return;
  const std::filesystem::path file = BoardFile(items);
  const std::filesystem::path plain = file.parent_path() / ("Plain" + std::to_string(items) + ".p3p");
  Timing save, write;
  for (auto _ : state) {
    save.Start();
    const int saved = SavePCBWindow(view);
    save.Stop();
    std::vector<char> bytes(std::filesystem::file_size(file));
    FILE* in = std::fopen(file.c_str(), "rb");
    const bool read = in && std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    if (in) std::fclose(in);
    write.Start();
    const bool wrote = PlainWrite(plain, bytes);
    write.Stop();
    if (!saved || !read || !wrote || std::filesystem::file_size(plain) != bytes.size()) {
      state.SkipWithError("the save or the plain write failed");
      break;
    }
  }
  CloseWindow(view);
  std::filesystem::remove(plain);
  if (state.error_occurred()) return;
  Report(state, "save beside a plain write", save);
  Report(state, "plain write of the saved bytes", write, "plain_");
  state.counters["save_over_plain_wall"] = save.wall / write.wall;
  std::printf("save beside a plain write, %llu items: %.2f ms wall, the plain write %.2f ms (the save takes x%.2f "
              "of it)\n",
              static_cast<unsigned long long>(items), 1e3 * save.wall, 1e3 * write.wall, save.wall / write.wall);
  std::fflush(stdout);
}
BENCHMARK(BM_SaveBesidePlainWrite)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Iterations(9)->Unit(benchmark::kMillisecond);

// Each run opens the board afresh (not timed), times `operation` on it and
// counts the records of `code` it leaves; every run must leave the same
// number, and more than none. The count, or 0 after an error.
template <typename Operation>
std::uint64_t TimeOnFreshBoards(benchmark::State& state, Timing& t, Operation operation, std::uint16_t code,
                                const char* what) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  std::uint64_t first = 0;
  for (auto _ : state) {
    HWND view = OpenBoard(items);
    if (!view) {
      state.SkipWithError("the board does not open");
      return 0;
    }
    t.Start();
    operation(view);
    t.Stop();
    const std::uint64_t count = CountChildren(PCBWindowData(view)->design, code);
    CloseWindow(view);
    if (!first) first = count;
    if (count == 0 || count != first) {
      state.SkipWithError(("the run left " + std::to_string(count) + " " + what).c_str());
      return 0;
    }
  }
  return first;
}

std::vector<std::string> ConsoleTexts(HWND view) {
  return pl3test::ConsoleTexts(static_cast<const ConsolePane*>(PCBWindowData(view)->Console));
}

// What a run of the check logged, from its start line on: empty when a line
// it must log is missing (a check that stopped early), else the lines it
// must log.
std::string RanEveryStep(const std::vector<std::string>& log, bool conflicts) {
  const auto started = std::find(log.rbegin(), log.rend(), std::string("Design rule check started."));
  if (started == log.rend()) return {};
  const std::vector<std::string> run(started.base() - 1, log.end());
  const std::vector<std::string> wanted =
      conflicts ? std::vector<std::string>{"Connection check failed.", "Design rule check has failed."}
                : std::vector<std::string>{"Connection check passed.", "Plane check skipped.", "Clearance check passed.",
                                           "Via check passed.", "Placement check passed.",
                                           "Design rule check was incomplete."};
  std::string said;
  for (const std::string& line : wanted) {
    if (std::find(run.begin(), run.end(), line) == run.end()) return {};
    said += line + " ";
  }
  return said;
}

void PressCloseAndCheck(HWND view) {
  SetTimer(nullptr, 0, 1, &benchframe::PressDesignRuleCheckClose);
  RunDesignRuleCheck(view);
}

// The whole check twice on each fresh board (the second removes what the
// first left), each timed, each run's log checked.
void DesignRuleCheckRuns(benchmark::State& state, bool conflicts) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  Timing first, second;
  std::uint64_t markers = 0;
  for (auto _ : state) {
    HWND view = OpenBoard(items, conflicts);
    if (!view) {
      state.SkipWithError("the board does not open");
      return;
    }
    std::string said[2];
    Timing* timings[2] = {&first, &second};
    for (int run = 0; run < 2; ++run) {
      timings[run]->Start();
      PressCloseAndCheck(view);
      timings[run]->Stop();
      said[run] = RanEveryStep(ConsoleTexts(view), conflicts);
    }
    markers = CountChildren(PCBWindowData(view)->design, Type_InfoBoxHier);
    CloseWindow(view);
    if (said[0].empty() || said[1].empty()) {
      state.SkipWithError(conflicts ? "the check did not stop at its connection check"
                                    : "the check stopped before its last step");
      return;
    }
    if (conflicts && markers < 100) {
      state.SkipWithError(("the check left " + std::to_string(markers) + " markers").c_str());
      return;
    }
  }
  state.counters["markers"] = static_cast<double>(markers);
  Report(state, conflicts ? "design rule check, scattered copper" : "full design rule check", first);
  Report(state, conflicts ? "second design rule check, scattered copper" : "second full design rule check", second,
         "second_");
}

void BM_FullDesignRuleCheck(benchmark::State& state) { DesignRuleCheckRuns(state, false); }
BENCHMARK(BM_FullDesignRuleCheck)->Apply(Sizes);

// The check on a board whose copper joins pads of different nets: what the
// markers cost.
void BM_DesignRuleCheckWithConflicts(benchmark::State& state) { DesignRuleCheckRuns(state, true); }
BENCHMARK(BM_DesignRuleCheckWithConflicts)->Arg(10'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Autocut(benchmark::State& state) {
  Timing t;
  // Vias and pads stand inside the planes: every run cuts them out alike.
  const std::uint64_t cutouts =
      TimeOnFreshBoards(state, t, [](HWND) { PerformAutocut(AutocutParameters{}); }, Type_PlaneCutout, "cut-outs");
  state.counters["cutouts"] = static_cast<double>(cutouts);
  Report(state, "autocut", t);
}
BENCHMARK(BM_Autocut)->Apply(Sizes);

void BM_Ratsnest(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  const BoardRequest request = RealisticBoard(items);
  HWND view = OpenBoard(items);
  if (!view) {
    state.SkipWithError("the board does not open");
    return;
  }
  const Tower* design = PCBWindowData(view)->design;
  Timing t;
  std::uint64_t lines = 0, first = 0;
  for (auto _ : state) {
    ClearRatsnest(design);  // not timed: the lines counted below are the rebuild's own
    t.Start();
    RebuildNetMembers();
    t.Stop();
    lines = RatsnestLines(design);
    if (!first) first = lines;
    // At most a spanning tree of each net's pads; fewer where copper joins
    // some of them already.
    if (lines == 0 || lines > request.pads - request.nets || lines != first) {
      state.SkipWithError(("the ratsnest holds " + std::to_string(lines) + " lines").c_str());
      break;
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
  CloseWindow(view);
  Report(state, "ratsnest", t);
}
BENCHMARK(BM_Ratsnest)->Apply(Sizes);

// The pixels of the window's client area unlike its top left one: the
// drawing of a frame.
std::uint64_t DrawnPixels(HWND window) {
  const pl3::PixelSurface* surface = pl3::WindowSurface(window);
  RECT client{}, top{};
  GetClientRect(window, &client);
  GetWindowRect(FrameWindow, &top);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int left = origin.x - top.left, up = origin.y - top.top;
  if (!surface || left < 0 || up < 0) return 0;
  const auto at = [&](int x, int y) {
    return surface->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->stride) +
                           static_cast<std::size_t>(x)] & 0xFFFFFFu;
  };
  const std::uint32_t corner = at(left, up);
  std::uint64_t n = 0;
  for (int y = up; y < std::min(surface->height, up + client.bottom); ++y)
    for (int x = left; x < std::min(surface->width, left + client.right); ++x) n += at(x, y) != corner;
  return n;
}

// The 3D view opened by the command, or null.
HWND ActiveView3D() {
  auto child = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  return child && View3DStateOf(child) ? child : nullptr;
}

void BM_View3DFirstFrame(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  HWND view = OpenBoard(items);
  if (!view) {
    state.SkipWithError("the board does not open");
    return;
  }
  const std::uint64_t symbols = CountChildren(PCBWindowData(view)->design, Type_SymbolInstance);
  Timing t;
  std::size_t components = 0, textures = 0;
  std::uint64_t drawn = 0;
  for (auto _ : state) {
    ActiveWindowData = PCBWindowData(view);
    t.Start();
    const int opened = OpenView3DCommand(view);
    HWND view3d = opened ? ActiveView3D() : nullptr;
    if (view3d) UpdateWindow(view3d);
    t.Stop();
    if (!view3d) {
      state.SkipWithError("no 3D view opened");
      break;
    }
    const View3DState* s = View3DStateOf(view3d);
    components = s->scene.components.size();
    textures = s->textures.size();
    drawn = DrawnPixels(view3d);
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view3d), 0);
    if (components != symbols || textures != 2 * kSceneTilesPerSide * kSceneTilesPerSide || drawn == 0) {
      state.SkipWithError(("the scene holds " + std::to_string(components) + " components of " +
                           std::to_string(symbols) + " placed symbols and " + std::to_string(textures) +
                           " textures; its frame drew " + std::to_string(drawn) + " pixels")
                              .c_str());
      break;
    }
  }
  state.counters["components"] = static_cast<double>(components);
  state.counters["drawn_pixels"] = static_cast<double>(drawn);
  CloseWindow(view);
  Report(state, "3D view first frame", t);
}
BENCHMARK(BM_View3DFirstFrame)->Apply(Sizes);

// ---- The 3D view's first frame in a fresh program -----------------------------------------------

// The child's side: the frame made and the board opened (neither timed),
// then View In 3D and the new window's first frame, timed, in a process that
// has drawn nothing in 3D before: the GL libraries loaded, the scene built,
// the frame drawn. Its line: cpu and wall seconds, components, drawn pixels.
int FirstView3DChild(const char* file) {
  HWND view = OpenInFreshProgram(file);
  if (!view) return 1;
  ActiveWindowData = PCBWindowData(view);
  const double cpu = CpuSeconds(), wall = WallSeconds();
  const int opened = OpenView3DCommand(view);
  HWND view3d = opened ? ActiveView3D() : nullptr;
  if (view3d) UpdateWindow(view3d);
  const double cpuTaken = CpuSeconds() - cpu, wallTaken = WallSeconds() - wall;
  if (!view3d) {
    std::fprintf(stderr, "board_scale_bench: no 3D view opened on %s\n", file);
    return 1;
  }
  std::printf("first-view3d %.6f %.6f %zu %llu %llu\n", cpuTaken, wallTaken,
              View3DStateOf(view3d)->scene.components.size(),
              static_cast<unsigned long long>(CountChildren(PCBWindowData(view)->design, Type_SymbolInstance)),
              static_cast<unsigned long long>(DrawnPixels(view3d)));
  std::fflush(stdout);
  std::_Exit(0);
}

void BM_View3DFirstFrameInFreshProgram(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  const std::string& file = BoardFile(items);
  Timing t;
  for (auto _ : state) {
    double cpu = 0, wall = 0;
    unsigned long long components = 0, symbols = 0, drawn = 0;
    bool ok = false;
    for (const std::string& line : RunChild("--first-view3d", file))
      ok |= std::sscanf(line.c_str(), "first-view3d %lf %lf %llu %llu %llu", &cpu, &wall, &components, &symbols,
                        &drawn) == 5;
    // One component for each placed symbol, and a frame drawn.
    if (!ok || components != symbols || symbols == 0 || drawn == 0) {
      state.SkipWithError(("the fresh program's 3D view holds " + std::to_string(components) + " components of " +
                           std::to_string(symbols) + " and drew " + std::to_string(drawn) + " pixels")
                              .c_str());
      break;
    }
    t.AddFreshRun(cpu, wall);
  }
  Report(state, "3D view first frame in a fresh program", t);
  if (!state.error_occurred()) {
    std::printf("3D view first frame in a fresh program, %llu items: %.2f ms of processor time, %.2f ms wall\n",
                static_cast<unsigned long long>(items), 1e3 * t.cpu, 1e3 * t.wall);
    std::fflush(stdout);
  }
}
BENCHMARK(BM_View3DFirstFrameInFreshProgram)->Apply(Sizes);

}  // namespace

// The benchmarks, or with --first-open FILE the one timed open of a fresh
// program (BM_FirstOpenInFreshProgram starts it), with --first-save FILE
// its one timed save (BM_FirstSaveInFreshProgram), or with --first-view3d
// FILE the 3D view's first frame in one (BM_View3DFirstFrameInFreshProgram).
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--first-open") == 0) return FirstOpenChild(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--first-view3d") == 0) return FirstView3DChild(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--first-save") == 0) return FirstSaveChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
