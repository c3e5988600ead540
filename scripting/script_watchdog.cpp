#include "scripting/script_watchdog.h"

#include "app/core_utilities.h"
#include "lauxlib.h"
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
void RaiseAtEveryInstruction(lua_State* L) { lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1); }

void CountHook(lua_State* L, lua_Debug*) { CheckRunningScript(L); }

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
    RaiseAtEveryInstruction(L);
  }
  luaL_error(L, "%s", StopReason);
}

ScriptWatchdog::ScriptWatchdog(lua_State* L) : state_(L) {
  StopRequested = false;
  StopReason = kScriptStoppedText;
  HookCalls = 0;
  Watching = true;
  ConsoleLines = 0;
  ConsoleBytes = 0;
  RunStarted = GetTickCount64();
  PausedMs = 0;
  PauseDepth = 0;
  lua_sethook(L, &CountHook, LUA_MASKCOUNT, kScriptHookInstructions);
  BoxTimer = SetTimer(nullptr, 0, kScriptBoxDelayMs, &ShowBox);
}

ScriptWatchdog::~ScriptWatchdog() {
  lua_sethook(state_, nullptr, 0, 0);
  if (BoxTimer) KillTimer(nullptr, BoxTimer);
  BoxTimer = 0;
  if (Box) DestroyWindow(Box);
  Box = nullptr;
  StopRequested = false;
  Watching = false;
}

void CountScriptConsoleLine(lua_State* L, std::size_t bytes) {
  if (!Watching) return;
  if (!StopRequested && ++ConsoleLines <= kScriptConsoleLineLimit && (ConsoleBytes += bytes) <= kScriptConsoleByteLimit)
    return;
  if (!StopRequested) {
    StopRequested = true;
    StopReason = kScriptConsoleFullText;
    RaiseAtEveryInstruction(L);
  }
  luaL_error(L, "%s", StopReason);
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
  RaiseAtEveryInstruction(L);
  luaL_error(L, "%s", StopReason);
}

void StopScriptForTime(lua_State* L) {
  if (!Watching) return;
  if (!StopRequested) {
    StopRequested = true;
    StopReason = kScriptTimeUpText;
    RaiseAtEveryInstruction(L);
  }
  luaL_error(L, "%s", StopReason);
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

void* ScriptRunningBox() { return Box; }
