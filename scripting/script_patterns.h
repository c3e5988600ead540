// The pattern functions of the scripts' string library: find, match, gmatch
// (and its old name gfind) and gsub. They give what Lua 5.1's own give
// (results, captures, errors and their texts), but the matcher counts its
// steps and every kPatternCheckSteps of them calls the running script's
// check (CheckRunningScript), as the Lua hook does between instructions: a
// search that backtracks for minutes inside one call still shows the
// "Script running" box, hears its Stop and Escape, and is stopped at the
// run's time limit.
#pragma once
#include "lua.h"

// Steps between two checks: one step is one pattern item tried at one
// place of the subject, or one character scanned or compared (a plain
// search counts the bytes it looks at).
inline constexpr int kPatternCheckSteps = 10000;

// How deep one path through a pattern may go: how many repetitions ('*',
// '+', '-' or '?' items) it may pass. The matcher keeps its backtracking on
// a stack of its own, never on the C stack, so that no pattern can run the
// C stack out as Lua 5.1's own matcher does on one of a few hundred
// thousand items; past this bound the search raises kPatternTooComplexText.
inline constexpr int kPatternMaxDepth = 5000;
inline constexpr const char* kPatternTooComplexText = "pattern too complex";

int ScriptStringFind(lua_State* L);
int ScriptStringMatch(lua_State* L);
int ScriptStringGmatch(lua_State* L);
int ScriptStringGsub(lua_State* L);

// Puts the four over the string library's own in the global table
// `string` (gfind too, which the library makes the same as gmatch). The
// strings' metatable indexes that table, so ("x"):find(...) reaches them
// as well.
void OpenScriptPatterns(lua_State* L);
