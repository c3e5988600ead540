// A small window program for the end-to-end check under a real display: it
// opens a window, paints a blue square on white, and paints a red square
// where the user clicks; a press captures the mouse and its release is
// reported wherever it happens. An edit control reports its text, byte by
// byte in hex, whenever it changes, and every key press is reported with its
// virtual key in hex. The release of a right click warps the pointer to
// client (30, 30) and half a second later reports how many mouse moves
// arrived there. The release of a middle click says "warp waits", waits for
// the pointer to move and only then warps it to (30, 30), so that the move
// the desktop reports comes after the warp it preceded; half a second later
// it reports the moves that arrived elsewhere since and where the program's
// pointer is. File > Open shows the open dialog and reports the path chosen.
// "--quit-after MS" ends it on its own.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/leak_suppressions.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"

namespace {

POINT g_click{-1, -1};
bool g_countingWarp = false;
int g_warpMoves = 0;
bool g_countingStale = false;
int g_staleMoves = 0;
constexpr UINT_PTR kQuitTimer = 1;
constexpr UINT_PTR kWarpTimer = 2;
constexpr UINT_PTR kStaleTimer = 3;

// Warps the pointer to client (30, 30) and takes the move the warp queued at
// once, as a warp that must not look like a user's move is; counts the
// moves at that point.
int WarpToCorner(HWND hwnd) {
  POINT p{30, 30};
  ClientToScreen(hwnd, &p);
  SetCursorPos(p.x, p.y);
  int moves = 0;
  MSG move;
  while (PeekMessageA(&move, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
    if (GET_X_LPARAM(move.lParam) == 30 && GET_Y_LPARAM(move.lParam) == 30) moves++;
  return moves;
}

// The desktop's pointer moved from where it is now, waited for at most ten
// seconds: its motion is then queued before anything the program asks next.
void WaitForPointerToMove() {
  int x0 = 0, y0 = 0;
  SDL_GetGlobalMouseState(&x0, &y0);
  int x = x0, y = y0;
  for (int k = 0; k < 1000 && x == x0 && y == y0; ++k) {
    SDL_Delay(10);
    SDL_GetGlobalMouseState(&x, &y);
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &rc, white);
  RECT square{40, 40, 100, 100};
  FillRect(dc, &square, blue);
  if (g_click.x >= 0) {
    RECT mark{g_click.x - 10, g_click.y - 10, g_click.x + 10, g_click.y + 10};
    FillRect(dc, &mark, red);
  }
  DeleteObject(white);
  DeleteObject(blue);
  DeleteObject(red);
  EndPaint(hwnd, &ps);
}

// File > Open shows the open dialog (the real one on a display) and reports
// the chosen path, or "open cancelled".
void OpenFile(HWND owner) {
  char path[MAX_PATH] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "Designs\0*.P3P;*.P3L\0All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrDefExt = "p3p";
  if (GetOpenFileName(&ofn))
    std::printf("open %s\n", path);
  else
    std::printf("open cancelled\n");
  std::fflush(stdout);
}

LRESULT CALLBACK DemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      g_click = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      std::printf("click %ld %ld\n", static_cast<long>(g_click.x), static_cast<long>(g_click.y));
      std::fflush(stdout);
      InvalidateRect(hwnd, nullptr, FALSE);
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) {
        ReleaseCapture();
        std::printf("release %d %d\n", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        std::fflush(stdout);
      }
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) {
        char text[64];
        int n = GetWindowTextA(reinterpret_cast<HWND>(lParam), text, sizeof text);
        std::printf("edit");
        for (int i = 0; i < n; ++i) std::printf(" %02x", static_cast<unsigned char>(text[i]));
        std::printf("\n");
        std::fflush(stdout);
      } else if (HIWORD(wParam) == EN_SETFOCUS) {
        std::printf("edit focus\n");
        std::fflush(stdout);
      } else if (lParam == 0) {  // a menu command
        std::printf("command %u\n", static_cast<unsigned>(LOWORD(wParam)));
        std::fflush(stdout);
        if (LOWORD(wParam) == 101) OpenFile(hwnd);
      }
      return 0;
    case WM_RBUTTONUP:
      // Nothing more may come for the warp later.
      g_countingWarp = true;
      g_warpMoves = WarpToCorner(hwnd);
      SetTimer(hwnd, kWarpTimer, 500, nullptr);
      return 0;
    case WM_MBUTTONUP:
      std::printf("warp waits\n");
      std::fflush(stdout);
      WaitForPointerToMove();
      WarpToCorner(hwnd);
      g_countingStale = true;
      g_staleMoves = 0;
      SetTimer(hwnd, kStaleTimer, 500, nullptr);
      return 0;
    case WM_MOUSEMOVE: {
      const bool atCorner = GET_X_LPARAM(lParam) == 30 && GET_Y_LPARAM(lParam) == 30;
      if (g_countingWarp && atCorner) g_warpMoves++;
      if (g_countingStale && !atCorner) g_staleMoves++;
      return 0;
    }
    case WM_TIMER:
      if (wParam == kWarpTimer) {
        KillTimer(hwnd, kWarpTimer);
        g_countingWarp = false;
        std::printf("warp moves %d\n", g_warpMoves);
        std::fflush(stdout);
        return 0;
      }
      if (wParam == kStaleTimer) {
        KillTimer(hwnd, kStaleTimer);
        g_countingStale = false;
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(hwnd, &at);
        std::printf("after the warp %d moves elsewhere, pointer at %ld %ld\n", g_staleMoves, static_cast<long>(at.x),
                    static_cast<long>(at.y));
        std::fflush(stdout);
        return 0;
      }
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned quitAfter = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after") == 0) quitAfter = static_cast<unsigned>(std::atoi(argv[i + 1]));
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DemoProc;
  wc.lpszClassName = "PL3_DEMO";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  if (!RegisterClassA(&wc)) return 1;
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open...\tCtrl+O");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, 102, "E&xit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HWND hwnd = CreateWindowExA(0, "PL3_DEMO", "Pelmora Demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                              nullptr, bar, nullptr, nullptr);
  if (!hwnd) return 1;
  CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 120, 8, 180, 24, hwnd, reinterpret_cast<HMENU>(1),
                  nullptr, nullptr);
  std::printf("backend %s\n", pl3::ActiveBackendName());
  std::fflush(stdout);
  if (quitAfter) SetTimer(hwnd, kQuitTimer, quitAfter, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN) {
      std::printf("key %02x\n", static_cast<unsigned>(msg.wParam));
      std::fflush(stdout);
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
