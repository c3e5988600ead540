/*
 * Runs the measuring tape on a record whose payload holds two ends and the values worked out from
 * them. BeginMeasureAt makes and draws the record, each drag step erases the old line and draws
 * the new one, and a click turns the last end into the next start. Drawing is XOR, so an erase has
 * to repeat the payload and zoom of the drawing it removes. DrawMeasurement also refreshes the
 * text of the tooltip, a global window that is made when first needed and then reused until the
 * reset.
 */
#include "edit/measure_tool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <numbers>

#include "draw/ghost_pens.h"
#include "edit/engine_seams.h"
#include "edit/status_bar.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "objects/editor_modes.h"
#include "objects/graphic_records.h"
#include "objects/view_seams.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

HWND MeasuringTooltip = nullptr;

namespace {

constexpr std::uint32_t kStateMeasureDrawn = 0x4;  // StateFlags bit 2 while the measurement is drawn
constexpr std::uint32_t kStateToolChosen = 0x40;   // StateFlags bit 6, cleared when a tool is chosen
constexpr int kTooltipGap = 15;
constexpr int kCrossArm = 5;

void ResetMeasuring() {
  if (MeasuringTooltip) DestroyWindow(MeasuringTooltip);
  // Null is what lets ShowMeasuringTooltip create a new window after a reset.
  MeasuringTooltip = nullptr;
}
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetMeasuring);

// The tooltip control finds its tool by hwnd and uId together, so each message has to be built
// here with the same view window. With TTF_TRACK and TTF_ABSOLUTE the bubble stays where
// TTM_TRACKPOSITION puts it.
TOOLINFOA MeasuringTool(HWND window) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = window;
  ti.uId = reinterpret_cast<UINT_PTR>(window);
  return ti;
}

HWND ViewOf(const CurrentWindowData& w) { return static_cast<HWND>(w.Window); }

// WorldToView converts its arguments in place; p is a copy, so the caller's point keeps its world
// coordinates.
POINT ToView(pl3::Point p) {
  pl3::WorldToView(p.x, p.y);
  return {p.x, p.y};
}

// The horizontal reference and the arc between it and the measuring line.
void DrawAngleArc(HDC dc, POINT start, POINT end) {
  const double length = std::hypot(static_cast<double>(end.x - start.x), static_cast<double>(end.y - start.y));
  const int r = static_cast<int>(length);
  // Lengths of 0 or 1 pixel would give an arc radius of r / 2 = 0.
  if (r < 2) return;
  const bool left = end.x < start.x;
  const bool above = end.y < start.y;
  const POINT reference{left ? start.x - r : start.x + r, start.y};
  MoveToEx(dc, start.x, start.y, nullptr);
  LineTo(dc, reference.x, reference.y);
  const int a = r / 2;
  // Arcs run anticlockwise on the screen, from the first radial to the second.
  const bool fromReference = above != left;
  // An end to the right and above gives above != left, so the arc runs anticlockwise from the
  // reference up to the line. To the right and below, both are false and the arc has to start at
  // the line instead; otherwise it would go the long way round.
  const POINT from = fromReference ? reference : end;
  const POINT to = fromReference ? end : reference;
  Arc(dc, start.x - a, start.y - a, start.x + a, start.y + a, from.x, from.y, to.x, to.y);
}

void ShowText(const MeasuringPayload& m) {
  if (!MeasuringTooltip || !ActiveWindowData) return;
  // The string has to outlive both messages, because ti.lpszText points into it.
  const std::string text = MeasurementText(m);
  TOOLINFOA ti = MeasuringTool(ViewOf(*ActiveWindowData));
  ti.lpszText = const_cast<char*>(text.c_str());
  SendMessage(MeasuringTooltip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessage(MeasuringTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void MoveTooltip(const CurrentWindowData& w) {
  if (!MeasuringTooltip) return;
  TOOLINFOA ti = MeasuringTool(ViewOf(w));
  // The bubble size comes back packed, with the width in the low word and the height in the high
  // word.
  const LRESULT size = SendMessage(MeasuringTooltip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&ti));
  POINT cursor{w.MousePixel.x, w.MousePixel.y};
  ClientToScreen(ViewOf(w), &cursor);
  const POINT at = MeasuringTooltipPosition(cursor, SIZE{LOWORD(size), HIWORD(size)});
  SendMessage(MeasuringTooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
}

void DrawWithWindowDc(HWND window, const EntityRecord* record) {
  HDC dc = GetDC(window);
  DrawMeasurement(dc, record);
  ReleaseDC(window, dc);
}

}  // namespace

std::string MeasurementText(const MeasuringPayload& m) {
  char dx[kLengthTextSize], dy[kLengthTextSize], distance[kLengthTextSize];
  FormatDisplayLength(dx, m.dx);
  FormatDisplayLength(dy, m.dy);
  // The distance is unsigned and can pass the signed range, so it is capped before the cast;
  // otherwise a very long line would show as negative.
  FormatDisplayLength(distance, static_cast<std::int32_t>(std::min<std::uint32_t>(m.distance, 0x7FFFFFFF)));
  const char* unit = DisplayUnitSuffix();
  char text[256];
  std::snprintf(text, sizeof text, "dX %s%s\r\ndY %s%s\r\nDistance %s%s\r\nAngle %.2f degrees", dx, unit, dy, unit,
                distance, unit, m.angle * 180.0 / std::numbers::pi);
  return text;
}

POINT MeasuringTooltipPosition(POINT cursor, SIZE bubble) {
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  POINT at{cursor.x + kTooltipGap, cursor.y + kTooltipGap};
  // On a virtual screen 1920 wide, a cursor at x 1900 with a bubble of 120 would end at 2035, so
  // the bubble goes to 1900 - 15 - 120 = 1765. Each axis is decided on its own.
  if (at.x + bubble.cx > width) at.x = cursor.x - kTooltipGap - bubble.cx;
  if (at.y + bubble.cy > height) at.y = cursor.y - kTooltipGap - bubble.cy;
  return at;
}

void DrawMeasurement(HDC dc, const EntityRecord* record) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !dc || !record || record->header.recordType != kMeasuringType) return;
  const auto& m = *reinterpret_cast<const MeasuringPayload*>(record->payload);
  // The flags and ghost colour are saved here and put back at the end, so a drawing leaves the
  // window's state unchanged.
  const std::uint32_t flags = w->StateFlags;
  const std::uint32_t colour = w->GhostColour;
  w->StateFlags |= kStateMeasureDrawn;
  w->GhostColour = kGhostWhite;
  SetXorPen(dc, 1, kGhostWhite);
  const POINT start = ToView(m.start);
  const POINT end = ToView(m.end);
  MoveToEx(dc, start.x, start.y, nullptr);
  LineTo(dc, end.x, end.y);
  MoveToEx(dc, start.x - kCrossArm, start.y, nullptr);
  // LineTo leaves out its last pixel; the extra 1 makes the arm reach 5 pixels on both sides of
  // the start.
  LineTo(dc, start.x + kCrossArm + 1, start.y);
  MoveToEx(dc, start.x, start.y - kCrossArm, nullptr);
  LineTo(dc, start.x, start.y + kCrossArm + 1);
  // Zoom is in world units per pixel, so the arc appears once the line passes about 100 pixels: at
  // zoom 50, beyond 5000 units. The test reads distance and angle from the payload, so an erase
  // needs the old values of both, not just the old ends.
  if (static_cast<double>(m.distance) > 100.0 * w->Zoom && m.angle != 0.0) DrawAngleArc(dc, start, end);
  RestoreXorPen(dc);
  w->GhostColour = colour;
  w->StateFlags = flags;
  ShowText(m);
}

void SetMeasureTool(HWND) {
  CurrentWindowData* w = ActiveWindowData;
  // A window in any other mode is left unchanged, so a running operation keeps its insert type.
  if (!w || w->EditMode != 0) return;
  w->StateFlags &= ~kStateToolChosen;
  w->InsertType = static_cast<std::uint8_t>(kMeasuringType);
  w->ClickState = 0;
}

void BeginMeasureAt(HWND window, EntityRecord** slot, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot) return;
  EntityRecord* record = NewEntityRecord().release();
  record->header.recordType = kMeasuringType;
  record->header.headerLayer = 0;
  record->header.transform = pl3::kIdentityTransform;
  auto* m = reinterpret_cast<MeasuringPayload*>(record->payload);
  m->start = m->end = point;
  // The slot owns its record: the earlier one is freed here, and deleting null is harmless.
  delete *slot;
  *slot = record;
  w->EditMode = Mode_Measure;
  w->InsertType = static_cast<std::uint8_t>(kMeasuringType);
  // This first drawing is the one the first drag step erases.
  DrawWithWindowDc(window, record);
}

void BeginMeasure(HWND window, ButtonRecord* button) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !button) return;
  BeginMeasureAt(window, &w->PendingRecord, button->Cursor);
}

void ShowMeasuringTooltip(HWND window) {
  if (MeasuringTooltip) return;
  MeasuringTooltip =
      CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, window, nullptr, nullptr, nullptr);
  if (!MeasuringTooltip) return;
  // A maximum width is what makes a tooltip honour line breaks; without it the four lines of text
  // would run together.
  SendMessage(MeasuringTooltip, TTM_SETMAXTIPWIDTH, 0, 400);
  TOOLINFOA ti = MeasuringTool(window);
  ti.lpszText = const_cast<char*>("");
  SendMessage(MeasuringTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

// Cancelling the measure tool only deactivates the tracking: the tooltip
// window is kept for the next measurement.
void HideMeasuringTooltip(HWND window) {
  if (!MeasuringTooltip) return;
  TOOLINFOA ti = MeasuringTool(window);
  SendMessage(MeasuringTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
}

void MeasureDragStep(HWND window, HDC dc, EntityRecord* record, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  MeasuringPayload* m = MeasuringOf(record);
  if (!w || !m) return;
  const EntityRecord* old = record;
  auto copy = NewEntityRecord();
  // The old values are kept in a copy because the record is about to change. Just the header and
  // the measuring payload are copied, which is what DrawMeasurement reads.
  std::memcpy(copy.get(), old, sizeof(EntityRecordHeader) + sizeof(MeasuringPayload));
  m->end = point;
  UpdateMeasurement(m);
  // The old line is erased first and the new one drawn second. Both calls also set the tooltip
  // text, so the reverse order would leave the old numbers showing.
  DrawMeasurement(dc, copy.get());
  DrawMeasurement(dc, record);
  UpdateStatusBar(window);
  MoveTooltip(*w);
}

int MeasureAcceptStep(HWND window, EntityRecord* record) {
  MeasuringPayload* m = MeasuringOf(record);
  if (!m) return 1;
  // The finished leg is erased while the payload still describes it. The new leg has no length, so
  // the second drawing leaves just the cross at its start, ready for the next drag step to erase.
  DrawWithWindowDc(window, record);
  m->start = m->end;
  m->dx = m->dy = 0;
  m->distance = 0;
  m->angle = 0.0;
  DrawWithWindowDc(window, record);
  UpdateStatusBar(window);
  return 1;
}
