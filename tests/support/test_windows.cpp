/*
 * Makes windows and a bitmap for tests to act on, and reads controls back through window messages,
 * so that a test can compare plain vectors. The two readers ask for a count first, then fetch item
 * by item. PumpMessagesUntil runs the calling thread's messages between checks of a condition,
 * sleeping briefly each round.
 */
#include "tests/support/test_windows.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "tests/support/wait_limits.h"

HWND MakeTestParentWindow(const char* className) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
  if (!InitCommonControlsEx(&icc)) return nullptr;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = className;
  // A class name registers once, so a second call with the same name ends here with null.
  if (!RegisterClassA(&wc)) return nullptr;
  return CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
}

HWND MakeShownTestWindow(const char* className, LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM)) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);  // fails, harmlessly, for a class a test made before
  HWND window = CreateWindowExA(0, className, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
  SetFocus(window);
  InvalidateRect(window, nullptr, FALSE);
  return window;
}

HBITMAP MakeTestDib(HDC dc, int width, int height, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // Negative for rows from the top: pixel (x, y) is the 32-bit value at index y * width + x.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

std::vector<TestHeaderColumn> TestHeaderColumns(HWND header) {
  std::vector<TestHeaderColumn> out;
  const int n = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 0; i < n; ++i) {
    char text[64] = "";
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    out.push_back({text, item.cxy});
  }
  return out;
}

std::vector<std::string> TestListBoxTexts(HWND list) {
  std::vector<std::string> out;
  const auto n = list ? static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)) : 0;
  for (int i = 0; i < n; ++i) {
    const auto length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_GETTEXTLEN leaves out the terminating zero that LB_GETTEXT writes: "abc" counts 3 and
    // needs 4 bytes. A negative error result counts as 0.
    std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    // Drops the zero, which would make the text unequal to a plain "abc".
    text.resize(std::strlen(text.c_str()));
    out.push_back(std::move(text));
  }
  return out;
}

bool PumpMessagesUntil(const std::function<bool()>& done, int ms) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(pl3test::WaitLimit(std::chrono::milliseconds(ms)).count());
  for (;;) {
    pl3::PumpMessages();
    // Tested before the clock, so a condition the last pump fulfilled counts even past the limit.
    if (done()) return true;
    if (GetTickCount64() >= until) return false;
    Sleep(2);
  }
}
