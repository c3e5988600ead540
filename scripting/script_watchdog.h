// Keeps a running script from hanging the program: while it runs, the
// message queue is pumped every 10,000 Lua instructions, and at the first
// instruction after every kScriptWatchMs (armed by a thread of the
// watchdog's own, so that a loop of long library calls is looked at as each
// returns), and a script still
// running after two seconds shows the modeless "Script running" box, whose
// "Stop" (or Escape) ends the script. The stop is no Lua error, which an
// xpcall handler would be run for: it passes every handler, a pcall returns
// false to it, and from then on every instruction raises it again. A script that writes
// more to the console than a run may, or that runs longer than a run may
// (time spent waiting for the user in the program's own dialogs not
// counted), is stopped the same way, with a line that says so.
#pragma once
#include <cstddef>
#include <cstdint>

#include "lua.h"

// The caption of the box and the id of its Stop button.
inline constexpr const char* kScriptRunningCaption = "Script running";
inline constexpr int kScriptStopButton = 2;  // IDCANCEL, so that Escape presses it
inline constexpr int kScriptHookInstructions = 10000;
// How often the watcher thread arms the hook for the run's next instruction,
// so that it looks between long library calls too (milliseconds).
inline constexpr int kScriptWatchMs = 200;
inline constexpr unsigned kScriptBoxDelayMs = 2000;

// The console output of one run: print and pl.writeconsole lines past either
// bound stop the script.
inline constexpr std::uint32_t kScriptConsoleLineLimit = 10000;
inline constexpr std::size_t kScriptConsoleByteLimit = 1u << 20;
inline constexpr const char* kScriptConsoleFullText =
    "script stopped: it wrote more than 10000 lines or 1 MB to the console";

// The time one run may take. A script past it is stopped at its next hook
// call, and a command it runs through os.execute is killed then.
inline constexpr std::uint32_t kScriptTimeLimitMs = 60000;
inline constexpr const char* kScriptTimeUpText = "script stopped: it ran for more than 60 seconds";

// The time limit the runs use: kScriptTimeLimitMs, lowered by tests.
extern std::uint32_t ScriptTimeLimitMs;

// The milliseconds the running script has left (0 once past its limit);
// outside a run, the whole limit.
std::uint32_t ScriptTimeLeftMs();

// Stops the running script because its time is up: raises the stop with
// kScriptTimeUpText, as the hook does. Outside a run it only returns.
void StopScriptForTime(lua_State* L);

// Held while a script waits for the user in a dialog of the program
// (selectsize, selectlayer, getbomfields, browseforfile): that time does not
// count, and the running box does not stand over the dialog meanwhile.
class ScriptClockPause {
 public:
  ScriptClockPause();
  ~ScriptClockPause();
  ScriptClockPause(const ScriptClockPause&) = delete;
  ScriptClockPause& operator=(const ScriptClockPause&) = delete;

 private:
  unsigned long long started_;
};

// After this many hook calls a run stops as if Stop had been pressed; 0 (the
// program's setting) never. The fuzz target sets it low.
extern std::uint32_t ScriptHookCallLimit;

// Installs the hook on the state and arms the box's timer; the destructor
// takes the hook off, kills the timer and destroys the box.
class ScriptWatchdog {
 public:
  explicit ScriptWatchdog(lua_State* L);
  ~ScriptWatchdog();
  ScriptWatchdog(const ScriptWatchdog&) = delete;
  ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

 private:
  lua_State* state_;
};

// The check the hook makes every kScriptHookInstructions instructions, and
// the pattern matcher every kPatternCheckSteps steps (script_patterns.h):
// pumps the messages, counts the call against ScriptHookCallLimit and looks
// at the clock. Once the script is to stop (Stop, Escape, the time, a quit)
// it raises the reason, and from then on every instruction raises it too.
// Outside a run it only returns.
void CheckRunningScript(lua_State* L);

// The line a stopped run ends with (where the script was, then the reason),
// or null while the running script has not been stopped. Read before the
// watchdog goes.
const char* ScriptStopLine();

// While a script waits for a command it started (os.execute): pumps the
// messages as the hook does, so that the box shows and its Stop, Escape and
// the session's end are heard, and checks the run's time. False once the
// script is to stop; outside a run, true.
bool KeepScriptWaiting();
// Raises the reason the script was stopped, and from then on every
// instruction raises it too (as after Stop). Returns when it was not stopped.
void RaiseScriptStop(lua_State* L);

// Counts a console line of `bytes` characters for the running script. Past
// the run's bounds, or once the script is stopped, it raises instead: the
// line is not written, and from then on every instruction of the script
// raises kScriptConsoleFullText (as after Stop, so that a pcall cannot keep
// it writing). Outside a run it only returns.
void CountScriptConsoleLine(lua_State* L, std::size_t bytes);

// The box while it is shown, else null.
void* ScriptRunningBox();
