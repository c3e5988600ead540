// The list lines and size entries the object information tests and the
// benchmark build their windows from and read their lists back with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/size_table.h"
#include "platform/controls.h"
#include "platform/user.h"

namespace objectinfotest {

// Every line of a list box, in order.
inline std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::vector<char> text(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)) + 1);
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    lines.emplace_back(text.data());
  }
  return lines;
}

// A size entry in use, of the unit and values, named.
inline SizeEntry Entry(const char* name, std::uint8_t unit, std::int32_t v1, std::int32_t v2 = 0) {
  SizeEntry e{};
  e.flags = kSizeEntryOn;
  e.unit = unit;
  e.value1 = v1;
  e.value2 = v2;
  SetSizeEntryName(e, name);
  return e;
}

// A top-level window of a class of its own holding one list box `listId`,
// for FillObjectInfoList to fill without a dialog.
inline HWND MakeInfoListOwner(const char* className, int listId) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                               nullptr);
  CreateWindowA("LISTBOX", "", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, 0, 300, 200, owner,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(listId)), nullptr, nullptr);
  return owner;
}

}  // namespace objectinfotest
