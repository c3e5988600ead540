// The progress dialog of a slow open. Opening a large design holds the
// user-interface thread while its records are read and its view is built;
// once that work has gone on for a second, a small modeless dialog with a
// progress bar stands over the frame and moves as the work goes on, so that
// the user sees the program working rather than a frozen window. Between
// units of the work only the dialog's own paints are handed out: no input, no
// timer and no paint of the half-made document runs inside the open. When the
// open ends the dialog goes and the frame, the new document with it, is
// painted whole at once. An open that ends within the second shows nothing.
#pragma once
#include <cstdint>

#include "platform/long_work.h"
#include "platform/win_types.h"

constexpr char kOpenProgressCaption[] = "Please wait, loading diagram...";
constexpr int kOpenProgressBarId = 3363;
// The dialog shows once the work has gone on this long (message clock).
constexpr std::uint64_t kOpenProgressDelayMs = 1000;
// Its bar and paints are brought up to date at most this often.
constexpr std::uint64_t kOpenProgressPaintMs = 40;

// One open, from its construction to its destruction.
struct OpenProgress {
  explicit OpenProgress(HWND owner);
  ~OpenProgress();
  OpenProgress(const OpenProgress&) = delete;
  OpenProgress& operator=(const OpenProgress&) = delete;

  HWND owner = nullptr;
  HWND dialog = nullptr;   // null until the work has gone on for the delay
  bool shown = false;      // the dialog stood on the screen at some time
  bool started = false;    // the first unit of work was met (the clock runs from there)
  std::uint64_t start = 0;
  std::uint64_t lastPaint = 0;
  int from = 0, to = 100;  // the part of the bar the present phase fills
  int position = 0;        // 0 to 100
  pl3::LongWorkHook outer;
};

// The next phase of the work fills the bar from `from` to `to` (percent):
// by the share it reports, or creeping on when it cannot tell.
void SetOpenProgressPhase(OpenProgress& progress, int from, int to);

// Takes the dialog down (before a message about the open, say); the open's
// work goes on without it.
void CloseOpenProgress(OpenProgress& progress);

// What the work reports through its ticks (the hook's handler): moves the
// bar, shows the dialog once the delay has passed, lets it paint.
void NoteOpenProgress(OpenProgress& progress, std::size_t done, std::size_t total);
