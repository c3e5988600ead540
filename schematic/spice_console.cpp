/*
 * Keeps the SPICE console window: a scrolled list of text lines with an editable command line
 * under a numbered prompt. The window procedure finds the state through the window's user data,
 * from WM_CREATE until WM_DESTROY frees it. Keys and characters edit the command buffer; Return
 * echoes it as a line, adds it to the history and passes it to the simulator, whose text comes
 * back through AddSpiceConsoleText. Added lines change the content height, from which the scroll
 * position and bar follow, and the next paint draws the visible lines and places the caret.
 */
#include "schematic/spice_console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/pane_clients.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/scroll.h"
#include "platform/user.h"
#include "schematic/spice_start.h"

namespace {

constexpr int kInsertCaretWidth = 2;

// ---- Lines and scrolling -----------------------------------------------------------------------

void AppendLine(SpiceConsoleState& s, const char* text, size_t length) {
  // freeSlots counts the room left from the last reserve, so the table grows by a fixed step. It
  // must go down by one with each line added, or the reserve comes at the wrong time.
  if (s.freeSlots == 0) {
    s.lines.reserve(s.lines.size() + kSpiceLineTableGrowth);
    s.freeSlots = kSpiceLineTableGrowth;
  }
  s.lines.emplace_back(text, length);
  --s.freeSlots;
}

// Zero when the content fits, so callers can use it as the upper bound of a clamp whose lower
// bound is 0.
int LargestScrollPosition(const SpiceConsoleState& s) { return std::max(0, s.contentHeight - s.visibleHeight); }

// Content that fits needs no offset, so the position goes back to 0 and the bar is hidden. With
// nMax the full height and nPage the visible height, the bar itself allows one pixel more than
// LargestScrollPosition: for 500 high content in 200 it allows 301, and ScrolledPosition cuts that
// to 300.
void UpdateScrollBar(SpiceConsoleState& s) {
  if (s.contentHeight < s.visibleHeight) {
    s.scrollPosition = 0;
    if (s.scrollBar) ShowWindow(s.scrollBar, SW_HIDE);
    return;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = s.contentHeight;
  info.nPage = static_cast<UINT>(std::max(0, s.visibleHeight));
  info.nPos = s.scrollPosition;
  if (!s.scrollBar) return;
  SetScrollInfo(s.scrollBar, SB_CTL, &info, TRUE);
  ShowWindow(s.scrollBar, SW_SHOW);
}

// After lines were added: the content measured again and the view at its end.
void JumpToEnd(HWND window, SpiceConsoleState& s) {
  // The added one is the prompt's line, which is not in the table: 10 lines of height 16 make 176.
  // Without it the command being typed would lie below the end of the scroll range.
  s.contentHeight = (static_cast<int>(s.lines.size()) + 1) * s.lineHeight;
  s.scrollPosition = std::max(0, s.contentHeight - s.visibleHeight);
  UpdateScrollBar(s);
  InvalidateRect(window, nullptr, FALSE);
}

// Works out the new pixel position without storing it; unknown requests leave it as it is.
int ScrolledPosition(const SpiceConsoleState& s, WORD request, int thumb) {
  const int position = s.scrollPosition;
  // A page is one line less than the view, so that a line of the old page stays visible for
  // orientation.
  const int page = s.visibleHeight - s.lineHeight;
  switch (request) {
    case SB_LINEUP: {
      const int into = position % s.lineHeight;
      return std::max(0, position - (into ? into : s.lineHeight));
    }
    case SB_LINEDOWN: return std::min(LargestScrollPosition(s), position + s.lineHeight);
    case SB_PAGEUP: return std::max(0, position - page);
    case SB_PAGEDOWN: return std::min(LargestScrollPosition(s), position + page);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return std::clamp(thumb, 0, LargestScrollPosition(s));
    case SB_TOP: return 0;
    case SB_BOTTOM: return LargestScrollPosition(s);
    default: return position;
  }
}

void Scroll(HWND window, SpiceConsoleState& s, WPARAM wParam, LPARAM lParam) {
  int thumb = HIWORD(wParam);
  // The bar's own track position is not cut to 16 bits, so a long console
  // scrolls to its end.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  // For a scroll bar control lParam is the bar's handle. The wheel handler sends 0 there, so its
  // requests skip this query.
  if (s.scrollBar && reinterpret_cast<HWND>(lParam) == s.scrollBar && GetScrollInfo(s.scrollBar, SB_CTL, &info))
    thumb = info.nTrackPos;
  s.scrollPosition = ScrolledPosition(s, LOWORD(wParam), thumb);
  UpdateScrollBar(s);
  InvalidateRect(window, nullptr, FALSE);
}

// ---- Creation, size and painting ---------------------------------------------------------------

LRESULT OnCreate(HWND window) {
  // The window owns this state through its user data; OnDestroy deletes it together with the font.
  auto* s = new SpiceConsoleState{};
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  s->scrollBar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 0, 0, 10, 100, window, nullptr, nullptr,
                                 nullptr);
  s->scrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
  HDC dc = GetDC(window);
  // Ten points in pixels: at 96 dots per inch 10 * 96 / 72 is 13. The negative sign asks for that
  // character height rather than the cell height.
  const int height = -(10 * GetDeviceCaps(dc, LOGPIXELSY) / 72);
  s->font = CreateFontA(height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        ANTIALIASED_QUALITY, FIXED_PITCH, "Courier New");
  // Measured in the console's own font: the caret stands where the typed
  // characters are drawn.
  HFONT old = s->font ? SelectObject(dc, s->font) : nullptr;
  SIZE one{}, two{};
  GetTextExtentPoint32A(dc, "X", 1, &one);
  GetTextExtentPoint32A(dc, "XX", 2, &two);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  // At least 1, since scrolling and painting divide by the line height.
  s->lineHeight = std::max<int>(1, one.cy);
  // The difference of the two widths is what one more character adds, free of any extra that the
  // measurement puts on a string as a whole.
  s->charWidth = std::max<int>(1, two.cx - one.cx);
  s->contentHeight = s->lineHeight;
  return 0;
}

void OnSize(SpiceConsoleState& s, HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // SpiceConsoleFitSize adds these same margins back, 3 across and 4 down, so the two must change
  // together.
  s.textRect = {client.left + 1, client.top + 1, client.right - 2, client.bottom - 3};
  s.visibleHeight = s.textRect.bottom - s.textRect.top;
  // A view made taller at the end of the text would show empty space below it. With content 500
  // and position 300, growing the view to 260 pulls the position back to 240.
  if (s.scrollPosition + s.visibleHeight > s.contentHeight)
    s.scrollPosition = std::max(0, s.contentHeight - s.visibleHeight);
  if (s.scrollBar)
    MoveWindow(s.scrollBar, s.textRect.right - s.scrollBarWidth, s.textRect.top, s.scrollBarWidth,
               std::max(0, s.visibleHeight), TRUE);
  UpdateScrollBar(s);
}

// Counts columns, which works because the font is fixed pitch: after the 8 characters of "Spice
// 1>", caret 3 stands 11 character widths from the left edge.
POINT CaretPoint(const SpiceConsoleState& s, int lineTop) {
  const int prompt = static_cast<int>(SpiceConsolePrompt(s).size());
  return {s.textRect.left + (s.caret + prompt) * s.charWidth, lineTop};
}

void Paint(HWND window, SpiceConsoleState& s, HDC dc) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  const RECT frame{client.left, client.top, client.right - 1, client.bottom - 3};
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
  // The restore below undoes the font, clip, background mode and text colour together, so the
  // state's font is not left selected in the caller's context.
  const int saved = SaveDC(dc);
  if (s.font) SelectObject(dc, s.font);
  IntersectClipRect(dc, s.textRect.left, s.textRect.top, s.textRect.right, s.textRect.bottom);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int count = static_cast<int>(s.lines.size());
  int line = std::max(0, s.scrollPosition / s.lineHeight);
  int top = s.textRect.top - std::max(0, s.scrollPosition) % s.lineHeight;
  for (; line < count && top <= s.textRect.bottom; ++line, top += s.lineHeight)
    TextOutA(dc, s.textRect.left, top, s.lines[line].data(), static_cast<int>(s.lines[line].size()));
  // The prompt follows the last line, so it is drawn only if the loop ran out of lines before it
  // ran out of height.
  const bool promptDrawn = line == count && top <= s.textRect.bottom;
  if (promptDrawn) {
    const std::string text = SpiceConsolePrompt(s) + s.command;
    TextOutA(dc, s.textRect.left, top, text.data(), static_cast<int>(text.size()));
  }
  RestoreDC(dc, saved);
  // The caret belongs to the window with the focus, so without it the caret is left alone.
  if (GetFocus() != window) return;
  if (promptDrawn) {
    const POINT at = CaretPoint(s, top);
    SetCaretPos(at.x, at.y);
    // Hiding and showing a caret count up in Windows; caretShown keeps the calls paired, so that
    // one show is enough after one hide.
    if (!s.caretShown) ShowCaret(window);
    s.caretShown = 1;
  } else if (s.caretShown) {
    HideCaret(window);
    s.caretShown = 0;
  }
}

// ---- The size the text needs -------------------------------------------------------------------

constexpr int kFitColumnsLeast = 64;
constexpr int kFitColumnsMost = 132;
constexpr int kFitLinesLeast = 8;
// This limit includes the prompt's line: 40 lines of text still ask for 24, while 5 lines and the
// prompt ask for the least, 8.
constexpr int kFitLinesMost = 24;

}  // namespace

SIZE SpiceConsoleFitSize(const SpiceConsoleState& s) {
  // The added one leaves a column for the caret after the last typed character.
  std::size_t widest = SpiceConsolePrompt(s).size() + std::strlen(s.command) + 1;
  for (const std::string& line : s.lines) widest = std::max(widest, line.size());
  // The cut to the limit comes before the cast, so a very long line cannot overflow the int.
  const int columns = std::clamp(static_cast<int>(std::min<std::size_t>(widest, kFitColumnsMost)), kFitColumnsLeast,
                                 kFitColumnsMost);
  const int lines = std::clamp(static_cast<int>(std::min<std::size_t>(s.lines.size(), kFitLinesMost)) + 1,
                               kFitLinesLeast, kFitLinesMost);
  // The text rectangle is the client less 1 at the left and top, 2 at the
  // right and 3 at the bottom; the scroll bar stands inside it at the right.
  return SIZE{columns * s.charWidth + s.scrollBarWidth + 3, lines * s.lineHeight + 4};
}

namespace {

// ---- Keys and characters -----------------------------------------------------------------------

void SetCommand(SpiceConsoleState& s, const std::string& text) {
  // Longer text is cut to the limit. The terminator goes after it, so the buffer must hold
  // kSpiceCommandLimit + 1 characters.
  const size_t length = std::min<size_t>(text.size(), kSpiceCommandLimit);
  std::memcpy(s.command, text.data(), length);
  s.command[length] = '\0';
  s.caret = static_cast<int>(length);
}

int CommandLength(const SpiceConsoleState& s) { return static_cast<int>(std::strlen(s.command)); }

void MakeCaret(HWND window, SpiceConsoleState& s) {
  // A new caret replaces the old one and starts hidden, hence the show. Its place is set by the
  // next paint, so callers invalidate the window afterwards.
  CreateCaret(window, nullptr, s.insertMode ? kInsertCaretWidth : s.charWidth, s.lineHeight);
  ShowCaret(window);
  s.caretShown = 1;
}

LRESULT OnKeyDown(HWND window, SpiceConsoleState& s, WPARAM key) {
  const int length = CommandLength(s);
  switch (key) {
    case VK_ESCAPE:
      // A simulation under way takes the Escape: it is halted and the
      // console keeps the focus. Otherwise the pane hears of it.
      if (SpiceEntries.ExecuteCommand && SpiceEntries.ExecuteCommand("bg_halt") == 0) return 1;
      SendMessageA(GetParent(window), kSpiceConsoleEscape, 27, 0);
      return 1;
    case VK_HOME: s.caret = 0; break;
    case VK_END: s.caret = length; break;
    case VK_LEFT: s.caret = std::max(0, s.caret - 1); break;
    case VK_RIGHT: s.caret = std::min(length, s.caret + 1); break;
    // historyIndex runs from 0, the oldest entry, to the history's size, which stands for a fresh
    // empty line. With three entries the first Up shows entry 2, and further ones stop at 0.
    case VK_UP:
      if (s.history.empty()) return 0;
      s.historyIndex = std::max(0, s.historyIndex - 1);
      SetCommand(s, s.history[s.historyIndex]);
      break;
    case VK_DOWN: {
      const int count = static_cast<int>(s.history.size());
      s.historyIndex = std::min(count, s.historyIndex + 1);
      // Stepping past the newest entry clears the command line.
      SetCommand(s, s.historyIndex == count ? std::string() : s.history[s.historyIndex]);
      break;
    }
    case VK_INSERT:
      s.insertMode = !s.insertMode;
      if (GetFocus() == window) MakeCaret(window, s);
      break;
    case VK_DELETE:
      // The count takes the terminator along: in "abcd" with the caret at 1, three bytes move and
      // "acd" is left.
      if (s.caret < length) std::memmove(s.command + s.caret, s.command + s.caret + 1, length - s.caret);
      break;
    default: return 0;
  }
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

bool OnlyWhiteSpace(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\v' && *text != '\f') return false;
  return true;
}

// A blank command is dropped without an echo, a history entry or a new prompt number.
void Enter(HWND window, SpiceConsoleState& typed) {
  if (typed.command[0] == '\0' || OnlyWhiteSpace(typed.command)) {
    typed.command[0] = '\0';
    typed.caret = 0;
    return;
  }
  // A command typed while the simulator is still starting waits for the
  // start, whose own lines come before it.
  FinishStartingSpice();
  // The state is fetched again after the wait, and is null once OnDestroy has cleared it; `typed`
  // must not be used from here on.
  SpiceConsoleState* state = SpiceConsoleOf(window);
  if (!state) return;
  SpiceConsoleState& s = *state;
  // Copied because the buffer is cleared before the command runs.
  const std::string line = s.command;
  const std::string echo = SpiceConsolePrompt(s) + line;
  AppendLine(s, echo.data(), echo.size());
  s.history.push_back(line);
  // The prompt moves on before the command runs: while it waits for the
  // simulator the console shows the line once, echoed, under a new prompt.
  ++s.promptNumber;
  s.historyIndex = static_cast<int>(s.history.size());
  s.command[0] = '\0';
  s.caret = 0;
  JumpToEnd(window, s);
  // The simulator's output comes back into this window while it runs.
  if (SpiceEntries.ExecuteCommand) {
    SpiceEntries.ExecuteCommand(line.c_str());
    return;
  }
  bool first = false;
  if (const std::string why = SpiceUnavailableReason(&first); !why.empty()) {
    // Each command refused gets its answer on the console, under its echo;
    // the first also says it in a box, the start having said it on the
    // console only.
    constexpr std::size_t kNamedChars = 200;  // a box holds a long line's start
    const std::string named = line.size() > kNamedChars ? line.substr(0, kNamedChars) + "..." : line;
    const std::string text =
        "The command \"" + named + "\" cannot be run: the SPICE simulator is not available: " + why + ".";
    AppendLine(s, text.data(), text.size());
    JumpToEnd(window, s);
    if (first) MessageBox(window, text.c_str(), "Spice Console", MB_OK | MB_ICONEXCLAMATION);
  }
}

// Overwriting needs no room except at the end, where the terminator must move as well. In "ab"
// with the caret at 1, X gives "aXb" when inserting and "aX" when overwriting. A full line ignores
// further insertions.
void Type(SpiceConsoleState& s, char c) {
  const int length = CommandLength(s);
  if (s.insertMode || s.caret == length) {
    if (length >= kSpiceCommandLimit) return;
    std::memmove(s.command + s.caret + 1, s.command + s.caret, length - s.caret + 1);
  }
  s.command[s.caret] = c;
  ++s.caret;
}

void OnChar(HWND window, SpiceConsoleState& s, WPARAM code) {
  if (code == 8) {
    if (s.caret > 0) {
      // Moves the rest, terminator included, one place left over the deleted character.
      std::memmove(s.command + s.caret - 1, s.command + s.caret, CommandLength(s) - s.caret + 1);
      --s.caret;
    }
  } else if (code == 13 || code == 10) {
    Enter(window, s);
  } else if (code >= 32) {
    // Other control characters (Escape, Tab, Ctrl+letters) are not text.
    Type(s, static_cast<char>(code));
  }
  InvalidateRect(window, nullptr, FALSE);
}

void OnDestroy(HWND window, SpiceConsoleState* s) {
  // The console goes with the program: a simulation it started does not
  // outlive it, nor hold up the program's end (the halt waits a second at most).
  if (SpiceEntries.ExecuteCommand) SpiceEntries.ExecuteCommand("bg_halt");
  if (s->font) DeleteObject(s->font);
  // Cleared before the delete, so that messages still to come, such as WM_NCDESTROY, find no state
  // and go to the default procedure.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  delete s;
}

}  // namespace

std::string SpiceConsolePrompt(const SpiceConsoleState& state) {
  char prompt[32];
  std::snprintf(prompt, sizeof prompt, "Spice %d>", state.promptNumber);
  return prompt;
}

SpiceConsoleState* SpiceConsoleOf(HWND window) {
  return window ? reinterpret_cast<SpiceConsoleState*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

// Splits at line feeds and keeps empty lines: "a\n\nb" adds three lines. A final line feed adds no
// empty line, and text without one still ends its line, so the next call starts a new one.
void AddSpiceConsoleText(HWND window, const char* text) {
  SpiceConsoleState* s = SpiceConsoleOf(window);
  if (!s || !text || !*text) return;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == '\n') {
      AppendLine(*s, start, static_cast<size_t>(p - start));
      start = p + 1;
    } else if (*p == '\0') {
      if (p != start) AppendLine(*s, start, static_cast<size_t>(p - start));
      break;
    }
  }
  JumpToEnd(window, *s);
}

ATOM RegisterSpiceConsoleClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // The redraw styles repaint the whole window on a size change; OnSize itself does not invalidate
  // it.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &SpiceConsoleWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "SPICECONSOLECLASS";
  return RegisterClassExA(&wc);
}

LRESULT CALLBACK SpiceConsoleWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the lookup, since this message creates the state that the others need.
  if (message == WM_CREATE) return OnCreate(window);
  SpiceConsoleState* s = SpiceConsoleOf(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      OnSize(*s, window);
      return 0;
    case kSpiceConsoleAddText:
      AddSpiceConsoleText(window, reinterpret_cast<const char*>(lParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      Paint(window, *s, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(window, *s, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so reporting the background as erased avoids
      // flicker.
      return 1;
    case WM_KEYDOWN:
      return OnKeyDown(window, *s, wParam);
    case WM_CHAR:
      OnChar(window, *s, wParam);
      return 0;
    case WM_VSCROLL:
      Scroll(window, *s, wParam, lParam);
      return 0;
    case kPaneFitSizeMessage:
      if (!lParam) return 0;
      *reinterpret_cast<SIZE*>(lParam) = SpiceConsoleFitSize(*s);
      return 1;
    case WM_MOUSEWHEEL:
      // One line per wheel message, whatever the size of the turn; only its sign counts.
      SendMessageA(window, WM_VSCROLL, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    case WM_LBUTTONDOWN:
      // A click in the console is where the user means to type.
      SetFocus(window);
      return 0;
    case WM_SETFOCUS:
      MakeCaret(window, *s);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      // The caret is gone, so the flag must say so; MakeCaret sets it again when the focus
      // returns.
      s->caretShown = 0;
      return 0;
    case WM_DESTROY:
      OnDestroy(window, s);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
