/*
 * Runs the two console windows and the log panes shown in them. A pane is an owner-drawn list box
 * whose item data are ConsoleLine records: with a tower behind it each record lives in a node
 * under its line, without one it is a heap block. AddConsoleMessage stores, measures and lists a
 * new line, LoadConsolePane rebuilds the records from stored nodes, and ConsoleWndProc, as the
 * list's parent, sizes, draws and releases them. The window class must be registered before
 * CreateConsoles, and a record must be measured before it is listed, because the list asks for its
 * row height as it is added. A record belongs to its list item until WM_DELETEITEM, which gives up
 * the line handle or frees the heap block.
 */
#include "app/consoles.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/about_box.h"
#include "app/application_globals.h"
#include "app/core_utilities.h"
#include "app/pane_clients.h"
#include "app/settings_block.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/design_walks.h"
#include "objects/view_seams.h"
#include "app/console_action_seams.h"
#include "store/document_titles.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/scroll.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "store/tower.h"

HWND SystemConsoleWindow = nullptr;
HWND DiagramConsoleWindow = nullptr;
ConsolePane ProgramLog{};
HFONT ConsoleFont = nullptr;

namespace {

constexpr int kUserMessageDialog = 1202;
constexpr int kUserMessageEdit = 1000;
constexpr COLORREF kEvenRowColour = RGB(232, 232, 208);

// What a console window keeps in its user data.
struct ConsoleWindowRecord {
  // The pane whose list fills the window, not owned; null until CreateConsoles or ShowConsolePane
  // sets it.
  ConsolePane* shown;
  HWND window;
};

ATOM gConsoleClass = 0;
// The pane in the diagram console. EditUserMessage compares against it to tell a design's log from
// the program log.
ConsolePane* gShownDiagramPane = nullptr;
// The list box's own window procedure, shared by the lists of all panes; ConsoleListProc hands it
// whatever it does not handle itself.
WNDPROC gListProc = nullptr;

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Only clears the variables: no window is destroyed and no tower handle released here.
void ResetConsoles() {
  SystemConsoleWindow = DiagramConsoleWindow = nullptr;
  ProgramLog = ConsolePane{};
  ConsoleFont = nullptr;
  gConsoleClass = 0;
  gShownDiagramPane = nullptr;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetConsoles);

// Measuring and drawing both take the font from here, so the widths and row heights found by
// MeasureLine match what DrawLine puts on the screen.
HFONT CurrentConsoleFont() {
  return ConsoleFont ? ConsoleFont : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A line's row: its text and 4 pixels, but 20 for a text lower than 12.
int RowHeight(int textHeight) {
  // A text 11 high gives 15 and so a row of 20, while 12 gives 16 and keeps it. No row is lower
  // than 16, the height of the icon DrawLine puts in it.
  const int height = textHeight + 4;
  return height < 16 ? 20 : height;
}

// The payload of the newest child of that code under the entity, with its
// stored size; null when there is none.
const std::uint8_t* ChildPayload(Entity* parent, std::uint16_t code, std::uint32_t* size) {
  // On every null return *size is left as it was, so callers set it to 0 beforehand.
  if (!parent) return nullptr;
  for (TypeGroup* g = NodeAt<TypeGroup>(parent->firstChild); g; g = NodeAt<TypeGroup>(g->next)) {
    if (g->typeCode != code) continue;
    Entity* e = NodeAt<Entity>(g->firstChild);
    if (!e) return nullptr;
    *size = e->payloadSize;
    return EntityPayload(e);
  }
  return nullptr;
}

// Copies a field into `out` as far as the stored payload holds it; the rest stays zero.
bool ReadField(Entity* line, std::uint16_t code, void* out, std::size_t size) {
  std::uint32_t stored = 0;
  const std::uint8_t* p = ChildPayload(line, code, &stored);
  std::memset(out, 0, size);
  if (!p) return false;
  // A short node still counts as read: a point stored with only 4 bytes gives x, leaves y at 0 and
  // returns true.
  std::memcpy(out, p, std::min<std::size_t>(size, stored));
  return true;
}

void Insert(const Tower* line, std::uint16_t code, const void* data, std::uint32_t size) {
  // Frees only the handle to the new node; the node itself stays in the tree under the line.
  FreeTower(InsertEntity(line, size, code, data));
}

std::uint8_t VisibleFlag(std::uint32_t kind) {
  if (!Settings) return 1;
  // Without settings, or for a kind beyond the table, a line counts as visible. CreateConsolePane
  // copies these flags into the pane, and listing goes by that copy.
  return kind < static_cast<std::uint32_t>(kConsoleKindSlots) ? Settings->ConsoleVisible[kind] : 1;
}

// Asked when a pane is loaded: LoadConsolePane deletes the stored lines of a kind whose flag is 0.
// Unknown kinds are kept.
bool SavedFlag(std::uint32_t kind) {
  if (!Settings) return true;
  return kind < static_cast<std::uint32_t>(kConsoleKindSlots) ? Settings->ConsoleSaved[kind] != 0 : true;
}

bool PaneShowsKind(const ConsolePane& pane, std::uint32_t kind) {
  return kind < static_cast<std::uint32_t>(kConsoleVisibleKinds) ? pane.visible[kind] != 0 : true;
}

// Measures the shown text and widens the pane's horizontal extent.
void MeasureLine(ConsolePane* pane, ConsoleLine* record) {
  // The extra 128 bytes leave room for the time stamp and its brackets; a longer stored text is
  // cut for display only.
  char shown[kConsoleTextLimit + 128];
  FormatConsoleLineText(*record, shown, sizeof shown);
  HDC dc = GetDC(pane->list);
  auto old = SelectObject(dc, CurrentConsoleFont());
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, shown, -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(pane->list, dc);
  // WM_MEASUREITEM takes the row height from this rectangle, so it has to be filled in before
  // LB_ADDSTRING.
  record->textRect = r;
  // The 20 pixels are the icon column DrawLine leaves at the left, so a text 300 wide needs 320.
  // The extent only grows; a line that is deleted or shortened does not narrow it.
  pane->extent = std::max<std::int32_t>(pane->extent, (r.right - r.left) + 20);
  SendMessageA(pane->list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(pane->extent), 0);
}

// Lists the record; the selection follows it only while the caret sits on
// the last line (or the list was empty).
void ListLine(ConsolePane* pane, ConsoleLine* record) {
  if (!pane->list) return;
  const LRESULT caret = SendMessageA(pane->list, LB_GETCURSEL, 0, 0);
  const LRESULT count = SendMessageA(pane->list, LB_GETCOUNT, 0, 0);
  // The list has no LBS_HASSTRINGS style, so it keeps this pointer as the item's data instead of
  // copying a text.
  const LRESULT index = SendMessageA(pane->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record));
  if (index < 0) return;
  if (count == 0 || caret == count - 1) {
    // In an extended-selection list the old line would otherwise stay selected beside the new one;
    // -1 clears them all.
    SendMessageA(pane->list, LB_SETSEL, FALSE, -1);
    SendMessageA(pane->list, LB_SETSEL, TRUE, index);
    SendMessageA(pane->list, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
  }
}

// The 21013 record of a line node, made afresh.
ConsoleLine* NewLineRecord(const Tower* line, const ConsoleLine& values) {
  // A record already under the line holds pointers from whoever made it, so it is replaced and
  // never read. The returned pointer leads into the new node's payload and is good only while that
  // node stays in the tree.
  DeleteChildEntities(line, Type_ConsoleLineRecord);
  Tower* node = InsertEntity(line, sizeof(ConsoleLine), Type_ConsoleLineRecord, &values);
  auto* record = node ? reinterpret_cast<ConsoleLine*>(TowerPayload(node)) : nullptr;
  FreeTower(node);
  return record;
}

LRESULT CALLBACK ConsoleListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEWHEEL) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &info);
    // One wheel notch moves half a page: with 20 lines in view, turning one notch towards the user
    // moves the top line down by 10.
    const int page = std::max(1, static_cast<int>(info.nPage) / 2);
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    // The scroll range ends where the last page of lines fills the list.
    const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
    int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0)) - notches * page;
    top = std::clamp(top, 0, last);
    // Redrawing is held back while the top line jumps. Switching it on again paints nothing by
    // itself, hence the InvalidateRect.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    return 0;
  }
  return CallWindowProcA(gListProc, list, message, wParam, lParam);
}

void ReleaseLineHandle(ConsoleLine* record) {
  // The handle is taken out and the field cleared before the release, because the record itself
  // lies in a node under that line and is not touched afterwards.
  Tower* handle = record->line;
  record->line = nullptr;
  ReleaseTower(&handle);
}

ConsoleWindowRecord* RecordOf(HWND window) {
  // Null for messages that arrive while the window is still being created and after WM_NCDESTROY,
  // so ConsoleWndProc tests it before use.
  return reinterpret_cast<ConsoleWindowRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void DeleteSelectedLines(HWND list) {
  const LRESULT selected = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  if (selected <= 0) return;
  if (MessageBox(list, "Are you sure you want to delete these items?", "Pelmora3", MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  std::vector<int> indices(static_cast<std::size_t>(selected));
  SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(indices.data()));
  // Goes from the highest index down, since each deletion moves the later lines up: with 2 and 5
  // selected, removing 5 first leaves 2 where it was.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    auto* record = reinterpret_cast<ConsoleLine*>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(*it), 0));
    // The list lets go of the record (and its handle) first; the line's
    // nodes, the record among them, go after.
    Tower* line = record && record != reinterpret_cast<ConsoleLine*>(LB_ERR) && record->line
                      ? DuplicateTower(record->line) : nullptr;
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
    if (line) {
      DeleteEntity(line);
      FreeTower(line);
    }
  }
}

// The text OK took from the dialog (heap), for the one dialog open at a time.
char* gEditedText = nullptr;

INT_PTR CALLBACK UserMessageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* record = reinterpret_cast<ConsoleLine*>(lParam);
      HWND edit = GetDlgItem(dialog, kUserMessageEdit);
      SetWindowTextA(edit, record && record->text ? record->text : "");
      SendMessageA(edit, EM_SETSEL, 0, -1);
      SetFocus(edit);
      // FALSE keeps the focus just set on the edit field; TRUE would let the dialog choose its
      // default control.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND edit = GetDlgItem(dialog, kUserMessageEdit);
        const int length = GetWindowTextLengthA(edit);
        std::free(gEditedText);
        // One byte more than the text, zeroed, so even an empty text comes back as a terminated
        // string. Cancel leaves gEditedText null.
        gEditedText = static_cast<char*>(std::calloc(static_cast<std::size_t>(length) + 1, 1));
        GetWindowTextA(edit, gEditedText, length + 1);
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// OK of the User Console Message dialog: the stored text is replaced too, so
// the edit survives a save.
void EditUserMessage(HWND consoleWindow, ConsolePane* pane, ConsoleLine* record) {
  std::free(gEditedText);
  gEditedText = nullptr;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kUserMessageDialog), consoleWindow,
                                         &UserMessageDlgProc, reinterpret_cast<LPARAM>(record));
  // Ownership passes from the global to this function, which must free the text or hand it to the
  // record on every path.
  char* text = gEditedText;
  gEditedText = nullptr;
  if (result != IDOK || !text) {
    std::free(text);
    return;
  }
  if (record->line) {
    DeleteChildEntities(record->line, Type_ConsoleLineText);
    Tower* stored = InsertEntity(record->line, static_cast<std::uint32_t>(std::strlen(text) + 1), Type_ConsoleLineText,
                                 text);
    // The old pointer led into the text node just deleted, so it has to move to the new node's
    // payload.
    record->text = stored ? reinterpret_cast<const char*>(TowerPayload(stored)) : record->text;
    FreeTower(stored);
    std::free(text);
  } else {
    std::free(record->spare);
    // A heap record owns its text through spare; text only points at the same block, which
    // WM_DELETEITEM frees once.
    record->spare = text;
    record->text = text;
  }
  MeasureLine(pane, record);
  InvalidateRect(pane->list, nullptr, TRUE);
  // Only an edit in the diagram's pane counts as a change to the design; the program log is no
  // part of it.
  if (pane == gShownDiagramPane) RecordDesignChange();
}

// Marks every entity of the tree whose identity is among the ids.
void MarkEntities(Entity* parent, const std::vector<std::uint32_t>& ids, int depth) {
  // The depth limit bounds the recursion. The starting entity itself is not compared, only what
  // lies below it.
  if (!parent || depth > 64) return;
  for (TypeGroup* g = NodeAt<TypeGroup>(parent->firstChild); g; g = NodeAt<TypeGroup>(g->next))
    for (Entity* e = NodeAt<Entity>(g->firstChild); e; e = NodeAt<Entity>(e->next)) {
      if (std::find(ids.begin(), ids.end(), NodeRefOf(e)) != ids.end()) e->flags |= kEntityHighlighted;
      MarkEntities(e, ids, depth + 1);
    }
}

// Marks the active design's entities that the line refers to.
bool MarkReferencedObjects(const ConsoleLine& record) {
  if (!record.line || !ActiveWindowData || !ActiveWindowData->design) return false;
  // The ids are the node references AttachConsoleMessageData stored under the line, one for each
  // attached object.
  std::vector<std::uint32_t> ids;
  Tower* refs = GetChildTower(record.line, Type_ConsoleLineReference);
  while (refs && FindNextEntity(refs)) {
    std::uint32_t id = 0;
    if (ReadField(TowerEntity(refs), Type_ConsoleReferenceId, &id, sizeof id)) ids.push_back(id);
  }
  FreeTower(refs);
  if (ids.empty()) return false;
  MarkEntities(TowerEntity(ActiveWindowData->design), ids, 0);
  RedrawView(ActiveWindowData->Window);
  // True says that the line carries ids, not that an entity with one of them was still found in
  // the design.
  return true;
}

void OnLineDoubleClick(HWND consoleWindow, ConsolePane* pane) {
  if (!pane || !pane->list) return;
  // The caret sits on the line just clicked, whatever else is selected.
  const LRESULT caret = SendMessageA(pane->list, LB_GETCARETINDEX, 0, 0);
  if (caret < 0) return;
  auto* record = reinterpret_cast<ConsoleLine*>(SendMessageA(pane->list, LB_GETITEMDATA, static_cast<WPARAM>(caret), 0));
  if (!record || record == reinterpret_cast<ConsoleLine*>(LB_ERR)) return;
  if (record->kind == kConsoleUser) {
    EditUserMessage(consoleWindow, pane, record);
    return;
  }
  const bool marked = MarkReferencedObjects(*record);
  // The page is switched before the cursor is moved, so that the point is applied with the line's
  // page in view.
  if ((record->flags & kConsoleHasPage) && ActiveWindowData) ShowSchematicPage(ActiveWindowData, record->page);
  if ((record->flags & kConsoleHasPoint) && ActiveWindowData) {
    MoveCursorToPoint(ActiveWindowData->Window, pl3::Point{record->x, record->y});
    RedrawView(ActiveWindowData->Window);
    SetFocus(static_cast<HWND>(ActiveWindowData->Window));
  } else if (!marked) {
    MessageBeep(MB_ICONEXCLAMATION);
  }
}

void DrawLine(const DRAWITEMSTRUCT& item) {
  // The list sends item -1 when it is empty and only the focus is to be drawn; there is no record
  // behind it.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const auto* record = reinterpret_cast<const ConsoleLine*>(item.itemData);
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : ((item.itemID & 1) ? RGB(255, 255, 255) : kEvenRowColour);
  // The row is painted in full for each request, whatever changed. That also clears an old focus
  // rectangle, which is drawn by inversion and would vanish if drawn twice.
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &item.rcItem, brush);
  DeleteObject(brush);
  if (!record) return;
  LPCSTR icon = nullptr;
  switch (record->flags & kConsoleIconMask) {
    case kConsoleIconError: icon = IDI_HAND; break;
    case kConsoleIconWarning: icon = IDI_EXCLAMATION; break;
    case kConsoleIconQuestion: icon = IDI_QUESTION; break;
    default: break;
  }
  const int height = item.rcItem.bottom - item.rcItem.top;
  if (icon)
    DrawIconEx(dc, item.rcItem.left + 2, item.rcItem.top + (height - 16) / 2, LoadIcon(nullptr, icon), 16, 16, 0,
               nullptr, DI_NORMAL);
  char shown[kConsoleTextLimit + 128];
  FormatConsoleLineText(*record, shown, sizeof shown);
  auto old = SelectObject(dc, CurrentConsoleFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = item.rcItem;
  text.left += 20;
  DrawTextA(dc, shown, -1, &text, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
}

}  // namespace

void FormatConsoleTimeStamp(const SYSTEMTIME& t, char* out, std::size_t size) {
  // Days count from 0 for Sunday but months from 1, hence the different tests and the - 1. A
  // zeroed time, as ReadField leaves for a missing node, gets an empty month name instead of an
  // index of -1.
  const char* day = t.wDayOfWeek < 7 ? kDayNames[t.wDayOfWeek] : "";
  const char* month = t.wMonth >= 1 && t.wMonth <= 12 ? kMonthNames[t.wMonth - 1] : "";
  std::snprintf(out, size, "%s %d %s %d %.2d:%.2d:%.2d", day, t.wDay, month, t.wYear, t.wHour, t.wMinute, t.wSecond);
}

// Serves measuring and drawing alike, so a stamped line is measured with its stamp. A missing text
// counts as empty.
void FormatConsoleLineText(const ConsoleLine& line, char* out, std::size_t size) {
  const char* text = line.text ? line.text : "";
  if (!(line.flags & kConsoleStamped)) {
    std::snprintf(out, size, "%s", text);
    return;
  }
  char stamp[128];
  FormatConsoleTimeStamp(line.time, stamp, sizeof stamp);
  std::snprintf(out, size, "%s (%s)", text, stamp);
}

ATOM RegisterConsoleClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &ConsoleWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_3DFACE + 1));
  wc.lpszClassName = "CONSOLECLASS";
  gConsoleClass = RegisterClassA(&wc);
  return gConsoleClass;
}

void CreateConsolePane(HWND consoleWindow, std::uint32_t owner, ConsolePane* pane, Tower* tower) {
  // The pane is overwritten without releasing anything, so one still in use must go through
  // DestroyConsolePane first.
  if (!pane) return;
  *pane = ConsolePane{};
  // Keyboard input too, so that Escape, Delete and Ctrl+A reach the console.
  pane->list = CreateWindowExA(0, "LISTBOX", "",
                               WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                                   LBS_OWNERDRAWVARIABLE | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT,
                               0, 0, 1, 1, consoleWindow, nullptr, nullptr, nullptr);
  if (pane->list) {
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(pane->list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ConsoleListProc)));
    // The test keeps ConsoleListProc from being stored as its own successor, which would make it
    // call itself without end.
    if (old != &ConsoleListProc) gListProc = old;
  }
  pane->owner = owner;
  pane->extent = 0;
  for (int k = 0; k < kConsoleVisibleKinds; ++k) pane->visible[k] = VisibleFlag(static_cast<std::uint32_t>(k));
  // Without a tower the pane keeps no lines, and AddConsoleMessage falls back to heap records for
  // it.
  if (!tower) return;
  pane->lines = OpenChildTower(tower, Type_ConsoleLines);
  // Lines already in the tower are only opened here; LoadConsolePane puts them in the list. A new
  // group starts numbering at 1.
  if (!pane->lines) {
    pane->lines = InsertEmptyEntity(tower, Type_ConsoleLines);
    const std::uint32_t one = 1;
    if (pane->lines) Insert(pane->lines, Type_ConsoleNextNumber, &one, sizeof one);
  }
}

ConsoleLine* AddConsoleMessage(ConsolePane* pane, std::uint32_t kind, std::int32_t x, std::int32_t y,
                               std::int32_t page, std::uint32_t flags, const char* format, ...) {
  if (!pane) return nullptr;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[kConsoleTextLimit];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  // Counts the terminating zero, which LoadConsolePane requires to find inside the text node.
  const auto textSize = static_cast<std::uint32_t>(std::strlen(text) + 1);

  ConsoleLine values{};
  values.kind = kind;
  values.flags = flags;
  values.time = now;
  values.x = x;
  values.y = y;
  values.page = page;
  ConsoleLine* record = nullptr;
  if (pane->lines) {
    Tower* line = InsertEmptyEntity(pane->lines, Type_ConsoleLine);
    if (!line) return nullptr;
    // The counter is changed in place in its node: if it holds 7, this line gets 7 and 8 is left
    // for the next. Without a counter the line gets 1.
    auto* next = static_cast<std::uint32_t*>(GetEntityData(pane->lines, Type_ConsoleNextNumber));
    std::uint32_t number = 1;
    if (next) std::memcpy(&number, next, sizeof number);
    Insert(line, Type_ConsoleLineNumber, &number, sizeof number);
    if (next) {
      const std::uint32_t after = number + 1;
      std::memcpy(next, &after, sizeof after);
    }
    values.line = line;
    record = NewLineRecord(line, values);
    // The fields are stored as nodes of their own beside the record, and LoadConsolePane reads
    // these, since the record's pointers hold only for this run.
    Insert(line, Type_ConsoleLineFlags, &flags, sizeof flags);
    Insert(line, Type_ConsoleLineKind, &kind, sizeof kind);
    Insert(line, Type_ConsoleLineTime, &now, sizeof now);
    const std::int32_t point[2] = {x, y};
    Insert(line, Type_ConsoleLinePoint, point, sizeof point);
    Insert(line, Type_ConsoleLinePage, &page, sizeof page);
    Tower* stored = InsertEntity(line, textSize, Type_ConsoleLineText, text);
    // The text pointer can be set only now, as it leads into the node just inserted.
    if (record) record->text = stored ? reinterpret_cast<const char*>(TowerPayload(stored)) : "";
    FreeTower(stored);
    if (!record) return nullptr;
  } else {
    record = static_cast<ConsoleLine*>(std::malloc(sizeof(ConsoleLine)));
    *record = values;
    char* copy = static_cast<char*>(std::malloc(textSize));
    std::memcpy(copy, text, textSize);
    record->spare = copy;
    record->text = copy;
  }
  if (pane->list) MeasureLine(pane, record);
  if (PaneShowsKind(*pane, kind)) {
    ListLine(pane, record);
  } else if (!pane->lines) {
    // Nothing keeps a hidden line of a pane without lines.
    std::free(record->spare);
    std::free(record);
    return nullptr;
  }
  return record;
}

void LoadConsolePane(ConsolePane* pane, Tower* tower) {
  if (!pane) return;
  if (!pane->lines && tower) pane->lines = OpenChildTower(tower, Type_ConsoleLines);
  if (!pane->lines) return;
  struct Found {
    std::uint32_t number;
    Tower* line;
  };
  // The lines are gathered first and handled in a second pass, because that pass deletes and
  // inserts nodes that the walk would still be passing over. Each gets its own handle, since the
  // walking one moves on.
  std::vector<Found> found;
  Tower* walk = GetChildTower(pane->lines, Type_ConsoleLine);
  while (walk && FindNextEntity(walk)) {
    std::uint32_t number = 0;
    // A line without its number cannot be placed: it is left alone.
    if (!ReadField(TowerEntity(walk), Type_ConsoleLineNumber, &number, sizeof number)) continue;
    found.push_back({number, DuplicateTower(walk)});
  }
  FreeTower(walk);
  // The number decides the order in the list, not the place in the tree; lines with equal numbers
  // keep the order of the walk.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.number < b.number; });
  std::uint32_t largest = 0;
  for (const Found& f : found) largest = std::max(largest, f.number);
  DeleteChildEntities(pane->lines, Type_ConsoleNextNumber);
  // Found before unsaved kinds are dropped, so their numbers are not given out again: 3, 9 and 5
  // lead to 10, and no lines at all to 1.
  const std::uint32_t next = largest + 1;
  Insert(pane->lines, Type_ConsoleNextNumber, &next, sizeof next);

  for (Found& f : found) {
    Entity* line = TowerEntity(f.line);
    ConsoleLine values{};
    ReadField(line, Type_ConsoleLineKind, &values.kind, sizeof values.kind);
    if (!SavedFlag(values.kind)) {
      DeleteEntity(f.line);
      FreeTower(f.line);
      continue;
    }
    ReadField(line, Type_ConsoleLineFlags, &values.flags, sizeof values.flags);
    ReadField(line, Type_ConsoleLineTime, &values.time, sizeof values.time);
    std::int32_t point[2] = {};
    ReadField(line, Type_ConsoleLinePoint, point, sizeof point);
    values.x = point[0];
    values.y = point[1];
    ReadField(line, Type_ConsoleLinePage, &values.page, sizeof values.page);
    std::uint32_t textSize = 0;
    const auto* text = reinterpret_cast<const char*>(ChildPayload(line, Type_ConsoleLineText, &textSize));
    // A text that does not end within its node is not shown.
    if (!text || !std::memchr(text, 0, textSize)) {
      // Only the handle is freed, so the line's nodes stay in the tower; a line of an unsaved kind
      // above loses them as well.
      FreeTower(f.line);
      continue;
    }
    values.line = f.line;
    ConsoleLine* record = NewLineRecord(f.line, values);
    if (!record) {
      FreeTower(f.line);
      continue;
    }
    // Re-read: making the record node may not move the text, but the pointer
    // is taken from the tree as it now stands.
    record->text = reinterpret_cast<const char*>(ChildPayload(line, Type_ConsoleLineText, &textSize));
    if (pane->list) MeasureLine(pane, record);
    if (PaneShowsKind(*pane, values.kind) && pane->list)
      ListLine(pane, record);
    else
      ReleaseLineHandle(record);
  }
}

ConsolePane* ShownConsolePane() { return gShownDiagramPane; }

void ShowConsolePane(ConsolePane* pane) {
  if (gShownDiagramPane && gShownDiagramPane != pane && gShownDiagramPane->list)
    ShowWindow(gShownDiagramPane->list, SW_HIDE);
  gShownDiagramPane = pane;
  if (DiagramConsoleWindow) {
    if (ConsoleWindowRecord* r = RecordOf(DiagramConsoleWindow)) r->shown = pane;
    RECT client{};
    GetClientRect(DiagramConsoleWindow, &client);
    // The size has not changed, but a pane's list is created 1 by 1 pixel, and handling WM_SIZE is
    // what fits it to the window.
    SendMessageA(DiagramConsoleWindow, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
  if (pane && pane->list) ShowWindow(pane->list, SW_SHOW);
  if (FrameWindow) {
    RECT client{};
    GetClientRect(FrameWindow, &client);
    // Sends the frame its present size again so that it can lay out anew; the size a console asks
    // for depends on the pane shown.
    SendMessageA(FrameWindow, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
}

void DestroyConsolePane(ConsolePane* pane) {
  if (!pane) return;
  // The list goes first: as it is destroyed it sends WM_DELETEITEM for its lines, and their
  // handles are released while the pane's tower is still open.
  if (pane->list) DestroyWindow(pane->list);
  pane->list = nullptr;
  ReleaseTower(&pane->lines);
  // The last document's pane goes with it; no other pane is left shown on a freed one.
  if (CountDocumentWindows() == 1 || gShownDiagramPane == pane) gShownDiagramPane = nullptr;
}

void LogDocumentStart(DocumentStart how) {
  if (!ActiveWindowData || !ActiveWindowData->Console) return;
  auto* pane = static_cast<ConsolePane*>(ActiveWindowData->Console);
  const char* text = how == DocumentStart::Created    ? "Diagram started."
                     : how == DocumentStart::Imported ? "Pelmora diagram imported."
                                                      : "Diagram opened.";
  AddConsoleMessage(pane, kConsoleGeneral, 0, 0, 0, kConsoleStamped, "%s", text);
  if (!pane->list) return;
  const LRESULT count = SendMessageA(pane->list, LB_GETCOUNT, 0, 0);
  if (count <= 0) return;
  // Brings the newest line into view and takes off the selection ListLine gives the first line of
  // an empty list.
  SendMessageA(pane->list, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
  SendMessageA(pane->list, LB_SETSEL, FALSE, count - 1);
}

SIZE ConsoleFitSize(const ConsolePane* pane) {
  const SIZE font = ScreenFontCharSize(CurrentConsoleFont());
  const int charWidth = std::max<int>(1, font.cx);
  const int widest = pane ? pane->extent : 0;
  // The width follows the widest text, but stays between the least and the most columns of the
  // current font; with no pane it is the least.
  const int textWidth = std::clamp(widest, kConsoleFitColumnsLeast * charWidth, kConsoleFitColumnsMost * charWidth);
  // The newest lines' rows as the list measures them, and rows of the
  // font's height up to the fewest.
  const int count = pane && pane->list ? std::max(0, static_cast<int>(SendMessageA(pane->list, LB_GETCOUNT, 0, 0))) : 0;
  // Only the newest lines count, up to the most allowed, so a long log does not make the console
  // grow further.
  const int shown = std::min(count, kConsoleFitLinesMost);
  int rows = 0;
  for (int i = count - shown; i < count; ++i)
    rows += std::max(0, static_cast<int>(SendMessageA(pane->list, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0)));
  rows += std::max(0, kConsoleFitLinesLeast - shown) * RowHeight(font.cy);
  // The list stands 1 pixel in at the left and top, 1 from the right and 3
  // from the bottom, with its scroll bars inside it.
  int height = rows + 4;
  // The horizontal bar appears only for text wider than the clamped width, while room for the
  // vertical bar is always added.
  if (widest > textWidth) height += GetSystemMetrics(SM_CYHSCROLL);
  return SIZE{textWidth + GetSystemMetrics(SM_CXVSCROLL) + 2, height};
}

void CreateConsoles() {
  ConsoleFont = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  SystemConsoleWindow = CreateWindowExA(0, "CONSOLECLASS", "", style, 0, 0, 1, 1, FrameWindow, nullptr, nullptr, nullptr);
  DiagramConsoleWindow = CreateWindowExA(0, "CONSOLECLASS", "", style, 0, 0, 1, 1, FrameWindow, nullptr, nullptr, nullptr);
  for (HWND w : {SystemConsoleWindow, DiagramConsoleWindow}) {
    if (!w) continue;
    // Attached only after creation, and deleted by the window itself on WM_NCDESTROY.
    auto* record = new ConsoleWindowRecord{nullptr, w};
    SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  }
  CreateConsolePane(SystemConsoleWindow, 0, &ProgramLog, ProgramTower);
  ProgramLogPane = &ProgramLog;
  if (SystemConsoleWindow) RecordOf(SystemConsoleWindow)->shown = &ProgramLog;
  // The precisions pad with zeros: 3, 1 and 42 come out as 3.01.0042.
  AddConsoleMessage(&ProgramLog, kConsoleGeneral, 0, 0, 0, 0, "Pelmora3 started %.1d.%.2d.%.4d (Built on %s)",
                    kProgramVersion[0], kProgramVersion[1], kProgramVersion[2], GetBuildDateText());
  if (SystemConsoleWindow) ShowWindow(SystemConsoleWindow, SW_SHOW);
  if (DiagramConsoleWindow) ShowWindow(DiagramConsoleWindow, SW_SHOW);
  if (ProgramLog.list) {
    ShowWindow(ProgramLog.list, SW_SHOW);
    BringWindowToTop(ProgramLog.list);
  }
}

void DestroyProgramLog() {
  // As in DestroyConsolePane, the list must go before the tower handle, so that its lines are
  // released first.
  if (ProgramLog.list) DestroyWindow(ProgramLog.list);
  ProgramLog.list = nullptr;
  ReleaseTower(&ProgramLog.lines);
}

LRESULT CALLBACK ConsoleWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ConsoleWindowRecord* record = RecordOf(window);
  switch (message) {
    case WM_SIZE:
      if (record && record->shown && record->shown->list)
        MoveWindow(record->shown->list, 1, 1, LOWORD(lParam) - 2, HIWORD(lParam) - 4, TRUE);
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_PRINT: {
      PAINTSTRUCT ps{};
      // The print messages bring their device context in wParam and must not go through BeginPaint
      // and EndPaint.
      HDC dc = message == WM_PAINT ? BeginPaint(window, &ps) : reinterpret_cast<HDC>(wParam);
      RECT client{};
      GetClientRect(window, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
      RECT frame{client.left, client.top, client.right - 1, client.bottom - 3};
      HBRUSH shadow = GetSysColorBrush(COLOR_3DSHADOW);
      FrameRect(dc, &frame, shadow);
      if (message == WM_PAINT) EndPaint(window, &ps);
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      const auto* line = reinterpret_cast<const ConsoleLine*>(mi->itemData);
      if (!line) return FALSE;
      mi->itemHeight = static_cast<UINT>(RowHeight(line->textRect.bottom - line->textRect.top));
      mi->itemWidth = static_cast<UINT>(line->textRect.right - line->textRect.left);
      return TRUE;
    }
    case WM_DRAWITEM:
      DrawLine(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DELETEITEM: {
      auto* line = reinterpret_cast<ConsoleLine*>(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->itemData);
      if (!line) return TRUE;
      // For a stored line spare is null and the free does nothing. The field is cleared before the
      // handle goes, because the record lies in the line's own node.
      std::free(line->spare);
      line->spare = nullptr;
      if (line->line) ReleaseLineHandle(line);
      else std::free(line);  // a heap line of a pane without lines
      return TRUE;
    }
    case kPaneFitSizeMessage:
      if (!lParam) return 0;
      *reinterpret_cast<SIZE*>(lParam) = ConsoleFitSize(record ? record->shown : nullptr);
      return 1;
    case WM_VKEYTOITEM: {
      HWND list = reinterpret_cast<HWND>(lParam);
      switch (LOWORD(wParam)) {
        case VK_ESCAPE:
          SendMessageA(GetParent(window), WM_USER + 4, VK_ESCAPE, 0);
          // -2 tells the list that the key has been dealt with; -1 asks it for its usual action,
          // as for an A without Ctrl.
          return -2;
        case VK_DELETE:
          DeleteSelectedLines(list);
          return -2;
        case 'A':
          if (GetKeyState(VK_CONTROL) < 0) {
            SendMessageA(list, LB_SETSEL, TRUE, -1);
            return -2;
          }
          return -1;
        default:
          return -1;
      }
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == LBN_DBLCLK && record) {
        ConsolePane* pane = record->shown;
        // Acts only for the list of the pane now shown in this window.
        if (pane && reinterpret_cast<HWND>(lParam) == pane->list) OnLineDoubleClick(window, pane);
      }
      return 0;
    case WM_NCDESTROY:
      // The last message a window gets, so nothing needs the record after it; the user data is
      // zeroed so that RecordOf gives null from here on.
      delete record;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

namespace {
// The ids must match those UserMessageDlgProc asks for. The edit field has no ES_WANTRETURN style,
// so Enter presses OK instead of starting a new line.
const DialogControl kUserMessageControls[] = {
    {"EDIT", kUserMessageEdit, "", 7, 7, 226, 60, WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL},
    {"BUTTON", IDOK, "OK", 122, 74, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 183, 74, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kUserMessageDialogTemplate{
    nullptr, kUserMessageDialog, "User Console Message", 0, 0, 240, 95,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kUserMessageControls};
// Registered during static initialisation, so the template is known before EditUserMessage asks
// for the dialog by its number.
const bool gDialogRegistered = pl3::RegisterDialogTemplate(&kUserMessageDialogTemplate);
}  // namespace
