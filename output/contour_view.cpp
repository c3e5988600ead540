// The contour view window: its state block and ContourState, creation (the
// contour is built once, then fitted), activation, scrolling, the wheel zoom
// and teardown. Painting is output/contour_paint.cpp.
#include "output/contour_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/command_table.h"
#include "app/consoles.h"
#include "app/editor_window_rows.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "app/pane_clients.h"
#include "edit/status_bar.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/editor_input.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "output/tools_pane.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/scroll.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// Runs the MDI child window that shows a contour, from creation to teardown. CreateContourView
// prepares the document, WM_CREATE runs OnCreate, which keeps a state block in GWLP_USERDATA, and
// ContourViewProc looks that block up again on each message. Sizing, the wheel and the scroll bars
// all change the same scale and scroll offsets in ContourState, then refresh the bars and ask for
// a repaint. A fit sets fitFollowsSize so that later resizes fit again; a zoom or a scroll clears
// it. OnDestroy must detach the block from the window and from ActiveWindowData before the block
// is freed.
constexpr UINT kActivationMarker = WM_USER + 5;
// While EditMode holds this value, releasing the left button does not release the mouse capture.
constexpr std::uint8_t kModeKeepCapture = 34;
constexpr double kScrollMargin = 144000.0;  // 0.1 mm of world units beyond the board
constexpr double kZoomIn = 1.2;
// The reciprocal of kZoomIn, so one step in and one step out return to the same scale, up to
// rounding.
constexpr double kZoomOut = 0.8333333333333334;

// The block current once no contour view owns it.
CurrentWindowData ContourIdleBlock{};
// The block itself stays in place, because ActiveWindowData may still point at it after a view was
// destroyed.
void ResetContourViewGlobals() { ContourIdleBlock.design = nullptr; }
const bool gContourViewReset = pl3::RegisterGlobalReset(&ResetContourViewGlobals);

// Null until OnCreate has stored the block and again once OnDestroy has cleared it, so handlers
// must accept a window without state.
CurrentWindowData* BlockOf(HWND window) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

RECT ClientOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client;
}

// The board's width and height as unsigned differences (the empty box gives 1).
double BoardWidth(const ContourState& state) {
  // The subtraction wraps in 32 bits before it becomes a double: 0 - 0xFFFFFFFF is 1, so fitting a
  // board without copper divides by 1.
  return static_cast<double>(static_cast<std::uint32_t>(state.boardBox.xmax) -
                             static_cast<std::uint32_t>(state.boardBox.xmin));
}
double BoardHeight(const ContourState& state) {
  return static_cast<double>(static_cast<std::uint32_t>(state.boardBox.ymax) -
                             static_cast<std::uint32_t>(state.boardBox.ymin));
}

// NaN becomes 0 and the value is clamped before the cast, because converting a double outside the
// integer's range is undefined.
std::int32_t ToScroll(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

int ToScrollRange(double v) {
  if (!(v == v) || v < 0) return 0;
  return static_cast<int>(std::min(v, static_cast<double>(std::numeric_limits<int>::max())));
}

std::int32_t TruncatedWord(double v) {
  // Vertices are whole world units read as unsigned words; a stray value
  // wraps as the 32-bit arithmetic of the board wraps it.
  if (!(v == v)) return 0;
  // The clamp keeps the 64-bit conversion defined, and the unsigned step then drops the high bits:
  // 3000000000.7 becomes 3000000000, stored as -1294967296, and -1.0 becomes 0xFFFFFFFF.
  const double t = std::trunc(std::clamp(v, -4294967296.0, 4294967296.0));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(t)));
}

void ExtendByPolygon(pl3::Box* box, const ClipPolygon& polygon) {
  for (const pl3::ClipContour& contour : polygon.contours)
    for (const pl3::ClipVertex& v : contour.points) pl3::ExtendBoxByPoint(box, TruncatedWord(v.x), TruncatedWord(v.y));
}

void SetDefaultLayers(ContourState* state) {
  for (std::uint32_t i = 0; i < kContourLayerCount; ++i) state->layers[i] = {kContourLayerNames[i], 1};
  state->layerCount = kContourLayerCount;
}

// The Tools pane's client hears of the active block as the other panes do.
void TellPanes(CurrentWindowData* block) {
  // A null block is passed on deactivation, so that the panes let go of this view.
  SendEditorPaneRefresh(block);
  if (HWND tools = PaneClientWindow(kToolsPaneId); tools && IsWindow(tools))
    SendMessageA(tools, kToolsPaneRefresh, reinterpret_cast<WPARAM>(block), 0);
}

// Takes the document from one of two places: PendingItemTower when a stored item is being opened,
// otherwise the creation record that CreateContourView passed along. Everything after that is
// common to both, and nothing is attached to the window until a block exists.
LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const bool opened = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  CurrentWindowData* block = nullptr;
  if (opened) {
    HDC dc = GetDC(window);
    block = PendingItemTower ? OpenContourWindowData(window, dc, PendingItemTower) : nullptr;
    ReleaseDC(window, dc);
    // Cleared only once the block has taken the item; on failure the pending item stays with
    // whoever set it.
    if (block) PendingItemTower = nullptr;
  } else {
    // The record is two steps away: lParam is the CREATESTRUCT, its lpCreateParams is the
    // MDICREATESTRUCT, and the lParam of that is the ContourViewCreation.
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    const auto* mdi = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
    auto* creation = mdi ? reinterpret_cast<ContourViewCreation*>(mdi->lParam) : nullptr;
    block = creation ? CreateContourWindowData(window, creation) : nullptr;
  }
  if (!block) {
    DefMDIChildProc(window, WM_CREATE, wParam, lParam);
    // Returning -1 makes the system destroy the window. GWLP_USERDATA is still 0 then, so
    // OnDestroy finds no block and does nothing.
    return -1;
  }
  ContourState* state = ContourStateOf(block);
  Tower* note = InsertEmptyEntity(block->design, Type_ModifiedNote);
  ReleaseTower(&note);
  ActiveWindowData = block;
  InsertDocumentWindowRecord(block->design, window);
  // Must come before the calls below that can size or activate the window, since those messages
  // find their state through this pointer.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(block));
  CreateContourBitmaps(window, state);
  // Built once: the view never follows later edits of the board. The PCB
  // window's list is not the view's, so it is not kept past the build.
  if (state->source) BuildContour(state);
  state->source = nullptr;
  SetFocus(window);
  // Maximising sends WM_SIZE at once, which replaces the bitmaps made above with ones of the new
  // size.
  if (CountDocumentWindows() <= 1 && MDIClientWindow)
    SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  WarnReadOnlyDuplicate(block->design);
  ConsolePane* pane = CreateDocumentLogPane(*block, block->design);
  SetWindowTextA(window, DocumentWindowTitle(block->design).c_str());
  if (MDIClientWindow) AddMDITab(MDIClientWindow, window, block->design);
  if (pane) {
    LoadConsolePane(pane, block->design);
    ShowConsolePane(pane);
  }
  LogDocumentStart(opened ? DocumentStart::Opened : DocumentStart::Created);
  // Needs the copper groups from BuildContour and the window's final size, so it comes late.
  FitContourView(window, state);
  UpdateToolsPane(state);
  return 0;
}

// Undoes OnCreate: the design is closed and released first, then the remaining pointers to the
// block are cut, and only then is the block freed.
void OnDestroy(HWND window) {
  CurrentWindowData* block = BlockOf(window);
  if (!block || !block->design) return;
  DestroyDocumentLogPane(*block);
  CloseDocumentItem(block->design);
  DeleteEntity(block->design);
  ReleaseTower(&block->design);
  // ContourViewProc writes to ActiveWindowData on each message, so leaving it on this block would
  // make the next message write to freed memory.
  if (ActiveWindowData == block) {
    ContourIdleBlock.design = nullptr;
    ActiveWindowData = &ContourIdleBlock;
    // The pane must not keep a state that goes with this window.
    UpdateToolsPane(nullptr);
  }
  if (block->TemporaryEntity) {
    DeleteEntity(block->TemporaryEntity);
    ReleaseTower(&block->TemporaryEntity);
  }
  // DefMDIChildProc and later messages of the dying window still come through ContourViewProc;
  // with 0 here they find no block.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  FreeContourWindowData(block);
  if (MDIClientWindow) RemoveMDITab(MDIClientWindow, window);
}

// The system sends this to both children of a switch, with the one losing activation in wParam and
// the one gaining it in lParam. The first branch therefore handles losing activation and the rest
// handles gaining it.
LRESULT OnMDIActivate(HWND window, CurrentWindowData* block, WPARAM wParam, LPARAM lParam) {
  PostMessageA(window, kActivationMarker, 0, 0);
  if (reinterpret_cast<HWND>(wParam) == window) {
    SetStatusBarLayout(static_cast<std::uint32_t>(-1));
    ChangeMenu(0);
    // A null lParam means that no other child takes over, so the toolbar is reset here.
    if (!lParam) UpdateToolbarStates(0);
    TellPanes(nullptr);
    UpdateToolsPane(nullptr);
    return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  }
  if (!block) return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  if (MDIClientWindow) SelectMDITab(MDIClientWindow);
  // Set before the calls below, so that whatever reads the active block while refreshing already
  // sees this view's.
  ActiveWindowData = block;
  UpdateViewGlobals();
  TellPanes(block);
  if (ConsolePane* pane = DocumentLogPane(block)) ShowConsolePane(pane);
  ChangeMenu(1);
  UpdateToolbarStates(block->editorKind);
  SetFocus(window);
  UpdateStatusBar(window);
  SetStatusBarLayout(block->editorKind);
  UpdateToolsPane(ContourStateOf(block));
  return 0;
}

// The fit itself: the top side's box over the client as it is now.
void FitToClient(HWND window, ContourState* state) {
  if (!state) return;
  pl3::Box box = pl3::kEmptyBox;  // {0xFFFFFFFF, 0xFFFFFFFF, 0, 0}
  for (const CopperGroup* g = state->topGroups; g; g = g->next) {
    ExtendByPolygon(&box, g->copper);
    ExtendByPolygon(&box, g->isolationPath);
  }
  state->boardBox = box;
  const RECT client = ClientOf(window);
  const double width = BoardWidth(*state);
  const double height = BoardHeight(*state);
  // The longer side of the board fills its side of the client. A board of 200000 x 100000 in a
  // client of 800 x 600 gets 800 / 200000 = 0.004 and is 400 pixels high. With equal sides, as for
  // the empty box, the height decides.
  double scale = width > height ? (client.right - client.left) / width : (client.bottom - client.top) / height;
  // A client of no size (a window not shown yet) leaves a scale of 0, which
  // no zoom could leave again: keep the last one then.
  if (scale > 0 && std::isfinite(scale)) state->scale = std::min(scale, kContourMaxScale);
  state->scrollX = state->scrollY = 0;
  state->viewFlags[0] = 0;
  state->viewFlags[1] = state->viewFlags[2] = state->viewFlags[3] = 1;
  // OnSize repeats the fit on each resize until ZoomContourView or ScrollContourView clears this.
  state->fitFollowsSize = true;
  UpdateContourScrollBars(window, state);
}

// The bitmaps are replaced even in a nested call, so they match the client whichever call ends
// last; only the fit is kept from nesting.
void OnSize(HWND window, ContourState* state) {
  if (!state) return;
  CreateContourBitmaps(window, state);
  // A fit's scroll bars may size the client again: the fit under way takes
  // that size with one more pass, instead of a fit inside the fit.
  static bool refitting = false;
  if (state->fitFollowsSize && !refitting) {
    refitting = true;
    // Stops as soon as a fit leaves the client size alone. The limit of two passes ends the case
    // where a bar appears in one fit and disappears in the next.
    for (int pass = 0; pass < 2; ++pass) {
      const RECT before = ClientOf(window);
      FitToClient(window, state);
      const RECT after = ClientOf(window);
      if (after.right == before.right && after.bottom == before.bottom) break;
    }
    refitting = false;
  }
  UpdateContourScrollBars(window, state);
  InvalidateRect(window, nullptr, TRUE);
}

void OnWheel(HWND window, ContourState* state, WPARAM wParam) {
  if (!state) return;
  POINT p{};
  // Each zoom step moves the cursor, so the position is read now; the one carried by a queued
  // wheel message may date from before the last step.
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  ZoomContourView(window, state, GET_WHEEL_DELTA_WPARAM(wParam), p);
}

}  // namespace

// ---- The state block ---------------------------------------------------------------------

ContourState* ContourStateOf(const CurrentWindowData* block) {
  // Contour is untyped, so the document kind must be checked before the cast.
  return block && block->editorKind == kContourDocumentKind ? static_cast<ContourState*>(block->Contour) : nullptr;
}

// Reads the window's user data as a block, so it may only be given windows that keep a
// CurrentWindowData or 0 there.
ContourState* ContourViewState(HWND window) { return window ? ContourStateOf(BlockOf(window)) : nullptr; }

// Ownership of the document passes to the block: clearing creation->document tells
// CreateContourView not to release it. The display list is only borrowed, and OnCreate drops it
// after the build.
CurrentWindowData* CreateContourWindowData(HWND window, ContourViewCreation* creation) {
  if (!creation || !creation->document) return nullptr;
  auto* state = new ContourState;
  auto* block = new CurrentWindowData{kContourDocumentKind, creation->document};
  creation->document = nullptr;
  block->Contour = state;
  block->Window = window;
  state->source = creation->list;
  SetDefaultLayers(state);
  InitialiseWindowData(window, *block);
  Tower* stamp = StampCreationTime(block->design);
  ReleaseTower(&stamp);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  return block;
}

CurrentWindowData* OpenContourWindowData(HWND window, HDC, Tower* document) {
  if (!document) return nullptr;
  auto* state = new ContourState;
  auto* block = new CurrentWindowData{kContourDocumentKind, document};
  block->Contour = state;
  block->Window = window;
  // A stored item has nothing to show but an empty view; the layers are
  // listed all the same so that the Layers pane and the drawing have them.
  SetDefaultLayers(state);
  return block;
}

// Frees the memory and GDI objects only. The design and the temporary entity are released in
// OnDestroy beforehand.
void FreeContourWindowData(CurrentWindowData* block) {
  if (!block) return;
  if (auto* state = static_cast<ContourState*>(block->Contour)) {
    FreeContourBitmaps(state);
    delete state;
    block->Contour = nullptr;
  }
  FreeWindowData(*block);
  delete block;
}

// ---- The window -------------------------------------------------------------------------

ATOM RegisterContourViewClass(HINSTANCE instance) {
  (void)gContourViewReset;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // CS_OWNDC gives each window one lasting device context, so the GetDC calls for this window
  // return that same context.
  wc.style = CS_OWNDC | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &ContourViewProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(1331), IMAGE_ICON, 16, 16, LR_SHARED));
  wc.lpszClassName = "CONTOUR_CHILD";
  return RegisterClassExA(&wc);
}

LRESULT CALLBACK ContourViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs for each message, not just mouse ones, so the field holds the low 32 bits of whatever
  // lParam came last.
  if (ActiveWindowData) ActiveWindowData->LastMouseLParam = static_cast<std::uint32_t>(lParam);
  AddEntropyFromMessage(message, lParam, wParam);
  CurrentWindowData* block = BlockOf(window);
  ContourState* state = ContourStateOf(block);
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, wParam, lParam);
    case WM_SIZE:
      OnSize(window, state);
      // DefMDIChildProc has to see WM_SIZE too, because it keeps the maximised state of MDI
      // children up to date.
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_PAINT:
      return PaintContourView(window, state);
    case WM_ERASEBKGND:
      // Reports the background as erased, which avoids flicker: painting copies a complete picture
      // over the client.
      return 1;
    case WM_CLOSE:
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_KEYDOWN:
      DispatchKeyCommand(static_cast<std::uint32_t>(wParam), lParam, window, block, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_KEYUP:
      EditorKeyUp(window, static_cast<std::uint32_t>(wParam));
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_LBUTTONUP:
      if (!block || block->EditMode != kModeKeepCapture) ReleaseCapture();
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (state) ScrollContourView(window, message, wParam, lParam, state);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(window, state, wParam);
      return 0;
    case WM_MDIACTIVATE:
      return OnMDIActivate(window, block, wParam, lParam);
    case WM_DESTROY:
      OnDestroy(window);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}

// ---- Fitting, zooming, scrolling and the bitmaps ------------------------------------------

void FitContourView(HWND window, ContourState* state) {
  if (!state) return;
  FitToClient(window, state);
  UpdateToolsPane(state);
}

bool ContourScaleAllowed(const ContourState& state, double scale) {
  // Written as a negation so that NaN is refused as well.
  if (!(scale > 0) || scale > kContourMaxScale) return false;
  // The board must stay at least one pixel across.
  return std::max(BoardWidth(state), BoardHeight(state)) * scale >= 1.0;
}

// Finds the world point under the cursor, changes the scale, then scrolls so that this point lies
// in the middle of the client and moves the cursor onto it. The scale must be positive, as it is
// divided by.
void ZoomContourView(HWND window, ContourState* state, int delta, POINT cursor) {
  if (!state || !(state->scale > 0)) return;
  state->fitFollowsSize = false;
  // Offsets from the board's corner in whole world units. With scale 0.004, scroll 0 and the
  // cursor at (600, 300) this gives (150000, 75000).
  const double wx = std::trunc((cursor.x + static_cast<double>(state->scrollX)) / state->scale);
  const double wy = std::trunc((cursor.y + static_cast<double>(state->scrollY)) / state->scale);
  const double scale = state->scale * (delta > 0 ? kZoomIn : kZoomOut);
  // A refused scale leaves the old one, but the view is still centred on the point.
  if (ContourScaleAllowed(*state, scale)) state->scale = scale;
  const RECT client = ClientOf(window);
  const int halfWidth = (client.right - client.left) / 2;
  const int halfHeight = (client.bottom - client.top) / 2;
  // Continuing the example in a client of 800 x 600: the scale becomes 0.0048, the point lies at
  // (720, 360), and the scroll is (320, 60) with the cursor at (400, 300). Had the cursor started
  // at x = 100, the point would lie at 120, so scroll x would be held at 0 and the cursor put at
  // 120.
  const double sx = wx * state->scale - halfWidth;
  const double sy = wy * state->scale - halfHeight;
  POINT target{halfWidth, halfHeight};
  state->scrollX = ToScroll(sx);
  state->scrollY = ToScroll(sy);
  // Near the board's corner the point cannot be centred: the view stays at
  // the corner and the cursor goes where the point now is.
  if (sx < 0) {
    state->scrollX = 0;
    target.x = ToScroll(wx * state->scale);
  }
  if (sy < 0) {
    state->scrollY = 0;
    target.y = ToScroll(wy * state->scale);
  }
  ClientToScreen(window, &target);
  SetCursorPos(target.x, target.y);
  UpdateContourScrollBars(window, state);
  InvalidateRect(window, nullptr, FALSE);
}

void UpdateContourScrollBars(HWND window, const ContourState* state) {
  if (!state) return;
  const RECT client = ClientOf(window);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // A board 200000 wide at scale 0.004 gives (200000 + 144000) x 0.004 = 1376, against a page of
  // 800 in a client that wide.
  info.nMax = ToScrollRange((BoardWidth(*state) + kScrollMargin) * state->scale);
  info.nPage = static_cast<UINT>(std::max<LONG>(0, client.right - client.left));
  info.nPos = state->scrollX;
  SetScrollInfo(window, SB_HORZ, &info, TRUE);
  info.nMax = ToScrollRange((BoardHeight(*state) + kScrollMargin) * state->scale);
  info.nPage = static_cast<UINT>(std::max<LONG>(0, client.bottom - client.top));
  info.nPos = state->scrollY;
  SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void ScrollContourView(HWND window, UINT message, WPARAM wParam, LPARAM, ContourState* state) {
  if (!state) return;
  const RECT client = ClientOf(window);
  const bool horizontal = message == WM_HSCROLL;
  const double page = horizontal ? client.right - client.left : client.bottom - client.top;
  // A reference, so the assignment below changes the chosen axis in the state itself.
  std::int32_t& scroll = horizontal ? state->scrollX : state->scrollY;
  double value = scroll;
  switch (LOWORD(wParam)) {
    // The horizontal codes have the same values as the vertical ones, so one switch serves both
    // bars. With a page of 800, a line moves 80 pixels and a page 720.
    case SB_LINEUP: value -= 0.1 * page; break;
    case SB_LINEDOWN: value += 0.1 * page; break;
    case SB_PAGEUP: value -= 0.9 * page; break;
    case SB_PAGEDOWN: value += 0.9 * page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = HIWORD(wParam); break;
    // Codes such as SB_ENDSCROLL, which follows a scroll, leave here before fitFollowsSize is
    // cleared.
    default: return;
  }
  state->fitFollowsSize = false;
  scroll = ToScroll(value);
  UpdateContourScrollBars(window, state);
  InvalidateRect(window, nullptr, FALSE);
}

// A null sideDC marks a side without a bitmap, so calling this twice, or before any bitmap was
// made, changes nothing. The state must not be null.
void FreeContourBitmaps(ContourState* state) {
  for (int side = 0; side < 2; ++side) {
    if (!state->sideDC[side]) continue;
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a context.
    SelectObject(state->sideDC[side], state->oldBitmap[side]);
    DeleteObject(state->sideBitmap[side]);
    DeleteDC(state->sideDC[side]);
    state->sideDC[side] = nullptr;
    state->sideBitmap[side] = state->oldBitmap[side] = nullptr;
  }
}

void CreateContourBitmaps(HWND window, ContourState* state) {
  if (!state) return;
  FreeContourBitmaps(state);
  const RECT client = ClientOf(window);
  // At least 1 pixel each way: for a size of 0 CreateCompatibleBitmap returns a 1 x 1 monochrome
  // bitmap, which would lose the colours.
  const int width = std::max<LONG>(1, client.right - client.left);
  const int height = std::max<LONG>(1, client.bottom - client.top);
  // The window's context is the screen's format; the desktop's context would
  // copy the whole screen back when it is released.
  HDC screen = GetDC(window);
  for (int side = 0; side < 2; ++side) {
    state->sideDC[side] = CreateCompatibleDC(screen);
    state->sideBitmap[side] = CreateCompatibleBitmap(screen, width, height);
    state->oldBitmap[side] = static_cast<HBITMAP>(SelectObject(state->sideDC[side], state->sideBitmap[side]));
  }
  ReleaseDC(window, screen);
}

// ---- Opening a view -------------------------------------------------------------------

HWND CreateContourView(HINSTANCE instance, const Tower* source, const DisplayList* list) {
  const bool opening = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  const bool madeHere = !opening && !source;
  // Lives on the stack, which is enough because WM_CREATE is handled before CreateEditorMDIChild
  // returns.
  ContourViewCreation creation{nullptr, list};
  if (!opening) {
    if (source) {
      creation.document = DuplicateTower(source);
    } else {
      creation.document = NewTower(0);
      LastLevel(creation.document).typeCode = Type_ContourView;
      // On failure the release must also clear the pointer, since the null test below is what ends
      // the function.
      if (!InsertAtLastLevel(creation.document, 0)) ReleaseTower(&creation.document);
    }
    if (!creation.document) return nullptr;
  }
  MDICREATESTRUCTA mdi{};
  mdi.szClass = "CONTOUR_CHILD";
  mdi.szTitle = "New Contour View";
  mdi.hOwner = instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  mdi.style = WS_HSCROLL | WS_VSCROLL;
  mdi.lParam = opening ? 0 : reinterpret_cast<LPARAM>(&creation);
  HWND window = CreateEditorMDIChild(mdi);
  // Not taken: the window was not made.
  if (creation.document) {
    // An item newly inserted in the store is deleted as well as released, so a failed window
    // leaves no empty item behind; a duplicate is only released.
    if (madeHere) DeleteEntity(creation.document);
    ReleaseTower(&creation.document);
  }
  return window;
}
