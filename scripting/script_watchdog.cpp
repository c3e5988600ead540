#include "scripting/script_watchdog.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/core_utilities.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "scripting/script_module.h"

std::uint32_t ScriptHookCallLimit = 0;
std::uint32_t ScriptTimeLimitMs = kScriptTimeLimitMs;

namespace {

// One script runs at a time (runs are synchronous on the one thread).
HWND Box = nullptr;
UINT_PTR BoxTimer = 0;
bool StopRequested = false;
const char* StopReason = kScriptStoppedText;
std::uint32_t HookCalls = 0;
bool Watching = false;
lua_State* Running = nullptr;  // the run's main thread
bool StopThrown = false;
std::string StopLine;  // the place and the reason of the last stop thrown
std::uint32_t ConsoleLines = 0;
std::size_t ConsoleBytes = 0;
ULONGLONG RunStarted = 0;
ULONGLONG PausedMs = 0;
int PauseDepth = 0;  // ScriptClockPause held

ULONGLONG ElapsedMs() { return GetTickCount64() - RunStarted - PausedMs; }

bool TimeIsUp() { return Watching && ElapsedMs() > ScriptTimeLimitMs; }

const DialogControl kBoxControls[] = {
    {"STATIC", 100, "The script is still running.", 7, 7, 130, 10, SS_LEFT},
    {"BUTTON", kScriptStopButton, "Stop", 47, 22, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kBoxTemplate{nullptr, 0, kScriptRunningCaption, 0, 0, 144, 42,
                                  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, kBoxControls};

INT_PTR CALLBACK BoxProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kScriptStopButton) StopRequested = true;
      return TRUE;
    case WM_CLOSE:
      StopRequested = true;
      return TRUE;
    default: return FALSE;
  }
}

void CALLBACK ShowBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (BoxTimer == id) BoxTimer = 0;
  if (!Box) Box = CreateDialogIndirectParamA(nullptr, &kBoxTemplate, FrameWindow, &BoxProc, 0);
}

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

bool ForBox(HWND window) { return Box && window && (window == Box || IsChild(Box, window)); }

// Paints, timers and the box's own messages go on while the script runs;
// input meant for the editors is dropped, so that nothing edits the design
// under the script. A quit ends the script and is handed on to the loop.
void PumpMessages() {
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      StopRequested = true;
      return;
    }
    if (IsInput(msg.message) && !ForBox(msg.hwnd)) continue;
    if (Box && IsDialogMessageA(Box, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void CountHook(lua_State* L, lua_Debug*);

// From now on every instruction raises, so that a script catching the
// error with pcall is stopped at its next instruction outside the call.
// Each coroutine has a hook of its own: the thread that meets the stop gets
// it, and the main thread too, whose new coroutines take its hook over.
void RaiseAtEveryInstruction(lua_State* L) {
  lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1);
  if (Running && Running != L) lua_sethook(Running, &CountHook, LUA_MASKCOUNT, 1);
}

void CountHook(lua_State* L, lua_Debug*) {
  CheckRunningScript(L);
  // Armed for the next instruction by the watcher, the hook goes back to
  // its count once it has looked (a stop raises above and never comes here).
  lua_sethook(L, &CountHook, LUA_MASKCOUNT, kScriptHookInstructions);
}

// The place luaL_error would give the stop: the caller of the function that
// runs, with nothing allocated in the state (the memory limit could fail it).
std::string PlaceOfCaller(lua_State* L) {
  lua_Debug ar{};
  if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0) return "";
  return std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": ";
}

// Not a Lua error: Lua's protected calls (pcall, xpcall, coroutine.resume,
// the loaders) take any other exception as a failure of their own, without
// running an error handler. A Lua error would run xpcall's handler again,
// and with the hooks off when raised from the hook, so that a handler that
// loops could hold the program past every stop. The runner writes the line.
struct ScriptStop {};

[[noreturn]] void ThrowStop(lua_State* L) {
  RaiseAtEveryInstruction(L);
  StopLine = PlaceOfCaller(L) + StopReason;
  StopThrown = true;
  throw ScriptStop{};
}

// The watcher beside the run: a thread that, every kScriptWatchMs, arms the
// run's hook for its next instruction. A script in a loop of long calls
// into the libraries (a table.concat of millions, a string.rep of a
// gigabyte) runs few instructions between them: counted, the hook would
// look only every 10,000, minutes apart. Armed so, it looks as soon as the
// call returns to the interpreter: the box shows, the messages are pumped
// (Escape, Stop) and the time limit is met within a second of the return.
// Setting a hook is the one call the interpreter lets another thread make
// while it runs.
class ScriptWatcher {
 public:
  explicit ScriptWatcher(lua_State* L) : state_(L), thread_([this] { Watch(); }) {}
  ~ScriptWatcher() {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      ending_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }
  ScriptWatcher(const ScriptWatcher&) = delete;
  ScriptWatcher& operator=(const ScriptWatcher&) = delete;

 private:
  void Watch() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!woken_.wait_for(guard, std::chrono::milliseconds(kScriptWatchMs), [this] { return ending_; }))
      lua_sethook(state_, &CountHook, LUA_MASKCOUNT, 1);
  }

  lua_State* state_;
  std::mutex lock_;
  std::condition_variable woken_;
  bool ending_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

ScriptWatcher* Watcher = nullptr;

}  // namespace

void CheckRunningScript(lua_State* L) {
  if (!Watching) return;
  if (!StopRequested) {
    PumpMessages();
    if (ScriptHookCallLimit && ++HookCalls >= ScriptHookCallLimit) StopRequested = true;
    if (!StopRequested && TimeIsUp()) {
      StopRequested = true;
      StopReason = kScriptTimeUpText;
    }
    if (!StopRequested) return;
  }
  ThrowStop(L);
}

ScriptWatchdog::ScriptWatchdog(lua_State* L) : state_(L) {
  StopRequested = false;
  StopReason = kScriptStoppedText;
  HookCalls = 0;
  Watching = true;
  Running = L;
  StopThrown = false;
  StopLine.clear();
  ConsoleLines = 0;
  ConsoleBytes = 0;
  RunStarted = GetTickCount64();
  PausedMs = 0;
  PauseDepth = 0;
  lua_sethook(L, &CountHook, LUA_MASKCOUNT, kScriptHookInstructions);
  BoxTimer = SetTimer(nullptr, 0, kScriptBoxDelayMs, &ShowBox);
  Watcher = new ScriptWatcher(L);
}

ScriptWatchdog::~ScriptWatchdog() {
  // The watcher ends before the hook goes: it arms no hook after this.
  delete Watcher;
  Watcher = nullptr;
  lua_sethook(state_, nullptr, 0, 0);
  if (BoxTimer) KillTimer(nullptr, BoxTimer);
  BoxTimer = 0;
  if (Box) DestroyWindow(Box);
  Box = nullptr;
  StopRequested = false;
  Watching = false;
  Running = nullptr;
  StopThrown = false;
}

void CountScriptConsoleLine(lua_State* L, std::size_t bytes) {
  if (!Watching) return;
  if (!StopRequested && ++ConsoleLines <= kScriptConsoleLineLimit && (ConsoleBytes += bytes) <= kScriptConsoleByteLimit)
    return;
  if (!StopRequested) {
    StopRequested = true;
    StopReason = kScriptConsoleFullText;
  }
  ThrowStop(L);
}

std::uint32_t ScriptTimeLeftMs() {
  if (!Watching) return ScriptTimeLimitMs;
  const ULONGLONG elapsed = ElapsedMs();
  return elapsed >= ScriptTimeLimitMs ? 0 : static_cast<std::uint32_t>(ScriptTimeLimitMs - elapsed);
}

bool KeepScriptWaiting() {
  if (!Watching) return true;
  if (!StopRequested) PumpMessages();
  if (!StopRequested && TimeIsUp()) {
    StopRequested = true;
    StopReason = kScriptTimeUpText;
  }
  return !StopRequested;
}

void RaiseScriptStop(lua_State* L) {
  if (!Watching || !StopRequested) return;
  ThrowStop(L);
}

void StopScriptForTime(lua_State* L) {
  if (!Watching) return;
  if (!StopRequested) {
    StopRequested = true;
    StopReason = kScriptTimeUpText;
  }
  ThrowStop(L);
}

// While the script waits for the user in one of the program's dialogs, the
// box would only stand over that dialog: it is not shown then (a box already
// up is hidden), and comes back once the script runs on, at once when it had
// been shown, else after its delay counted afresh.
ScriptClockPause::ScriptClockPause() : started_(GetTickCount64()) {
  if (!Watching || PauseDepth++ > 0) return;
  if (BoxTimer) KillTimer(nullptr, BoxTimer);
  BoxTimer = 0;
  if (Box) ShowWindow(Box, SW_HIDE);
}

ScriptClockPause::~ScriptClockPause() {
  if (!Watching) return;
  PausedMs += GetTickCount64() - started_;
  if (--PauseDepth > 0) return;
  if (Box)
    ShowWindow(Box, SW_SHOWNA);
  else if (!BoxTimer)
    BoxTimer = SetTimer(nullptr, 0, kScriptBoxDelayMs, &ShowBox);
}

const char* ScriptStopLine() { return StopThrown ? StopLine.c_str() : nullptr; }

void* ScriptRunningBox() { return Box; }
