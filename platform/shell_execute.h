// ShellExecute: hands a document or an address to the desktop's opener.
//
// Every call is recorded in the responder's record (kind ShellOpen), so
// tests see what would have been opened whichever backend runs. With a real
// display the target goes to "xdg-open" as its one argument, started
// directly (no shell reads the name) and not waited for; the headless
// backend records the call and starts nothing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win_types.h"

// Results of ShellExecute: a value above 32 is success.
constexpr INT SE_ERR_FNF = 2;        // the file does not exist
constexpr INT SE_ERR_PNF = 3;        // its folder does not exist
constexpr INT SE_ERR_NOASSOC = 31;   // nothing opens it (an unknown verb, or the opener failed to start)
constexpr INT kShellExecuteDone = 42;

// `verb` null or "open" opens; any other verb gives SE_ERR_NOASSOC. `file`
// is a program path (relative ones are taken from `directory` when given) or
// an address with a scheme ("https://...", "mailto:..."), which is handed on
// as written. A file that does not exist gives SE_ERR_FNF, or SE_ERR_PNF when
// its folder is missing too. `parameters` are recorded only: the opener
// takes documents, not command lines. `owner` and `show` are recorded.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
#define ShellExecute ShellExecuteA

namespace pl3 {

// The result of ShellExecute as a number.
inline INT ShellExecuteResult(HINSTANCE result) {
  return static_cast<INT>(reinterpret_cast<std::intptr_t>(result));
}

// Starts the desktop's opener on a host path or an address, without a shell
// and without waiting for it; false when it could not be started. The opener
// runs in a session of its own: what it opens is the user's and outlives the
// program.
bool OpenWithDesktop(const std::string& target);

// How a command of RunShellCommandWithin ended.
enum class CommandEnd { Finished, TimedOut, Stopped };

// Runs `command` through "/bin/sh -c" in a process group of its own (noted,
// platform/child_processes.h, so that jobs it leaves in the background end
// with the program) and waits for it, at most `limitMs` milliseconds.
// `keepWaiting`, when given, is called about every 10 ms while it runs (a
// script's watchdog pumps the messages there); false from it ends the wait
// as the limit does. A command still running then is killed with
// everything it started. Returns the wait status as system() does, or -1
// when the shell could not be started.
int RunShellCommandWithin(const char* command, std::uint32_t limitMs, CommandEnd* end,
                          bool (*keepWaiting)() = nullptr);

}  // namespace pl3
