// Small pieces the program's dialogs share: the import log's lines, a tab
// control hosting child dialog pages, header columns, the painter of an
// owner-drawn list item's text, the edit filter that admits only characters
// the text font can draw (with Alt and keypad codes), the unit a length reads
// best in, and the list-box key handler.
#pragma once
#include <cstdint>

#include "app/progress_log_dialog.h"
#include "app/string_dialog.h"
#include "platform/user.h"

struct CurrentWindowData;

// Appends a line to the import log's list: the text formatted from `format`
// (cut to 2,047 bytes) with the tag as its colour, then selects it. Nothing
// when the log or its list is missing.
void AddImportLogLine(ProgressLogBlock* log, std::uint32_t tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Lets a modeless progress dialog (and the windows behind it) take every
// message waiting, without blocking; a WM_QUIT met is posted again for the
// program's own loop.
void PumpWaitingMessages(HWND dialog);

// ---- Tab pages --------------------------------------------------------------------

// One page of a tab control: its caption, its dialog template and procedure,
// its window once created (null when the template is missing) and the value
// its WM_INITDIALOG receives. A table ends with an entry whose caption is null.
struct TabPageEntry {
  const char* caption;
  int templateId;
  DLGPROC procedure;
  HWND page;
  LPARAM param;
};

// Adds one tab per entry (the entry as its item data), creates each page as a
// child of the dialog over the tab control's display area and shows the
// selected one. Returns the table's end entry.
TabPageEntry* CreateTabPages(HWND dialog, int tabId, TabPageEntry* pages);
// Shows the page of the tab control's selection, hides the others.
void ShowTabPage(HWND dialog, int tabId, const TabPageEntry* pages);
// Asks each page in turn with WM_USER+1 whether its fields are good; the
// index of the first that answers 0, or -1 when all are.
constexpr UINT kValidateTabPage = WM_USER + 1;
int ValidateTabPages(HWND dialog, int tabId, const TabPageEntry* pages);

// The child's window rectangle in the parent's client coordinates.
void GetChildWindowRect(HWND parent, HWND child, RECT* rect);

// ---- Header columns ---------------------------------------------------------------

int GetHeaderColumnWidth(HWND dialog, int headerId, int column);
// Inserts a text column of the width at the position; its index (-1 on failure).
int InsertHeaderColumn(HWND dialog, int headerId, int position, const char* text, int width);

// ---- List item text ---------------------------------------------------------------

// The colour of list texts drawn in mode 1 (a COLORREF).
extern COLORREF ListItemTextColour;
constexpr int kListTextProgramColour = 1;
constexpr int kListTextGivenColour = 2;
// Draws the text on a transparent background in the program's list colour
// (mode 1), the colour at `colour` (mode 2) or the system colour `sysColour`
// (any other mode), then puts the context's colour and mode back. Nothing for
// a null text.
void DrawListItemText(HDC dc, const char* text, RECT* rect, int sysColour, int mode, const COLORREF* colour,
                      UINT format);

// ---- Font characters --------------------------------------------------------------

// 1 for codes below 30 and for characters the text font has a glyph for.
inline int IsCharInCurrentFont(unsigned char code) { return LegacyFontHasGlyph(code); }

// The filter of an edit control whose previous procedure is kept in its user
// data: characters the font cannot draw beep and are dropped; with Alt held,
// digits typed on the keypad make a character code that is typed when the
// next character arrives.
LRESULT CALLBACK FontCharEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
// Puts the filter on an edit control (its previous procedure in its user data).
void InstallFontCharFilter(HWND edit);

// ---- Units ------------------------------------------------------------------------

// The unit a length reads shortest in ("%g" of length / factor), trying mm,
// thou, cm and inch in that order; a tie keeps the earlier. The value in the
// unit and the unit index (0 thou, 1 inch, 2 mm, 3 cm).
void ChooseDisplayUnit(std::int32_t length, double* value, std::uint32_t* unit);

// ---- Windows and lists ------------------------------------------------------------

// The state block of the active document window, or null.
CurrentWindowData* GetActiveChildWindowData();

// WM_VKEYTOITEM of a list: End, Home, Up and Down move the selection; another
// key goes to the owner as command 511 (toOwner) or to the list's parent as a
// character. Always -2 (handled).
constexpr UINT kListKeyCommand = 511;
LRESULT HandleListBoxKey(HWND list, int key, int toOwner, HWND owner);

// When the window's edit mode is idle, starts the operation of the kind and,
// once started, shows editor cursor 8; 1 then, else 0.
int StartIdleOperation(HWND window, int kind);
