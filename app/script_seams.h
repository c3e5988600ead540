// What the command table asks of the scripting module: its script list, and
// the run of a script. The scripting module (a higher layer) defines these;
// until its script runner lands the program links the stand-in of
// pending/script_run_seams_pending.cpp for RunScriptFile.
#pragma once
#include <cstdint>

std::uint32_t ScriptListCount();
// Entry i of the list: editor (1 PCB, 2 schematic), file name and full path;
// false past the end.
bool GetScriptListEntry(std::uint32_t i, std::uint32_t* editor, const char** fileName, const char** path);
// Runs a script file in a fresh script state; non-zero on success.
int RunScriptFile(const char* path);
