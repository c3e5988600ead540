// What the frame asks of the scripting module: the script list that the
// command table turns into commands, the run of a script, and the BOM
// scripts' list and submenu. The scripting module (a higher layer) defines
// these (scripting/script_list.cpp, scripting/script_run.cpp,
// scripting/bom_scripts.cpp).
#pragma once
#include <cstdint>

#include "platform/win_types.h"

std::uint32_t ScriptListCount();
// Entry i of the list: editor (1 PCB, 2 schematic), file name and full path;
// false past the end.
bool GetScriptListEntry(std::uint32_t i, std::uint32_t* editor, const char** fileName, const char** path);
// Runs a script file in a fresh script state, writes its output and errors to
// the active document window's console and redraws that window.
void RunScript(const char* path);

// Lists the "bom" folder's scripts; once at start, beside BuildScriptList.
void BuildBomScriptList();
// Builds the BOM submenu and hangs it on the item of command 2371 ("&Bill Of
// Materials...") of the menu, found by command; nothing when it has none.
void BuildBomMenu(HMENU menu);
// Frees the script list and the BOM list; once at exit.
void FreeScriptLists();
