// Helper programs: a program of ours that runs beside the program, so that
// what it loads (the SPICE simulator) may crash, abort or hang at no cost to
// the program, which hears of its end and names the cause.
//
// The program and the helper speak over one stream socket, the helper's
// descriptor 3. The helper runs in a process group of its own, noted with
// the program's children (platform/child_processes.h): it and whatever it
// starts, jobs left in the background included, end with the program. Its
// standard input is empty, its output and error are the program's; it
// starts with no signal blocked or ignored. The image decoder
// (platform/image_decoder_process.h) is one too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pl3 {

// The helper's end of the socket, as it finds it.
inline constexpr int kHelperChannelFd = 3;

struct HelperProcess {
  int pid = 0;
  int channel = -1;  // the program's end of the socket
};

// Where the helper program is looked for: a path is taken as a host path; a
// bare name is looked for in the running program's folder, and nowhere else,
// so that a helper missing there is named with that path.
std::string HelperProgramPath(const std::string& program);
// The same, but a program of the build tree it was built in (a test, which
// stands in a folder of its own) that has none beside it takes `built`, the
// one the build made; an installed program never does.
std::string HelperProgramPathOrBuilt(const std::string& program, const std::string& built);
// Starts the helper program, found as above; the program takes in what it
// leaves behind (TakeInOrphanedDescendants). False with the reason ("cannot
// run <path>: No such file or directory").
bool StartHelperProcess(const std::string& program, const std::vector<std::string>& arguments, HelperProcess* out,
                        std::string* why);

// What the waiting side does while a helper neither takes nor gives a
// byte: `keepWaiting` is called about every kChannelWaitLookMs (and between
// the pieces of a long transfer), and ends the wait by answering false
// (platform/helper_wait.h: the program keeps its windows painting, and the
// user or the session's end may end the wait).
inline constexpr int kChannelWaitLookMs = 15;
struct ChannelWait {
  bool (*keepWaiting)(void* context) = nullptr;
  void* context = nullptr;
};

// Whole sends and receives on a channel, going on after a signal, never
// raising SIGPIPE. A deadline is a time of MonotonicMilliseconds (-1: none);
// kCancelled when the wait's keepWaiting ended it.
enum class Transfer { kDone, kClosed, kTimedOut, kFailed, kCancelled };
Transfer SendAll(int channel, const void* data, std::size_t size, std::int64_t deadline, ChannelWait wait = {});
// kClosed at an end before `size` bytes; *nothing then tells whether it
// came before the first byte (a helper that ends between requests).
Transfer ReceiveAll(int channel, void* data, std::size_t size, std::int64_t deadline, bool* nothing = nullptr,
                    ChannelWait wait = {});
std::int64_t MonotonicMilliseconds();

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
// signal 11 (Segmentation fault)" or "exited with code 3". A helper still
// running after `limitMs` (negative: no limit) is killed with its group.
std::string WaitForHelperEnd(int pid, int limitMs = -1);

// The helper's side: its end of the socket, kept from what it starts; the
// helper is also killed when the program ends. Call once, at its start.
int HelperChannel();

}  // namespace pl3
