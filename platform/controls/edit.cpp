// The EDIT control: single-line and multi-line text with a selection, the
// caret, keyboard editing, a text limit, read-only fields, number-only
// fields, and EN_CHANGE/EN_UPDATE/EN_SETFOCUS/EN_KILLFOCUS/EN_MAXTEXT.
// Lines of a multi-line field are separated by "\r\n".
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/controls/control_common.h"
#include "platform/scroll.h"
#include "platform/text_case.h"

namespace pl3::controls {

namespace {

// State of one edit window, owned by its window record. Every offset is a byte index into text,
// and anchor and caret must stay within 0 and text.size(), because the drawing and measuring code
// cuts substrings with them.
struct EditState : user::WindowState {
  std::string text;
  // The anchor stays put while the caret moves, so it may lie on either side; code that needs a
  // range takes the min and max of the two.
  int anchor = 0;  // selection: anchor and caret, in characters
  int caret = 0;
  // Applied by ReplaceSelection only; text set through WM_SETTEXT may be longer.
  size_t limit = 30000;
  bool modified = false;
  bool focused = false;
  bool tracking = false;
  int scrollX = 0;     // single-line: first pixel shown
  int firstLine = 0;   // multi-line: first line shown
  bool scrollBar = false;  // multi-line made with WS_VSCROLL: the bar shows while lines overflow
  char password = 0;
  HFONT font = nullptr;
  // The whole text as it was before the last edit; undo swaps it with the current text.
  std::string undoText;
  bool canUndo = false;
};

// Gives null for an unknown window, for one whose state is not made yet and for one with another
// kind of state, so callers test the result.
EditState* StateOf(HWND hwnd) {
  user::WindowRecord* w = user::Find(hwnd);
  return w ? dynamic_cast<EditState*>(w->state.get()) : nullptr;
}

// The style is read from the window each time, so a change made by EM_SETREADONLY counts at once.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
bool Multi(HWND hwnd) { return StyleOf(hwnd) & ES_MULTILINE; }

// Line starts of the text (multi-line), each line ending before "\r\n".
std::vector<int> LineStarts(const std::string& t) {
  // There is at least one line, even in an empty text. "ab\r\ncd" gives {0, 4}, and "ab\r\n" gives
  // the same, with an empty second line.
  std::vector<int> starts{0};
  // Writing the bound as i + 1 < size avoids the unsigned wrap that size - 1 would suffer on an
  // empty text.
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(static_cast<int>(i + 2));
  return starts;
}

int LineOf(const std::vector<int>& starts, int pos) {
  int line = 0;
  for (size_t i = 0; i < starts.size(); ++i)
    if (starts[i] <= pos) line = static_cast<int>(i);
  return line;
}

int LineEnd(const std::string& t, const std::vector<int>& starts, int line) {
  if (line + 1 < static_cast<int>(starts.size())) return starts[static_cast<size_t>(line + 1)] - 2;
  return static_cast<int>(t.size());
}

// Measuring and painting both go through this masked form, so the caret and the highlight line up
// with the password characters drawn. The range must satisfy from <= to and lie within the text.
std::string Shown(const EditState& st, int from, int to) {
  std::string s = st.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  if (st.password) std::fill(s.begin(), s.end(), st.password);
  return s;
}

int TextWidth(HDC dc, const std::string& s) {
  SIZE ext{};
  if (!s.empty()) GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &ext);
  return ext.cx;
}

// Measures with the same font that Paint uses. The caller must release a non-null DC with
// ReleaseDC.
HDC MeasureDC(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  if (dc) SelectObject(dc, ControlFont(hwnd));
  return dc;
}

int LineHeight(HWND hwnd) { return FontHeight(hwnd); }

// Client position of the caret; dc must already hold the control's font. The extra pixel matches
// the left margin in Paint, and y is counted from the first line shown.
POINT CaretPoint(HWND hwnd, EditState& st, HDC dc) {
  std::vector<int> starts = LineStarts(st.text);
  int line = Multi(hwnd) ? LineOf(starts, st.caret) : 0;
  int start = Multi(hwnd) ? starts[static_cast<size_t>(line)] : 0;
  int x = TextWidth(dc, Shown(st, start, st.caret));
  int h = LineHeight(hwnd);
  if (Multi(hwnd)) return POINT{x + 1, (line - st.firstLine) * h};
  return POINT{x - st.scrollX + 1, 0};
}

int VisibleLines(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The inner max prevents a division by zero; the outer one keeps a page of at least one line in
  // a very low field.
  return std::max(1, static_cast<int>(rc.bottom - rc.top) / std::max(1, LineHeight(hwnd)));
}

// The vertical bar of a multi-line field: a position per line, a page of
// the lines that fit.
void SyncScrollBar(HWND hwnd, const EditState& st) {
  if (!st.scrollBar) return;
  int lines = static_cast<int>(LineStarts(st.text).size());
  // A scroll bar's last position is its maximum less the page plus one: 10 lines with 4 visible
  // give 9 - 4 + 1 = 6, the same end that ScrollToLine clamps to.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, lines - 1),
                static_cast<UINT>(VisibleLines(hwnd)), st.firstLine, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// A multi-line field's first shown line, kept where the last page of lines still fills the field.
void ScrollToLine(HWND hwnd, EditState& st, int line) {
  const int lines = static_cast<int>(LineStarts(st.text).size());
  // With 10 lines and 4 visible the first line stays within 0 and 6; when all the lines fit it is
  // 0. Callers can therefore pass targets outside the text.
  line = std::clamp(line, 0, std::max(0, lines - VisibleLines(hwnd)));
  if (line == st.firstLine) return;
  st.firstLine = line;
  SyncScrollBar(hwnd, st);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls just far enough to show the caret, then moves the system caret there. Call it after
// changing the text or the caret; repainting is left to the caller.
void KeepCaretVisible(HWND hwnd, EditState& st) {
  HDC dc = MeasureDC(hwnd);
  if (!dc) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (Multi(hwnd)) {
    int visible = VisibleLines(hwnd);
    int line = LineOf(LineStarts(st.text), st.caret);
    if (line < st.firstLine) st.firstLine = line;
    if (line >= st.firstLine + visible) st.firstLine = line - visible + 1;
    SyncScrollBar(hwnd, st);
  } else {
    int x = TextWidth(dc, Shown(st, 0, st.caret));
    int width = rc.right - rc.left - 2;
    // Brings the caret to the right edge: at x 150 in a width of 98, scrollX becomes 52.
    if (x - st.scrollX > width) st.scrollX = x - width;
    if (x < st.scrollX) st.scrollX = x;
    if (st.scrollX < 0) st.scrollX = 0;
  }
  // The system caret is shared by the thread's windows, so it is moved only while this field has
  // the focus.
  if (st.focused) {
    POINT p = CaretPoint(hwnd, st, dc);
    SetCaretPos(p.x, p.y);
  }
  ReleaseDC(hwnd, dc);
}

int IndexFromPoint(HWND hwnd, EditState& st, POINT pt) {
  HDC dc = MeasureDC(hwnd);
  if (!dc) return 0;
  std::vector<int> starts = LineStarts(st.text);
  int line = 0;
  if (Multi(hwnd)) {
    int h = std::max(1, LineHeight(hwnd));
    // The clamp matters during a captured drag, when y can lie above or below the field and name a
    // line that does not exist.
    line = std::clamp(st.firstLine + pt.y / h, 0, static_cast<int>(starts.size()) - 1);
  }
  int start = Multi(hwnd) ? starts[static_cast<size_t>(line)] : 0;
  int end = Multi(hwnd) ? LineEnd(st.text, starts, line) : static_cast<int>(st.text.size());
  int x = pt.x + (Multi(hwnd) ? 0 : st.scrollX);
  int best = start;
  for (int i = start; i <= end; ++i) {
    int w = TextWidth(dc, Shown(st, start, i));
    int next = i < end ? TextWidth(dc, Shown(st, start, i + 1)) : w;
    best = i;
    // A click before the middle of a character goes in front of it, otherwise behind. With
    // characters 8 wide, x = 11 is left of the middle of the second one (12), giving index 1,
    // while x = 13 gives 2. Past the last character the loop runs out with best at end.
    if (x < (w + next) / 2) break;
  }
  ReleaseDC(hwnd, dc);
  return best;
}

// Common end of an edit. State, caret and repaint are settled before the parent hears of it,
// because its handler may read the text or destroy the window; hence the IsWindow test between the
// two notifications, and callers need the same test afterwards.
void Changed(HWND hwnd, EditState& st) {
  st.modified = true;
  KeepCaretVisible(hwnd, st);
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, EN_UPDATE);
  if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert`, honouring the limit and the style's
// case and digit rules. Returns false when nothing could be inserted.
bool ReplaceSelection(HWND hwnd, EditState& st, std::string insert, bool notify) {
  DWORD style = StyleOf(hwnd);
  if (style & ES_UPPERCASE) insert = UpperCopy(insert);
  if (style & ES_LOWERCASE) insert = LowerCopy(insert);
  if (!(style & ES_MULTILINE)) {
    // A single-line field keeps only the first line.
    size_t cut = insert.find_first_of("\r\n");
    if (cut != std::string::npos) insert.resize(cut);
  }
  // Bounds of the selected range, which the insertion replaces; they are equal when nothing is
  // selected.
  int a = std::min(st.anchor, st.caret), b = std::max(st.anchor, st.caret);
  // The selected bytes count as free: limit 10, length 8 and 3 selected leave 10 - 5 = 5.
  // Comparing first avoids an unsigned wrap when the text is already over the limit, and gives 0.
  size_t room = st.limit > st.text.size() - static_cast<size_t>(b - a) ? st.limit - (st.text.size() - static_cast<size_t>(b - a)) : 0;
  bool clipped = insert.size() > room;
  if (clipped) insert.resize(room);
  // Nothing to insert and nothing to delete, so the undo text and modified flag stay untouched. An
  // empty insert with a selection goes on, and that is how deletion works.
  if (insert.empty() && a == b) {
    if (clipped) Notify(hwnd, EN_MAXTEXT);
    return false;
  }
  // Must be taken before the replacement, as undo restores the complete earlier text.
  st.undoText = st.text;
  st.canUndo = true;
  st.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
  st.anchor = st.caret = a + static_cast<int>(insert.size());
  if (notify) Changed(hwnd, st);
  // Changed has already called the parent, so the window may no longer exist.
  if (clipped && IsWindow(hwnd)) Notify(hwnd, EN_MAXTEXT);
  return true;
}

// Both ends are clamped but not ordered, which keeps the direction of the selection for later
// extension. The repaint is needed because Paint draws the highlight.
void SetSelection(HWND hwnd, EditState& st, int anchor, int caret) {
  int n = static_cast<int>(st.text.size());
  st.anchor = std::clamp(anchor, 0, n);
  st.caret = std::clamp(caret, 0, n);
  KeepCaretVisible(hwnd, st);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, HDC dc) {
  EditState* st = StateOf(hwnd);
  if (!st) return;
  bool readOnly = StyleOf(hwnd) & ES_READONLY;
  // A read-only or disabled field asks for the colours of static text, so the parent gets a
  // different message for it.
  HBRUSH brush = PrepareDC(hwnd, dc, (readOnly || !IsWindowEnabled(hwnd)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, brush);
  SetBkMode(dc, TRANSPARENT);
  // Comes after PrepareDC so that grey replaces whatever text colour the parent chose.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  int h = LineHeight(hwnd);
  // A single-line field is treated as one line from 0 to the end of the text, so the same loop
  // serves both kinds.
  std::vector<int> starts = Multi(hwnd) ? LineStarts(st->text) : std::vector<int>{0};
  int a = std::min(st->anchor, st->caret), b = std::max(st->anchor, st->caret);
  bool showSel = st->focused || (StyleOf(hwnd) & ES_NOHIDESEL);
  for (size_t i = static_cast<size_t>(Multi(hwnd) ? st->firstLine : 0); i < starts.size(); ++i) {
    int y = (static_cast<int>(i) - (Multi(hwnd) ? st->firstLine : 0)) * h;
    if (y >= rc.bottom) break;
    int start = starts[i];
    int end = Multi(hwnd) ? LineEnd(st->text, starts, static_cast<int>(i)) : static_cast<int>(st->text.size());
    int x0 = 1 - (Multi(hwnd) ? 0 : st->scrollX);
    std::string line = Shown(*st, start, end);
    TextOutA(dc, x0, y, line.c_str(), static_cast<int>(line.size()));
    // The part of the selection on this line: a selection of 1 to 5 on a line from 4 to 6 gives 4
    // to 5. When they do not meet, s is not below e and nothing is highlighted.
    int s = std::max(a, start), e = std::min(b, end);
    if (showSel && s < e) {
      RECT sel{x0 + TextWidth(dc, Shown(*st, start, s)), y, x0 + TextWidth(dc, Shown(*st, start, e)), y + h};
      // Inverting works on pixels already drawn, so it has to follow TextOutA.
      InvertRect(dc, &sel);
    }
  }
}

// The clipboard: the selection goes out as CF_TEXT; a password field never
// gives its text away.
void CopySelection(HWND hwnd, const EditState& st) {
  int a = std::min(st.anchor, st.caret), b = std::max(st.anchor, st.caret);
  if (st.password || a == b) return;
  std::string text = st.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
  // The clipboard needs a movable block, and CF_TEXT a terminating null, hence the extra byte.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block) return;
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  // Once SetClipboardData succeeds the system owns the block; it is freed here only on failure.
  if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  CloseClipboard();
}

void CutSelection(HWND hwnd, EditState& st) {
  // A password is refused here as well, because CopySelection would copy nothing and the text
  // would then be deleted without reaching the clipboard.
  if ((StyleOf(hwnd) & ES_READONLY) || st.password || st.anchor == st.caret) return;
  CopySelection(hwnd, st);
  ReplaceSelection(hwnd, st, "", true);
}

void Paste(HWND hwnd, EditState& st) {
  if ((StyleOf(hwnd) & ES_READONLY) || !OpenClipboard(hwnd)) return;
  std::string text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
      // The block's size bounds the length in case the data has no terminator. The text is copied
      // out because the block belongs to the clipboard.
      text.assign(bytes, strnlen(bytes, GlobalSize(block)));
      GlobalUnlock(block);
    }
  }
  // Closed before the text is inserted, since insertion notifies the parent, whose handler may
  // want to open the clipboard itself.
  CloseClipboard();
  if (!text.empty()) ReplaceSelection(hwnd, st, text, true);
}

// Extending leaves the anchor in place; otherwise both ends go to the new position and the
// selection is gone.
void MoveCaret(HWND hwnd, EditState& st, int to, bool extend) {
  SetSelection(hwnd, st, extend ? st.anchor : to, to);
}

void KeyDown(HWND hwnd, EditState& st, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool readOnly = StyleOf(hwnd) & ES_READONLY;
  int n = static_cast<int>(st.text.size());
  std::vector<int> starts = LineStarts(st.text);
  int line = Multi(hwnd) ? LineOf(starts, st.caret) : 0;
  switch (vk) {
    case VK_LEFT: {
      int to = st.caret;
      // Without Shift, an arrow key first collapses a selection to its end on that side and moves
      // no further. Otherwise "\r\n" is crossed in one step: in "ab\r\ncd", Left from 4 goes to 2
      // and Right from 2 to 4.
      if (!shift && st.anchor != st.caret) to = std::min(st.anchor, st.caret);
      else if (to > 0) to -= (to >= 2 && st.text[static_cast<size_t>(to - 1)] == '\n' && st.text[static_cast<size_t>(to - 2)] == '\r') ? 2 : 1;
      MoveCaret(hwnd, st, to, shift);
      break;
    }
    case VK_RIGHT: {
      int to = st.caret;
      if (!shift && st.anchor != st.caret) to = std::max(st.anchor, st.caret);
      else if (to < n) to += (st.text[static_cast<size_t>(to)] == '\r' && to + 1 < n && st.text[static_cast<size_t>(to + 1)] == '\n') ? 2 : 1;
      MoveCaret(hwnd, st, to, shift);
      break;
    }
    case VK_HOME: MoveCaret(hwnd, st, ctrl || !Multi(hwnd) ? 0 : starts[static_cast<size_t>(line)], shift); break;
    case VK_END: MoveCaret(hwnd, st, ctrl || !Multi(hwnd) ? n : LineEnd(st.text, starts, line), shift); break;
    case VK_UP:
    case VK_DOWN:
      if (Multi(hwnd)) {
        int target = line + (vk == VK_UP ? -1 : 1);
        if (target >= 0 && target < static_cast<int>(starts.size())) {
          int col = st.caret - starts[static_cast<size_t>(line)];
          // The column is counted in characters and cut to the target line: from column 5, a line
          // of 2 characters puts the caret at its end. The earlier column is not remembered.
          int to = std::min(starts[static_cast<size_t>(target)] + col, LineEnd(st.text, starts, target));
          MoveCaret(hwnd, st, to, shift);
        }
      }
      break;
    case VK_INSERT:
      if (ctrl) CopySelection(hwnd, st);
      else if (shift) Paste(hwnd, st);
      break;
    case VK_DELETE:
      // Shift+Delete is tested before the read-only check, as CutSelection makes that check
      // itself.
      if (shift) {
        CutSelection(hwnd, st);
        break;
      }
      if (readOnly) break;
      if (st.anchor == st.caret && st.caret < n) {
        // Selects the character after the caret so that ReplaceSelection deletes it. At caret 2 of
        // "ab\r\ncd" the anchor goes to 4, removing the whole line break. At the end of the text
        // nothing is selected and nothing happens.
        st.anchor = st.caret + ((st.text[static_cast<size_t>(st.caret)] == '\r' && st.caret + 1 < n) ? 2 : 1);
      }
      ReplaceSelection(hwnd, st, "", true);
      break;
    default: break;
  }
}

void Char(HWND hwnd, EditState& st, WPARAM ch) {
  DWORD style = StyleOf(hwnd);
  // These control codes come before the read-only test so that selecting all and copying still
  // work there; Paste and CutSelection refuse by themselves.
  switch (ch) {
    case 1:  // Ctrl+A
      SetSelection(hwnd, st, 0, static_cast<int>(st.text.size()));
      return;
    case 3: CopySelection(hwnd, st); return;  // Ctrl+C
    case 22: Paste(hwnd, st); return;         // Ctrl+V
    case 24: CutSelection(hwnd, st); return;  // Ctrl+X
    default: break;
  }
  if (style & ES_READONLY) return;
  if (ch == '\b') {
    if (st.anchor == st.caret && st.caret > 0) {
      // A line break goes as a whole: backspace at 4 in "ab\r\ncd" sets the anchor to 2.
      int back = (st.caret >= 2 && st.text[static_cast<size_t>(st.caret - 1)] == '\n') ? 2 : 1;
      st.anchor = st.caret - back;
    }
    ReplaceSelection(hwnd, st, "", true);
    return;
  }
  if (ch == '\r') {
    if ((style & ES_MULTILINE)) ReplaceSelection(hwnd, st, "\r\n", true);
    return;
  }
  // Drops the remaining control codes, Tab among them, and leaves a value within the range that
  // isdigit accepts.
  if (ch < 32 || ch > 255) return;
  if ((style & ES_NUMBER) && !std::isdigit(static_cast<int>(ch))) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(hwnd, st, std::string(1, static_cast<char>(ch)), true);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_NCCREATE has stored the state, so the cases below test it before use.
  EditState* st = StateOf(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      if (user::WindowRecord* w = user::Find(hwnd)) {
        auto s = std::make_unique<EditState>();
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // The window name may be an integer resource id instead of a pointer, which must not be
        // read as text. The initial text sends no notifications.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = cs->lpszName;
        if (cs && (cs->style & ES_PASSWORD)) s->password = '*';
        s->scrollBar = cs && (cs->style & ES_MULTILINE) && (cs->style & WS_VSCROLL);
        w->state = std::move(s);
      }
      return TRUE;
    }
    case WM_PAINT: return PaintControl(hwnd, &Paint);
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      // A new height changes how many lines fit, and so the bar's page.
      if (st) SyncScrollBar(hwnd, *st);
      return 0;
    case EM_GETFIRSTVISIBLELINE: return st && Multi(hwnd) ? st->firstLine : 0;
    case WM_VSCROLL: {
      if (!st || !Multi(hwnd)) return 0;
      int lines = static_cast<int>(LineStarts(st->text).size()), page = VisibleLines(hwnd);
      int to = st->firstLine;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --to; break;
        case SB_LINEDOWN: ++to; break;
        case SB_PAGEUP: to -= page; break;
        case SB_PAGEDOWN: to += page; break;
        case SB_TOP: to = 0; break;
        // One past the last line on purpose; ScrollToLine clamps it to the last full page.
        case SB_BOTTOM: to = lines; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          // The position in the message has only 16 bits, so the full one is fetched from the bar.
          SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
          GetScrollInfo(hwnd, SB_VERT, &si);
          to = si.nTrackPos;
          break;
        }
        default: return 0;
      }
      ScrollToLine(hwnd, *st, to);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // A multi-line field scrolls its lines; a one-line field has none, and
      // its parent may scroll instead.
      if (!st || !Multi(hwnd)) return DefWindowProcA(hwnd, message, wParam, lParam);
      ScrollToLine(hwnd, *st, st->firstLine + WheelLines(wParam));
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(hwnd)) code |= DLGC_WANTALLKEYS;
      auto* msg = reinterpret_cast<MSG*>(lParam);
      // Gives Escape, Tab and, without ES_WANTRETURN, Enter back to the dialog, which would
      // otherwise lose its cancel, tab order and default button while this field has the focus.
      if (Multi(hwnd) && msg && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB || (msg->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN))))
        code &= ~DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT:
      if (!st) return FALSE;
      st->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      if (!Multi(hwnd)) {
        size_t cut = st->text.find_first_of("\r\n");
        if (cut != std::string::npos) st->text.resize(cut);
      }
      // Offsets into the old text may lie beyond the new one, so they are reset before anything
      // measures. Undo is dropped as well.
      st->anchor = st->caret = 0;
      st->scrollX = 0;
      st->firstLine = 0;
      st->modified = false;
      st->canUndo = false;
      KeepCaretVisible(hwnd, *st);
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_UPDATE);
      if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      if (!st || !buf || wParam == 0) return 0;
      // wParam counts the terminator: a size of 5 takes 4 characters and a null, and returns 4.
      // The zero test above keeps the subtraction from wrapping.
      size_t n = std::min(st->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(buf, st->text.data(), n);
      buf[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return st ? static_cast<LRESULT>(st->text.size()) : 0;
    case WM_SETFONT:
      if (st) st->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_SETFOCUS:
      if (!st) return 0;
      // Set first, because KeepCaretVisible places the caret only in a focused field. A new caret
      // starts hidden and is shown once it is in place.
      st->focused = true;
      CreateCaret(hwnd, nullptr, 1, LineHeight(hwnd));
      KeepCaretVisible(hwnd, *st);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (!st) return 0;
      st->focused = false;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
      if (!st) return 0;
      SetFocus(hwnd);
      // Changing the focus runs notification handlers in the parent, which may have destroyed this
      // window and its state.
      if (!IsWindow(hwnd)) return 0;
      {
        int i = IndexFromPoint(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        SetSelection(hwnd, *st, (wParam & MK_SHIFT) ? st->anchor : i, i);
      }
      st->tracking = true;
      // Capture keeps mouse moves coming when a drag leaves the field, until the button is
      // released.
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (st && st->tracking)
        SetSelection(hwnd, *st, st->anchor, IndexFromPoint(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_LBUTTONUP:
      if (st && st->tracking) {
        st->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (st) SetSelection(hwnd, *st, 0, static_cast<int>(st->text.size()));
      return 0;
    case WM_KEYDOWN:
      if (st) KeyDown(hwnd, *st, wParam);
      return 0;
    case WM_CHAR:
      if (st) Char(hwnd, *st, wParam);
      return 0;
    case EM_GETSEL: {
      if (!st) return 0;
      int a = std::min(st->anchor, st->caret), b = std::max(st->anchor, st->caret);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
      // The packed result holds 16 bits for each end; larger offsets come through whole only by
      // the two pointers.
      return MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
    }
    case EM_SETSEL: {
      if (!st) return 0;
      int n = static_cast<int>(st->text.size());
      auto a = static_cast<int>(static_cast<std::intptr_t>(wParam)), b = static_cast<int>(lParam);
      if (a < 0) {
        SetSelection(hwnd, *st, st->caret, st->caret);  // -1 removes the selection
        return 0;
      }
      // A negative end means the end of the text, so 0 and -1 select everything, with the caret at
      // the end.
      if (b < 0 || b > n) b = n;
      SetSelection(hwnd, *st, a, b);
      return 0;
    }
    case EM_REPLACESEL:
      // A program may replace text in a read-only field too; only user editing, WM_CUT, WM_PASTE
      // and WM_CLEAR check the style.
      if (st) ReplaceSelection(hwnd, *st, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", true);
      return 0;
    case EM_GETMODIFY: return st && st->modified;
    case EM_SETMODIFY:
      if (st) st->modified = wParam != 0;
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer is kept, but then has no room to
      // grow.
      if (st) st->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT: return st ? static_cast<LRESULT>(st->limit) : 0;
    case EM_SETREADONLY: {
      DWORD style = StyleOf(hwnd);
      SetWindowLongPtrA(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      if (st) st->password = static_cast<char>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETLINECOUNT: return st ? static_cast<LRESULT>(Multi(hwnd) ? LineStarts(st->text).size() : 1) : 1;
    case EM_LINEINDEX: {
      if (!st) return -1;
      std::vector<int> starts = LineStarts(st->text);
      auto line = static_cast<int>(static_cast<std::intptr_t>(wParam));
      // A negative line means the line with the caret; a line past the last gives -1.
      if (line < 0) line = LineOf(starts, st->caret);
      return line < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(line)] : -1;
    }
    case EM_LINEFROMCHAR: {
      if (!st) return 0;
      auto pos = static_cast<int>(static_cast<std::intptr_t>(wParam));
      return LineOf(LineStarts(st->text), pos < 0 ? st->caret : pos);
    }
    case EM_LINELENGTH: {
      if (!st) return 0;
      std::vector<int> starts = LineStarts(st->text);
      auto pos = static_cast<int>(static_cast<std::intptr_t>(wParam));
      int line = LineOf(starts, pos < 0 ? st->caret : pos);
      // Leaves out the line break: in "ab\r\ncd", position 1 gives 2 - 0 = 2.
      return LineEnd(st->text, starts, line) - starts[static_cast<size_t>(line)];
    }
    case EM_GETLINE: {
      if (!st || !lParam) return 0;
      std::vector<int> starts = LineStarts(st->text);
      auto line = static_cast<int>(wParam);
      if (line < 0 || line >= static_cast<int>(starts.size())) return 0;
      auto* buf = reinterpret_cast<char*>(lParam);
      WORD room;
      std::memcpy(&room, buf, sizeof room);  // the first word holds the buffer size
      int start = starts[static_cast<size_t>(line)];
      // The size word lies where the text goes, so it is read before the copy. No terminator is
      // added; the caller relies on the returned length.
      int len = std::min<int>(LineEnd(st->text, starts, line) - start, room);
      std::memcpy(buf, st->text.data() + start, static_cast<size_t>(len));
      return len;
    }
    case EM_SCROLLCARET:
      if (st) KeepCaretVisible(hwnd, *st);
      return TRUE;
    case EM_CANUNDO: return st && st->canUndo;
    case EM_UNDO:
    case WM_UNDO:
      if (st && st->canUndo) {
        // Swapping keeps the undone text, so a second undo brings it back. The caret goes to the
        // end because the old offsets may not fit the restored text.
        std::swap(st->text, st->undoText);
        st->anchor = st->caret = static_cast<int>(st->text.size());
        Changed(hwnd, *st);
      }
      return TRUE;
    case EM_EMPTYUNDOBUFFER:
      if (st) st->canUndo = false;
      return 0;
    case WM_CLEAR:
      if (st && !(StyleOf(hwnd) & ES_READONLY)) ReplaceSelection(hwnd, *st, "", true);
      return 0;
    case WM_COPY:
      if (st) CopySelection(hwnd, *st);
      return 0;
    case WM_CUT:
      if (st) CutSelection(hwnd, *st);
      return 0;
    case WM_PASTE:
      if (st) Paste(hwnd, *st);
      return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterEditClass() {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and a double click could not
  // select the whole text.
  user::AddSystemClass(WC_EDIT, CS_DBLCLKS | CS_PARENTDC, &EditProc, 0, LoadCursorA(nullptr, IDC_IBEAM), nullptr);
}

}  // namespace pl3::controls
