// The headless backend (no display: windows live in their framebuffers and in
// the copy of them that presents keep, time moves when a test moves it) and
// the choice of backend at start.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "platform/user_internal.h"

namespace pl3::backend {

namespace {

// The headless display: a copy of each window's framebuffer that changes
// only where the window layer presents, so tests see what a screen would.
struct Shown {
  // Backs `surface`, whose pixel pointer aims into this vector, so reallocating it means
  // rebuilding `surface` in the same step, as Show does.
  std::vector<std::uint32_t> pixels;
  PixelSurface surface;
};
// An entry appears at a window's first present and goes with Forget or a global reset.
std::unordered_map<HWND, Shown> g_shown;
std::uint64_t g_presentedPixels = 0;

// The initializer registers the hook during static initialization; nothing reads the variable
// itself.
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  g_shown.clear();
  g_presentedPixels = 0;
});

// Clips `r` against the destination only, so `from` must be at least as large as `to`; Show
// matches the sizes first. On a 100 by 80 destination, {-5, 10, 40, 90} becomes {0, 10, 40, 80}
// and adds 40 * 70 = 2800 to the count.
void CopyRect(const PixelSurface& from, PixelSurface& to, const RECT& r) {
  const RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, to.width),
               std::min<LONG>(r.bottom, to.height)};
  if (c.left >= c.right || c.top >= c.bottom) return;
  // Row by row, because the two strides, counted in pixels, may differ.
  for (int y = c.top; y < c.bottom; ++y)
    std::memcpy(to.pixels + static_cast<std::ptrdiff_t>(y) * to.stride + c.left,
                from.pixels + static_cast<std::ptrdiff_t>(y) * from.stride + c.left,
                static_cast<std::size_t>(c.right - c.left) * sizeof(std::uint32_t));
  // Overlapping rectangles of one present are counted once for each copy.
  g_presentedPixels += static_cast<std::uint64_t>(c.right - c.left) * static_cast<std::uint64_t>(c.bottom - c.top);
}

void Show(HWND h, const RECT* rects, int count) {
  const user::WindowRecord* w = user::Find(h);
  if (!w || !w->surface.pixels) return;
  const PixelSurface& from = w->surface;
  Shown& shown = g_shown[h];
  // After a size change the old copy is useless and the caller's rectangles may cover only part of
  // the new one, so the count is zeroed to force a full copy.
  if (shown.surface.width != from.width || shown.surface.height != from.height) {
    shown.pixels.assign(static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.height), 0);
    shown.surface = PixelSurface{shown.pixels.data(), from.width, from.height, from.width};
    count = 0;
  }
  if (count <= 0) {
    CopyRect(from, shown.surface, RECT{0, 0, from.width, from.height});
    return;
  }
  for (int i = 0; i < count; ++i) CopyRect(from, shown.surface, rects[i]);
}

void Forget(HWND h) { g_shown.erase(h); }

void Nothing(HWND) {}
bool NoEvents(int) { return false; }
void NoCursor(int) {}
void NoWarp(POINT) {}
void NoBeep() {}
std::uint64_t NoClock() { return 0; }

// The entries follow the field order of Ops; several share a signature, so the compiler would not
// notice two of them swapped.
const Ops kHeadless{"headless", false, &Nothing, &Forget, &Nothing, &Show, &NoEvents, &NoCursor, &NoWarp, &NoBeep, &NoClock};

constexpr char kHowToGetAWindow[] =
    "To get a window, start the program from a desktop session, set DISPLAY to a running X server\n"
    "(for example DISPLAY=:0), or run it on a virtual one: xvfb-run build/release/app/pl3\n";

struct Choice {
  const Ops* ops = nullptr;  // null when the backend asked for cannot start
  std::string error;         // then what the user is told
};

// An explicit "sdl" that cannot start is an error, while a display merely found in the environment
// falls back to headless with a notice on stderr. An empty PL3_BACKEND counts as unset.
Choice Choose() {
  const char* env = std::getenv("PL3_BACKEND");
  if (env && *env && std::strcmp(env, "sdl") != 0 && std::strcmp(env, "headless") != 0)
    return {nullptr, std::string("pl3: PL3_BACKEND=\"") + env +
                         "\" is not a window backend. Set it to \"sdl\" for a window on the display or to "
                         "\"headless\" for none, or leave it unset to use the display when there is one.\n"};
  if (env && std::strcmp(env, "sdl") == 0) {
    if (const Ops* sdl = StartSdlBackend()) return {sdl, {}};
    return {nullptr, std::string("pl3: no display could be opened for the program's window (PL3_BACKEND=sdl).\n") +
                         kHowToGetAWindow + "To run without a window, set PL3_BACKEND=headless.\n"};
  }
  if (env && std::strcmp(env, "headless") == 0) return {&kHeadless, {}};
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (wl && *wl)) {
    if (const Ops* sdl = StartSdlBackend()) return {sdl, {}};
    std::fprintf(stderr, "pl3: the display could not be opened, so the program runs without a window.\n%s",
                 kHowToGetAWindow);
  }
  return {&kHeadless, {}};
}

const Choice& Chosen() {
  // Chosen once, at the first call; later changes to the environment have no effect.
  static const Choice choice = Choose();
  return choice;
}

const HostServices* g_host = nullptr;

}  // namespace

const Ops& HeadlessOps() { return kHeadless; }

const Ops& Active() {
  const Choice& c = Chosen();
  if (!c.ops) {
    // A program that did not ask StartWindowBackend first cannot be told.
    std::fputs(c.error.c_str(), stderr);
    std::exit(2);
  }
  return *c.ops;
}

const HostServices* Host() {
  Active();  // the SDL backend installs its services as it starts
  return g_host;
}

// Must not go through Active: the SDL backend calls this while Choose is still running, and that
// would re-enter the initialization of the static in Chosen.
void SetHostServices(const HostServices* host) { g_host = host; }

}  // namespace pl3::backend

// A child window resolves to its top-level window's copy. Null until that window is first
// presented; the pointer dies with the entry when the window is destroyed or the state reset.
const pl3::PixelSurface* pl3::PresentedSurface(HWND hwnd) {
  const user::WindowRecord* w = user::TopRecord(user::Find(hwnd));
  if (!w) return nullptr;
  auto it = backend::g_shown.find(w->handle);
  return it == backend::g_shown.end() ? nullptr : &it->second.surface;
}

std::uint64_t pl3::PresentedPixelCount() { return backend::g_presentedPixels; }

const char* pl3::ActiveBackendName() { return backend::Active().name; }
bool pl3::HasRealDisplay() { return backend::Active().realDisplay; }
// Makes the choice without exiting on failure, unlike Active: null means WindowBackendError has
// the text to show.
const char* pl3::StartWindowBackend() {
  const backend::Choice& c = backend::Chosen();
  return c.ops ? c.ops->name : nullptr;
}
// Empty when a backend was chosen; the text lives in the static choice, so the pointer stays
// valid.
const char* pl3::WindowBackendError() { return backend::Chosen().error.c_str(); }
