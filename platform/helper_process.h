// Helper programs: a program of ours that runs beside the program, so that
// what it loads (the SPICE simulator) may crash, abort or hang at no cost to
// the program, which hears of its end and names the cause.
//
// The program and the helper speak over one stream socket, the helper's
// descriptor 3. The helper runs in a process group of its own, noted with
// the program's children (platform/child_processes.h): it and whatever it
// starts, jobs left in the background included, end with the program. Its
// standard input is empty, its output and error are the program's.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace pl3 {

struct HelperProcess {
  int pid = 0;
  int channel = -1;  // the program's end of the socket
};

// Starts the helper program: a bare name is looked for in the running
// program's folder, a path is taken as a host path. False with the reason.
bool StartHelperProcess(const std::string& program, const std::vector<std::string>& arguments, HelperProcess* out,
                        std::string* why);

// Sends all the bytes, waiting at most `limitMs` (negative: no limit) for
// room; false once the other side has gone or the limit passed.
bool SendOnChannel(int channel, const void* data, std::size_t size, int limitMs = -1);
// Reads exactly `size` bytes; false at the other side's end or an error.
bool ReceiveOnChannel(int channel, void* data, std::size_t size);
// Wakes a thread blocked in ReceiveOnChannel on this channel (it then sees
// the end), without closing it.
void ShutDownChannel(int channel);
void CloseChannel(int channel);

// Ends the helper and all in its process group at once (SIGKILL).
void KillHelperGroup(int pid);
// Waits for the helper to end and reaps it: how it ended, as "killed by
// signal 11 (Segmentation fault)" or "exited with code 3".
std::string WaitForHelperEnd(int pid);

// The helper's side: its end of the socket, kept from what it starts; the
// helper is also killed when the program ends. Call once, at its start.
int HelperChannel();

}  // namespace pl3
