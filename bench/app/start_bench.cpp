// Start to frame: the time from launching pl3 to its frame window being
// mapped on a private Xvfb server, against a bare SDL program that opens one
// window of the frame's size (app_start_peer) on the same server, measured
// the same way: from the launch to the X server's MapNotify of the window of
// that name, seen by a client of our own. The program is configured by a
// first start beforehand, so the measured starts ask nothing. The runs of the
// two alternate; min and median of each are printed, and peer/ours (above 1:
// ours starts faster). Skipped with a message when Xvfb is not installed.
// The watcher talks to the server through Xlib: it measures from outside the
// program, as the screen sees it.
// Start to the painted frame: from the launch to the frame mapped and to the
// frame showing the picture it settles on (read back from the server every
// few milliseconds; the rectangle the splash stood on left out), for a bare
// start and for starts on generated boards of 1,000 and 10,000 items that
// the program opens from its command line. One start beforehand learns the
// settled picture: the one that has not changed for two seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr auto kStartLimit = std::chrono::seconds(30);

bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/" + tool;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The environment of this process with `set` ("NAME=value" each) in place
// of the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set) {
  std::vector<std::string> out(set);
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('=') + 1);
    const bool replaced =
        std::any_of(set.begin(), set.end(), [&](const std::string& s) { return s.compare(0, name.size(), name) == 0; });
    if (!replaced) out.push_back(entry);
  }
  return out;
}

// Launches argv with env; stdout goes to `outFd` (or nowhere when -1) and
// `extraFd`, when given, becomes fd 3. -1 when the launch failed.
pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd = -1,
             int extraFd = -1) {
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Ends a launched process: SIGTERM, then SIGKILL when it has not ended
// within ten seconds.
void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto limit = Clock::now() + std::chrono::seconds(10);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    usleep(10000);
  }
}

// Reads from fd until `text` has come, up to `limit`.
bool ReadUntil(int fd, const char* text, Clock::duration limit) {
  std::string seen;
  const auto deadline = Clock::now() + limit;
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// A window can be gone by the time its name is asked for: no error ends the
// watcher for that.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool Named(Display* display, Window window, const char* name) {
  char* text = nullptr;
  const bool same = XFetchName(display, window, &text) && text && std::strcmp(text, name) == 0;
  if (text) XFree(text);
  return same;
}

// Waits for a top-level window of that name to be mapped (a window mapped
// before it takes the name counts when it does).
bool WaitForMap(Display* display, const char* name, Clock::time_point deadline) {
  const Atom wmName = XInternAtom(display, "WM_NAME", False);
  std::vector<Window> mapped;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify) {
        if (Named(display, e.xmap.window, name)) return true;
        mapped.push_back(e.xmap.window);
        XSelectInput(display, e.xmap.window, PropertyChangeMask);
      } else if (e.type == PropertyNotify && e.xproperty.atom == wmName &&
                 std::find(mapped.begin(), mapped.end(), e.xproperty.window) != mapped.end()) {
        if (Named(display, e.xproperty.window, name)) return true;
      } else if (e.type == UnmapNotify || e.type == DestroyNotify) {
        const Window gone = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
        mapped.erase(std::remove(mapped.begin(), mapped.end(), gone), mapped.end());
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  }
}

// A private Xvfb, its display open for watching, and a configuration folder
// that a first start has filled.
struct Screen {
  pid_t xvfb = -1;
  Display* display = nullptr;
  std::string displayName;
  std::filesystem::path config;
  std::string error;

  Screen() {
    if (!OnPath("Xvfb")) {
      error = "skipped: Xvfb is not installed (apt-get install xvfb)";
      return;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
      error = "no pipe for Xvfb's display number";
      return;
    }
    xvfb = Launch({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, EnvironmentWith({}),
                  -1, pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    char c;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (xvfb < 0 || number.empty()) {
      error = "Xvfb did not start";
      return;
    }
    displayName = ":" + number;
    XSetErrorHandler(&IgnoreXError);
    display = XOpenDisplay(displayName.c_str());
    if (!display) {
      error = "Xvfb's display " + displayName + " did not open";
      return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    char folder[] = "/tmp/pl3_start_bench_XXXXXX";
    if (!mkdtemp(folder)) {
      error = "no temporary folder";
      return;
    }
    config = folder;
    if (!FirstStart()) error = "the program's first start did not come up (" PL3_PROGRAM ")";
  }
  ~Screen() {
    if (display) XCloseDisplay(display);
    End(xvfb);
    if (!config.empty()) std::filesystem::remove_all(config);
  }

  std::vector<std::string> Environment(const char* driver) const {
    return EnvironmentWith({"DISPLAY=" + displayName, "XDG_CONFIG_HOME=" + config.string(), "PL3_BACKEND=sdl",
                            std::string("SDL_VIDEODRIVER=") + driver});
  }

  // The first start writes the configuration; on the invisible driver its
  // box about the missing file answers itself.
  bool FirstStart() {
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t pid = Launch({PL3_PROGRAM}, Environment("dummy"), out[1]);
    close(out[1]);
    const bool up = pid > 0 && ReadUntil(out[0], "Pelmora 3", kStartLimit);
    End(pid);
    close(out[0]);
    return up;
  }

  // Milliseconds from launch to the window named `name` mapped; < 0 when it
  // never was.
  double StartToMap(const char* program, const char* name) {
    XSync(display, True);  // what earlier runs left is not this run's
    const auto start = Clock::now();
    const pid_t pid = Launch({program}, Environment("x11"));
    const bool shown = pid > 0 && WaitForMap(display, name, start + kStartLimit);
    const auto took = Clock::now() - start;
    End(pid);
    return shown ? std::chrono::duration<double, std::milli>(took).count() : -1;
  }
};

struct Figures {
  double min, median;
};
Figures Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

void StartToFrame(benchmark::State& state) {
  Screen screen;
  if (!screen.error.empty()) {
    std::printf("Start to frame: %s\n", screen.error.c_str());
    state.SkipWithError(screen.error.c_str());
    return;
  }
  std::vector<double> ours, peer;
  for (auto _ : state) {
    // One start of each first, not counted: the files come into the page cache.
    screen.StartToMap(PL3_PROGRAM, "Pelmora 3");
    screen.StartToMap(PL3_START_PEER, "Start peer");
    for (int run = 0; run < kRuns; ++run) {
      ours.push_back(screen.StartToMap(PL3_PROGRAM, "Pelmora 3"));
      peer.push_back(screen.StartToMap(PL3_START_PEER, "Start peer"));
    }
  }
  if (std::any_of(ours.begin(), ours.end(), [](double t) { return t < 0; }) ||
      std::any_of(peer.begin(), peer.end(), [](double t) { return t < 0; })) {
    state.SkipWithError("a window did not show within 30 seconds");
    return;
  }
  const Figures o = Of(ours), p = Of(peer);
  state.counters["ours_median_ms"] = o.median;
  state.counters["peer_median_ms"] = p.median;
  state.counters["ratio"] = p.median / o.median;
  std::printf("Start to frame under Xvfb, %d runs each: pl3 min %.0f ms, median %.0f ms; "
              "one bare SDL window min %.0f ms, median %.0f ms; peer/ours %.2f (min) %.2f (median); "
              "pl3 takes %.2fx the bare window's time (median; goal at most 1.5x)\n",
              kRuns, o.min, o.median, p.min, p.median, p.min / o.min, p.median / o.median, o.median / p.median);
}
BENCHMARK(StartToFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Start to the painted frame ------------------------------------------------------------------

// What the server shows of a start: the frame once mapped, the splash's
// rectangle in the frame's coordinates while it stands over it.
struct StartWatch {
  Window frame = 0;
  Window splash = 0;
  bool splashGone = false;
  int splashX = 0, splashY = 0, splashWidth = 0, splashHeight = 0;
};

// Takes the server's events that came: the frame's and the splash's maps and
// the splash's unmap.
void TakeEvents(Display* display, StartWatch& watch) {
  while (XPending(display) > 0) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == MapNotify && Named(display, e.xmap.window, "Pelmora 3")) {
      watch.frame = e.xmap.window;
    } else if (e.type == MapNotify && Named(display, e.xmap.window, "About Pelmora 3")) {
      watch.splash = e.xmap.window;
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, watch.splash, &a)) {
        watch.splashX = a.x;
        watch.splashY = a.y;
        watch.splashWidth = a.width;
        watch.splashHeight = a.height;
      }
    } else if ((e.type == UnmapNotify && e.xunmap.window == watch.splash && watch.splash) ||
               (e.type == DestroyNotify && e.xdestroywindow.window == watch.splash && watch.splash)) {
      watch.splashGone = true;
    }
  }
}

// The frame's picture as the server holds it, 0x00RRGGBB row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
Picture PictureOf(Display* display, Window window) {
  Picture p;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return p;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return p;
  if (image->bits_per_pixel == 32) {
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + 4 * x, 4);
        p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)] =
            v & 0xFFFFFFu;
      }
  }
  XDestroyImage(image);
  return p;
}

// Whether the picture is the settled one, outside the rectangle the splash
// covered: at most one pixel in a hundred unlike it (a caret, a clock).
bool LooksSettled(const Picture& now, const Picture& settled, const StartWatch& splash) {
  if (now.width != settled.width || now.height != settled.height || now.pixels.empty()) return false;
  std::size_t compared = 0, unlike = 0;
  for (int y = 0; y < now.height; ++y)
    for (int x = 0; x < now.width; ++x) {
      if (x >= splash.splashX && x < splash.splashX + splash.splashWidth && y >= splash.splashY &&
          y < splash.splashY + splash.splashHeight)
        continue;
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(now.width) + static_cast<std::size_t>(x);
      ++compared;
      unlike += now.pixels[i] != settled.pixels[i];
    }
  return compared > 0 && unlike * 100 <= compared;
}

// A program's start on the server: from the launch to its frame mapped, and
// to the frame showing its settled picture (`settled` empty: the start runs
// until the picture has not changed for two seconds once the splash went,
// and that picture is kept in `settled`).
struct StartTimes {
  double shown = -1, painted = -1;
};
StartTimes StartAndWatch(Screen& screen, const std::vector<std::string>& argv, Picture& settled,
                         StartWatch& splashSeen) {
  Display* display = screen.display;
  XSync(display, True);
  StartTimes times;
  StartWatch watch;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(120);
  const pid_t pid = Launch(argv, screen.Environment("x11"));
  const bool learning = settled.pixels.empty();
  Picture last;
  auto lastChange = Clock::now();
  while (pid > 0 && Clock::now() < deadline) {
    TakeEvents(display, watch);
    if (watch.frame && times.shown < 0) times.shown = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (watch.frame) {
      const Picture now = PictureOf(display, watch.frame);
      if (!learning && LooksSettled(now, settled, splashSeen)) {
        times.painted = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
      if (learning) {
        if (now.pixels != last.pixels) lastChange = Clock::now();
        last = now;
        const bool splashDone = !watch.splash || watch.splashGone;
        if (splashDone && Clock::now() - lastChange > std::chrono::seconds(2) && !now.pixels.empty()) {
          settled = now;
          splashSeen = watch;
          break;
        }
      }
    }
    usleep(learning ? 100000 : 3000);
  }
  End(pid);
  if (splashSeen.splash && watch.frame) {
    // The splash's rectangle in the frame's coordinates.
    XWindowAttributes f{};
    if (learning && XGetWindowAttributes(display, watch.frame, &f)) {
      splashSeen.splashX -= f.x;
      splashSeen.splashY -= f.y;
    }
  }
  return times;
}

// A realistic generated board of that many items (80% tracks, 10% vias, 10%
// pads in placed symbols, two planes, four layers, a net per 100 items), made
// by the project generator in the screen's folder; "" when it failed.
// Without the generator's path built in, no board is made: the starts on a
// board are skipped with a message, the bare start still runs.
#ifdef PL3_PROJECTGEN
constexpr bool kCanGenerateBoards = true;
#else
constexpr bool kCanGenerateBoards = false;
#endif

std::string GeneratedBoard(const Screen& screen, long items) {
#ifndef PL3_PROJECTGEN
  (void)screen;
  (void)items;
  return "";
#else
  const std::string file = (screen.config / ("Board" + std::to_string(items) + ".p3p")).string();
  if (std::filesystem::exists(file)) return file;
  const pid_t pid = Launch({PL3_PROJECTGEN, "board", file, "Main", "--tracks", std::to_string(items * 8 / 10),
                            "--vias", std::to_string(items / 10), "--pads", std::to_string(items / 10), "--planes", "2",
                            "--layers", "4", "--nets", std::to_string(std::max(1L, items / 100))},
                           EnvironmentWith({}));
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return file;
#endif
}

Screen& SharedScreen() {
  static Screen* screen = new Screen;
  return *screen;
}

// Start to the window appearing and to the frame painted as it settles:
// range 0 is a bare start, any other range a start on a generated board of
// that many items (the program opens it from its command line and paints
// it). The settled picture is learnt by one start beforehand.
void StartToPaintedFrame(benchmark::State& state) {
  const long items = static_cast<long>(state.range(0));
  if (items && !kCanGenerateBoards) {
    const char* why = "not measured: built without the project generator's path (PL3_PROJECTGEN), so no board";
    std::printf("Start on a generated board of %ld items: %s\n", items, why);
    state.SkipWithError(why);
    return;
  }
  Screen& screen = SharedScreen();
  if (!screen.error.empty()) {
    std::printf("Start to the painted frame: %s\n", screen.error.c_str());
    state.SkipWithError(screen.error.c_str());
    return;
  }
  std::vector<std::string> argv{PL3_PROGRAM};
  std::string what = "a bare start (no document)";
  if (items) {
    const std::string board = GeneratedBoard(screen, items);
    if (board.empty()) {
      state.SkipWithError("the board could not be generated");
      return;
    }
    argv.push_back(board);
    what = "a start on a realistic generated board of " + std::to_string(items) + " items (pl3 " +
           std::filesystem::path(board).filename().string() + ")";
  }
  Picture settled;
  StartWatch splash;
  StartAndWatch(screen, argv, settled, splash);
  if (settled.pixels.empty()) {
    state.SkipWithError("the frame did not settle within two minutes");
    return;
  }
  std::vector<double> shown, painted;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      const StartTimes t = StartAndWatch(screen, argv, settled, splash);
      if (t.shown < 0 || t.painted < 0) {
        state.SkipWithError("a start did not show or paint its settled frame within two minutes");
        return;
      }
      shown.push_back(t.shown);
      painted.push_back(t.painted);
    }
  }
  const Figures s = Of(shown), p = Of(painted);
  state.counters["shown_median_ms"] = s.median;
  state.counters["painted_median_ms"] = p.median;
  std::printf("Start under Xvfb (1024x768), %d runs, %s: the frame appears after min %.0f ms, median %.0f ms; it "
              "stands painted after min %.0f ms, median %.0f ms\n",
              kRuns, what.c_str(), s.min, s.median, p.min, p.median);
  std::fflush(stdout);
}
BENCHMARK(StartToPaintedFrame)->Arg(0)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
