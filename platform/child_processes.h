// The processes the program starts end with it: the shell commands of a
// script with everything they started, and what the simulator runs through
// its shell. None outlives the program, nor a simulation that was halted.
// The desktop's openers (ShellExecute, help) start in a session of their
// own, and what they open is the user's: they are left alone.
#pragma once

namespace pl3 {

// Notes the process group of a command the program started (the id of its
// shell, the group's leader): the group's members stay the program's
// wherever their parent goes, such as a job the command left running in the
// background. Groups whose members have all ended are let go here.
void NoteCommandGroup(int group);

// Ends at once (SIGKILL) every process the program started that still runs:
// its descendants in its own session, and the members of the noted groups in
// that session. Each is stopped as it is found, so that none starts another
// while the rest are looked for. System calls only: safe in a signal
// handler. The number of processes ended.
int EndChildProcesses();

}  // namespace pl3
