// The processes the program starts end with it: the shell commands of a
// script with everything they started, and what the simulator runs through
// its shell, even what left the program's session (setsid) and outlived the
// shell that started it. None outlives the program, nor a simulation that
// was halted. The desktop's openers (ShellExecute, help) start in a session
// of their own, and what they open is the user's: they are left alone.
//
// Only the program's own processes are looked at, through the kernel's list
// of each thread's children (/proc/<pid>/task/<tid>/children): what these
// calls cost follows what the program started, never how many processes the
// machine runs.
#pragma once

namespace pl3 {

// From now on a process the program started, however far down, whose parent
// ends becomes the program's child instead of the system's, so that its
// parent chain still leads to the program (Linux's child subreaper). The
// program calls it as it starts (CloseWindowOnSignals), and before it starts
// a command or a helper program.
void TakeInOrphanedDescendants();

// Notes the process group of a command the program started (the id of its
// shell, the group's leader): its members that the program took in (a job
// the command left running in the background) are the program's to reap
// once they end. Groups whose members have all ended are let go here, and
// the processes taken in that have ended are reaped.
void NoteCommandGroup(int group);

// After a command's or helper's group was killed and its leader reaped: waits
// up to `limitMs` for the rest of the group to end, reaping the members the
// program took in (a process the helper started, such as a sanitizer's
// tracer, whose parent died first). True once none of the group is left.
bool ReapKilledGroup(int group, int limitMs);

// Notes the session of a desktop opener the program started (the opener's
// id): what runs in it is the user's, never ended by the program.
void NoteDesktopSession(int session);

// Ends at once (SIGKILL) every process the program started that still runs:
// its descendants in any session but a desktop opener's, those it took in
// included. Each is stopped as it is found, so that none starts another
// while the rest are looked for. System calls only: safe in a signal
// handler. The number of processes ended.
int EndChildProcesses();

}  // namespace pl3
