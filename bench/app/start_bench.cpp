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
#include <X11/Xlib.h>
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

}  // namespace
