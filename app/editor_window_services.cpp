/*
 * Carries the right-button hold from press to menu, routes mouse messages for the active block,
 * and keeps the entropy pool, palette and view box helpers. A right press either ends a dragged
 * band or starts the frame's timer; then the release stops the timer and reaches RightButtonUp, or
 * the timer fires first and opens the menu. Bits in ButtonFlags record which stage the press is
 * in, so each step tests and clears them.
 */
#include "app/editor_window_services.h"

#include <cstdlib>

#include "app/core_utilities.h"
#include "geometry/layer_colours.h"
#include "platform/gdi.h"
#include "app/pending_services.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "objects/view_seams.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/sync.h"
#include "platform/user.h"

void StartButtonHoldTimer(ButtonRecord* button) {
  if (!button || (button->ButtonFlags & kButtonHoldMenuOpen)) return;
  // A right press while a band is dragged ends the band with nothing taken,
  // as Escape does; its release does no more.
  CurrentWindowData* b = ActiveWindowData;
  if (b && &b->Button == button && DropDragBand(static_cast<HWND>(b->Window), *b)) {
    // No timer is started on this path; the bit stays set until the matching release, which
    // StopButtonHoldTimerAndRelease then swallows.
    button->ButtonFlags |= kButtonEndedBand;
    return;
  }
  POINT screen{};
  GetCursorPos(&screen);
  button->HoldScreenPos = {screen.x, screen.y};
  button->ButtonFlags |= kButtonHoldTimerRuns;
  // The timer belongs to the frame, so its message arrives there and not at the editor window.
  // Setting the same id again restarts the wait.
  SetTimer(FrameWindow, kButtonHoldTimer, RightButtonActions.holdTime, nullptr);
}

// Clearing the bit makes a second call harmless, which RouteEditorMouseMessage relies on when it
// stops the timer twice for one release.
void StopButtonHoldTimer(ButtonRecord* button) {
  if (!button || !(button->ButtonFlags & kButtonHoldTimerRuns)) return;
  KillTimer(FrameWindow, kButtonHoldTimer);
  button->ButtonFlags &= static_cast<std::uint8_t>(~kButtonHoldTimerRuns);
}

void StopButtonHoldTimerAndRelease(HWND window, ButtonRecord* button, UINT message) {
  StopButtonHoldTimer(button);
  if (button && (button->ButtonFlags & kButtonEndedBand)) {
    // Only the real release uses up the bit; a call for another message stops the timer and leaves
    // the bit for the release still to come.
    if (message == WM_RBUTTONUP) button->ButtonFlags &= static_cast<std::uint8_t>(~kButtonEndedBand);
    return;
  }
  CurrentWindowData* b = ActiveWindowData;
  if (message == WM_RBUTTONUP && b) RightButtonUp(window, button, &b->PendingRecord);
}

void OnButtonHoldTimer() {
  // Windows timers repeat, so this one is killed on its first tick. KillTimer does not remove a
  // WM_TIMER already queued, and the flag test below drops such a late tick after a release.
  KillTimer(FrameWindow, kButtonHoldTimer);
  CurrentWindowData* b = ActiveWindowData;
  if (!b || !(b->ButtonFlags & kButtonHoldTimerRuns)) return;
  b->ButtonFlags &= static_cast<std::uint8_t>(~kButtonHoldTimerRuns);
  EndDragRectangles(static_cast<HWND>(b->Window));
  ReleaseCapture();
  DoRButtonMenu(FrameWindow, &b->Button);
}

void DoRButtonMenu(HWND owner, ButtonRecord* button) {
  if (!button) return;
  // While this bit is set StartButtonHoldTimer ignores presses, so a right click made with the
  // menu up cannot start another hold.
  button->ButtonFlags |= kButtonHoldMenuOpen;
  POINT at{};
  GetCursorPos(&at);
  if (!ShowHoldMenu(owner, at.x, at.y)) MessageBox(owner, "Menu Failed", "DoRButtonMenu", MB_OK | MB_ICONEXCLAMATION);
  SetCursorPos(button->HoldScreenPos.x, button->HoldScreenPos.y);
  button->ButtonFlags &= static_cast<std::uint8_t>(~kButtonHoldMenuOpen);
}

int RouteEditorMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return 0;
  ButtonRecord* button = &b->Button;
  EntityRecord** slot = &b->PendingRecord;
  switch (message) {
    case WM_LBUTTONDOWN: {
      MSG waiting{};
      // Both filter limits are the same, so only that message is looked for, and PM_NOREMOVE
      // leaves it queued. The press is dropped but reported as handled, and its release is ignored
      // unless ButtonDownFlag was already set.
      if (PeekMessage(&waiting, window, kDropButtonPressMessage, kDropButtonPressMessage, PM_NOREMOVE)) return 1;
      ButtonDownFlag = 1;
      b->LastMouseLParam = static_cast<std::uint32_t>(lParam);
      DoLButtonDown(window, button, slot);
      return 1;
    }
    case WM_MOUSEMOVE:
      b->LastMouseLParam = static_cast<std::uint32_t>(lParam);
      DoMouseMove(window, button, slot, 0);
      return 1;
    case WM_LBUTTONUP:
      if (!ButtonDownFlag) return 1;
      ButtonDownFlag = 0;
      b->LastMouseLParam = static_cast<std::uint32_t>(lParam);
      DoLButtonUp(window, button, slot);
      return 1;
    case WM_RBUTTONDOWN:
      StartButtonHoldTimer(button);
      return 1;
    case WM_RBUTTONUP:
      StopButtonHoldTimer(button);
      StopButtonHoldTimerAndRelease(window, button, message);
      return 1;
    case WM_MBUTTONUP:
      CentreViewOnCursor(window);
      return 1;
    case WM_HSCROLL:
    case WM_VSCROLL:
      DoScroll(window, message, static_cast<std::uint32_t>(wParam & 0xFFFF));
      return 1;
    default:
      return 0;
  }
}

void GetCursorWorldPosition(HWND window) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return;
  POINT mouse{};
  GetCursorPos(&mouse);
  ScreenToClient(window, &mouse);
  // The 64-bit product avoids signed overflow before the low 32 bits are kept. Origin 200, pixel
  // 50 and zoom 1000 give 250000; origin 3000000 and pixel 0 would give 3000000000, which wraps to
  // -1294967296.
  const auto world = [b](std::int32_t origin, std::int32_t pixel) {
    const std::int64_t product = (std::int64_t{origin} + pixel) * std::int64_t{b->Zoom};
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(product)));
  };
  // Bit 1 locks x and bit 2 locks y. A locked axis keeps its earlier pixel and world values, and
  // the cursor takes that kept value too.
  if (!(b->AxisLock & 1)) {
    b->MousePixel.x = mouse.x;
    b->MouseWorld.x = world(b->ViewOriginX, mouse.x);
  }
  if (!(b->AxisLock & 2)) {
    b->MousePixel.y = mouse.y;
    b->MouseWorld.y = world(b->ViewOriginY, mouse.y);
  }
  b->Cursor = b->MouseWorld;
}

std::uint32_t EntropyPool[8] = {};

namespace {

std::uint32_t gEntropyState = 0;

void ResetEntropy() {
  for (std::uint32_t& w : EntropyPool) w = 0;
  // A zero state makes the next NextRandom seed itself from the clock again.
  gEntropyState = 0;
}
const bool gEntropyRegistered = pl3::RegisterGlobalReset(&ResetEntropy);

// A small generator seeded from the message clock on first use.
std::uint32_t NextRandom() {
  // The low bit is forced on because zero would stay zero through the shifts below. From a
  // non-zero state they never reach zero, so seeding happens once; state 1, for example, becomes
  // 270369.
  if (gEntropyState == 0) gEntropyState = static_cast<std::uint32_t>(GetTickCount()) | 1u;
  std::uint32_t x = gEntropyState;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  gEntropyState = x;
  return x;
}

}  // namespace

// Masking with 7 keeps the index within the pool's eight words, and the unsigned additions wrap.
void AddEntropyFromMessage(UINT message, LPARAM lParam, WPARAM wParam) {
  EntropyPool[NextRandom() & 7] = NextRandom();
  EntropyPool[NextRandom() & 7] += static_cast<std::uint32_t>(wParam);
  EntropyPool[NextRandom() & 7] += static_cast<std::uint32_t>(lParam);
  EntropyPool[NextRandom() & 7] += message;
}

UINT RealizeViewPalette(HWND window) {
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, pl3::ProgramPalette, FALSE);
  const UINT changed = RealizePalette(dc);
  // The old palette goes back before the DC is released, and the window is told only afterwards.
  SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
  if (changed) SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0);
  return changed;
}

void OnPaletteChanged(HWND window, HWND) {
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, pl3::ProgramPalette, TRUE);
  if (RealizePalette(dc)) InvalidateRect(window, nullptr, TRUE);
  SelectPalette(dc, old, TRUE);
  ReleaseDC(window, dc);
}

std::int32_t* GetWindowViewBox(HWND window) {
  // The box starts zeroed, so with no active window the caller gets four zeros, still to be freed.
  auto* box = static_cast<std::int32_t*>(std::calloc(4, sizeof(std::int32_t)));
  const CurrentWindowData* b = ActiveWindowData;
  if (!b) return box;
  RECT client{};
  GetClientRect(window, &client);
  const std::int64_t zoom = b->Zoom;
  box[0] = static_cast<std::int32_t>(std::int64_t{b->ViewOriginX} * zoom);
  box[1] = static_cast<std::int32_t>(std::int64_t{b->ViewOriginY} * zoom);
  // A client rectangle starts at 0, so right and bottom are its size. Origin (10, 20), zoom 100
  // and an 800 by 600 client give {1000, 2000, 81000, 62000}.
  box[2] = static_cast<std::int32_t>(box[0] + std::int64_t{client.right} * zoom);
  box[3] = static_cast<std::int32_t>(box[1] + std::int64_t{client.bottom} * zoom);
  return box;
}
