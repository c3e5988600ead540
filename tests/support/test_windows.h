#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

// Loads the common controls and creates a hidden 400x300 top-level window
// of a fresh class named className, to parent the controls a test makes.
// Null when the class or window cannot be made.
HWND MakeTestParentWindow(const char* className);

// A shown 300x200 top-level window of the class (registered here with the
// procedure when it is not yet), holding the focus, its whole area to be
// painted: a frame whose paints and keys a test watches.
HWND MakeShownTestWindow(const char* className, LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM));

// A 32-bit top-down DIB section of width x height for a test to draw into;
// *bits points at its pixels, row by row. DeleteObject when done.
HBITMAP MakeTestDib(HDC dc, int width, int height, void** bits);

// A header control's column as the tests compare it.
struct TestHeaderColumn {
  std::string title;
  int width;
  bool operator==(const TestHeaderColumn&) const = default;
};
// The titles and widths of a header's columns, in header order; none for a
// null header.
std::vector<TestHeaderColumn> TestHeaderColumns(HWND header);

// The texts of a list box's items, in list order; none for a null list.
std::vector<std::string> TestListBoxTexts(HWND list);

// Pumps the user-interface thread's messages, as its loop does, until
// `done` holds or the wait's limit has passed (`ms` of real time on an idle
// machine, scaled as WaitLimit scales it); whether it held. For what another
// thread hands over (pl3::PostUiThreadCall).
bool PumpMessagesUntil(const std::function<bool()>& done, int ms = 10000);
