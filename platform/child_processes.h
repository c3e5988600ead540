// The processes the program starts end with it: the shell commands of a
// script with everything they started, and what the simulator runs through
// its shell, even what left the program's session (setsid) and outlived the
// shell that started it. None outlives the program, nor a simulation that
// was halted. The desktop's openers (ShellExecute, help) start in a session
// of their own, and what they open is the user's: they are left alone.
#pragma once

namespace pl3 {

// From now on a process the program started, however far down, whose parent
// ends becomes the program's child instead of the system's, so that its
// parent chain still leads to the program (Linux's child subreaper). The
// program calls it as it starts (CloseWindowOnSignals).
void TakeInOrphanedDescendants();

// Notes the process group of a command the program started (the id of its
// shell, the group's leader): the group's members stay the program's
// wherever their parent goes, such as a job the command left running in the
// background. Groups whose members have all ended are let go here, and the
// processes taken in that have ended are reaped.
void NoteCommandGroup(int group);

// Notes the session of a desktop opener the program started (the opener's
// id): what runs in it is the user's, never ended by the program.
void NoteDesktopSession(int session);

// Ends at once (SIGKILL) every process the program started that still runs:
// its descendants in any session but a desktop opener's, and the members of
// the noted groups in the program's session. Each is stopped as it is found,
// so that none starts another while the rest are looked for. System calls
// only: safe in a signal handler. The number of processes ended.
int EndChildProcesses();

}  // namespace pl3
