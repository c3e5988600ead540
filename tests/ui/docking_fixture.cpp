/*
 * Builds a live host window for each docking test, with recording windows as the document client
 * and the pane clients. SetUp creates the panes but leaves them unarranged; a test calls
 * BuildDefault for the standard tree. Messages reach one process-wide journal through the shared
 * window procedure, so tests read it to see what the docking code sent.
 */
#include "tests/ui/docking_fixture.h"

namespace dockingtest {

namespace {

constexpr char kHostClass[] = "DockingTestHost";
constexpr char kClientClass[] = "DockingTestClient";

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages from 1024 up are answered with 0 and never reach the default procedure; lower ones
  // get normal window handling and leave no entry.
  if (message >= WM_USER) {
    Journal().push_back({window, message, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterOnce(const char* name) {
  WNDCLASSA wc{};
  // A class stays registered for the whole process, so later tests find it here and skip a second
  // registration, which would fail.
  if (GetClassInfoA(nullptr, name, &wc)) return;
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace

std::vector<Received>& Journal() {
  static std::vector<Received> journal;
  return journal;
}

void DockingHost::SetUp() {
  // The journal outlives each test. Clearing it before any window exists means messages recorded
  // during set-up remain in it.
  Journal().clear();
  RegisterOnce(kHostClass);
  RegisterOnce(kClientClass);
  RECT frame = area;
  // Grows the wanted client rectangle by the frame, so that the client area, not the outer window,
  // comes out at 1000 x 600.
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  host = CreateWindowExA(0, kHostClass, "host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 80,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  ShowWindow(host, SW_SHOW);
  // From here on area holds the client size the window really got, which BuildDefault lays out in.
  GetClientRect(host, &area);
  mdi = CreateWindowExA(0, kClientClass, "documents", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr, nullptr,
                        nullptr);
  Docking_RegisterClasses();
  Docking_CreateChannelBars(host);
  document = Docking_CreateDocumentArea(host, mdi);
  for (const auto& [id, caption] : kFramePanes) {
    HWND client = CreateWindowExA(0, kClientClass, caption, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr,
                                  nullptr, nullptr);
    Docking_CreateGenericPane(host, id, caption, client);
  }
}

void DockingHost::TearDown() {
  // TearDown also runs after a failed assertion in SetUp, when host may be null, and a test may
  // have destroyed the window itself.
  if (host && IsWindow(host)) DestroyWindow(host);
  Docking_Shutdown();
}

void DockingHost::BuildDefault() {
  // The tree is built from the inside out, since each splitter takes its two finished children.
  // Panes 8 and 10 exist but are not placed in it.
  DockingPane* consoles = Docking_CreateTabbedPane(host);
  Docking_AddToTabGroup(consoles, Pane(0));
  Docking_AddToTabGroup(consoles, Pane(1));
  DockingPane* s1 = Docking_CreateSplitter(host, 4, 150, document, consoles, 1);
  DockingPane* s2 = Docking_CreateSplitter(host, 2, 200, Pane(2), s1, 1);
  DockingPane* bin = Docking_CreateTabbedPane(host);
  Docking_AddToTabGroup(bin, Pane(3));
  Docking_AddToTabGroup(bin, Pane(4));
  Docking_AddToTabGroup(bin, Pane(5));
  DockingPane* s3 = Docking_CreateSplitter(host, 1, 230, Pane(6), bin, 1);
  Docking_SetRoot(Docking_CreateSplitter(host, 8, 260, s2, s3, 1));
  Docking_InitLayout(&area);
  Docking_SetDockArea(&area);
}

RECT DockingHost::InHost(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  // Treats the rectangle as two points, its top-left and bottom-right corners, and maps both from
  // screen to host client coordinates.
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace dockingtest
