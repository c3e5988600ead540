// What every long check or conversion asks of its modeless progress dialog:
// a report line in the dialog's list, and a pump that lets the dialog (its
// Cancel button above all) and the program's windows react between steps of
// the work. The design rule check, the schematic's net checks and the other
// long runs all report through these two.
#pragma once
#include <cstdint>

#include "platform/user_constants.h"
#include "platform/win_types.h"

// The message a progress dialog takes a report line with: wParam the text,
// lParam 0. The dialog copies the text while it handles the message.
constexpr UINT kReportLineMessage = WM_USER + 1;
// The message a progress dialog moves a bar with: wParam the bar's id,
// lParam the position.
constexpr UINT kProgressSetPosition = WM_USER + 2;
// The longest report line; a longer one is cut to this length.
constexpr int kReportLineLength = 2047;

// Formats the line (printf rules) into a zero-filled heap buffer of 2,048
// bytes, cut at 2,047 characters, and sends it to the window. A null window
// or format sends nothing. (app/report_line.cpp: tests record it with fakes.)
void SendReportLine(HWND window, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Hands out every message waiting in the queue, the dialog's keys and
// controls to the dialog first, the rest dispatched; returns at once when the
// queue is empty. A quit request is put back for the program's own loop and
// stops the dialog's run as its button 2 (Cancel) would; the pump then
// returns 1, else 0. Once the session has ended (SIGTERM, SIGHUP) the pump
// stops the run the same way without handing out anything: the session's
// end is handled by the program's own loop.
int PumpDialogMessages(HWND dialog);

// A long check shows how far it has come a few times a second, as a user
// follows it: each new position repaints the dialog, and each pump asks the
// display for input, which after every few items would cost a good part of
// the check (on the real window more than the check itself). `Due` is true
// on its first question and then once kProgressRepaintInterval milliseconds
// have passed since it last was.
constexpr DWORD kProgressRepaintInterval = 100;
struct ProgressClock {
  DWORD last = 0;
  bool started = false;
  bool Due();
};

// A long check's turn between its items: when the clock is due, the bar
// `barId` of the dialog goes to `position` (message WM_USER+2) and the queue
// is pumped; otherwise the queue is pumped only when a message was posted to
// it (a Cancel pressed in a box the check opened), so a cancel is seen at
// once. Returns what PumpDialogMessages returned, 0 when it did not pump.
int PumpWhenDue(HWND dialog, ProgressClock& clock, int barId, std::uint32_t position);
