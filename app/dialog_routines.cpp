/*
 * Collects helpers that dialogs share: log lines for a list, tab pages, header columns, coloured
 * item text, unit choice, list keys and message pumping. The tab functions work on one array of
 * entries ended by a null caption: CreateTabPages fills in the page windows, ShowTabPage shows the
 * one matching the selected tab, and ValidateTabPages asks the pages for consent. The others stand
 * alone and mostly wrap window messages.
 */
#include "app/dialog_routines.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core_utilities.h"
#include "store/filing_seams.h"
#include "edit/window_data.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/resources.h"

// Read by DrawListItemText in the program-colour mode, so it has to be set before such an item is
// drawn; it starts as black.
COLORREF ListItemTextColour = 0;

void AddImportLogLine(ProgressLogBlock* log, std::uint32_t tag, const char* format, ...) {
  if (!log || !log->list || !format) return;
  char text[2048];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts a long line and always terminates it.
  const int written = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // A formatting error still logs a line, but an empty one.
  if (written < 0) text[0] = '\0';
  auto* line = static_cast<ProgressLogLine*>(std::malloc(sizeof(ProgressLogLine)));
  if (!line) return;
  line->text = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  if (!line->text) {
    std::free(line);
    return;
  }
  std::strcpy(line->text, text);
  line->colour = tag;
  // The list receives a pointer to the record, not text, so it must be owner-drawn without
  // LBS_HASSTRINGS. Once added, the record and its separately allocated text have to be freed by
  // whoever removes the item.
  const LRESULT index = SendMessageA(log->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  if (index < 0) {
    // Not taken by the list: nobody else will free it.
    std::free(line->text);
    std::free(line);
    return;
  }
  // Selecting the new line also scrolls it into view, so the log follows its end.
  SendMessageA(log->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// ---- Tab pages --------------------------------------------------------------------

void GetChildWindowRect(HWND parent, HWND child, RECT* rect) {
  if (!rect) return;
  *rect = RECT{};
  if (!child) return;
  GetWindowRect(child, rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(rect), 2);
}

namespace {

// The tab control's display area in the dialog's client coordinates.
RECT TabDisplayArea(HWND dialog, HWND tab) {
  RECT area{};
  GetWindowRect(tab, &area);
  // FALSE asks for the display area that belongs to a given window rectangle. The rectangle is
  // still in screen coordinates here and is mapped to the dialog afterwards.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

HWND CreatePage(HWND dialog, const TabPageEntry& entry) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCE(entry.templateId), RT_DIALOG);
  if (!found) return nullptr;
  const auto* tpl = static_cast<const DialogTemplate*>(LockResource(LoadResource(nullptr, found)));
  if (!tpl) return nullptr;
  // The page is a modeless child of the dialog, and the entry's param reaches it as the lParam of
  // WM_INITDIALOG.
  return CreateDialogIndirectParamA(nullptr, tpl, dialog, entry.procedure, entry.param);
}

}  // namespace

// Returns the terminating entry, the one with the null caption, not the first page.
TabPageEntry* CreateTabPages(HWND dialog, int tabId, TabPageEntry* pages) {
  if (!pages) return nullptr;
  HWND tab = GetDlgItem(dialog, tabId);
  TabPageEntry* entry = pages;
  for (int index = 0; entry->caption; ++entry, ++index) {
    entry->page = nullptr;
    // Without a tab control the loop still runs on, so that stale page handles are cleared and the
    // terminator is reached.
    if (!tab) continue;
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*>(entry->caption);
    item.cchTextMax = static_cast<int>(std::strlen(entry->caption));
    // The tab item keeps the entry's address, so the array must live as long as the tab control.
    item.lParam = reinterpret_cast<LPARAM>(entry);
    SendMessageA(tab, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    entry->page = CreatePage(dialog, *entry);
    // The tab remains when its page cannot be made, which keeps tab indexes equal to array
    // indexes.
    if (!entry->page) continue;
    // Measured after the tab is inserted, because the row of tabs takes its height from the
    // display area.
    const RECT area = TabDisplayArea(dialog, tab);
    SetWindowPos(entry->page, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER);
  }
  ShowTabPage(dialog, tabId, pages);
  return entry;
}

void ShowTabPage(HWND dialog, int tabId, const TabPageEntry* pages) {
  if (!pages) return;
  const LRESULT selected = SendDlgItemMessageA(dialog, tabId, TCM_GETCURSEL, 0, 0);
  for (int index = 0; pages[index].caption; ++index)
    if (pages[index].page) ShowWindow(pages[index].page, index == selected ? SW_SHOW : SW_HIDE);
}

// Asks the pages in array order, hidden ones included, and stops at the first that answers 0,
// returning its index; -1 means that no page refused.
int ValidateTabPages(HWND, int, const TabPageEntry* pages) {
  if (!pages) return -1;
  for (int index = 0; pages[index].caption; ++index)
    if (!SendMessageA(pages[index].page, kValidateTabPage, 0, 0)) return index;
  return -1;
}

// ---- Header columns ---------------------------------------------------------------

int GetHeaderColumnWidth(HWND dialog, int headerId, int column) {
  HDITEM item{};
  item.mask = HDI_WIDTH;
  if (!SendDlgItemMessageA(dialog, headerId, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
    return 0;
  return item.cxy;
}

int InsertHeaderColumn(HWND dialog, int headerId, int position, const char* text, int width) {
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item.pszText = const_cast<char*>(text ? text : "");
  item.cchTextMax = static_cast<int>(std::strlen(item.pszText));
  item.cxy = width;
  item.fmt = HDF_STRING;
  return static_cast<int>(SendDlgItemMessageA(dialog, headerId, HDM_INSERTITEM, static_cast<WPARAM>(position),
                                              reinterpret_cast<LPARAM>(&item)));
}

// ---- List item text ---------------------------------------------------------------

void DrawListItemText(HDC dc, const char* text, RECT* rect, int sysColour, int mode, const COLORREF* colour,
                      UINT format) {
  if (!text) return;
  COLORREF wanted = 0;
  if (mode == kListTextProgramColour)
    wanted = ListItemTextColour;
  else if (mode == kListTextGivenColour)
    wanted = colour ? *colour : 0;
  else
    wanted = GetSysColor(sysColour);
  // The colour and background mode are put back afterwards because the device context belongs to
  // the caller.
  const COLORREF oldColour = SetTextColor(dc, wanted);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, -1, rect, format);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
}

// ---- Units ------------------------------------------------------------------------

void ChooseDisplayUnit(std::int32_t length, double* value, std::uint32_t* unit) {
  // Picks the unit whose "%g" text is shortest, an earlier one winning a tie. For 36576000 the
  // texts are 25.4 mm, 1000 thou, 2.54 cm and 1 inch, so the result is 1 with unit code 1.
  struct Choice {
    double factor;
    std::uint32_t unit;
  };
  static constexpr Choice kOrder[] = {{1440000.0, 2}, {36576.0, 0}, {14400000.0, 3}, {36576000.0, 1}};
  std::size_t best = 0;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%g", length / kOrder[i].factor);
    const std::size_t size = n < 0 ? sizeof text : static_cast<std::size_t>(n);
    if (i == 0 || size < bestLength) {
      best = i;
      bestLength = size;
    }
  }
  // The text, rounded to six significant digits, serves for the comparison; the value handed out
  // is unrounded.
  if (value) *value = length / kOrder[best].factor;
  if (unit) *unit = kOrder[best].unit;
}

// ---- Windows and lists ------------------------------------------------------------

CurrentWindowData* GetActiveChildWindowData() {
  if (!MDIClientWindow) return nullptr;
  HWND active = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  return active ? reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(active, GWLP_USERDATA)) : nullptr;
}

// Moves the selection for Home, End, Up and Down, stopping at the ends: with five items, Down on
// item 4 stays at 4. Other keys are passed on. The result -2 is the WM_VKEYTOITEM answer that the
// key was dealt with, so the list does nothing more itself.
LRESULT HandleListBoxKey(HWND list, int key, int toOwner, HWND owner) {
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  const auto current = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  int wanted = -1;
  switch (key) {
    case VK_END: wanted = count - 1; break;
    case VK_HOME: wanted = 0; break;
    case VK_UP: wanted = current > 0 ? current - 1 : 0; break;
    case VK_DOWN: wanted = current < 0 ? 0 : (current + 1 < count ? current + 1 : count - 1); break;
    default:
      if (toOwner)
        SendMessageA(owner, WM_COMMAND, MAKEWPARAM(kListKeyCommand, 0), static_cast<LPARAM>(key));
      else
        SendMessageA(GetParent(list), WM_CHARTOITEM,
                     MAKEWPARAM(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_CHAR), current < 0 ? 0 : current),
                     reinterpret_cast<LPARAM>(list));
      return -2;
  }
  // An empty list is left alone. LB_SETCURSEL sends no LBN_SELCHANGE, so the parent is not told of
  // the move.
  if (count > 0 && wanted >= 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(wanted), 0);
  return -2;
}

// Handlers run inside this call, so a caller in the middle of long work must expect windows and
// shared state to have changed when it returns.
void PumpWaitingMessages(HWND dialog) {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the program's own loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // A message the dialog has used, such as Tab, must not be dispatched a second time.
    if (dialog && IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
