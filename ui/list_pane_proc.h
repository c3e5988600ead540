// The window procedure of a pane that holds one owner-drawn list view of the
// active window's rows (the grids pane, the layers pane): its state made on
// WM_CREATE and kept in GWLP_USERDATA, rebuilt and repainted on the pane's own
// messages, Escape handed to the parent, focus passed to the list, the fit
// size answered. What differs between the panes is in the calls.
#pragma once
#include "app/pane_clients.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"
#include "ui/pane_fit.h"

struct CurrentWindowData;

template <typename State>
struct ListPaneCalls {
  UINT rebuildMessage;
  UINT repaintMessage;
  UINT escapeMessage;  // sent to the parent on Escape
  State* (*create)(HWND control);
  void (*rebuild)(HWND control, State& st, CurrentWindowData* window);
  LRESULT (*notify)(HWND control, State& st, const NMHDR& note);
  void (*drawRow)(State& st, const DRAWITEMSTRUCT& item);
  void (*place)(HWND control, const State& st);
  SIZE (*fit)(HWND control, const State& st);
  bool framed;  // the face drawn with a shadow frame round it
  void (*destroy)(HWND control, State* st);  // clears GWLP_USERDATA and frees the state
};

// The pane's face behind its list, in the button colour, framed or not.
inline void PaintListPaneFace(HWND control, bool framed) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  RECT client{};
  GetClientRect(control, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (framed) FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(control, &ps);
}

template <typename State>
LRESULT ListPaneProc(const ListPaneCalls<State>& calls, HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SetWindowLongPtr(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(calls.create(control)));
    return 0;
  }
  auto* st = reinterpret_cast<State*>(GetWindowLongPtr(control, GWLP_USERDATA));
  if (!st) return DefWindowProc(control, message, wParam, lParam);
  if (message == calls.rebuildMessage) {
    calls.rebuild(control, *st, reinterpret_cast<CurrentWindowData*>(lParam));
    return 0;
  }
  if (message == calls.repaintMessage) {
    if (st->list) InvalidateRect(st->list, nullptr, TRUE);
    return 0;
  }
  switch (message) {
    case WM_NOTIFY:
      return calls.notify(control, *st, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_DRAWITEM:
      calls.drawRow(*st, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(st->rowHeight);
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) SendMessage(GetParent(control), calls.escapeMessage, VK_ESCAPE, 0);
      return 0;
    case WM_SETFOCUS:
      if (st->list) SetFocus(st->list);
      return 0;
    case WM_SIZE:
      calls.place(control, *st);
      return 0;
    case kPaneFitSizeMessage:
      if (!lParam) return 0;
      *reinterpret_cast<SIZE*>(lParam) = calls.fit(control, *st);
      return 1;
    case WM_PAINT:
      PaintListPaneFace(control, calls.framed);
      return 0;
    case WM_DESTROY:
      calls.destroy(control, st);
      return 0;
    default:
      return DefWindowProc(control, message, wParam, lParam);
  }
}
