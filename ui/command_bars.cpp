/*
 * Keeps toolbars either in windows of their own or in rows along the four frame edges, and lets
 * the user drag them between the two. Each bar is one record with an outer window and a client
 * window inside it; docked bars are also linked into a row of a dock, ordered by offset. Docking,
 * floating and dragging change these links first, then RelayoutCommandBars drops empty rows and
 * sends the frame a size message. The layout pass resolves overlaps and moves the windows.
 * InitCommandBars must come first, since docks need the frame it stores.
 */
#include "ui/command_bars.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/core_utilities.h"
#include "app/ui_seams.h"
#include "draw/ui_colours.h"
#include "platform/commctrl.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/filing_seams.h"

namespace {

constexpr char kDockClass[] = "COMMANDBARDOCK";
constexpr char kBarClass[] = "COMMANDBAR";
constexpr char kClientClass[] = "COMMANDBARCLIENT";
constexpr int kBarThickness = 23;     // a docked bar across its row
constexpr int kBarExtra = 15;         // a docked bar's length beyond its toolbar's
constexpr int kDockedOutline = 2;
constexpr int kFloatingOutline = 5;
// The position in this array is the edge index used throughout: gDocks, dockRects and EdgeIndex
// must keep the same order of left, right, top, bottom.
constexpr int kEdges[4] = {kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom};
// The order a dragged bar tests the docks in, as edge indices.
constexpr int kDropOrder[4] = {3, 2, 0, 1};

HWND gFrame = nullptr;
HWND gTooltip = nullptr;
CommandBarDock gDocks[4] = {};
// Owns every bar, whether docked, floating or hidden. A bar stays here when it changes place and
// is deleted only by the reset function.
std::vector<CommandBar*> gBars;

int EdgeIndex(int edge) {
  switch (edge) {
    case kEdgeLeft: return 0;
    case kEdgeRight: return 1;
    case kEdgeTop: return 2;
    case kEdgeBottom: return 3;
    default: return -1;
  }
}

bool Vertical(int edge) { return edge == kEdgeLeft || edge == kEdgeRight; }

int RowCount(const CommandBarDock& dock) {
  int n = 0;
  for (const CommandBarRow* r = dock.first; r; r = r->next) ++n;
  return n;
}

// Rows hold no pointer back to their dock, so the docks are searched.
CommandBarDock* DockOfRow(const CommandBarRow* row) {
  for (CommandBarDock& d : gDocks)
    for (const CommandBarRow* r = d.first; r; r = r->next)
      if (r == row) return &d;
  return nullptr;
}

// The subtraction gives the edge index only for a pointer into gDocks.
int EdgeOfDock(const CommandBarDock* dock) { return dock ? kEdges[dock - gDocks] : 0; }

// A row left empty stays in its dock on purpose: row numbers taken earlier in a drop remain valid,
// and loops over the rows can go on. RelayoutCommandBars removes it later.
void Unlink(CommandBar* bar) {
  CommandBarRow* row = bar->row;
  if (!row) return;
  if (bar->previous) bar->previous->next = bar->next;
  else row->first = bar->next;
  if (bar->next) bar->next->previous = bar->previous;
  bar->next = bar->previous = nullptr;
  bar->row = nullptr;
}

// Does not look at the bars of the row, so they must have been unlinked or deleted before.
void FreeRow(CommandBarDock& dock, CommandBarRow* row) {
  if (row->previous) row->previous->next = row->next;
  else dock.first = row->next;
  if (row->next) row->next->previous = row->previous;
  delete row;
}

// A new row before `before` (null: after the last).
CommandBarRow* InsertRow(CommandBarDock& dock, CommandBarRow* before) {
  auto* row = new CommandBarRow{};
  if (before) {
    row->next = before;
    row->previous = before->previous;
    if (before->previous) before->previous->next = row;
    else dock.first = row;
    before->previous = row;
    return row;
  }
  CommandBarRow* last = dock.first;
  while (last && last->next) last = last->next;
  row->previous = last;
  if (last) last->next = row;
  else dock.first = row;
  return row;
}

// Into the row after the last bar whose offset is smaller, or first.
void InsertByOffset(CommandBarRow* row, CommandBar* bar) {
  // The comparison is strict, so a bar goes in front of one with an equal offset. With bars at 0,
  // 100 and 200, a new one at 100 lands between 0 and the old 100.
  CommandBar* after = nullptr;
  for (CommandBar* b = row->first; b; b = b->next)
    if (b->offset < bar->offset) after = b;
  bar->row = row;
  bar->previous = after;
  bar->next = after ? after->next : row->first;
  if (bar->next) bar->next->previous = bar;
  if (after) after->next = bar;
  else row->first = bar;
}

HWND ActiveDocumentWindow() {
  if (!MDIClientWindow || !IsWindow(MDIClientWindow)) return nullptr;
  return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
}

// The toolbar's length as its client answers it; the known one when the
// client gives none.
int AskLength(CommandBar* bar) {
  if (!bar->client) return bar->length;
  const LRESULT length = SendMessageA(bar->client, kAskBarLength, 0, 0);
  if (length > 0) bar->length = static_cast<std::int32_t>(length);
  return bar->length;
}

SIZE FloatingSize(int length) {
  return SIZE{length + 2 * GetSystemMetrics(SM_CXFRAME),
              GetSystemMetrics(SM_CYSMCAPTION) + kRowThickness + GetSystemMetrics(SM_CYFRAME)};
}

SIZE DockedSize(int edge, int length) {
  return Vertical(edge) ? SIZE{kBarThickness, length + kBarExtra} : SIZE{length + kBarExtra, kBarThickness};
}

HWND NewFloatingWindow(CommandBar* bar, int x, int y) {
  const SIZE size = FloatingSize(bar->length);
  // The bar travels as the creation parameter and BarProc stores it in the window. Until this call
  // returns, bar->window does not yet name the new window, so CommandBarOf answers null for
  // messages sent during creation.
  return CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_TOPMOST, kBarClass, bar->name ? bar->name : "",
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, x, y, size.cx, size.cy,
                         gFrame, nullptr, nullptr, bar);
}

// Moves the client into a new window of the bar and destroys the old one.
void Rehost(CommandBar* bar, HWND window) {
  // The order matters. The client must change parents before the old window is destroyed, because
  // destroying a window destroys its children too. The old window's pointer to the bar is cleared
  // so that its last messages no longer act on the bar.
  HWND old = bar->window;
  bar->window = window;
  if (bar->client && window) SetParent(bar->client, window);
  if (old && IsWindow(old)) {
    SetWindowLongPtrA(old, GWLP_USERDATA, 0);
    DestroyWindow(old);
  }
}

// ---- The outline ----------------------------------------------------------------------------

void InvertFrame(const RECT& r, int t) {
  HDC dc = GetDC(nullptr);
  if (!dc) return;
  // The vertical strips start t below the top and are 2 * t shorter, so no corner pixel is
  // inverted twice. Drawing the same frame a second time restores the screen.
  const int w = r.right - r.left, h = r.bottom - r.top;
  PatBlt(dc, r.left, r.top, w, t, DSTINVERT);
  PatBlt(dc, r.left, r.bottom - t, w, t, DSTINVERT);
  PatBlt(dc, r.left, r.top + t, t, h - 2 * t, DSTINVERT);
  PatBlt(dc, r.right - t, r.top + t, t, h - 2 * t, DSTINVERT);
  ReleaseDC(nullptr, dc);
}

// Both draws and erases, depending on whether the outline is on screen. A thickness of 0 means
// none is shown, so calls must be paired and outline and thickness may change only while it is
// erased.
void ToggleOutline(CommandBar* bar) {
  if (bar->thickness > 0) InvertFrame(bar->outline, bar->thickness);
}

// The frame's client area less the status bar, in screen coordinates.
RECT FrameArea() {
  RECT r{};
  if (!gFrame) return r;
  GetClientRect(gFrame, &r);
  r.bottom -= StatusBarHeight;
  ClientRectToScreen(gFrame, &r);
  return r;
}

void TakeDockRects(CommandBar* bar) {
  // Taken once when a drag begins. An edge without a dock window gets a band one row thick along
  // the frame, so that a bar can be dropped there too; the side bands leave out the height taken
  // by the top and bottom docks.
  const RECT area = FrameArea();
  const int top = GetCommandBarDockThickness(kEdgeTop), bottom = GetCommandBarDockThickness(kEdgeBottom);
  const RECT bands[4] = {{area.left, area.top + top, area.left + kRowThickness, area.bottom - bottom},
                         {area.right - kRowThickness, area.top + top, area.right, area.bottom - bottom},
                         {area.left, area.top, area.right, area.top + kRowThickness},
                         {area.left, area.bottom - kRowThickness, area.right, area.bottom}};
  for (int i = 0; i < 4; ++i) {
    if (gDocks[i].window) GetWindowRect(gDocks[i].window, &bar->dockRects[i]);
    else bar->dockRects[i] = bands[i];
  }
}

// The edge whose dock the 24 x 24 square round the pointer touches first; 0 for none.
int EdgeUnder(const CommandBar* bar, POINT p) {
  const RECT square{p.x - kRowThickness / 2, p.y - kRowThickness / 2, p.x + kRowThickness / 2, p.y + kRowThickness / 2};
  // The order is bottom, top, left, right, so in the lower left corner, where the square meets two
  // strips, the bottom one wins.
  for (int i : kDropOrder) {
    RECT meet;
    if (IntersectRect(&meet, &square, &bar->dockRects[i])) return kEdges[i];
  }
  return 0;
}

// The row a drop lands in, 1-based from the frame edge: 0 for a new row at
// the frame edge, rows + 1 for a new row after the last.
int DropRow(int edge, POINT p) {
  const CommandBarDock& dock = gDocks[EdgeIndex(edge)];
  const int rows = RowCount(dock);
  // With no rows yet, row 1 is beyond the last one and DockCommandBar makes a new row.
  if (!dock.window || rows == 0) return 1;
  RECT r;
  GetWindowRect(dock.window, &r);
  // Distance from the frame's side of the strip. Right and bottom of a RECT are exclusive, hence
  // the - 1. If rows are 24 thick and there are three, 30 gives 30 / 24 + 1 = 2, 72 gives 4 (a new
  // last row) and -1 gives 0 (a new first row).
  int across = 0;
  switch (edge) {
    case kEdgeLeft: across = p.x - r.left; break;
    case kEdgeRight: across = r.right - 1 - p.x; break;
    case kEdgeTop: across = p.y - r.top; break;
    default: across = r.bottom - 1 - p.y; break;
  }
  if (across < 0) return 0;
  if (across >= rows * kRowThickness) return rows + 1;
  return across / kRowThickness + 1;
}

HCURSOR Cursor(LPCSTR id) { return LoadCursorA(nullptr, id); }

// ---- Painting -------------------------------------------------------------------------------

void PaintBar(HWND window, CommandBar* bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  HBRUSH back = GetUIColourBrush(15);
  FillRect(dc, &r, back ? back : GetSysColorBrush(COLOR_BTNFACE));
  if (bar && bar->window == window && (bar->state == kBarDockedVertical || bar->state == kBarDockedHorizontal)) {
    // Two raised lines across the gripper.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE), shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    // Each line is a light pixel followed by a dark one: 3 and 4, then 7 and 8.
    for (int at : {3, 7}) {
      RECT light, dark;
      if (bar->state == kBarDockedHorizontal) {
        light = RECT{at, 3, at + 1, r.bottom - 3};
        dark = RECT{at + 1, 3, at + 2, r.bottom - 3};
      } else {
        light = RECT{3, at, r.right - 3, at + 1};
        dark = RECT{3, at + 1, r.right - 3, at + 2};
      }
      FillRect(dc, &light, face);
      FillRect(dc, &dark, shadow);
    }
  }
  EndPaint(window, &ps);
}

void PaintDock(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  EndPaint(window, &ps);
}

POINT LParamPoint(LPARAM lParam) {
  // The casts to short keep the sign. While the mouse is captured the pointer can be left of or
  // above the window: a low word of 0xFFFB must become -5, not 65531.
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool Docked(const CommandBar* bar) {
  return bar && (bar->state == kBarDockedVertical || bar->state == kBarDockedHorizontal);
}

bool OnGripper(const CommandBar* bar, POINT client) {
  // Any state other than horizontal is taken as vertical, so callers check Docked first.
  return bar->state == kBarDockedHorizontal ? client.x < kGripperLength : client.y < kGripperLength;
}

LRESULT CALLBACK DockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: PaintDock(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_RBUTTONUP: {
      POINT p = LParamPoint(lParam);
      ClientToScreen(window, &p);
      ShowToolbarsMenu(window, p);
      return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The procedure of both the bar and its client.
LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stores the bar before anything else needs it. A message that arrives earlier finds no bar and
  // gets default handling.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CommandBar* bar = CommandBarOf(window);
  const bool isBar = bar && bar->window == window;
  switch (message) {
    case WM_PAINT: PaintBar(window, bar); return 0;
    case WM_ERASEBKGND: return 1;
    // Focus is passed on to the active document, so that using a bar does not keep the keyboard
    // from it. During a drag it is left alone.
    case WM_SETFOCUS:
      if (bar && !bar->dragging)
        if (HWND active = ActiveDocumentWindow()) SetFocus(active);
      return 0;
    default: break;
  }
  // Client windows share this procedure but stop here; all handling below belongs to the outer
  // window.
  if (!isBar) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_LBUTTONDOWN: {
      POINT p = LParamPoint(lParam);
      if (!Docked(bar) || !OnGripper(bar, p)) return 0;
      ClientToScreen(window, &p);
      BeginCommandBarDrag(bar, p);
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      // The point is already in screen coordinates here, unlike in the client-area messages. Not
      // passing the click on keeps the system's own move loop from starting.
      if (wParam == static_cast<WPARAM>(HTCAPTION)) {
        BeginCommandBarDrag(bar, LParamPoint(lParam));
        return 0;
      }
      // The close button keeps its action; the frame cannot be resized.
      if (wParam == static_cast<WPARAM>(HTCLOSE)) break;
      return 0;
    case WM_MOUSEMOVE:
      if (bar->dragging) {
        POINT p = LParamPoint(lParam);
        ClientToScreen(window, &p);
        MoveCommandBarDrag(bar, p, GetKeyState(VK_CONTROL) < 0);
      }
      return 0;
    case WM_LBUTTONUP:
      if (bar->dragging) {
        POINT p = LParamPoint(lParam);
        ClientToScreen(window, &p);
        EndCommandBarDrag(bar, p, GetKeyState(VK_CONTROL) < 0);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Pressing or releasing Ctrl changes the drop target without any mouse movement, so the last
      // pointer position is evaluated again.
      if (bar->dragging && wParam == VK_CONTROL) MoveCommandBarDrag(bar, bar->pointer, message == WM_KEYDOWN);
      return 0;
    // EndCommandBarDrag clears dragging before it releases the capture, so a normal drop does not
    // come through this branch.
    case WM_CAPTURECHANGED:
      // Capture taken away mid-drag: the outline goes and nothing moves.
      if (bar->dragging && reinterpret_cast<HWND>(lParam) != window) {
        ToggleOutline(bar);
        bar->thickness = 0;
        bar->dragging = false;
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(Cursor(Docked(bar) ? IDC_SIZEALL : IDC_ARROW));
        return TRUE;
      }
      break;
    // Returning without the default handling keeps the window alive, so FloatCommandBar can show
    // the same one again.
    case WM_CLOSE:
      // Closing a floating bar only hides it.
      ShowWindow(window, SW_HIDE);
      bar->state = kBarHidden;
      return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Frees only the records and forgets the window handles; it destroys no window. FreeCommandBars
// destroys them first. Deleting the bars before the rows is fine because FreeRow never touches a
// bar.
void ResetCommandBarsForTests() {
  for (CommandBar* bar : gBars) {
    std::free(bar->name);
    delete bar;
  }
  gBars.clear();
  for (CommandBarDock& d : gDocks) {
    while (d.first) FreeRow(d, d.first);
    d.window = nullptr;
  }
  gFrame = nullptr;
  gTooltip = nullptr;
}
const bool kCommandBarsResetRegistered = pl3::RegisterGlobalReset(&ResetCommandBarsForTests);

}  // namespace

bool RegisterCommandBarClasses(HINSTANCE instance) {
  int registered = 0;
  const struct {
    const char* name;
    WNDPROC proc;
  } classes[] = {{kDockClass, &DockProc}, {kBarClass, &BarProc}, {kClientClass, &BarProc}};
  for (const auto& c : classes) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = c.name;
    if (RegisterClassA(&wc)) ++registered;
  }
  // RegisterClassA fails for a class name already registered for the instance, so a repeated call
  // returns false.
  return registered == 3;
}

HWND InitCommandBars(HWND frame) {
  // Starts from nothing: bars created before this call are deleted and docks forgotten.
  ResetCommandBarsForTests();
  gFrame = frame;
  gTooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr, nullptr, nullptr);
  return gTooltip;
}

HWND CommandBarTooltip() { return gTooltip; }

CommandBarDock* CommandBarDockOf(int edge) {
  const int i = EdgeIndex(edge);
  return i < 0 ? nullptr : &gDocks[i];
}

// Makes the window at most once per edge and otherwise returns the existing one. The size given
// here is provisional; PlaceDock sets the real one.
HWND CreateCommandBarDock(int edge) {
  CommandBarDock* dock = CommandBarDockOf(edge);
  if (!dock || !gFrame) return nullptr;
  if (!dock->window)
    dock->window = CreateWindowExA(0, kDockClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                   kRowThickness, kRowThickness, gFrame, nullptr, nullptr, nullptr);
  return dock->window;
}

CommandBar* CreateFloatingCommandBar(const char* name, int x, int y, int length, int showCommand) {
  auto* bar = new CommandBar{};
  // The length must be set before the window is made, because NewFloatingWindow computes its size
  // from it.
  bar->length = length;
  bar->state = kBarFloating;
  bar->name = DuplicateString(name ? name : "");
  gBars.push_back(bar);
  bar->window = NewFloatingWindow(bar, x, y);
  bar->client = CreateWindowExA(0, kClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, kGripperLength, 1,
                                length, kRowThickness - 2, bar->window, nullptr, nullptr, bar);
  if (bar->window) ShowWindow(bar->window, showCommand);
  return bar;
}

// Changes links and windows but positions nothing; a relayout must follow. Rows count from 1 at
// the frame edge, 0 or less makes a new first row and a number past the end a new last one.
void DockCommandBar(CommandBar* bar, int edge, int row, int offset) {
  CommandBarDock* dock = CommandBarDockOf(edge);
  if (!bar || !dock || !gFrame) return;
  if (!CreateCommandBarDock(edge)) return;
  Unlink(bar);
  // Counted after Unlink, with an emptied row still included. A bar alone in row 2 of 3 that is
  // sent to row 3 therefore reaches the row the caller meant.
  const int rows = RowCount(*dock);
  CommandBarRow* target = nullptr;
  if (row <= 0) {
    target = InsertRow(*dock, dock->first);
  } else if (row > rows) {
    target = InsertRow(*dock, nullptr);
  } else {
    target = dock->first;
    for (int i = 1; i < row; ++i) target = target->next;
  }
  // A move within the same dock keeps the window. Docked still sees the old state here, as the new
  // one is set only at the end.
  if (!bar->window || GetParent(bar->window) != dock->window || !Docked(bar)) {
    const SIZE size = DockedSize(edge, bar->length);
    Rehost(bar, CreateWindowExA(0, kBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                size.cx, size.cy, dock->window, nullptr, nullptr, bar));
  }
  // The offset must be set before the insertion, which sorts by it.
  bar->offset = std::max(0, offset);
  InsertByOffset(target, bar);
  bar->state = Vertical(edge) ? kBarDockedVertical : kBarDockedHorizontal;
}

void FloatCommandBar(CommandBar* bar, int x, int y, int showCommand) {
  if (!bar) return;
  Unlink(bar);
  bar->state = showCommand == SW_HIDE ? kBarHidden : kBarFloating;
  // A window without WS_CHILD already stands on its own and is only moved. A docked one is a child
  // of its dock, so the client moves to a new floating window instead.
  if (bar->window && !(GetWindowLongPtrA(bar->window, GWL_STYLE) & WS_CHILD)) {
    SetWindowPos(bar->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    AskLength(bar);
    Rehost(bar, NewFloatingWindow(bar, x, y));
  }
  if (bar->client) MoveWindow(bar->client, 0, 0, bar->length, kRowThickness, TRUE);
  if (bar->window) ShowWindow(bar->window, showCommand);
}

int GetCommandBarDockThickness(int edge) {
  const CommandBarDock* dock = CommandBarDockOf(edge);
  // Rows that have been emptied but not yet freed count too.
  return dock && dock->window ? RowCount(*dock) * kRowThickness : 0;
}

namespace {

// In each row, in order: no bar overlaps its predecessor, and one pushed to
// or past the strip's end starts the next row (made when there is none).
void Reflow(CommandBarDock& dock, int extent) {
  // Example with an extent of 400, kBarExtra 15 and three bars 200 long at 0, 180 and 300: the
  // first ends at 215, so the second moves from 180 to 215 and ends at 430. The third is pushed to
  // 430, which is past 400, and goes to offset 0 of the next row. The second stays although it
  // sticks out, since only the start of a bar counts. The outer loop then reaches the next row and
  // treats it in the same way.
  for (CommandBarRow* row = dock.first; row; row = row->next) {
    int end = 0;
    for (CommandBar* bar = row->first; bar;) {
      // Read now because Unlink clears the bar's links.
      CommandBar* next = bar->next;
      AskLength(bar);
      if (bar != row->first && bar->offset < end) bar->offset = end;
      // An extent of 0 (a minimised frame) moves nothing.
      if (extent > 0 && bar->offset >= extent) {
        bar->offset = 0;
        // The first bar of a row stays and merely returns to offset 0. Were it moved on as well, a
        // narrow strip would produce new rows without end.
        if (bar != row->first) {
          Unlink(bar);
          InsertByOffset(row->next ? row->next : InsertRow(dock, nullptr), bar);
          bar = next;
          continue;
        }
      }
      end = bar->offset + bar->length + kBarExtra;
      bar = next;
    }
  }
}

void PlaceDock(int i, const RECT& strip) {
  CommandBarDock& dock = gDocks[i];
  if (!dock.window) return;
  MoveWindow(dock.window, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, TRUE);
  const int edge = kEdges[i];
  const int count = RowCount(dock);
  int r = 0;
  // With three rows 24 thick at the bottom, the first list row gets (3 - 1 - 0) * 24 + 1 = 49 and
  // so lies next to the frame edge, the side DropRow counts from.
  for (CommandBarRow* row = dock.first; row; row = row->next, ++r) {
    // The bottom and right strips count their rows from the far side.
    const int from = (edge == kEdgeBottom || edge == kEdgeRight ? count - 1 - r : r) * kRowThickness + 1;
    for (CommandBar* bar = row->first; bar; bar = bar->next) {
      const SIZE size = DockedSize(edge, bar->length);
      if (Vertical(edge)) {
        MoveWindow(bar->window, from, bar->offset, size.cx, size.cy, TRUE);
        if (bar->client) MoveWindow(bar->client, 0, kGripperLength, kRowThickness, bar->length, TRUE);
      } else {
        MoveWindow(bar->window, bar->offset, from, size.cx, size.cy, TRUE);
        if (bar->client) MoveWindow(bar->client, kGripperLength, 0, bar->length, kRowThickness, TRUE);
      }
    }
  }
}

}  // namespace

void LayoutCommandBarDocks(const RECT* client) {
  if (!client) return;
  // A dock whose last row is gone loses its window, and its thickness becomes 0. DockCommandBar
  // creates the window anew when needed.
  for (CommandBarDock& d : gDocks) {
    if (d.window && !d.first) {
      DestroyWindow(d.window);
      d.window = nullptr;
    }
  }
  const int width = client->right - client->left;
  // Top and bottom come first: Reflow can add rows there, and the side docks get only the height
  // that remains. For a client 600 high with 48 at the top and 24 at the bottom, middle is 528.
  // Each thickness is read only after its own Reflow.
  Reflow(gDocks[2], width);
  Reflow(gDocks[3], width);
  const int top = GetCommandBarDockThickness(kEdgeTop), bottom = GetCommandBarDockThickness(kEdgeBottom);
  const int middle = std::max(0, static_cast<int>(client->bottom - client->top) - top - bottom);
  Reflow(gDocks[0], middle);
  Reflow(gDocks[1], middle);
  const int left = GetCommandBarDockThickness(kEdgeLeft), right = GetCommandBarDockThickness(kEdgeRight);
  const int mid = client->top + top;
  PlaceDock(0, RECT{client->left, mid, client->left + left, mid + middle});
  PlaceDock(1, RECT{client->right - right, mid, client->right, mid + middle});
  PlaceDock(2, RECT{client->left, client->top, client->right, client->top + top});
  PlaceDock(3, RECT{client->left, client->bottom - bottom, client->right, client->bottom});
}

void RelayoutCommandBars() {
  // Must run after every change of links, since this is where emptied rows are freed; next is read
  // before the row is deleted.
  for (CommandBarDock& d : gDocks) {
    for (CommandBarRow* row = d.first; row;) {
      CommandBarRow* next = row->next;
      if (!row->first) FreeRow(d, row);
      row = next;
    }
  }
  // Floating and hidden bars are sized to the length their client now reports and keep their
  // position.
  for (CommandBar* bar : gBars) {
    if (Docked(bar) || !bar->window) continue;
    AskLength(bar);
    RECT r;
    GetWindowRect(bar->window, &r);
    const SIZE size = FloatingSize(bar->length);
    SetWindowPos(bar->window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (bar->client) MoveWindow(bar->client, 0, 0, bar->length, kRowThickness, TRUE);
  }
  if (!gFrame) return;
  RECT client;
  GetClientRect(gFrame, &client);
  // The docks are not placed here. The frame gets a size message carrying its unchanged client
  // size instead.
  SendMessageA(gFrame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

CommandBar* CommandBarOf(HWND window) {
  if (!window) return nullptr;
  // The stored pointer is followed before it is compared, so a bar must not be deleted while one
  // of its windows still carries it.
  auto* bar = reinterpret_cast<CommandBar*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return bar && (bar->window == window || bar->client == window) ? bar : nullptr;
}

// Finds a docked bar's edge and its row counted from 1, the numbering DockCommandBar accepts.
// Either output may be null; a bar in no row gives false and leaves both untouched.
bool FindCommandBarPlace(const CommandBar* bar, int* edge, int* row) {
  if (!bar || !bar->row) return false;
  CommandBarDock* dock = DockOfRow(bar->row);
  if (!dock) return false;
  int n = 1;
  for (const CommandBarRow* r = dock->first; r && r != bar->row; r = r->next) ++n;
  if (edge) *edge = EdgeOfDock(dock);
  if (row) *row = n;
  return true;
}

void FreeCommandBars() {
  // The windows go first and the records last, because messages sent during destruction can still
  // look up a bar through its client. The IsWindow tests skip handles that have already gone, for
  // instance along with a parent.
  for (CommandBar* bar : gBars) {
    if (bar->window && IsWindow(bar->window)) {
      SetWindowLongPtrA(bar->window, GWLP_USERDATA, 0);
      DestroyWindow(bar->window);
    }
  }
  for (CommandBarDock& d : gDocks)
    if (d.window && IsWindow(d.window)) DestroyWindow(d.window);
  if (gTooltip && IsWindow(gTooltip)) DestroyWindow(gTooltip);
  ResetCommandBarsForTests();
}

void BeginCommandBarDrag(CommandBar* bar, POINT screen) {
  if (!bar || !bar->window || bar->dragging) return;
  bar->dragging = true;
  // No outline is on screen yet; with 0 the first move erases nothing.
  bar->thickness = 0;
  SetCapture(bar->window);
  RECT r;
  GetWindowRect(bar->window, &r);
  // Where the pointer sits inside the window. It is subtracted from each later position, so the
  // outline keeps the same place under the pointer.
  bar->grab = POINT{screen.x - r.left, screen.y - r.top};
  TakeDockRects(bar);
  // A docked bar has no floating size of its own yet, so it is computed; otherwise the present
  // window size is kept.
  if (Docked(bar)) {
    const SIZE size = FloatingSize(bar->length);
    bar->floatingRect = RECT{r.left, r.top, r.left + size.cx, r.top + size.cy};
  } else {
    bar->floatingRect = r;
  }
  bar->dockedRect = r;
  MoveCommandBarDrag(bar, screen, GetKeyState(VK_CONTROL) < 0);
}

void MoveCommandBarDrag(CommandBar* bar, POINT screen, bool control) {
  if (!bar || !bar->dragging) return;
  // Erase, change, draw: the old outline must go while its rectangle and thickness are still
  // stored. With a grab of (10, 5) and the pointer at (300, 200) the new corner is (290, 195).
  // Ctrl suppresses docking and so forces the floating shape.
  ToggleOutline(bar);
  bar->pointer = screen;
  bar->dropEdge = control ? 0 : EdgeUnder(bar, screen);
  const POINT at{screen.x - bar->grab.x, screen.y - bar->grab.y};
  SIZE size;
  if (bar->dropEdge) {
    size = DockedSize(bar->dropEdge, bar->length);
    bar->thickness = kDockedOutline;
  } else {
    size = SIZE{bar->floatingRect.right - bar->floatingRect.left, bar->floatingRect.bottom - bar->floatingRect.top};
    bar->thickness = kFloatingOutline;
  }
  bar->outline = RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
  ToggleOutline(bar);
}

void EndCommandBarDrag(CommandBar* bar, POINT screen, bool control) {
  if (!bar || !bar->dragging) return;
  // A last move makes dropEdge and the outline match the release point; the toggle after it
  // removes the outline before any window moves.
  MoveCommandBarDrag(bar, screen, control);
  ToggleOutline(bar);
  bar->thickness = 0;
  bar->dragging = false;
  if (GetCapture() == bar->window) ReleaseCapture();
  const int edge = bar->dropEdge;
  const int i = EdgeIndex(edge);
  if (i >= 0) {
    const RECT strip = bar->dockRects[i];
    // Position along the strip of the bar's start, not of the pointer: x 300 with a grab of 10 and
    // a strip beginning at 40 gives 250. Negative results become 0.
    const int along = Vertical(edge) ? screen.y - bar->grab.y - strip.top : screen.x - bar->grab.x - strip.left;
    DockCommandBar(bar, edge, DropRow(edge, screen), std::max(0, along));
  } else if (Docked(bar)) {
    FloatCommandBar(bar, bar->outline.left, bar->outline.top, SW_SHOW);
  } else {
    SetWindowPos(bar->window, nullptr, bar->outline.left, bar->outline.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RelayoutCommandBars();
}

// ---- The frame's seams ----------------------------------------------------------------------

void CommandBars_LayOut(HWND, RECT* rect) {
  if (!rect) return;
  // The status bar is taken off only in this copy; the caller's rectangle shrinks by the docks
  // alone. The thicknesses are read after the layout, which may have added rows or removed a dock.
  RECT area = *rect;
  area.bottom -= StatusBarHeight;
  LayoutCommandBarDocks(&area);
  rect->top += GetCommandBarDockThickness(kEdgeTop);
  rect->bottom -= GetCommandBarDockThickness(kEdgeBottom);
  rect->left += GetCommandBarDockThickness(kEdgeLeft);
  rect->right -= GetCommandBarDockThickness(kEdgeRight);
}

HWND CommandBars_CreateTooltip(HWND frame) { return InitCommandBars(frame); }
