// string.find, string.match, string.gmatch (also under its old name gfind)
// and string.gsub for the scripts. Results, captures and error messages are
// those of the string library that ships with the Lua we link, which the
// tests and the fuzz target hold them to; what differs is that a search
// can be interrupted. It counts its steps, and every kPatternCheckSteps of
// them it calls CheckRunningScript, just as the instruction hook does
// between Lua instructions: so one call that backtracks for minutes still
// brings up the "Script running" box, answers its Stop and Escape, and ends
// at the run's time limit. The matcher itself is scripting/pattern_program.h.
#pragma once
#include "lua.h"

// Steps between two calls of the check. A step is one pattern item tried at
// one place of the subject (the pattern's end counts as an item), one
// choice gone back to, or one byte looked at: taken by a repetition,
// skipped while looking for a place where a match may begin, scanned by
// "%b", compared by a back-reference or by a plain search.
inline constexpr int kPatternCheckSteps = 10000;

// Choices the backtracking stack may hold, which is to say repetition
// items ('*', '+', '-', '?') one path through the pattern may pass: each
// such item puts one choice on the stack when the path passes it, whether
// or not it has another way left, and the choice comes off only when the
// path backtracks past it. A path that would pass one more raises
// kPatternTooComplexText. The stack is a vector, so no pattern can run the
// C stack out (the library's own matcher recurses, and a pattern of some
// hundred thousand repetitions crashes it); the bound keeps the stack and
// a search's memory small.
inline constexpr int kPatternMaxDepth = 5000;
inline constexpr const char* kPatternTooComplexText = "pattern too complex";

int ScriptStringFind(lua_State* L);
int ScriptStringMatch(lua_State* L);
int ScriptStringGmatch(lua_State* L);
int ScriptStringGsub(lua_State* L);

// Replaces the library's find, match, gmatch, gfind and gsub in the global
// table `string` with these (gfind and gmatch the same function value, as
// the library has them). Strings index that table through their metatable,
// so method calls such as ("x"):find(...) reach these too.
void OpenScriptPatterns(lua_State* L);
