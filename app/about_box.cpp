/*
 * Runs one dialog in two roles, a white splash page and an about box with scrolling credits, and
 * formats version, build date and date-time texts. Both dialog procedures begin in StartDialog,
 * which hangs a heap DialogState on the window and swaps the text controls for rectangles that
 * WM_PAINT draws into; WM_DESTROY frees that state. In the about box the credit table is expanded
 * once on opening, then timer ticks move the visible lines and ask for a repaint. Painting only
 * reads the state.
 */
#include "app/about_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core_utilities.h"
#include "app/settings_block.h"
#include "app/startup_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/system_info.h"
#include "platform/resource_images.h"
#include "platform/user.h"
#include "store/node_pool.h"

namespace {

constexpr int kVersionText = 3087;
constexpr int kSpareText1 = 3088;
constexpr int kDateText = 3089;
constexpr int kSpareText2 = 3090;
constexpr int kScrollArea = 3096;
constexpr int kMaxCreditLines = 255;
constexpr int kMaxScrollLines = 10;

// The credits. "PLUGINDATA" stands for the plug-in list, "RANDOM" and
// "ENDRANDOM" enclose lines shown in a new order each time, "ENDOFTEXT" ends.
const char* const kCredits[] = {
    "Pelmora 3",
    "",
    "Printed circuit boards and schematics",
    "",
    "Written by",
    "RANDOM",
    "The Pelmora design team",
    "The Pelmora test team",
    "The Pelmora library team",
    "ENDRANDOM",
    "",
    "PLUGINDATA",
    "This software uses the following libraries:",
    "",
    "zlib, (C) Jean-loup Gailly and Mark Adler",
    "Lua 5.1, (C) Lua.org, PUC-Rio",
    "FreeType, (C) The FreeType Project",
    "pugixml, (C) Arseny Kapoulkine",
    "SDL2, (C) Sam Lantinga",
    "libcurl, (C) Daniel Stenberg",
    "MariaDB Connector/C, (C) MariaDB Corporation",
    "Mesa OSMesa, (C) the Mesa authors",
    "ngspice, (C) the ngspice authors",
    "Clipper, (C) Angus Johnson",
    "libuuid, (C) Theodore Ts'o",
    "",
    "This software is based in part on the work of",
    "the Independent JPEG Group.",
    "",
    "This software uses the FreeImage open source",
    "image library. See http://freeimage.sourceforge.net",
    "for details. FreeImage is used under the FIPL,",
    "version 1.0.",
    "",
    "ENDOFTEXT",
};

struct ScrollLine {
  int top;
  int height;
  char text[256];
};

// Plain data, so the calloc in StartDialog gives a valid start: no lines, no credits, empty
// rectangles.
struct DialogState {
  char version[64];
  char buildDate[64];
  char spare1[4];
  char spare2[4];
  RECT rects[5];  // 3087, 3089, 3096, 3088, 3090
  char credits[kMaxCreditLines][255];
  int creditCount;
  // Ordered from top to bottom, newest last; the timer branch relies on this when it tests the
  // last entry for room.
  ScrollLine lines[kMaxScrollLines];
  int lineCount;
  int nextCredit;
  // Set once the end marker is queued; holds back new lines until the area has emptied.
  int endReached;
};

// The order fixes the indexes in DialogState::rects. Painting uses 0, 1 and 2 directly, so a
// reordering here would put texts in the wrong places.
constexpr int kTextIds[5] = {kVersionText, kDateText, kScrollArea, kSpareText1, kSpareText2};

// Null before WM_INITDIALOG has stored the state and again after FreeState, which is why painting
// and the credit timer test it.
DialogState* StateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// A negative height asks for character height, not cell height. At 96 dots per inch, 8 points give
// MulDiv(8, 96, 72) = 11, so -11. The caller owns the font and must select it out of its device
// context before deleting it.
HFONT MakeArial8(HWND dialog) {
  HDC dc = GetDC(dialog);
  const int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(dialog, dc);
  return CreateFontA(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

// Makes the state, the two texts, and takes the five text controls' places.
DialogState* StartDialog(HWND dialog) {
  auto* st = static_cast<DialogState*>(std::calloc(1, sizeof(DialogState)));
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(st));
  FormatProgramVersion(st->version, sizeof st->version);
  std::snprintf(st->buildDate, sizeof st->buildDate, "(%s)", GetBuildDateText());
  for (int i = 0; i < 5; ++i) {
    HWND control = GetDlgItem(dialog, kTextIds[i]);
    if (!control) continue;
    GetWindowRect(control, &st->rects[i]);
    // The RECT is passed as two points, turning screen coordinates into the client coordinates
    // that painting uses.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&st->rects[i]), 2);
    // Only its place is needed; left alive, the control would cover the text that WM_PAINT draws
    // there.
    DestroyWindow(control);
  }
  return st;
}

void PaintVersionLines(HDC dc, DialogState* st) {
  DrawTextA(dc, st->version, -1, &st->rects[0], DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  DrawTextA(dc, st->buildDate, -1, &st->rects[1], DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Measures with the font that WM_PAINT uses, so the line spacing matches what is drawn. An empty
// text gets a fixed height, which makes the blank lines in the credits.
int TextHeight(HWND dialog, const char* text) {
  if (!*text) return 10;
  HDC dc = GetDC(dialog);
  HFONT font = MakeArial8(dialog);
  auto old = SelectObject(dc, font);
  RECT r{0, 0, 1000, 0};
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(dialog, dc);
  return r.bottom - r.top;
}

void FreeState(HWND dialog) {
  std::free(StateOf(dialog));
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

void AddCredit(char lines[][255], int capacity, int* count, const char* text) {
  if (*count >= capacity) return;
  std::snprintf(lines[*count], 255, "%s", text);
  ++*count;
}

}  // namespace

void FormatProgramVersion(char* out, std::size_t size) {
  std::snprintf(out, size, "%.1d.%.2d.%.4d%s", kProgramVersion[0], kProgramVersion[1], kProgramVersion[2],
                TowerAllocatorInUse() ? "" : "[MALLOC]");
}

const char* GetBuildDateText() { return __DATE__; }

// Walks the table once and replaces the marker words. When the capacity is used up, further lines
// are dropped, the closing marker included; AboutDlgProc therefore treats running past the count
// as the end too.
int BuildCreditLines(char lines[][255], int capacity) {
  int count = 0;
  const int table = static_cast<int>(sizeof kCredits / sizeof kCredits[0]);
  for (int i = 0; i < table; ++i) {
    const char* line = kCredits[i];
    if (std::strcmp(line, "ENDOFTEXT") == 0) break;
    if (std::strcmp(line, "PLUGINDATA") == 0) {
      AddCredit(lines, capacity, &count, "Pelmora3 is using the following plugins...");
      AddCredit(lines, capacity, &count, "");
      for (std::uint32_t p = 0; p < LoadedPluginCount(); ++p) {
        PluginCredit credit{};
        if (!GetLoadedPluginCredit(p, &credit) || (credit.kind != 1 && credit.kind != 2)) continue;
        char text[255];
        // The version is held in hundredths: 123 shows as 1.23.
        std::snprintf(text, sizeof text, "%s - Version %.2f", credit.description ? credit.description : "",
                      credit.version * 0.01);
        AddCredit(lines, capacity, &count, text);
        std::snprintf(text, sizeof text, "%s", credit.copyright ? credit.copyright : "");
        AddCredit(lines, capacity, &count, text);
        AddCredit(lines, capacity, &count, "");
      }
      continue;
    }
    if (std::strcmp(line, "RANDOM") == 0) {
      // Counts the lines up to ENDRANDOM, or to the end of the table if that marker is absent.
      int n = 0;
      while (i + 1 + n < table && std::strcmp(kCredits[i + 1 + n], "ENDRANDOM") != 0) ++n;
      int order[kMaxCreditLines];
      n = n > kMaxCreditLines ? kMaxCreditLines : n;
      for (int k = 0; k < n; ++k) order[k] = k;
      // The test of n keeps an empty block from dividing by zero below. The order differs between
      // runs because InitialiseApplication seeds std::rand with the time.
      for (int swap = 0; n > 0 && swap < 1001; ++swap) {
        const int a = std::rand() % n, b = std::rand() % n;
        const int t = order[a];
        order[a] = order[b];
        order[b] = t;
      }
      for (int k = 0; k < n; ++k) AddCredit(lines, capacity, &count, kCredits[i + 1 + order[k]]);
      // With RANDOM at index 5 and three lines, i becomes 9; the loop's own step then goes on to
      // 10.
      i += n + 1;  // on "ENDRANDOM"
      continue;
    }
    AddCredit(lines, capacity, &count, line);
  }
  AddCredit(lines, capacity, &count, "ENDOFTEXT");
  return count;
}

// Reacts to kAboutTimer but does not start it, so the dialog stays until that timer is set from
// outside or the window is destroyed.
INT_PTR CALLBACK SplashDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      StartDialog(dialog);
      return TRUE;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return TRUE;
    }
    // The pictures stand on the white page too.
    case WM_CTLCOLORSTATIC: return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even without a state: otherwise the area would stay invalid
      // and WM_PAINT would keep coming.
      HDC dc = BeginPaint(dialog, &ps);
      if (DialogState* st = StateOf(dialog)) {
        HFONT font = MakeArial8(dialog);
        auto old = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, "Please wait, starting Pelmora3...", -1, &st->rects[2], DT_LEFT | DT_TOP | DT_WORDBREAK);
        PaintVersionLines(dc, st);
        SelectObject(dc, old);
        DeleteObject(font);
      }
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kAboutTimer) {
        KillTimer(dialog, kAboutTimer);
        // The splash is modeless, so DestroyWindow ends it; the modal about box needs EndDialog.
        DestroyWindow(dialog);
      }
      return TRUE;
    case WM_DESTROY:
      FreeState(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      DialogState* st = StartDialog(dialog);
      st->creditCount = BuildCreditLines(st->credits, kMaxCreditLines);
      st->lineCount = 0;
      st->nextCredit = 0;
      SetTimer(dialog, kAboutTimer, kCreditTickMs, nullptr);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(dialog, &ps);
      if (DialogState* st = StateOf(dialog)) {
        HFONT font = MakeArial8(dialog);
        auto old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        PaintVersionLines(dc, st);
        const RECT& area = st->rects[2];
        const int saved = SaveDC(dc);
        // Lines enter and leave one pixel at a time, so their cut-off parts must not spill over
        // the texts around the area. RestoreDC lifts the clip again.
        IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
        for (int i = 0; i < st->lineCount; ++i) {
          RECT r{area.left, st->lines[i].top, area.right, st->lines[i].top + st->lines[i].height};
          DrawTextA(dc, st->lines[i].text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
        RestoreDC(dc, saved);
        SelectObject(dc, old);
        DeleteObject(font);
      }
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_TIMER: {
      DialogState* st = StateOf(dialog);
      if (wParam != kAboutTimer || !st) return TRUE;
      // A line is dropped once it has left the scrolling area: kept until
      // it passed the client's top, the lines above the area would fill the
      // ten places and the credits would stall with gaps.
      const RECT& area = st->rects[2];
      int kept = 0;
      for (int i = 0; i < st->lineCount; ++i) {
        ScrollLine line = st->lines[i];
        --line.top;
        if (line.top + line.height < area.top) continue;
        // Compacts in place: kept never passes i, so no unread entry is overwritten.
        st->lines[kept++] = line;
      }
      st->lineCount = kept;
      if (kept == 0) st->endReached = 0;
      const bool room = kept == 0 || st->lines[kept - 1].top + st->lines[kept - 1].height < area.bottom;
      if (room && !st->endReached && kept < kMaxScrollLines) {
        ScrollLine& line = st->lines[kept];
        const char* text = st->nextCredit < st->creditCount ? st->credits[st->nextCredit] : "ENDOFTEXT";
        if (std::strcmp(text, "ENDOFTEXT") == 0) {
          // The end marker becomes a blank line. As endReached blocks further lines, the area
          // scrolls empty before the first credit comes in again.
          line.text[0] = '\0';
          st->nextCredit = 0;
          st->endReached = 1;
        } else {
          std::memcpy(line.text, text, std::min(std::strlen(text) + 1, sizeof line.text - 1));
          line.text[sizeof line.text - 1] = '\0';
          ++st->nextCredit;
        }
        line.top = area.bottom;
        line.height = TextHeight(dialog, line.text);
        st->lineCount = kept + 1;
      }
      // Erasing is requested because the text is drawn transparently; without it the old positions
      // would stay visible.
      InvalidateRect(dialog, nullptr, TRUE);
      return TRUE;
    }
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      EndDialog(dialog, 0);
      return TRUE;
    // Escape and Enter close it as a click does.
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      EndDialog(dialog, 0);
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, kAboutTimer);
      FreeState(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

HWND ShowHelp() {
  char path[2200];
  std::snprintf(path, sizeof path, "%s\\Pelmora3.chm::/introduction.html",
                Settings && Settings->InstallPath ? Settings->InstallPath : "");
  return HtmlHelpA(GetDesktopWindow(), path, HH_DISPLAY_TOPIC, 0);
}

// A null time still gives a heap string, an empty one, so the caller frees the result in either
// case. wDayOfWeek counts from 0 but wMonth from 1: month 3 takes index 2, March. Minutes are
// padded and hours are not, as in 9:05.
char* FormatDateTime(const SYSTEMTIME* time) {
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "Feburary", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  auto* text = static_cast<char*>(std::calloc(256, 1));
  if (!time) return text;
  const char* day = time->wDayOfWeek < 7 ? kDays[time->wDayOfWeek] : "Undefined";
  const char* month = time->wMonth >= 1 && time->wMonth <= 12 ? kMonths[time->wMonth - 1] : "Undefined";
  std::snprintf(text, 256, "%u:%02u on %s, %u %s %u", time->wHour, time->wMinute, day, time->wDay, month,
                time->wYear);
  return text;
}

namespace {
// The three pictures (a board, the program's mark, a schematic) are icons of
// the program, drawn by tools/aboutgen while building.
const DialogControl kAboutControls[] = {
    {"STATIC", -1, "ABOUTBOARD", 8, 8, 32, 32, SS_ICON},
    {"STATIC", -1, "ABOUTSYMBOL", 180, 8, 32, 32, SS_ICON},
    {"STATIC", -1, "ABOUTMARK", 94, 8, 32, 32, SS_ICON},
    {"STATIC", kVersionText, "", 8, 46, 204, 10, SS_CENTER},
    {"STATIC", kDateText, "", 8, 58, 204, 10, SS_CENTER},
    {"STATIC", kSpareText1, "", 8, 70, 204, 10, SS_CENTER},
    {"STATIC", kSpareText2, "", 8, 82, 204, 10, SS_CENTER},
    {"STATIC", kScrollArea, "", 8, 96, 204, 80, SS_LEFT},
};
const DialogTemplate kAboutTemplate{"ABOUTDLG", 0, "About Pelmora 3", 0, 0, 220, 184,
                                    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, kAboutControls};
// Registration is a side effect of initialising this constant; no function here has to be called
// for it.
const bool gAboutRegistered = pl3::RegisterDialogTemplate(&kAboutTemplate);
}  // namespace
