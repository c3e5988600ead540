/*
 * Paints the cursor position and the current grid's steps as headed lines of text. A kInfoRefresh
 * message records the editor kind in the control's InfoState and invalidates the window; Paint
 * then takes the numbers from ActiveWindowData, composes the picture in an off-screen bitmap and
 * copies it to the screen. InfoPaneLines supplies the lines both for painting and for InfoFitSize,
 * so the two layouts must stay in step. The state is made at WM_CREATE and freed at WM_NCDESTROY.
 */
#include "ui/info_control.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/pane_clients.h"
#include "edit/window_data.h"
#include "geometry/length_units.h"
#include "objects/grid_sets.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "ui/docking_panes.h"

namespace {

constexpr std::uint32_t kPackageKind = 64;
constexpr int kMargin = 6;
constexpr int kRowIndent = 14;
constexpr int kValueColumn = 34;

// One per control, owning its two fonts, the memory DC and the bitmap. A null memory means there
// is no bitmap to paint on or free.
struct InfoState {
  HFONT heading = nullptr;  // "Tahoma", 18 pixels
  HFONT label = nullptr;    // "Tahoma", 11 pixels, bold
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the memory DC held at first, kept so that FreeBitmap can put it back.
  HBITMAP replaced = nullptr;
  int width = 0;
  int height = 0;
  // The editor kind from the last kInfoRefresh. While it is 0, or the package kind, Paint draws
  // just the background and frame.
  std::uint32_t kind = 0;
};

InfoState* InfoStateOf(HWND control) { return reinterpret_cast<InfoState*>(GetWindowLongPtr(control, GWLP_USERDATA)); }

void FreeBitmap(InfoState& st) {
  if (!st.memory) return;
  // A bitmap cannot be deleted while it is selected into a DC, so the first one goes back in
  // before the deletions.
  SelectObject(st.memory, st.replaced);
  DeleteObject(st.bitmap);
  DeleteDC(st.memory);
  st.memory = nullptr;
  st.bitmap = st.replaced = nullptr;
}

void MakeBitmap(HWND control, InfoState& st, int width, int height) {
  // A pane shrunk to nothing keeps its former bitmap and size until a real size arrives.
  if (width <= 0 || height <= 0) return;
  FreeBitmap(st);
  HDC screen = GetDC(control);
  st.memory = CreateCompatibleDC(screen);
  // Made from the window's DC and not the memory DC, which starts with a monochrome bitmap and
  // would give a monochrome copy.
  st.bitmap = CreateCompatibleBitmap(screen, width, height);
  st.replaced = SelectObject(st.memory, st.bitmap);
  ReleaseDC(control, screen);
  st.width = width;
  st.height = height;
}

// The distance in world units, wrapped as the engine's 32-bit arithmetic wraps it.
std::int32_t Difference(std::int32_t a, std::int32_t b) {
  // Unsigned subtraction wraps where signed overflow would be undefined: 2147483647 minus -1 gives
  // -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Divides as doubles, so fractions of a unit are kept. The unit must be a valid index into
// WorldUnitsPerUnit; InfoPaneLines passes the millimetre and inch ones.
std::string Length(std::int32_t world, std::uint32_t unit) {
  return pl3::FormatLengthWithUnits(
      {static_cast<double>(world) / static_cast<double>(pl3::WorldUnitsPerUnit[unit]), unit});
}

// Draws the text at (x, y) in the font; its height.
int Text(HDC dc, HFONT font, int x, int y, const std::string& text) {
  HFONT old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  // Putting the old font back leaves ours unselected, so that WM_DESTROY can delete it.
  SelectObject(dc, old);
  return extent.cy;
}

void Paint(HWND control, InfoState& st) {
  if (!st.memory) return;
  HDC dc = st.memory;
  RECT all{0, 0, st.width, st.height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &all, GetSysColorBrush(COLOR_BTNSHADOW));
  const CurrentWindowData* block = ActiveWindowData;
  // The kind comes from the last refresh, but the values are read at paint time, so a plain
  // repaint shows the cursor where it is now.
  if (st.kind != 0 && st.kind != kPackageKind && block) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int y = kMargin;
    for (const InfoLine& line : InfoPaneLines(*block)) {
      if (line.heading) {
        y += Text(dc, st.heading, kMargin, y, line.label) + 2;
        continue;
      }
      // Rows in the small font, so that the three sections fit a pane of about 200 pixels.
      Text(dc, st.label, kMargin + kRowIndent, y, line.label);
      // Label and value share one y, and the value's height plus 2 leads to the next line. The
      // label starts at x = 6 + 14 = 20 and the value at 6 + 34 = 40.
      y += Text(dc, st.label, kMargin + kValueColumn, y, line.value) + 2;
    }
  }
  PAINTSTRUCT ps;
  HDC screen = BeginPaint(control, &ps);
  // The finished picture goes out in one copy, so the pane does not flicker.
  BitBlt(screen, 0, 0, st.width, st.height, dc, 0, 0, SRCCOPY);
  EndPaint(control, &ps);
}

// What the pane shows at the size it answers: the active window's lines, or,
// for none (or a package window), its sections as a board shows them. A
// value is given room for a long one.
constexpr char kLongValue[] = "-00000.000000 inch";
const std::vector<InfoLine>& SampleLines() {
  // Built at the first call and kept, as the lines are the same each time.
  static const std::vector<InfoLine> lines = {
      {true, "Metric (mm)", ""},     {false, "X", kLongValue}, {false, "Y", kLongValue},
      {true, "Imperial (inch)", ""}, {false, "X", kLongValue}, {false, "Y", kLongValue},
      {true, "Grid (thou)", ""},     {false, "X", kLongValue}, {false, "Y", kLongValue}};
  return lines;
}

SIZE TextSize(HDC dc, HFONT font, const std::string& text) {
  HFONT old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  return extent;
}

// The client size that shows every line whole, laid out as Paint lays them.
SIZE InfoFitSize(HWND control, const InfoState& st) {
  const CurrentWindowData* block = ActiveWindowData;
  // Makes the same choice as the painting for a package window, but falls back to the sample so
  // that the pane still asks for a useful size.
  std::vector<InfoLine> lines = block && block->editorKind != kPackageKind ? InfoPaneLines(*block) : SampleLines();
  HDC dc = GetDC(control);
  const int longValue = TextSize(dc, st.label, kLongValue).cx;
  int width = 0, height = kMargin;
  for (const InfoLine& line : lines) {
    if (line.heading) {
      const SIZE text = TextSize(dc, st.heading, line.label);
      width = std::max(width, kMargin + static_cast<int>(text.cx));
      height += text.cy + 2;
      continue;
    }
    const SIZE value = TextSize(dc, st.label, line.value);
    // A value counts as at least kLongValue wide, so the size asked for does not follow the digits
    // of a moving cursor.
    width = std::max(width, kMargin + kValueColumn + std::max(static_cast<int>(value.cx), longValue));
    height += value.cy + 2;
  }
  ReleaseDC(control, dc);
  // The nine sample lines, with headings 22 and rows 13 pixels high, come to 6 + 3 * 24 + 6 * 15 +
  // 6 = 174 pixels.
  return SIZE{width + kMargin, height + kMargin};
}

LRESULT CALLBACK InfoControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  InfoState* st = InfoStateOf(control);
  switch (message) {
    case WM_CREATE: {
      auto* created = new InfoState;
      // A negative height asks for a character height of that many pixels, without the internal
      // leading.
      created->heading = CreateFontA(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
      created->label = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
      SetWindowLongPtr(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      RECT client;
      GetClientRect(control, &client);
      MakeBitmap(control, *created, client.right, client.bottom);
      return 0;
    }
    case WM_SIZE:
      if (st) MakeBitmap(control, *st, LOWORD(lParam), HIWORD(lParam));
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    // Claims the erasing as done, because Paint covers the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      if (!st) break;
      Paint(control, *st);
      return 0;
    case kInfoRefresh: {
      // The block comes as lParam, or as wParam from the status bar's refresh.
      const auto* block = reinterpret_cast<const CurrentWindowData*>(lParam ? lParam : static_cast<LPARAM>(wParam));
      // Just the kind is kept, not the pointer, so the state does not depend on how long the block
      // lives. A null block sets 0 and empties the pane.
      if (st) st->kind = block ? block->editorKind : 0;
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    }
    case kInfoRepaint: InvalidateRect(control, nullptr, FALSE); return 0;
    case kPaneFitSizeMessage:
      if (!st || !lParam) return 0;
      *reinterpret_cast<SIZE*>(lParam) = InfoFitSize(control, *st);
      return 1;
    case WM_KEYDOWN:
      // Escape goes to the parent to deal with; other keys are swallowed.
      if (wParam == VK_ESCAPE) SendMessage(GetParent(control), kDockEscape, VK_ESCAPE, 0);
      return 0;
    // The GDI objects go here, but the state stays until WM_NCDESTROY, the last message a window
    // gets, because others can still arrive in between.
    case WM_DESTROY:
      if (st) {
        FreeBitmap(*st);
        DeleteObject(st->heading);
        DeleteObject(st->label);
      }
      return 0;
    case WM_NCDESTROY:
      delete st;
      SetWindowLongPtr(control, GWLP_USERDATA, 0);
      return 0;
    default: break;
  }
  return DefWindowProcA(control, message, wParam, lParam);
}

}  // namespace

std::vector<InfoLine> InfoPaneLines(const CurrentWindowData& block) {
  std::vector<InfoLine> lines;
  if (block.editorKind == kPackageKind) return lines;
  const std::int32_t dx = Difference(block.DisplayedCursor.x, block.CoordinateOrigin.x);
  // The operands are reversed against dx, so Y counts upwards as the stored y falls: an origin of
  // 1000 and a cursor of 400 give Y 600 but would give X -600.
  const std::int32_t dy = Difference(block.CoordinateOrigin.y, block.DisplayedCursor.y);
  for (auto [heading, unit] : {std::pair{"Metric (mm)", pl3::Unit_Millimetre}, std::pair{"Imperial (inch)", pl3::Unit_Inch}}) {
    lines.push_back({true, heading, ""});
    lines.push_back({false, "X", Length(dx, unit)});
    lines.push_back({false, "Y", Length(dy, unit)});
  }
  // A window without a grid set gets the two length sections, six lines instead of nine.
  if (const auto* set = static_cast<const GridSet*>(block.Grids)) {
    // The heading adds 7 characters around the unit, so 8 extra bytes hold the longest unit name
    // and the closing zero.
    char unit[kGridTextSize], x[kGridTextSize], y[kGridTextSize], heading[kGridTextSize + 8];
    GetGridUnitName(unit, &set->current);
    FormatGridStep(x, 0, &set->current);
    FormatGridStep(y, 1, &set->current);
    std::snprintf(heading, sizeof heading, "Grid (%s)", unit);
    lines.push_back({true, heading, ""});
    lines.push_back({false, "X", x});
    lines.push_back({false, "Y", y});
  }
  return lines;
}

ATOM RegisterInfoControlClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  // A change of size invalidates the whole client area, which the frame drawn along its edges
  // needs.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &InfoControlProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "InfoControlCLASS";
  return RegisterClassA(&wc);
}
