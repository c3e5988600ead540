/*
 * Runs the print option pages of a property sheet against one shared PrintSettings object, which
 * PrintOptions hands out. Apart from Layers, which is passed on to LayerListPage, a page copies
 * the settings and fills its controls at WM_INITDIALOG, reads the controls back when the sheet
 * sends PSN_APPLY, puts its own fields back from the copy on PSN_RESET, and frees the copy at
 * WM_DESTROY. Clicks in between read the controls into a scratch object, so the shared settings
 * change only on apply or cancel. The page-range parser and the drawing of layer rows are here
 * too, and the page tables at the end tie titles, template ids and procedures together.
 */
#include "output/print_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "output/gerber_pages.h"
#include "output/option_page_helpers.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION;
// The automatic styles make Windows flip the box or radio itself before BN_CLICKED arrives, so the
// handlers only have to read the state.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

// Layers (137).
constexpr DWORD kLayerListStyle = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY |
                                  LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
const DialogControl kLayersControls[] = {
    {"LISTBOX", kLayerListId, "", 7, 7, 170, 110, kLayerListStyle},
    {"BUTTON", kSamePageId, "Same Page", 7, 124, 70, 10, kRadio | WS_GROUP},
    {"BUTTON", kSeparatePagesId, "Separate Pages", 85, 124, 70, 10, kRadio},
    {"BUTTON", kLayersOnId, "On", 185, 7, 55, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", kLayersOffId, "Off", 185, 25, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSelectAllLayersId, "Select All", 185, 43, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kLayersPage{nullptr, 137, "Layers", 0, 0, 250, 150, kPageStyle, kLayersControls};

// Position (135).
constexpr int kLeftId = 321, kRightId = 324, kCentreXId = 319, kTopId = 328, kBottomId = 330, kCentreYId = 326;
// WS_GROUP on Left and on Top splits the six radios into two independent sets. Without it on Top,
// choosing a vertical position would clear the horizontal one.
const DialogControl kPositionControls[] = {
    {"BUTTON", -1, "Horizontal", 7, 7, 110, 60, BS_GROUPBOX},
    {"BUTTON", kLeftId, "Left", 14, 19, 60, 10, kRadio | WS_GROUP},
    {"BUTTON", kRightId, "Right", 14, 33, 60, 10, kRadio},
    {"BUTTON", kCentreXId, "Centre", 14, 47, 60, 10, kRadio},
    {"BUTTON", -1, "Vertical", 125, 7, 110, 60, BS_GROUPBOX},
    {"BUTTON", kTopId, "Top", 132, 19, 60, 10, kRadio | WS_GROUP},
    {"BUTTON", kBottomId, "Bottom", 132, 33, 60, 10, kRadio},
    {"BUTTON", kCentreYId, "Centre", 132, 47, 60, 10, kRadio},
};
const DialogTemplate kPositionPage{nullptr, 135, "Position", 0, 0, 250, 150, kPageStyle, kPositionControls};

// Size (133).
constexpr int kFitPageId = 313, kRealSizeId = 314, kScaleRadioId = 316, kPercentId = 309;
// WS_GROUP on the edit field ends the group of three radios, so arrow keys move among the radios
// only.
const DialogControl kSizeControls[] = {
    {"BUTTON", kFitPageId, "Fit Page", 7, 7, 70, 10, kRadio | WS_GROUP},
    {"BUTTON", kRealSizeId, "Real Size", 7, 21, 70, 10, kRadio},
    {"BUTTON", kScaleRadioId, "Scale (%)", 7, 35, 70, 10, kRadio},
    {"EDIT", kPercentId, "", 80, 34, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
};
const DialogTemplate kSizePage{nullptr, 133, "Size", 0, 0, 250, 150, kPageStyle, kSizeControls};

// Miscellaneous (138).
constexpr int kMonochromeId = 342, kColourId = 344, kMarkerLinesId = 347, kLabelsId = 345, kDatumsId = 3208;
constexpr int kRightToLeftId = 3100, kPlanesId = 3224, kGutterId = 3271, kZonesId = 3381, kInverseId = 3429;
constexpr int kExpandOutlinesId = 3382, kHoleCentresId = 3502, kVectorId = 3617;
const DialogControl kMiscControls[] = {
    {"BUTTON", kMonochromeId, "Monochrome", 7, 7, 80, 10, kRadio | WS_GROUP},
    {"BUTTON", kColourId, "Colour / Grey Scale", 90, 7, 90, 10, kRadio},
    {"BUTTON", kMarkerLinesId, "Draw Marker Lines", 7, 24, 100, 10, kCheck | WS_GROUP},
    {"BUTTON", kLabelsId, "Draw Labels", 7, 36, 100, 10, kCheck},
    {"BUTTON", kDatumsId, "Draw Datums", 7, 48, 100, 10, kCheck},
    {"BUTTON", kRightToLeftId, "Print Right To Left", 7, 60, 100, 10, kCheck},
    {"BUTTON", kPlanesId, "Draw Planes", 7, 72, 100, 10, kCheck},
    {"BUTTON", kGutterId, "Draw In Gutter", 7, 84, 100, 10, kCheck},
    {"BUTTON", kZonesId, "Use Zones", 120, 24, 100, 10, kCheck},
    {"BUTTON", kInverseId, "Inverse Video", 120, 36, 100, 10, kCheck},
    {"BUTTON", kExpandOutlinesId, "Expand Outlines", 120, 48, 100, 10, kCheck},
    {"BUTTON", kHoleCentresId, "Draw Hole Centres", 120, 60, 100, 10, kCheck},
    {"BUTTON", kVectorId, "Vector Printing", 120, 72, 100, 10, kCheck},
};
const DialogTemplate kMiscPage{nullptr, 138, "Colour Mode and Select Options", 0, 0, 250, 150, kPageStyle,
                               kMiscControls};

// Page Range (1046).
constexpr int kAllId = 3148, kCurrentId = 3149, kPagesId = 3150, kPageTextId = 3151;
// The three radio ids run on without a gap, 3148 to 3150, in the order of pageMode 1 to 3.
// ShowPageRange computes the id from the mode, so keep them consecutive.
const DialogControl kPageRangeControls[] = {
    {"BUTTON", kAllId, "&All", 7, 7, 80, 10, kRadio | WS_GROUP},
    {"BUTTON", kCurrentId, "Curr&ent page", 7, 21, 80, 10, kRadio},
    {"BUTTON", kPagesId, "Pa&ges :", 7, 35, 50, 10, kRadio},
    {"EDIT", kPageTextId, "", 60, 34, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
};
const DialogTemplate kPageRangePage{nullptr, 1046, "Page Range", 0, 0, 250, 150, kPageStyle, kPageRangeControls};

// Registration happens while the program's static objects are set up. Objects of one source file
// are initialised in the order they are defined, so this must stay below the templates it lists.
const bool kRegistered = optionpages::RegisterTemplates(
    {&kLayersPage, &kPositionPage, &kSizePage, &kMiscPage, &kPageRangePage});

using optionpages::Check;
using optionpages::Checked;
using optionpages::Enable;
using optionpages::Text;

// The settings a page had when it was created, restored by a cancel.
PrintSettings* SavedOf(HWND page) { return reinterpret_cast<PrintSettings*>(GetWindowLongPtr(page, GWLP_USERDATA)); }

// The page window owns the copy through its user data, and each page that calls this has its own.
// Applying does not refresh it, so a later cancel still goes back to the values from when the page
// was created.
void KeepCopy(HWND page) {
  auto* copy = new PrintSettings(PrintOptions());
  SetWindowLongPtr(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(copy));
}
// Clearing the slot after the delete lets a message that arrives later see a null copy, which the
// handlers test for, instead of a dangling pointer.
void DropCopy(HWND page) {
  delete SavedOf(page);
  SetWindowLongPtr(page, GWLP_USERDATA, 0);
}

// The property-sheet notes of a print page; Cancel restores from the copy
// kept when the page was made.
template <typename Apply, typename Restore>
INT_PTR Notify(HWND page, LPARAM lParam, Apply apply, Restore restore) {
  // The shared helper decides which note runs what; this layer only turns its plain reset callback
  // into one that receives the saved copy, and skips the restore when there is none. The lambda
  // captures by reference, which works because the helper calls it before returning.
  return optionpages::Notify(page, lParam, apply, [&] {
    if (const PrintSettings* saved = SavedOf(page)) restore(*saved);
  });
}

// ---- Position ----------------------------------------------------------------------

void ShowPosition(HWND page) {
  const PrintSettings& s = PrintOptions();
  // CheckDlgButton does not clear the other radios of a group, so all six are cleared first. A
  // stored 0, the default, then leaves its group with nothing chosen.
  for (int id : {kLeftId, kRightId, kCentreXId, kTopId, kBottomId, kCentreYId}) Check(page, id, false);
  if (s.horizontal == 1) Check(page, kLeftId, true);
  if (s.horizontal == 2) Check(page, kRightId, true);
  if (s.horizontal == 3) Check(page, kCentreXId, true);
  if (s.vertical == 1) Check(page, kTopId, true);
  if (s.vertical == 2) Check(page, kBottomId, true);
  if (s.vertical == 3) Check(page, kCentreYId, true);
}

void ReadPosition(HWND page, PrintSettings& s) {
  // The inverse of ShowPosition: a group with no radio checked reads as 0, so an untouched default
  // page compares equal to its saved copy.
  s.horizontal = Checked(page, kLeftId) ? 1 : Checked(page, kRightId) ? 2 : Checked(page, kCentreXId) ? 3 : 0;
  s.vertical = Checked(page, kTopId) ? 1 : Checked(page, kBottomId) ? 2 : Checked(page, kCentreYId) ? 3 : 0;
}

// ---- Size --------------------------------------------------------------------------

void ShowSize(HWND page) {
  const PrintSettings& s = PrintOptions();
  // Any mode other than 1 or 3, including the default 0, is shown as Real Size. ReadSize then
  // returns 2 for it, so a default of 0 does not survive a round trip through the page.
  const int radio = s.sizeMode == 1 ? kFitPageId : s.sizeMode == 3 ? kScaleRadioId : kRealSizeId;
  // This clears every radio in the id range 313 to 316 before checking one. The percent field,
  // 309, lies outside the range.
  CheckRadioButton(page, kFitPageId, kScaleRadioId, radio);
  char text[16];
  std::snprintf(text, sizeof text, "%u", s.scale);
  SetDlgItemTextA(page, kPercentId, text);
  Enable(page, kPercentId, s.sizeMode == 3);
}

// The percentage is read in every mode, so a scale typed earlier is kept while Fit Page or Real
// Size is chosen. Empty or non-numeric text gives 0. With neither of the first two radios checked
// the mode falls to 3.
void ReadSize(HWND page, PrintSettings& s) {
  s.scale = static_cast<std::uint32_t>(std::strtoul(Text(page, kPercentId).c_str(), nullptr, 10));
  s.sizeMode = Checked(page, kFitPageId) ? 1 : Checked(page, kRealSizeId) ? 2 : 3;
}

// ---- Miscellaneous -----------------------------------------------------------------

struct MiscBox {
  int id;
  std::uint8_t PrintMiscSettings::*field;
};
// ReadMisc walks this table, while ShowMisc sets the boxes one by one because some depend on the
// kind of window. A new option therefore needs an entry here and a line there.
constexpr MiscBox kMiscBoxes[] = {
    {kMarkerLinesId, &PrintMiscSettings::markerLines}, {kLabelsId, &PrintMiscSettings::labels},
    {kDatumsId, &PrintMiscSettings::datums},           {kRightToLeftId, &PrintMiscSettings::rightToLeft},
    {kPlanesId, &PrintMiscSettings::planes},           {kGutterId, &PrintMiscSettings::gutter},
    {kZonesId, &PrintMiscSettings::zones},             {kInverseId, &PrintMiscSettings::inverseVideo},
    {kExpandOutlinesId, &PrintMiscSettings::expandOutlines}, {kHoleCentresId, &PrintMiscSettings::holeCentres},
    {kVectorId, &PrintMiscSettings::vectorPrinting},
};

// With no active window the answer is false, so ShowMisc takes the branch for other editors.
bool IsSchematicWindow() { return ActiveWindowData && ActiveWindowData->editorKind == kEditorSchematic; }

void ShowMisc(HWND page) {
  const PrintMiscSettings& m = PrintOptions().misc;
  // Only mode 1 counts as monochrome; the default 0 is shown as Colour and comes back from
  // ReadMisc as 2.
  Check(page, kMonochromeId, m.colourMode == 1);
  Check(page, kColourId, m.colourMode != 1);
  Enable(page, kInverseId, m.colourMode == 1);
  Check(page, kLabelsId, m.labels);
  Check(page, kMarkerLinesId, m.markerLines);
  // This must follow the line that sets the marker-lines box, since for a schematic that box is
  // cleared again here. ReadMisc reads disabled boxes too, so applying from a schematic stores 0
  // for these four options, and applying from another editor stores 0 for vector printing.
  if (IsSchematicWindow()) {
    for (int id : {kDatumsId, kPlanesId, kMarkerLinesId, kHoleCentresId}) {
      Enable(page, id, false);
      Check(page, id, false);
    }
    Enable(page, kVectorId, true);
    Check(page, kVectorId, m.vectorPrinting);
  } else {
    Enable(page, kVectorId, false);
    Check(page, kVectorId, false);
    Check(page, kDatumsId, m.datums);
    Check(page, kPlanesId, m.planes);
    Check(page, kHoleCentresId, m.holeCentres);
  }
  Check(page, kRightToLeftId, m.rightToLeft);
  Check(page, kGutterId, m.gutter);
  Check(page, kZonesId, m.zones);
  Check(page, kInverseId, m.inverseVideo);
  Check(page, kExpandOutlinesId, m.expandOutlines);
  // The lock has the last word: it comes after the monochrome test above, which may just have
  // enabled the box. The box keeps its check mark while disabled.
  if (m.inverseLock) Enable(page, kInverseId, false);
}

// The lock has no control, so inverseLock is left as the caller passed it. A caller that compares
// the whole block must start from a copy of the current settings.
void ReadMisc(HWND page, PrintMiscSettings& m) {
  m.colourMode = Checked(page, kMonochromeId) ? 1 : 2;
  for (const MiscBox& box : kMiscBoxes) m.*box.field = Checked(page, box.id) ? 1 : 0;
}

// ---- Page Range --------------------------------------------------------------------

void ShowPageRange(HWND page) {
  const PrintSettings& s = PrintOptions();
  for (int id : {kAllId, kCurrentId, kPagesId}) Check(page, id, false);
  // Mode 2, for example, gives 3148 + 2 - 1 = 3149, the current-page radio. A mode outside 1 to 3
  // leaves all three unchecked.
  if (s.pageMode >= 1 && s.pageMode <= 3) Check(page, kAllId + static_cast<int>(s.pageMode) - 1, true);
  // Text stored by an earlier apply wins even when it is empty. Only before the first apply does
  // the field start with the design's own page number, or 0 when none is found.
  if (s.pageText) {
    SetDlgItemTextA(page, kPageTextId, s.pageText->c_str());
    return;
  }
  std::uint32_t number = 0;
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (const std::uint8_t* p = ChildPayloadOfAtLeast(design, Type_PageNumber, sizeof number))
    std::memcpy(&number, p, sizeof number);
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
  SetDlgItemTextA(page, kPageTextId, text);
}

// The text is stored whichever radio is chosen, so it reappears when the page is next opened. All
// and Current drop any parsed list; with no radio checked, the mode and list stay as they were.
void ApplyPageRange(HWND page) {
  PrintSettings& s = PrintOptions();
  s.pageText = Text(page, kPageTextId);
  if (Checked(page, kAllId)) {
    s.pageMode = 1;
    s.pages.clear();
  } else if (Checked(page, kCurrentId)) {
    s.pageMode = 2;
    s.pages.clear();
  } else if (Checked(page, kPagesId)) {
    s.pageMode = 3;
    std::optional<std::forward_list<std::uint32_t>> pages = ParsePageRange(s.pageText->c_str());
    // Invalid text and blank text both end up as an empty list, so one test covers both for the
    // warning. Mode 3 and the text remain stored, and since the shared Notify reports no error
    // either way, the warning does not hold the sheet open.
    s.pages = pages ? std::move(*pages) : std::forward_list<std::uint32_t>{};
    if (s.pages.empty()) ShowMessage(page, kInvalidPageRangeText, kInvalidPageRangeCaption);
  }
}

// Keeps the list free of duplicates: "3,1-4" adds 3, 1, 2, skips the second 3, then adds 4,
// leaving 4, 2, 1, 3 from the front. The search covers the whole list for each new page, so a full
// range of 10000 pages costs about 50 million comparisons.
void AddPage(std::forward_list<std::uint32_t>& list, std::uint32_t pageNumber) {
  if (std::find(list.begin(), list.end(), pageNumber) == list.end()) list.push_front(pageNumber);
}

// Reads a decimal number at `at`; false when it passes the 32-bit signed
// range. `length` is the length of its printed form.
bool ReadPageNumber(const char* at, std::uint32_t& value, std::size_t& length) {
  std::uint64_t v = 0;
  for (const char* p = at; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<std::uint64_t>(*p - '0');
    // Checking after every digit keeps the 64-bit value far from wrapping, however long the run of
    // digits is. 2147483647 passes and 2147483648 fails.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
  }
  value = static_cast<std::uint32_t>(v);
  char printed[16];
  // The length comes from printing the value again, not from counting the digits read, and this is
  // what rejects leading zeros. For "07" the value is 7 and the length 1, so the parser steps onto
  // the "7" and finds a digit where none may follow. A lone "0" has length 1 and is accepted.
  length = static_cast<std::size_t>(std::snprintf(printed, sizeof printed, "%d", static_cast<int>(v)));
  return true;
}

bool AddRange(std::forward_list<std::uint32_t>& list, std::uint32_t a, std::uint32_t b) {
  // The order test comes first because the unsigned subtraction would wrap for a backwards range.
  // 1-10000 differs by 9999 and passes with exactly 10000 pages; 1-10001 is refused, with nothing
  // added.
  if (a > b || b - a >= kMaxPageRange) return false;
  // The test sits after the add so that the last page is included and a range such as 5-5 gives
  // one page.
  for (std::uint32_t p = a;; ++p) {
    AddPage(list, p);
    if (p == b) break;
  }
  return true;
}

}  // namespace

// The single instance is created on the first call, with all fields zero or empty, and lives until
// the program ends. Callers get a reference, so writing through it changes what every page sees.
PrintSettings& PrintOptions() {
  static PrintSettings settings;
  return settings;
}

// A small state machine: 0 waits for a number, 1 holds a, 2 has seen the dash after a, 3 holds
// both a and b. A comma or the end of the text adds what is held. "2,4,7-11" adds 2 and 4, then 7
// to 11, giving 11, 10, 9, 8, 7, 4, 2 from the front.
std::optional<std::forward_list<std::uint32_t>> ParsePageRange(const char* text) {
  std::forward_list<std::uint32_t> list;
  int state = 0;
  std::uint32_t a = 0, b = 0;
  // A null text is treated like an empty one: the result is an empty list, not the "none" of an
  // invalid text.
  const char* p = text ? text : "";
  while (*p) {
    const char c = *p;
    // Blanks leave the state alone, so "7 - 11" is a range, but they do not join digits: "1 2"
    // fails because the second number arrives in state 1.
    if (c == ' ' || c == '\t') {
      ++p;
      continue;
    }
    if (c >= '0' && c <= '9') {
      if (state != 0 && state != 2) return std::nullopt;
      std::uint32_t value = 0;
      std::size_t length = 0;
      if (!ReadPageNumber(p, value, length)) return std::nullopt;
      (state == 0 ? a : b) = value;
      state = state == 0 ? 1 : 3;
      p += length;
      continue;
    }
    if (c == ',') {
      // A comma needs a finished number or range before it, so ",2", "1,,2" and "1-,2" are
      // invalid.
      if (state == 1) AddPage(list, a);
      else if (state == 3) {
        if (!AddRange(list, a, b)) return std::nullopt;
      } else {
        return std::nullopt;
      }
      state = 0;
    } else if (c == '-') {
      // A dash is valid only straight after a first number, which rules out negative numbers and
      // chains such as "1-2-3".
      if (state != 1) return std::nullopt;
      state = 2;
    } else {
      return std::nullopt;
    }
    ++p;
  }
  // The last item has no comma after it, so it is added here. State 0 is accepted at the end,
  // which allows empty text and a trailing comma as in "3,"; a dangling "3-" ends in state 2 and
  // fails.
  if (state == 1) AddPage(list, a);
  if (state == 3 && !AddRange(list, a, b)) return std::nullopt;
  if (state == 2) return std::nullopt;
  return list;
}

void DrawLayerListItem(HWND, HPEN pen, const DRAWITEMSTRUCT* item) {
  // Windows sends an item id of -1 when the list is empty and only the focus is to be drawn; there
  // is no row to paint then.
  if (!item || static_cast<int>(item->itemID) < 0) return;
  HDC dc = item->hDC;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  // The low byte of the item data is the layer number; the mask keeps the index within 0 to 255.
  const std::uint32_t layer = static_cast<std::uint32_t>(item->itemData) & 0xFF;
  // The state is looked up at each paint and is not part of the row's string, so a change to the
  // flags shows only once the row is drawn again.
  const char* state = OutputLayers().flags[layer] ? "On" : "Off";
  const int top = item->rcItem.top + 2;
  TextOutA(dc, item->rcItem.left + 2, top, state, static_cast<int>(std::strlen(state)));
  char name[256] = {};
  // The list is owner-drawn but has LBS_HASSTRINGS, so it keeps the names itself. Without that
  // style LB_GETTEXT would return the item data and not the text.
  SendMessageA(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(name));
  TextOutA(dc, item->rcItem.left + 36, top, name, static_cast<int>(std::strlen(name)));
  // With a null pen the lines use whatever pen the device context already holds. A pen selected
  // here is swapped out again below, so the context does not keep the caller's pen.
  HPEN previous = pen ? SelectObject(dc, pen) : nullptr;
  MoveToEx(dc, item->rcItem.left + 32, item->rcItem.top, nullptr);
  LineTo(dc, item->rcItem.left + 32, item->rcItem.bottom);
  // The rectangle's bottom edge lies just outside the row, so the line goes one pixel higher to
  // stay inside it.
  MoveToEx(dc, item->rcItem.left, item->rcItem.bottom - 1, nullptr);
  LineTo(dc, item->rcItem.right, item->rcItem.bottom - 1);
  if (previous) SelectObject(dc, previous);
  // DrawFocusRect inverts pixels, so it comes last, over the finished row; the background fill at
  // the start of each paint keeps an old frame from cancelling the new one.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &item->rcItem);
}

// No settings copy is kept for this page: the on/off states its rows show come from OutputLayers,
// not from PrintSettings. The cast merely uses the registration result so that it does not count
// as unused.
INT_PTR CALLBACK PrintLayersPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)kRegistered;
  return LayerListPage(page, message, wParam, lParam, true);
}

INT_PTR CALLBACK PrintPositionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KeepCopy(page);
      ShowPosition(page);
      return TRUE;
    case WM_DESTROY: DropCopy(page); return FALSE;
    case WM_NOTIFY:
      return Notify(
          page, lParam, [&] { ReadPosition(page, PrintOptions()); },
          [&](const PrintSettings& saved) {
            // Only this page's two fields go back, although the copy holds everything, so
            // cancelling does not overwrite what other pages control.
            PrintOptions().horizontal = saved.horizontal;
            PrintOptions().vertical = saved.vertical;
          });
    case WM_COMMAND:
      // Command messages can reach the page before WM_INITDIALOG has stored the copy, so its
      // presence is tested before comparing.
      if (HIWORD(wParam) == BN_CLICKED && SavedOf(page)) {
        PrintSettings now;
        ReadPosition(page, now);
        if (now.horizontal != SavedOf(page)->horizontal || now.vertical != SavedOf(page)->vertical) MarkPageChanged(page);
      }
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK PrintSizePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KeepCopy(page);
      ShowSize(page);
      return TRUE;
    case WM_DESTROY: DropCopy(page); return FALSE;
    case WM_NOTIFY:
      return Notify(
          page, lParam, [&] { ReadSize(page, PrintOptions()); },
          [&](const PrintSettings& saved) {
            PrintOptions().sizeMode = saved.sizeMode;
            PrintOptions().scale = saved.scale;
          });
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // An edit marks the page changed at once, without comparing with the saved percentage.
      if (id == kPercentId && code == EN_CHANGE) {
        MarkPageChanged(page);
      } else if ((id == kFitPageId || id == kRealSizeId || id == kScaleRadioId) &&
                 (code == BN_CLICKED || code == BN_KILLFOCUS) && SavedOf(page)) {
        // The scratch object holds defaults except for the two fields ReadSize fills, so only
        // those two may be compared.
        PrintSettings now;
        ReadSize(page, now);
        // The percent field follows the radios immediately, before anything is applied, and can be
        // typed in only while Scale is chosen.
        Enable(page, kPercentId, now.sizeMode == 3);
        if (now.sizeMode != SavedOf(page)->sizeMode || now.scale != SavedOf(page)->scale) MarkPageChanged(page);
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

INT_PTR CALLBACK PrintMiscPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KeepCopy(page);
      ShowMisc(page);
      return TRUE;
    case WM_DESTROY: DropCopy(page); return FALSE;
    case WM_NOTIFY:
      return Notify(
          page, lParam, [&] { ReadMisc(page, PrintOptions().misc); },
          [&](const PrintSettings& saved) { PrintOptions().misc = saved.misc; });
    case WM_COMMAND: {
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      const int id = LOWORD(wParam);
      if (id == kMonochromeId) {
        // Inverse Video is offered in monochrome only, and not even there while the lock is
        // non-zero. Switching to colour disables the box without unchecking it, so its state is
        // still read on apply.
        Enable(page, kInverseId, PrintOptions().misc.inverseLock == 0);
      } else if (id == kColourId) {
        Enable(page, kInverseId, false);
      } else if (SavedOf(page)) {
        // Starting from the current settings carries inverseLock over, which ReadMisc does not
        // set. From a default object, a non-zero lock would make the block differ from the copy on
        // every click.
        PrintMiscSettings now = PrintOptions().misc;
        ReadMisc(page, now);
        if (!(now == SavedOf(page)->misc)) MarkPageChanged(page);
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

INT_PTR CALLBACK PrintPageRangePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KeepCopy(page);
      ShowPageRange(page);
      return TRUE;
    case WM_DESTROY: DropCopy(page); return FALSE;
    case WM_NOTIFY:
      return Notify(
          page, lParam, [&] { ApplyPageRange(page); },
          [&](const PrintSettings& saved) {
            // Mode, text and list go back together, since the list was parsed from the text and
            // the mode says whether it counts.
            PrintOptions().pageMode = saved.pageMode;
            PrintOptions().pageText = saved.pageText;
            PrintOptions().pages = saved.pages;
          });
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if ((id == kAllId || id == kCurrentId || id == kPagesId) && HIWORD(wParam) == BN_CLICKED) MarkPageChanged(page);
      return FALSE;
    }
    default: return FALSE;
  }
}

// The bound includes the closing null entry, so adding a page means raising it here and in the
// header's declaration. The numbers repeat the ids of the templates registered above and must
// change with them.
const PropertySheetPage kPrintPages[5] = {
    {"Layers", MAKEINTRESOURCE(137), &PrintLayersPageProc},
    {"Position", MAKEINTRESOURCE(135), &PrintPositionPageProc},
    {"Size", MAKEINTRESOURCE(133), &PrintSizePageProc},
    {"Miscellaneous", MAKEINTRESOURCE(138), &PrintMiscPageProc},
    {nullptr, nullptr, nullptr},
};
const PropertySheetPage kPrintPagesWithoutLayers[4] = {
    {"Position", MAKEINTRESOURCE(135), &PrintPositionPageProc},
    {"Size", MAKEINTRESOURCE(133), &PrintSizePageProc},
    {"Miscellaneous", MAKEINTRESOURCE(138), &PrintMiscPageProc},
    {nullptr, nullptr, nullptr},
};
// Page Range takes the place of Layers here; the other three pages use the same procedures and so
// edit the same shared settings as in the other tables.
const PropertySheetPage kPrintPagesWithPages[5] = {
    {"Page Range", MAKEINTRESOURCE(1046), &PrintPageRangePageProc},
    {"Position", MAKEINTRESOURCE(135), &PrintPositionPageProc},
    {"Size", MAKEINTRESOURCE(133), &PrintSizePageProc},
    {"Miscellaneous", MAKEINTRESOURCE(138), &PrintMiscPageProc},
    {nullptr, nullptr, nullptr},
};
