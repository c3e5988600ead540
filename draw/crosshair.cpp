/*
 * Draws the crosshair by XOR, so that drawing the same lines again restores the pixels beneath,
 * which is why the record's position must match the lines on screen whenever they are moved or
 * erased.
 */
#include "draw/crosshair.h"

#include "platform/gdi.h"
#include "platform/user.h"

namespace {
constexpr COLORREF kCrosshairColour = 0xFFFFFF;
constexpr std::uint32_t kStyleTargetCursors = 1;
}  // namespace

bool CrosshairHiddenInMode(std::uint8_t mode) { return mode == 35 || mode == 36 || mode == 37 || mode == 55; }

bool CrosshairSuppressed(const CrosshairRecord* record) {
  // Without an active window the mode counts as 0, which hides nothing.
  const std::uint8_t mode = ActiveWindowData ? ActiveWindowData->EditMode : 0;
  return CrosshairHiddenInMode(mode) || record->style == kStyleTargetCursors;
}

void DrawCrosshairLines(HWND window, std::int32_t x, std::int32_t y) {
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  HPEN pen = CreatePen(PS_SOLID, 0, kCrosshairColour);
  HPEN oldPen = SelectObject(dc, pen);
  const int oldRop = SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, y, nullptr);
  LineTo(dc, client.right, y);
  MoveToEx(dc, x, 0, nullptr);
  LineTo(dc, x, client.bottom);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(window, dc);
}

bool IsCrosshairOffView(const CrosshairRecord& record) {
  return record.position.x == kCrosshairOffView.x && record.position.y == kCrosshairOffView.y;
}

void EraseCrosshair(HWND window, CrosshairRecord* record) {
  if (!record) return;
  // Must run before the position is overwritten, or the old lines would stay on screen.
  DrawCrosshair(window, record);
  record->position = kCrosshairOffView;
}

void MoveCrosshair(HWND window, CrosshairRecord* record, std::int32_t x, std::int32_t y) {
  if (!record || (record->position.x == x && record->position.y == y)) return;
  if (CrosshairSuppressed(record)) return;
  DrawCrosshairLines(window, x, y);
  // After an erase the old position is (-1, -1), outside the client area, so this call then
  // changes no pixel.
  DrawCrosshairLines(window, record->position.x, record->position.y);
  record->position = {x, y};
}
