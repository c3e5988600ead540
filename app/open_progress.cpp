#include "app/open_progress.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/user.h"

namespace {

const DialogControl kOpenProgressControls[] = {
    {PROGRESS_CLASS, kOpenProgressBarId, "", 7, 7, 186, 10, 0},
};
const DialogTemplate kOpenProgressTemplate{nullptr, 0, kOpenProgressCaption, 0, 0, 200, 24,
                                           WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER, kOpenProgressControls};

// The dialog handles nothing of its own.
INT_PTR CALLBACK OpenProgressDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void OnOpenLongWork(void* context, std::size_t done, std::size_t total) {
  NoteOpenProgress(*static_cast<OpenProgress*>(context), done, total);
}

// Hands out the paints that the dialog and its bar wait for, and nothing
// else; the last look at the queue shows what they drew. A window that never
// validates cannot hold the open here: a few rounds at most.
void PaintOpenProgress(HWND dialog) {
  MSG m;
  for (int round = 0; round < 8 && PeekMessageA(&m, dialog, WM_PAINT, WM_PAINT, PM_REMOVE); ++round)
    DispatchMessageA(&m);
  PeekMessageA(&m, dialog, WM_PAINT, WM_PAINT, PM_NOREMOVE);
}

void ShowOpenProgressDialog(OpenProgress& p) {
  p.dialog = CreateDialogIndirectParamA(nullptr, &kOpenProgressTemplate, p.owner, &OpenProgressDlgProc, 0);
  if (!p.dialog) return;
  p.shown = true;
  SendDlgItemMessageA(p.dialog, kOpenProgressBarId, PBM_SETRANGE32, 0, 100);
}

}  // namespace

OpenProgress::OpenProgress(HWND owner) : owner(owner) {
  outer = pl3::SetLongWorkHook({&OnOpenLongWork, this});
}

OpenProgress::~OpenProgress() {
  pl3::SetLongWorkHook(outer);
  CloseOpenProgress(*this);
  // The document was built behind the dialog without a paint: it is painted
  // whole now, not piece by piece as the loop comes round to it.
  if (shown && owner && IsWindow(owner)) UpdateWindow(owner);
}

void SetOpenProgressPhase(OpenProgress& p, int from, int to) {
  p.from = std::clamp(from, p.position, 100);
  p.to = std::clamp(to, p.from, 100);
  p.position = p.from;
}

void CloseOpenProgress(OpenProgress& p) {
  if (p.dialog && IsWindow(p.dialog)) DestroyWindow(p.dialog);
  p.dialog = nullptr;
}

void NoteOpenProgress(OpenProgress& p, std::size_t done, std::size_t total) {
  const std::uint64_t now = pl3::MessageClockNow();
  if (!p.started) {
    // The clock runs from the first unit of work: a chooser the user took
    // time over before it does not count.
    p.started = true;
    p.start = now;
  }
  if (total && done <= total) {
    const auto share = static_cast<int>(static_cast<double>(p.to - p.from) * static_cast<double>(done) /
                                        static_cast<double>(total));
    p.position = std::max(p.position, p.from + share);
  } else {
    p.position = std::min(p.to, p.position + std::max(1, (p.to - p.position) / 16));
  }
  if (!p.dialog) {
    if (p.shown || now - p.start < kOpenProgressDelayMs) return;
    ShowOpenProgressDialog(p);
    if (!p.dialog) return;
  } else if (now - p.lastPaint < kOpenProgressPaintMs) {
    return;
  }
  p.lastPaint = now;
  SendDlgItemMessageA(p.dialog, kOpenProgressBarId, PBM_SETPOS, static_cast<WPARAM>(p.position), 0);
  PaintOpenProgress(p.dialog);
}
