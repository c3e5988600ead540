// Window classes and windows: creation and destruction, the parent/child
// tree, text, rectangles and coordinate mapping, showing, enabling, window
// longs and properties.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/gdi.h"
#include "platform/window_handover.h"
#include "platform/menu_internal.h"
#include "platform/scroll_internal.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "platform/user_internal.h"

namespace pl3::user {

// Holds the shared state of windows and classes and carries windows from creation to destruction.
// Handles are the lasting names: Find turns one into its record, or null once the window is
// forgotten. Send runs window procedures that may destroy windows, so records are looked up again
// after messages before they are used further. A change of shape recomputes the client area,
// resizes a top-level window's surface, tells the backend and then sends WM_SIZE and WM_MOVE. The
// front of a window list is searched first, which makes it the front of the screen order too.
State& S() {
  static State state;
  return state;
}

// Records are held by unique_ptr, so growth of the map does not move them; the handle stops
// resolving when ForgetWindow runs.
WindowRecord* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto it = S().windows.find(hwnd);
  return it == S().windows.end() ? nullptr : it->second.get();
}

// Climbs parents and not owners, so an owned popup is its own top. A null record, or a chain whose
// parent is gone, gives null.
WindowRecord* TopRecord(WindowRecord* w) {
  while (w && w->parent) w = Find(w->parent);
  return w;
}

HWND TopLevelOf(HWND hwnd) {
  WindowRecord* top = TopRecord(Find(hwnd));
  return top ? top->handle : nullptr;
}

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

RECT Offset(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

// Rectangles that merely touch do not overlap, and give all zeros in place of an inverted
// rectangle.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  return r;
}

// Screen position of the window's top-left corner.
POINT WindowOrigin(WindowRecord* w) {
  // A child's rectangle is relative to its parent's client area, and that area is relative to the
  // parent's corner. A parent at 100,100 with its client at 4,22 puts a child at 10,10 on screen
  // position 114,132.
  POINT p{w->rect.left, w->rect.top};
  if (WindowRecord* parent = Find(w->parent)) {
    POINT c = WindowOrigin(parent);
    p.x += c.x + parent->client.left;
    p.y += c.y + parent->client.top;
  }
  return p;
}

// The first match wins, so the order of the list decides between classes of the same name. Names
// compare without regard to case.
ClassRecord* FindClass(LPCSTR name) {
  if (!name) return nullptr;
  // A small integer passed in place of a pointer is an atom and must not be read as text.
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (auto& c : S().classes)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  for (auto& c : S().classes)
    if (EqualsNoCase(c->name, name)) return c.get();
  return nullptr;
}

// Brings names to one form, so properties are found whatever case the caller uses.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return IntResourceName(name);
  return LowerCopy(name);
}

// The border widths of the non-client area. Top-level windows get their
// frame from the desktop's window manager, so their client area is the whole
// window; child windows and captioned tool windows (floating panes, shown
// without the window manager's frame) draw their own borders.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool child) {
  RECT in{0, 0, 0, 0};
  if (!child && !HasOwnCaption(style, exStyle, child)) return in;
  // One frame style counts, tested from the widest down, and the edge styles add to it: WS_BORDER
  // with WS_EX_CLIENTEDGE gives 1 + 2 = 3 on each side.
  int b = 0;
  if (style & WS_THICKFRAME)
    b += 4;
  else if ((style & WS_CAPTION) == WS_DLGFRAME || (exStyle & WS_EX_DLGMODALFRAME))
    b += 3;
  else if (style & WS_BORDER)
    b += 1;
  if (exStyle & WS_EX_CLIENTEDGE) b += 2;
  if (exStyle & WS_EX_STATICEDGE) b += 1;
  in = RECT{b, b, b, b};
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be present. A child with a
  // caption and WS_THICKFRAME gets 4 + 18 = 22 at the top.
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += 18;
  return in;
}

// Lets the window procedure decide the client area. The first rectangle goes in as the window's
// and comes back as the client's, and is then stored relative to the window's corner.
void ComputeClient(WindowRecord* w) {
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = w->rect;
  params.rgrc[1] = w->rect;
  params.rgrc[2] = w->rect;
  HWND h = w->handle;
  Send(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  // The handler may have destroyed the window, so callers too must look the window up again after
  // this call.
  w = Find(h);
  if (!w) return;
  RECT c = params.rgrc[0];
  // A window smaller than its borders gets an empty client area instead of a negative one.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  w->client = Offset(c, -w->rect.left, -w->rect.top);
}

void RemoveFromList(std::vector<HWND>& list, HWND h) { list.erase(std::remove(list.begin(), list.end(), h), list.end()); }

// Returns the live list, not a copy, so the reference must not be kept across messages that may
// destroy the parent.
std::vector<HWND>& SiblingList(WindowRecord* w) {
  if (WindowRecord* p = Find(w->parent)) return p->children;
  return S().topLevels;
}

// Puts a top-level window in front, behind the windows kept on top unless it is one itself.
void InsertInFront(std::vector<HWND>& list, HWND h) {
  auto at = list.begin();
  if (WindowRecord* w = Find(h); w && !(w->exStyle & WS_EX_TOPMOST))
    while (at != list.end() && Find(*at) && (Find(*at)->exStyle & WS_EX_TOPMOST)) ++at;
  list.insert(at, h);
}

// The backend hears of top-level windows only; null is accepted, so callers can pass a fresh
// lookup.
void NotifyBackend(WindowRecord* w) {
  if (w && !w->parent) backend::Active().windowChanged(w->handle);
}

POINT DefaultTopLevelPosition() {
  static int cascade = 0;
  // Eight places 24 pixels apart, from 40,40 to 208,208, and then the first again.
  int n = cascade++ % 8;
  return POINT{40 + 24 * n, 40 + 24 * n};
}

void ResetUser();

}  // namespace

RECT WindowScreenRect(WindowRecord* w) {
  POINT o = WindowOrigin(w);
  return RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
}

RECT ClientScreenRect(WindowRecord* w) {
  POINT o = WindowOrigin(w);
  return Offset(w->client, o.x, o.y);
}

// The window and all its ancestors need WS_VISIBLE. A null record or a broken parent chain counts
// as hidden.
bool IsReallyVisible(WindowRecord* w) {
  for (; w; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
  }
  return false;
}

// Cuts the client area by that of each ancestor. Siblings and other windows lying in front are not
// subtracted.
RECT VisibleClientScreenRect(WindowRecord* w) {
  if (!IsReallyVisible(w)) return RECT{0, 0, 0, 0};
  RECT r = ClientScreenRect(w);
  for (WindowRecord* p = Find(w->parent); p; p = Find(p->parent)) r = Intersect(r, ClientScreenRect(p));
  return r;
}

// The surface covers the whole window, borders included, so its first pixel is the window's corner
// and not the client's.
POINT SurfaceOrigin(WindowRecord* top) { return POINT{top->rect.left, top->rect.top}; }

void SendSizeMove(WindowRecord* w) {
  HWND h = w->handle;
  WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  int cw = Width(w->client), ch = Height(w->client);
  // A minimised window keeps its rectangle but reports a size of 0 by 0.
  if (kind == SIZE_MINIMIZED) cw = ch = 0;
  Send(h, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(cw), static_cast<WORD>(ch)));
  if ((w = Find(h)) == nullptr) return;
  // WM_MOVE carries the client area's corner and not the window's, in the coordinates that rect
  // uses.
  POINT p{w->rect.left + w->client.left, w->rect.top + w->client.top};
  Send(h, WM_MOVE, 0, MAKEPOINTLPARAM(p.x, p.y));
  // Lets CreateWindowExA skip its own WM_SIZE when the program already moved or sized the window
  // while handling WM_CREATE.
  if ((w = Find(h)) != nullptr) w->sizeSent = true;
}

// A child stands for its top-level window. The old window hears of its loss first, then the new
// one is moved to the front and told; nothing happens if it is active already.
void ActivateWindow(HWND hwnd, WORD how) {
  State& s = S();
  WindowRecord* w = TopRecord(Find(hwnd));
  if (!w || s.active == w->handle) return;
  HWND h = w->handle;
  HWND old = s.active;
  // Active before the program hears of its activation, so that a window the
  // program shows while it hears (a floating pane) is activated in turn
  // instead of activating the program once more.
  s.active = h;
  // With no window active before, the activation comes from outside the program, so all top-level
  // windows are told.
  if (!old) SendActivateApp(TRUE);
  if (Find(old)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(h));
  }
  // A handler may have destroyed the window or activated another one; going on would put the wrong
  // window in front.
  if (!Find(h) || s.active != h) return;
  RemoveFromList(s.topLevels, h);
  InsertInFront(s.topLevels, h);
  Send(h, WM_NCACTIVATE, TRUE, 0);
  if (WindowRecord* now = Find(h))
    Send(h, WM_ACTIVATE, MAKEWPARAM(how, (now->style & WS_MINIMIZE) ? 1 : 0), reinterpret_cast<LPARAM>(old));
}

// The next window to activate when `leaving` goes: its owner, else the
// front-most other visible top-level window.
static void ActivateSuccessor(HWND leaving) {
  State& s = S();
  // Hiding or destroying a window that is not active leaves the activation alone.
  if (s.active != leaving) return;
  WindowRecord* w = Find(leaving);
  HWND next = nullptr;
  // The owner is preferred, but only if it can be seen and used; an owner still disabled by a
  // modal dialog is passed over.
  if (w && Find(w->owner) && IsReallyVisible(Find(w->owner)) && !(Find(w->owner)->style & WS_DISABLED))
    next = w->owner;
  if (!next)
    for (HWND h : s.topLevels) {
      WindowRecord* t = Find(h);
      if (h != leaving && t && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !t->destroying) {
        next = h;
        break;
      }
    }
  // Cleared first, so ActivateWindow finds no old window to tell; the loss is therefore reported
  // to the leaving window here.
  s.active = nullptr;
  if (Find(leaving)) Send(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next));
  if (next) {
    ActivateWindow(next, WA_ACTIVE);
  } else {
    if (s.focus && TopLevelOf(s.focus) == leaving) s.focus = nullptr;
  }
}

// The root counts as part of its own subtree, which IsChild does not allow.
static bool InSubtree(HWND root, HWND h) {
  for (WindowRecord* w = Find(h); w; w = Find(w->parent))
    if (w->handle == root) return true;
  return false;
}

// Takes the handle out of the places that hold it: timers, queued messages, caret, device
// contexts, focus, input and the window lists. It sends no messages itself; DestroyWindow has sent
// them before.
void ForgetWindow(WindowRecord* w) {
  State& s = S();
  HWND h = w->handle;
  KillTimersFor(h);
  RemoveMessagesFor(h);
  CaretOwnerDestroyed(h);
  ReleaseAllDCs(h);
  if (s.focus == h) s.focus = nullptr;
  ForgetInputWindow(h);
  if (s.active == h) s.active = nullptr;
  if (s.lastDownWindow == h) s.lastDownWindow = nullptr;
  if (s.lastMouseWindow == h) s.lastMouseWindow = nullptr;
  if (WindowRecord* p = Find(w->parent)) RemoveFromList(p->children, h);
  RemoveFromList(s.topLevels, h);
  if (!w->parent) backend::Active().windowDestroyed(h);
  // UnregisterClassA refuses a class while this count is above zero, because records point to
  // their class directly.
  if (w->cls) w->cls->windows--;
  MenusWindowForgotten(w);
  ScrollWindowForgotten(h);
  w->state.reset();
  auto it = s.windows.find(h);
  if (it != s.windows.end()) {
    // The record is set aside and not freed, so a pointer held by a caller further up the stack
    // still refers to existing memory. ResetUser empties the list.
    s.zombies.push_back(std::move(it->second));
    s.windows.erase(it);
  }
}

ClassRecord* AddSystemClass(const char* name, UINT style, WNDPROC proc, int wndExtra, HCURSOR cursor,
                            HBRUSH background) {
  // Adding a name twice returns the class already there, and no duplicate arises.
  if (ClassRecord* c = FindClass(name)) return c;
  auto c = std::make_unique<ClassRecord>();
  c->name = name;
  c->atom = S().nextAtom++;
  c->style = style;
  c->proc = proc;
  c->wndExtra = wndExtra;
  c->cursor = cursor;
  c->background = background;
  // The mark keeps the class through ResetUser, protects it from UnregisterClassA and lets a
  // program register the same name.
  c->system = true;
  S().classes.push_back(std::move(c));
  return S().classes.back().get();
}

static void EnsureSystemClasses() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a nested call returns at once. Once per process is enough, as
  // ResetUser keeps system classes.
  done = true;
  RegisterDialogClass();
  RegisterControlClasses();
  RegisterCommonControlClasses();
  RegisterMenuClass();
  RegisterMdiClientClass();
}

namespace {

// Destroys every window and class without sending a message: the window
// procedures of an earlier test may point at state that is gone.
void ResetUser() {
  State& s = S();
  // Comes before the records are cleared, because the backend is told by handle and only of
  // windows without a parent.
  for (auto& [h, w] : s.windows)
    if (!w->parent) backend::Active().windowDestroyed(h);
  for (auto& [dc, held] : s.heldDCs) DeleteSurfaceDC(dc);
  s.heldDCs.clear();
  // Own device contexts are reached through the window records, so they are deleted before those
  // go.
  for (auto& [h, w] : s.windows)
    if (w->ownDC) DeleteSurfaceDC(w->ownDC);
  // The counters for handles and atoms are not set back, so a handle left over from before the
  // reset does not match a new window.
  s.windows.clear();
  s.zombies.clear();
  s.topLevels.clear();
  std::erase_if(s.classes, [](const std::unique_ptr<ClassRecord>& c) { return !c->system; });
  // No window went through ForgetWindow here, so the counts of the kept classes are cleared by
  // hand.
  for (auto& c : s.classes) c->windows = 0;
  s.queue.clear();
  s.quitPosted = false;
  s.quitCode = 0;
  s.sendDepth = 0;
  s.focus = s.active = s.capture = nullptr;
  s.timers.clear();
  s.testClock = 0;
  s.lastMessage = MSG{};
  std::memset(s.keyState, 0, sizeof s.keyState);
  std::memset(s.asyncKeyState, 0, sizeof s.asyncKeyState);
  s.cursorPos = POINT{};
  s.cursorShape = IDC_ARROW_ID;
  s.cursorShowCount = 0;
  s.caret = Caret{};
  s.beepCount = 0;
  s.lastBeepType = 0;
  s.lastDownMessage = 0;
  s.lastDownWindow = s.lastMouseWindow = nullptr;
  s.lastDownTime = 0;
  s.input = InputState{};
}

const bool kResetRegistered = RegisterGlobalReset(&ResetUser);

}  // namespace

}  // namespace pl3::user

using namespace pl3::user;

// ---- Classes -----------------------------------------------------------------

static ATOM RegisterClassRecord(const WNDCLASSEXA& wc) {
  // Must run before the name is looked up, or a program's class could not be recognised as sharing
  // a built-in name.
  EnsureSystemClasses();
  if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
  // An integer name is stored in a text form, so all classes have a string to compare.
  std::string name = IS_INTRESOURCE(wc.lpszClassName) ? IntResourceName(wc.lpszClassName) : std::string(wc.lpszClassName);
  if (ClassRecord* existing = FindClass(name.c_str())) {
    if (!existing->system) return 0;  // already registered
  }
  auto c = std::make_unique<ClassRecord>();
  c->name = name;
  c->atom = S().nextAtom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  // Negative sizes are taken as zero, since the value becomes the length of a buffer.
  c->clsExtra = std::max(0, wc.cbClsExtra);
  c->wndExtra = std::max(0, wc.cbWndExtra);
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSmall = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // The text is copied, so the caller's string need not outlast the call.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menuName = wc.lpszMenuName;
  c->extra.assign(static_cast<size_t>(c->clsExtra), 0);
  // Read now, because c is empty after it is moved into the list.
  ATOM atom = c->atom;
  // An application class of the same name as a built-in one takes precedence.
  S().classes.insert(S().classes.begin(), std::move(c));
  return atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance, wc->hIcon,       wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassRecord(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) { return wc ? RegisterClassRecord(*wc) : 0; }

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  ClassRecord* c = FindClass(className);
  // Windows keep a plain pointer to their class, so it cannot go while one of them exists.
  if (!c || c->system || c->windows > 0) return FALSE;
  std::erase_if(S().classes, [c](const std::unique_ptr<ClassRecord>& p) { return p.get() == c; });
  return TRUE;
}

// The name strings returned point into the class record and last only as long as the class is
// registered.
BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* out) {
  EnsureSystemClasses();
  ClassRecord* c = FindClass(className);
  if (!c || !out) return FALSE;
  *out = WNDCLASSEXA{sizeof(WNDCLASSEXA), c->style,    c->proc,       c->clsExtra, c->wndExtra,
                     c->instance,         c->icon,     c->cursor,     c->background,
                     c->menuName.empty() ? nullptr : c->menuName.c_str(), c->name.c_str(), c->iconSmall};
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out) {
  WNDCLASSEXA ex{};
  if (!out || !GetClassInfoExA(instance, className, &ex)) return FALSE;
  *out = WNDCLASSA{ex.style,   ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                   ex.hIcon,   ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  WindowRecord* w = Find(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Leaves room for the final zero: "Button" in a buffer of 4 gives "But" and returns 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
  std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// Reads when set is null, otherwise writes and returns the old value. A new window procedure
// reaches later windows only, because each window copies the procedure when it is created.
static ULONG_PTR ClassLong(ClassRecord* c, int index, const LONG_PTR* set) {
  auto swap = [set](auto& field) {
    ULONG_PTR old = reinterpret_cast<ULONG_PTR>(field);
    if (set) field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(*set);
    return old;
  };
  switch (index) {
    case GCLP_HBRBACKGROUND: return swap(c->background);
    case GCLP_HCURSOR: return swap(c->cursor);
    case GCLP_HICON: return swap(c->icon);
    case GCLP_HICONSM: return swap(c->iconSmall);
    case GCLP_HMODULE: return swap(c->instance);
    case GCLP_WNDPROC: return swap(c->proc);
    case GCL_STYLE: {
      ULONG_PTR old = c->style;
      if (set) c->style = static_cast<UINT>(*set);
      return old;
    }
    // The two size entries are read only; a value passed for them is ignored.
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c->clsExtra);
    default: break;
  }
  // The whole LONG_PTR must fit: with 8-byte values and 16 extra bytes, 8 is the last valid index.
  // The copy goes through memcpy, as the index need not be aligned.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= c->extra.size()) {
    LONG_PTR old;
    std::memcpy(&old, c->extra.data() + index, sizeof old);
    if (set) std::memcpy(c->extra.data() + index, set, sizeof *set);
    return static_cast<ULONG_PTR>(old);
  }
  return 0;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  WindowRecord* w = Find(hwnd);
  return w ? ClassLong(w->cls, index, nullptr) : 0;
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WindowRecord* w = Find(hwnd);
  return w ? ClassLong(w->cls, index, &value) : 0;
}

// ---- Creation and destruction ---------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Builds and lists the record first, then sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE
  // and WM_MOVE, and shows the window last. Any of these can destroy the window, hence the lookups
  // in between and the null result.
  EnsureSystemClasses();
  State& s = S();
  ClassRecord* cls = FindClass(className);
  if (!cls) return nullptr;
  // A message-only window is kept as a top-level window without an owner, but the backend is not
  // told that it was created.
  bool messageOnly = parent == HWND_MESSAGE;
  if (messageOnly) parent = nullptr;
  bool child = (style & WS_CHILD) != 0;
  if (child && !Find(parent)) return nullptr;
  if (!child && parent && !Find(parent)) return nullptr;

  auto rec = std::make_unique<WindowRecord>();
  WindowRecord* w = rec.get();
  w->handle = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  w->cls = cls;
  w->proc = cls->proc;
  // Visibility is held back until the end, so ShowWindow finds a hidden window and does the full
  // work of showing it.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  if (child) {
    w->parent = parent;
    // For a child the menu argument carries its control id.
    w->id = reinterpret_cast<LONG_PTR>(menu);
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  } else {
    // A child given as parent is replaced by its top-level window, so owners are top-level
    // windows.
    if (parent) w->owner = TopLevelOf(parent);
    if (menu && IsMenu(menu)) w->menu = menu;
    RECT screen = pl3::ScreenRect();
    if (x == CW_USEDEFAULT) {
      POINT p = (style & WS_POPUP) ? POINT{0, 0} : DefaultTopLevelPosition();
      x = p.x;
      y = p.y;
    }
    if (width == CW_USEDEFAULT) {
      // An ordinary window takes three quarters of the screen each way, 1440 by 810 on 1920 by
      // 1080. A default width also replaces the given height.
      width = (style & WS_POPUP) ? 0 : Width(screen) * 3 / 4;
      height = (style & WS_POPUP) ? 0 : Height(screen) * 3 / 4;
    }
  }
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->normalRect = w->rect;
  HWND h = w->handle;
  // The record must be in the map before the first message, since the window procedure may use the
  // handle at once.
  s.windows.emplace(h, std::move(rec));
  cls->windows++;
  if (child) {
    Find(parent)->children.push_back(h);  // creation order is tab order
  } else {
    InsertInFront(s.topLevels, h);
    ResizeSurface(w);
    if (!messageOnly) pl3::backend::Active().windowCreated(h);
  }

  CREATESTRUCTA cs{param,  instance,  menu,  parent,    height,    width,
                   y,      x,         static_cast<LONG>(style), windowName, className, exStyle};
  if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if ((w = Find(h)) != nullptr) {
      // A refused WM_NCCREATE is answered by WM_NCDESTROY alone; WM_DESTROY is left out, as
      // WM_CREATE was never sent.
      Send(h, WM_NCDESTROY, 0, 0);
      if ((w = Find(h)) != nullptr) ForgetWindow(w);
    }
    return nullptr;
  }
  if ((w = Find(h)) == nullptr) return nullptr;
  // Done before WM_CREATE, so the handler can measure the client area and place children in it.
  ComputeClient(w);
  if (Find(h) == nullptr) return nullptr;
  // Unlike the refusal above, -1 from WM_CREATE takes the full way through DestroyWindow.
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if ((w = Find(h)) == nullptr) return nullptr;
  if (!w->sizeSent) SendSizeMove(w);
  if ((w = Find(h)) == nullptr) return nullptr;
  // Looks at the argument, because the record's style had WS_VISIBLE removed.
  if (style & WS_VISIBLE) {
    if (child)
      ShowWindow(h, SW_SHOWNA);
    else
      ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  }
  return Find(h) ? h : nullptr;
}

// Lists a window before its children, and the children last first. For P with children A and B it
// gives P, B, A, so a walk from the end meets A, B and then P.
static void CollectPreorder(HWND h, std::vector<HWND>& out) {
  WindowRecord* w = Find(h);
  if (!w) return;
  out.push_back(h);
  std::vector<HWND> kids(w->children.rbegin(), w->children.rend());
  for (HWND k : kids) CollectPreorder(k, out);
}

BOOL DestroyWindow(HWND hwnd) {
  State& s = S();
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  // A handler may call DestroyWindow again for the same window; the flag ends that recursion.
  if (w->destroying) return TRUE;
  w->destroying = true;

  // Owned windows go first.
  std::vector<HWND> owned;
  // Collected first, because destroying a window changes the list being walked.
  for (HWND t : s.topLevels)
    if (Find(t) && Find(t)->owner == hwnd) owned.push_back(t);
  for (HWND t : owned) DestroyWindow(t);

  if ((w = Find(hwnd)) == nullptr) return TRUE;
  if (s.capture && InSubtree(hwnd, s.capture)) ReleaseCapture();
  if ((w = Find(hwnd)) == nullptr) return TRUE;
  // The window is hidden without WM_SHOWWINDOW, and the parent's area is invalidated while the
  // window still counts as visible.
  if (w->style & WS_VISIBLE) {
    if (w->parent) InvalidateParentArea(w);
    w->style &= ~WS_VISIBLE;
    NotifyBackend(w);
  }
  if (s.focus && InSubtree(hwnd, s.focus)) s.focus = nullptr;  // no WM_KILLFOCUS to a window going away
  // Another window becomes active before WM_DESTROY, so the handlers no longer run in the active
  // window.
  if (!w->parent) ActivateSuccessor(hwnd);

  std::vector<HWND> tree;
  CollectPreorder(hwnd, tree);
  // WM_DESTROY goes from the top down while the records are still there, so a parent can still
  // reach its children's data.
  for (HWND h : tree) {
    if (WindowRecord* t = Find(h)) {
      t->destroying = true;
      Send(h, WM_DESTROY, 0, 0);
    }
  }
  // The second pass goes from the bottom up, so children are forgotten before the parent whose
  // list holds them.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    if (Find(*it)) Send(*it, WM_NCDESTROY, 0, 0);
    if (WindowRecord* t = Find(*it)) ForgetWindow(t);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

// Counts descendants at any depth, but not the window itself nor windows it merely owns.
BOOL IsChild(HWND parent, HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  if (!w || !Find(parent)) return FALSE;
  for (WindowRecord* p = Find(w->parent); p; p = Find(p->parent))
    if (p->handle == parent) return TRUE;
  return FALSE;
}

// Despite the name, a window without WS_CHILD gives its owner.
HWND GetParent(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return w->owner;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  WindowRecord* w = Find(hwnd);
  if (!w || (newParent && !Find(newParent)) || hwnd == newParent) return nullptr;
  // A window put under its own descendant would close the parent chain into a loop, and the
  // functions that climb it would not end.
  if (newParent && InSubtree(hwnd, newParent)) return nullptr;
  HWND old = w->parent ? w->parent : GetDesktopWindow();
  bool visible = (w->style & WS_VISIBLE) != 0;
  // Must happen while the window is still linked to the old parent, whose area it uncovers.
  if (visible) InvalidateParentArea(w);
  if (WindowRecord* p = Find(w->parent)) {
    RemoveFromList(p->children, hwnd);
  } else {
    RemoveFromList(S().topLevels, hwnd);
    // A window that was top-level leaves the backend here; as a child it is drawn into its new
    // top-level window.
    pl3::backend::Active().windowDestroyed(hwnd);
  }
  if (newParent && newParent != GetDesktopWindow()) {
    w->parent = newParent;
    w->style |= WS_CHILD;
    Find(newParent)->children.push_back(hwnd);
  } else {
    w->parent = nullptr;
    w->style &= ~WS_CHILD;
    S().topLevels.insert(S().topLevels.begin(), hwnd);
    // Without a parent the window needs a surface of its own. Its rectangle keeps its numbers,
    // which now count from the screen's corner.
    ResizeSurface(w);
    pl3::backend::Active().windowCreated(hwnd);
    NotifyBackend(w);
  }
  if (visible) InvalidateArea(w, nullptr, true, true);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  WindowRecord* w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : GetDesktopWindow();
    case GA_ROOT: return TopRecord(w)->handle;
    case GA_ROOTOWNER: {
      // Climbs parents first and then owners, so a dialog owned by a dialog of the main window
      // leads to the main window.
      WindowRecord* t = TopRecord(w);
      while (Find(t->owner)) t = Find(t->owner);
      return t->handle;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT relation) {
  WindowRecord* w = Find(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  // A window with a parent reports no owner.
  if (relation == GW_OWNER) return w->parent ? nullptr : w->owner;
  std::vector<HWND>& list = SiblingList(w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    // The list runs from front to back, so next means the window behind. The last window has none.
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) return S().topLevels.empty() ? nullptr : S().topLevels.front();
  return GetWindow(hwnd, GW_CHILD);
}

// A fixed handle that the calls here compare with when the whole screen is meant.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(0x8); }

// Looks at direct children only, and the first with the id wins.
HWND GetDlgItem(HWND dialog, int id) {
  WindowRecord* w = Find(dialog);
  if (!w) return nullptr;
  for (HWND c : w->children)
    if (Find(c) && Find(c)->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

// A null class or title matches anything. Titles must be equal to the letter, while the class
// lookup ignores case.
static bool MatchesClassAndTitle(WindowRecord* w, LPCSTR className, LPCSTR windowName) {
  if (className && FindClass(className) != w->cls) return false;
  if (windowName && w->text != windowName) return false;
  return true;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  if (className && !FindClass(className)) return nullptr;
  std::vector<HWND> list;
  if (parent && parent != GetDesktopWindow()) {
    WindowRecord* p = Find(parent);
    if (!p) return nullptr;
    list = p->children;
  } else {
    list = S().topLevels;
  }
  auto it = list.begin();
  if (childAfter) {
    // The search starts behind this window, so passing the last result gives the next match; a
    // window not in the list ends the search.
    it = std::find(list.begin(), list.end(), childAfter);
    if (it == list.end()) return nullptr;
    ++it;
  }
  for (; it != list.end(); ++it)
    if (WindowRecord* w = Find(*it); w && MatchesClassAndTitle(w, className, windowName)) return *it;
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  if (HWND local = FindWindowExA(nullptr, nullptr, className, windowName)) return local;
  // Another instance of the program may show it.
  return pl3::handover::FindRemote(className, windowName);
}

static bool EnumTree(HWND h, WNDENUMPROC fn, LPARAM param) {
  WindowRecord* w = Find(h);
  if (!w) return true;
  // A copy is walked, because the callback may create or destroy windows; the lookup below skips
  // those that went meanwhile.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    if (!Find(k)) continue;
    // A false answer stops the whole walk at every depth, not just among these siblings.
    if (!fn(k, param)) return false;
    if (!EnumTree(k, fn, param)) return false;
  }
  return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  if (!parent) return EnumWindows(fn, param);
  return EnumTree(parent, fn, param) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  std::vector<HWND> tops = S().topLevels;
  for (HWND h : tops)
    if (Find(h) && !fn(h, param)) return FALSE;
  return TRUE;
}

// Tests direct children in list order, in the parent's client coordinates, which their rectangles
// share. A point outside the client area gives null; one that hits no child gives the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags) {
  WindowRecord* p = Find(parent);
  if (!p) return nullptr;
  RECT cr{0, 0, Width(p->client), Height(p->client)};
  if (!PtInRect(&cr, client)) return nullptr;
  for (HWND c : p->children) {
    WindowRecord* w = Find(c);
    if (!w) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    if (PtInRect(&w->rect, client)) return c;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) { return ChildWindowFromPointEx(parent, client, CWP_ALL); }

// The deepest visible window of `top` at the point, passing over children
// that call themselves transparent there.
static HWND DescendAt(HWND top, POINT screen) {
  HWND h = top;
  for (;;) {
    WindowRecord* cur = Find(h);
    RECT c = ClientScreenRect(cur);
    // A point on the window's own border or caption belongs to the window, as its children lie in
    // the client area.
    if (!PtInRect(&c, screen)) return h;
    HWND next = nullptr;
    for (HWND k : cur->children) {
      WindowRecord* kw = Find(k);
      if (!kw || !(kw->style & WS_VISIBLE)) continue;
      RECT kr = WindowScreenRect(kw);
      if (!PtInRect(&kr, screen)) continue;
      // The child decides for itself: on HTTRANSPARENT the next sibling behind it is tried.
      if (Send(k, WM_NCHITTEST, 0, MAKEPOINTLPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
      next = k;
      break;
    }
    if (!next) return h;
    h = next;
  }
}

static bool ShowsPoint(HWND top, POINT screen) {
  WindowRecord* w = Find(top);
  if (!w || w->parent || !(w->style & WS_VISIBLE)) return false;
  RECT r = WindowScreenRect(w);
  return PtInRect(&r, screen) != FALSE;
}

HWND WindowFromPoint(POINT screen) {
  // At the point where the desktop last reported the pointer, the window it
  // showed there is the one the user sees and means.
  const InputState& input = S().input;
  if (input.shownUnderPointer && screen.x == input.shownAt.x && screen.y == input.shownAt.y &&
      ShowsPoint(input.shownUnderPointer, screen))
    return DescendAt(input.shownUnderPointer, screen);
  // Runs from front to back, so the first window that contains the point is the one on top.
  for (HWND t : S().topLevels)
    if (ShowsPoint(t, screen)) return DescendAt(t, screen);
  return nullptr;
}

// ---- Window longs and properties ------------------------------------------------------

static LONG_PTR WindowLong(HWND hwnd, int index, const LONG_PTR* set) {
  WindowRecord* w = Find(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      // A null procedure is ignored, so the window keeps one to call.
      if (set && *set) w->proc = reinterpret_cast<WNDPROC>(*set);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      if (set) w->instance = reinterpret_cast<HINSTANCE>(*set);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
      // Sets the owner of a top-level window; a child's parent changes only through SetParent. A
      // null value clears the owner.
      if (set && !w->parent) w->owner = TopLevelOf(reinterpret_cast<HWND>(*set));
      return old;
    case GWLP_ID:
      old = w->id;
      if (set) w->id = *set;
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      if (set) w->userData = *set;
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      if (set) {
        DWORD keep = w->style & WS_VISIBLE;  // visibility changes only through ShowWindow
        // The bits are stored without a new layout. Styles that change the borders take effect
        // when SetWindowPos next runs with SWP_FRAMECHANGED.
        w->style = (static_cast<DWORD>(*set) & ~WS_VISIBLE) | keep;
      }
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->exStyle);
      if (set) w->exStyle = static_cast<DWORD>(*set);
      return old;
    default: break;
  }
  // Extra bytes are read at pointer width where that fits, and at LONG width for the last bytes.
  // With 8-byte and 4-byte types, 12 extra bytes give a full value at index 0 and a short one at
  // index 8.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    if (set) std::memcpy(w->extra.data() + index, set, sizeof *set);
    return old;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
    LONG small;
    std::memcpy(&small, w->extra.data() + index, sizeof small);
    if (set) {
      auto v = static_cast<LONG>(*set);
      std::memcpy(w->extra.data() + index, &v, sizeof v);
    }
    return small;
  }
  return 0;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return WindowLong(hwnd, index, nullptr); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return WindowLong(hwnd, index, &value); }

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  WindowRecord* w = Find(hwnd);
  if (!w || !name) return FALSE;
  std::string key = PropKey(name);
  // An existing name keeps its entry and gets the new value, so each key occurs once.
  for (auto& [k, v] : w->props)
    if (k == key) {
      v = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  WindowRecord* w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::string key = PropKey(name);
  for (auto& [k, v] : w->props)
    if (k == key) return v;
  return nullptr;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  WindowRecord* w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::string key = PropKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      // Returned to the caller, who may have to free what the property held.
      HANDLE v = it->second;
      w->props.erase(it);
      return v;
    }
  return nullptr;
}

// ---- Text ----------------------------------------------------------------------------------

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the buffer is a valid string even if the window is gone or does not answer.
  buffer[0] = '\0';
  if (!Find(hwnd)) return 0;
  return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) { return Find(hwnd) ? static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0; }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!Find(hwnd)) return FALSE;
  // The text travels by message, so a window can store or refuse it in its own way; null is sent
  // as an empty string.
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// ---- Rectangles and coordinates ----------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* out) {
  // The desktop is the screen.
  if (hwnd && hwnd == GetDesktopWindow() && out) {
    *out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  WindowRecord* w = Find(hwnd);
  if (!w || !out) return FALSE;
  *out = WindowScreenRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* out) {
  WindowRecord* w = Find(hwnd);
  if (!w || !out) return FALSE;
  *out = RECT{0, 0, Width(w->client), Height(w->client)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  WindowRecord* w = Find(hwnd);
  if (!w || !pt) return FALSE;
  RECT c = ClientScreenRect(w);
  pt->x += c.left;
  pt->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  WindowRecord* w = Find(hwnd);
  if (!w || !pt) return FALSE;
  RECT c = ClientScreenRect(w);
  pt->x -= c.left;
  pt->y -= c.top;
  return TRUE;
}

// Null or the desktop stands for the screen. One origin is added and the other subtracted: from a
// client corner at 100,100 to one at 140,120 the shift is -40,-20. The shift is also returned
// packed, so 0 may mean failure or no shift.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT o1{0, 0}, o2{0, 0};
  if (from && from != GetDesktopWindow() && !ClientToScreen(from, &o1)) return 0;
  if (to && to != GetDesktopWindow() && !ScreenToClient(to, &o2)) return 0;
  int dx = o1.x + o2.x, dy = o1.y + o2.y;
  for (UINT i = 0; i < count && points; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

static void ReorderWindow(WindowRecord* w, HWND after) {
  std::vector<HWND>& list = SiblingList(w);
  HWND h = w->handle;
  if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  // Taken out before the new place is sought, so the window cannot be found as its own neighbour.
  RemoveFromList(list, h);
  if (after == HWND_BOTTOM) {
    list.push_back(h);
  } else if (after == HWND_TOPMOST || ((after == HWND_TOP || after == HWND_NOTOPMOST) && w->parent)) {
    list.insert(list.begin(), h);
  } else if (after == HWND_TOP || after == HWND_NOTOPMOST) {
    // For a top-level window the front still lies behind the windows kept on top, unless it is one
    // of them.
    InsertInFront(list, h);
  } else {
    auto it = std::find(list.begin(), list.end(), after);
    // An unknown neighbour puts the window at the front.
    list.insert(it == list.end() ? list.begin() : it + 1, h);
  }
}

// Works in a fixed order: place in the list, rectangle, showing or hiding, and activation last.
// Returns TRUE even if a handler destroyed the window on the way.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    ReorderWindow(w, insertAfter);
    if (w->style & WS_VISIBLE && !(flags & SWP_NOREDRAW)) InvalidateArea(w, nullptr, true, true);
    if (const pl3::backend::HostServices* host = pl3::backend::Host(); host && !w->parent) host->restack(hwnd);
  }
  RECT old = w->rect;
  RECT r = old;
  if (!(flags & SWP_NOMOVE)) r = Offset(r, x - r.left, y - r.top);
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  bool moved = r.left != old.left || r.top != old.top;
  bool sized = Width(r) != Width(old) || Height(r) != Height(old);
  // SWP_FRAMECHANGED forces the new layout with the same rectangle, which is how a scroll bar that
  // appears or goes takes effect.
  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Marks the area the window leaves, so it must come before the rectangle changes.
    if (visible && !(flags & SWP_NOREDRAW) && w->parent) InvalidateParentArea(w);
    w->rect = r;
    // The normal rectangle follows moves only while the window is neither minimised nor maximised;
    // otherwise there would be nothing to restore to.
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normalRect = r;
    RECT oldClient = w->client;
    ComputeClient(w);
    if ((w = Find(hwnd)) == nullptr) return TRUE;
    if (!w->parent) ResizeSurface(w);
    NotifyBackend(w);
    // The client area can change while the window does not, as when a scroll bar takes part of it;
    // the program must hear of that too.
    bool clientSized = Width(oldClient) != Width(w->client) || Height(oldClient) != Height(w->client);
    if (sized || clientSized || moved) SendSizeMove(w);
    if ((w = Find(hwnd)) == nullptr) return TRUE;
    if (visible && !(flags & SWP_NOREDRAW)) {
      InvalidateArea(w, nullptr, true, true);
      if (WindowRecord* ww = Find(hwnd)) ww->erasePending = true;
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!(flags & (SWP_NOACTIVATE | SWP_NOZORDER)) && (w = Find(hwnd)) && !w->parent && (w->style & WS_VISIBLE))
    ActivateWindow(hwnd, WA_ACTIVE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

// Neither SWP_NOACTIVATE nor SWP_NOZORDER is given, so a visible top-level window is activated as
// well.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // Grows a client rectangle to the window around it: a child with WS_CAPTION has insets of 1 and
  // 19 at the top, so 0,0,100,50 becomes -1,-19,101,51. Scroll bars are not counted.
  RECT in = NonClientInsets(style, exStyle, (style & WS_CHILD) != 0);
  if (menu && !(style & WS_CHILD)) in.top += GetSystemMetrics(SM_CYMENU);  // one row of the bar
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out) {
  WindowRecord* w = Find(hwnd);
  if (!w || !out) return FALSE;
  out->length = sizeof(WINDOWPLACEMENT);
  out->flags = 0;
  // A placement is minimised, maximised or normal; hiding is no placement,
  // so a window hidden on its way out (WM_DESTROY) is saved as normal and
  // restored shown.
  out->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                 : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                            : SW_SHOWNORMAL;
  out->ptMinPosition = POINT{-1, -1};
  out->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised the window's own rectangle is not the normal one, so the saved
  // one is given.
  out->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  WindowRecord* w = Find(hwnd);
  if (!w || !p) return FALSE;
  const RECT& r = p->rcNormalPosition;
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    // The window is not moved now; the rectangle waits for the next restore.
    w->normalRect = r;
  } else {
    SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!Find(hwnd)) return FALSE;
  ShowWindow(hwnd, static_cast<int>(p->showCmd));
  // Written once more, as showing the window and the messages it sends may have stored another
  // rectangle.
  if ((w = Find(hwnd)) != nullptr) w->normalRect = r;
  return TRUE;
}

// ---- Showing and enabling --------------------------------------------------------------

static RECT MaximisedRect(WindowRecord* w) {
  // A child fills its parent's client area, in that area's own coordinates; a top-level window
  // fills the screen.
  if (WindowRecord* p = Find(w->parent)) return RECT{0, 0, Width(p->client), Height(p->client)};
  return pl3::ScreenRect();
}

static void SetShape(WindowRecord* w, DWORD state, const RECT& r) {
  HWND h = w->handle;
  // Saved only on leaving the normal state. Going from maximised to minimised keeps the earlier
  // normal rectangle.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
  // The two states exclude each other, and a state of 0 means normal.
  w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
  bool visible = (w->style & WS_VISIBLE) != 0;
  if (visible && w->parent) InvalidateParentArea(w);
  // On a restore r refers to w->normalRect itself. The save above is skipped in that case, so it
  // still holds the place to return to.
  w->rect = r;
  ComputeClient(w);
  if ((w = Find(h)) == nullptr) return;
  if (!w->parent) ResizeSurface(w);
  NotifyBackend(w);
  SendSizeMove(w);
  if ((w = Find(h)) != nullptr && visible) InvalidateArea(w, nullptr, true, true);
}

// Returns whether the window was visible before, not whether the call worked. The shape is changed
// before the window becomes visible, so it first appears at its final size.
BOOL ShowWindow(HWND hwnd, int command) {
  State& s = S();
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if ((w = Find(hwnd)) == nullptr) return TRUE;
    if (w->parent) InvalidateParentArea(w);
    w->style &= ~WS_VISIBLE;
    NotifyBackend(w);
    // The focus must not stay in a hidden window: it goes to the parent, or nowhere for a
    // top-level window.
    if (s.focus && InSubtree(hwnd, s.focus)) {
      HWND parent = w->parent;
      SetFocus(parent && Find(parent) ? parent : nullptr);
    }
    if (s.capture && InSubtree(hwnd, s.capture)) ReleaseCapture();
    if (!w->parent) ActivateSuccessor(hwnd);
    return TRUE;
  }
  switch (command) {
    case SW_SHOWMAXIMIZED:
      if (!(w->style & WS_MAXIMIZE)) SetShape(w, WS_MAXIMIZE, MaximisedRect(w));
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // The rectangle stays as it is; the style bit and the reported size of 0 by 0 mark the
      // window as minimised.
      if (!(w->style & WS_MINIMIZE)) SetShape(w, WS_MINIMIZE, w->rect);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) SetShape(w, 0, w->normalRect);
      break;
    default: break;
  }
  if ((w = Find(hwnd)) == nullptr) return wasVisible;
  if (!(w->style & WS_VISIBLE)) {
    Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if ((w = Find(hwnd)) == nullptr) return wasVisible;
    w->style |= WS_VISIBLE;
    NotifyBackend(w);
    InvalidateArea(w, nullptr, true, true);
  }
  // SW_SHOW is among the commands that activate; it leaves the shape alone.
  bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
                  command != SW_MINIMIZE && !(w->exStyle & WS_EX_NOACTIVATE);
  if (!w->parent && activate) ActivateWindow(hwnd, WA_ACTIVE);
  return wasVisible;
}

// A window whose parent is hidden counts as hidden, even with its own WS_VISIBLE set.
BOOL IsWindowVisible(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  return (w && IsReallyVisible(w)) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  return (w && (w->style & WS_MINIMIZE)) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  return (w && (w->style & WS_MAXIMIZE)) ? TRUE : FALSE;
}

// Returns the earlier state, TRUE for disabled. WM_ENABLE is sent only on a real change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Set before capture and focus are taken away, so handlers of those changes already see the
    // window as disabled.
    w->style |= WS_DISABLED;
    if (S().capture && InSubtree(hwnd, S().capture)) ReleaseCapture();
    if (S().focus && InSubtree(hwnd, S().focus)) SetFocus(nullptr);
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// Looks at the window's own bit; a disabled parent does not count here.
BOOL IsWindowEnabled(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

RECT pl3::user::NonClientInsetsOf(WindowRecord* w) {
  // Extends the plain borders by the menu bar and the window's own scroll bars. The bar sizes must
  // match those in OwnBarRect, which draws in the strips left free here.
  RECT in = NonClientInsets(w->style, w->exStyle, w->parent != nullptr);
  in.top += MenuBarHeightOf(w);
  if (w->style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (w->style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}
