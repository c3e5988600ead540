// Keeps a running script from hanging the program: while it runs, the
// message queue is pumped every 10,000 Lua instructions, and a script still
// running after two seconds shows the modeless "Script running" box, whose
// "Stop" (or Escape) ends the script with a Lua error.
#pragma once
#include <cstdint>

#include "lua.h"

// The caption of the box and the id of its Stop button.
inline constexpr const char* kScriptRunningCaption = "Script running";
inline constexpr int kScriptStopButton = 2;  // IDCANCEL, so that Escape presses it
inline constexpr int kScriptHookInstructions = 10000;
inline constexpr unsigned kScriptBoxDelayMs = 2000;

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

// The box while it is shown, else null.
void* ScriptRunningBox();
