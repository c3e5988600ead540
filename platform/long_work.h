// Work that holds the user-interface thread for long (the open of a large
// design: reading its records, building its view) counts its units here, so
// that whoever started it can show the user that it is working. The code that
// starts such work installs a handler for its length; the counting code knows
// nothing of it. A tick is an increment and a test, cheap enough for every
// record of a load; the handler runs once every kLongWorkTicksPerCall ticks.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pl3 {

constexpr std::uint32_t kLongWorkTicksPerCall = 1024;

// `done` and `total` say how far the present step of the work has come, in
// whatever units it counts (bytes of a stream, say); both 0 when it cannot
// tell.
using LongWorkHandler = void (*)(void* context, std::size_t done, std::size_t total);

// Installs the handler (null removes it) and returns the one it replaced, so
// that work started inside other work can put the outer handler back.
struct LongWorkHook {
  LongWorkHandler handler = nullptr;
  void* context = nullptr;
};
LongWorkHook SetLongWorkHook(LongWorkHook hook);

// Runs the handler, and tells whether the work is to go on: false once the
// session is ending (SIGTERM, SIGHUP; CloseWindowOnSignals), so that work
// which can stop cleanly stops and the program gets back to its message
// loop, where the session's end writes the backups.
bool RunLongWorkHandler(std::size_t done, std::size_t total);

// How many times long work has reached a handler so far: the session end's
// watchdog waits on while the count moves (the thread is working its way
// back to the loop), never on a thread that stands still.
std::uint32_t LongWorkBeats();

extern std::uint32_t gLongWorkCountdown;

// One unit of long work; false when the work is to stop (see above). Work
// that cannot stop part-way may ignore the answer.
inline bool LongWorkTick(std::size_t done = 0, std::size_t total = 0) {
  if (--gLongWorkCountdown == 0) return RunLongWorkHandler(done, total);
  return true;
}

// Work done in blocks rather than records (bytes read, copied or expanded)
// counts a unit a kilobyte, so that its handler, like a load's, runs about
// once a megabyte.
constexpr std::size_t kLongWorkBytesPerTick = 1024;

// `units` units at once; the answer as LongWorkTick's.
inline bool LongWorkTicks(std::size_t units, std::size_t done = 0, std::size_t total = 0) {
  if (units >= gLongWorkCountdown) return RunLongWorkHandler(done, total);
  gLongWorkCountdown -= static_cast<std::uint32_t>(units);
  return true;
}

// The bytes of a block of work, as LongWorkTicks counts them.
inline bool LongWorkBytes(std::size_t bytes, std::size_t done = 0, std::size_t total = 0) {
  return LongWorkTicks(bytes / kLongWorkBytesPerTick + 1, done, total);
}

}  // namespace pl3
