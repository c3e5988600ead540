/*
 * Drives small dialogs and control helpers through real windows and checks both what they show and
 * what they store. A dialog test sets a hook for a dialog id and then opens the dialog; the hook
 * runs while it is open, types, clicks and notes what it sees. The hooks capture nothing, so data
 * passes between them and the tests in static members. Tests without a modal dialog create a
 * window, send it messages and read the result back. Lengths are integers of 1,440,000 to the
 * millimetre and 36,576 to the thou.
 */
#include "app/dialog_routines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/configuration_options.h"
#include "app/small_dialogs.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

// The font table of the glyph code (its header clashes with the type codes).
void SetFontRecord(std::uint32_t number, TowerNode* font);
// A glyph of a font is its child of code 400 plus the character.
constexpr std::uint16_t kGlyphCode = 400;

namespace {

// Text longer than 4,095 characters comes back cut, since one byte of the buffer is the
// terminator.
std::string TextOf(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ItemText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

// ---- The unit a length reads best in ---------------------------------------------------

TEST(ChooseDisplayUnit, TheShortestTextWinsAndATieKeepsTheEarlierUnit) {
  struct Case {
    std::int32_t length;
    double value;
    std::uint32_t unit;
  };
  // Units are 0 for thou, 1 for inch, 2 for mm and 3 for cm. The written form decides, sign
  // included: -1,440,000 is "-1" in mm but "-0.1" in cm, so mm wins.
  const Case cases[] = {
      {36576000, 1, 1},     // 1 inch ("1"), where mm reads 25.4
      {1440000, 1, 2},      // 1 mm
      {14400000, 1, 3},     // 1 cm beats "10" mm
      {365760, 10, 0},      // 10 thou beats 0.254 mm
      {72000, 0.05, 2},     // "0.05" mm beats "1.9685" thou
      {0, 0, 2},            // "0" in every unit: mm comes first
      {-1440000, -1, 2},
  };
  for (const Case& c : cases) {
    // Start values that no case expects, so an output the function leaves unwritten fails the
    // checks below.
    double value = -99;
    std::uint32_t unit = 99;
    ChooseDisplayUnit(c.length, &value, &unit);
    EXPECT_EQ(unit, c.unit) << c.length;
    EXPECT_DOUBLE_EQ(value, c.value) << c.length;
  }
}

// ---- Set Corner Radius -------------------------------------------------------------------

TEST(CornerRadius, TheTextIsTrimmedOfZerosAndItsPoint) {
  struct Case {
    std::int32_t radius;
    std::uint32_t unit;
    const char* text;
  };
  // 1,000 / 36,576 is 0.02734, so four decimals are kept before the trimming: 0.5000 becomes 0.5,
  // and 25.0000 loses its point as well.
  const Case cases[] = {
      {720000, 2, "0.5"}, {914400, 0, "25"}, {0, 0, "0"}, {1440000, 2, "1"}, {457200, 0, "12.5"}, {1000, 0, "0.0273"},
  };
  for (const Case& c : cases) {
    char text[64];
    FormatCornerRadius(c.radius, c.unit, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.radius;
  }
}

// Each test starts from a stored radius of 25 thou (25 x 36,576 = 914,400), because the radius and
// its unit are shared state that an accepted dialog changes.
class CornerRadiusDialog : public testing::Test {
 protected:
  void SetUp() override {
    CornerRadius() = 914400;
    CornerRadiusUnit() = 0;
    typed.clear();
    shown.clear();
  }
  void TearDown() override { pl3::ClearDialogHooks(); }
  // Opens the dialog, notes what it shows, types each text in turn with
  // OK (the mm radio when asked), then Cancel if still open.
  INT_PTR Run(bool millimetres) {
    useMillimetres = millimetres;
    // ShowCornerRadiusDialog does not return until the dialog closes, so the hook has to be set
    // first and do all the typing itself.
    pl3::SetDialogHook(kCornerRadiusDialogId, [](HWND dialog) {
      shown = ItemText(dialog, kCornerRadiusEdit);
      shownMillimetres = IsDlgButtonChecked(dialog, kCornerRadiusMillimetre) == BST_CHECKED;
      if (useMillimetres) pl3::SetDialogCheck(dialog, kCornerRadiusMillimetre, true);
      for (const std::string& text : typed) {
        // After an accepted OK the dialog is no longer visible and the remaining texts must not be
        // typed into it; after a refused one it is, and the next text gets its turn.
        if (!IsWindowVisible(dialog)) return;
        pl3::TypeDialogText(dialog, kCornerRadiusEdit, text.c_str());
        pl3::ClickDialogButton(dialog, IDOK);
      }
      if (IsWindowVisible(dialog)) pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    return ShowCornerRadiusDialog(nullptr);
  }
  static inline std::vector<std::string> typed;
  static inline std::string shown;
  static inline bool shownMillimetres = false;
  static inline bool useMillimetres = false;
};

TEST_F(CornerRadiusDialog, HalfAMillimetreIsStoredAndReadBackAsTyped) {
  typed = {"0.5"};
  // 0.5 x 1,440,000 = 720,000. This opening still shows 25 thou, as the hook reads the fields
  // before it types; the second one opens from the stored radius and unit, which proves the round
  // trip.
  EXPECT_EQ(Run(true), 1);
  EXPECT_EQ(shown, "25");
  EXPECT_FALSE(shownMillimetres);
  EXPECT_EQ(CornerRadius(), 720000);
  EXPECT_EQ(CornerRadiusUnit(), 2u);
  typed = {};
  EXPECT_EQ(Run(false), 0);
  EXPECT_EQ(shown, "0.5");
  EXPECT_TRUE(shownMillimetres);
}

TEST_F(CornerRadiusDialog, ZeroAndTextThatIsNoNumberKeepTheDialogOpen) {
  // The first two are refused, so the one accepted OK comes from 12.5, typed with the thou unit
  // still selected.
  typed = {"0", "abc", "12.5"};
  // Records left by an earlier test would otherwise count as messages of this one.
  pl3::ClearResponderRecords();
  EXPECT_EQ(Run(false), 1);
  EXPECT_EQ(CornerRadius(), 457200);  // 12.5 x 36,576
  EXPECT_EQ(CornerRadiusUnit(), 0u);
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "refused without a message";
}

TEST_F(CornerRadiusDialog, TheStoredRadiusIsRoundedAndCancelKeepsIt) {
  typed = {"0.00001"};  // 14.4 units
  EXPECT_EQ(Run(true), 1);
  EXPECT_EQ(CornerRadius(), 14);
  // 57.6 becoming 58 rules out truncation, just as 14.4 becoming 14 rules out rounding up.
  typed = {"0.00004"};  // 57.6 units
  EXPECT_EQ(Run(true), 1);
  EXPECT_EQ(CornerRadius(), 58);
  // Zero is refused, so Run goes on to Cancel and returns 0; the radius and the mm unit of the
  // last accepted OK must survive.
  typed = {"0"};
  EXPECT_EQ(Run(false), 0);
  EXPECT_EQ(CornerRadius(), 58);
  EXPECT_EQ(CornerRadiusUnit(), 2u);
}

// ---- Edit Body Height --------------------------------------------------------------------

class BodyHeightDialog : public testing::Test {
 protected:
  void TearDown() override { pl3::ClearDialogHooks(); }
  static inline std::string shown;
  static inline std::string typed;
  static inline bool okEnabled = false;
};

// 28,800,000 shows as 2 cm because 20 mm is a digit longer, the rule that ChooseDisplayUnit is
// tested for above.
TEST_F(BodyHeightDialog, ShowsTheHeightInItsBestUnit) {
  for (auto [height, text] : {std::pair{36576000, "1 Inch"}, std::pair{1440000, "1 mm"}, std::pair{36576, "1 Thou"},
                              std::pair{28800000, "2 cm"}}) {
    pl3::SetDialogHook(kBodyHeightDialogId, [](HWND dialog) {
      shown = ItemText(dialog, kBodyHeightEdit);
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    // The dialog works on the caller's variable: it takes the start height from it and writes to
    // it only on OK.
    std::int32_t value = height;
    EXPECT_EQ(ShowBodyHeightDialog(&value), 0);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(value, height) << "Cancel keeps the height";
  }
}

TEST_F(BodyHeightDialog, OkOnlyWhileTheTextIsALengthWithItsUnit) {
  pl3::SetDialogHook(kBodyHeightDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kBodyHeightEdit, "2.5");
    // Read before the click, while the field holds a number without a unit, and kept in a static
    // so the test can check it after the dialog has gone.
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    pl3::ClickDialogButton(dialog, IDOK);  // refused: the dialog stays
    pl3::TypeDialogText(dialog, kBodyHeightEdit, "2.5 mm");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  std::int32_t value = 0;
  EXPECT_EQ(ShowBodyHeightDialog(&value), 1);
  EXPECT_FALSE(okEnabled);
  // 2.5 x 1,440,000 = 3,600,000, so the value comes from the second text and not from the refused
  // one.
  EXPECT_EQ(value, 3600000);
}

TEST_F(BodyHeightDialog, EachUnitStoresItsFactorRounded) {
  struct Case {
    const char* text;
    std::int32_t height;
  };
  // 10 thou is 10 x 36,576 and 1.5 cm is 1.5 x 14,400,000. The last two lie on either side of the
  // rounding point: 0.144 units give 0 and 0.576 give 1. A height that rounds to 0 is accepted.
  for (const Case c : {Case{"10 thou", 365760}, Case{"0.5 inch", 18288000}, Case{"1.5 cm", 21600000},
                       Case{"0.0000001 mm", 0}, Case{"0.0000004 mm", 1}}) {
    typed = c.text;
    pl3::SetDialogHook(kBodyHeightDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kBodyHeightEdit, typed.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
    // A start value that no case stores, so even a height of 0 is seen to be written.
    std::int32_t value = 7;
    EXPECT_EQ(ShowBodyHeightDialog(&value), 1) << c.text;
    EXPECT_EQ(value, c.height) << c.text;
  }
}

TEST_F(BodyHeightDialog, AHeightPastTheLargestLengthIsRefused) {
  pl3::SetDialogHook(kBodyHeightDialogId, [](HWND dialog) {
    // 100 x 36,576,000 = 3,657,600,000 does not fit a signed 32-bit length, which ends at
    // 2,147,483,647 or about 58.7 inches.
    pl3::TypeDialogText(dialog, kBodyHeightEdit, "100 inch");
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  std::int32_t value = 5;
  EXPECT_EQ(ShowBodyHeightDialog(&value), 0);
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(value, 5);
}

TEST_F(BodyHeightDialog, WithoutItsBlockItSaysSo) {
  pl3::ClearResponderRecords();
  // Opened without ShowBodyHeightDialog, so the procedure gets an LParam of 0. It must report this
  // once and end the dialog itself, as no hook is set to close it.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kBodyHeightDialogId), nullptr, &BodyHeightDialogProc, 0), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "BodyHeightDialogProc called without LParam");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
}

// ---- New object description --------------------------------------------------------------

class DescriptionDialog : public testing::Test {
 protected:
  void TearDown() override { pl3::ClearDialogHooks(); }
  static inline std::string caption;
  static inline bool checkedAtStart = false;
};

TEST_F(DescriptionDialog, OkGivesTheFirstLineAndTheShowFlag) {
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
    caption = TextOf(dialog);
    checkedAtStart = IsDlgButtonChecked(dialog, kShowDescriptionCheck) == BST_CHECKED;
    pl3::TypeDialogText(dialog, kDescriptionEdit, "Quad op-amp");
    pl3::SetDialogCheck(dialog, kShowDescriptionCheck, false);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // The record belongs to the caller, who reads it first and then gives it back through
  // FreeDescriptionRecord.
  DescriptionRecord* record = ShowNewObjectInfoDialog(nullptr, "New Schematic Symbol");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(caption, "New Schematic Symbol");
  EXPECT_TRUE(checkedAtStart);
  EXPECT_STREQ(record->text, "Quad op-amp");
  // The box starts checked, so the 0 shows that the hook's clearing of it was read on OK.
  EXPECT_EQ(record->show, 0u);
  FreeDescriptionRecord(record);
}

TEST_F(DescriptionDialog, AnEmptyTextGivesNoDescriptionAndCancelNoRecord) {
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  DescriptionRecord* record = ShowNewObjectInfoDialog(nullptr, "New Pad Stack");
  ASSERT_NE(record, nullptr);
  // An empty field gives a record whose text is null, so a caller has to test the pointer before
  // reading the text.
  EXPECT_EQ(record->text, nullptr);
  EXPECT_EQ(record->show, 1u);
  FreeDescriptionRecord(record);
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kDescriptionEdit, "kept?");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // Cancel returns null even though text was typed, so there is nothing to free.
  EXPECT_EQ(ShowNewObjectInfoDialog(nullptr, "New Pad Stack"), nullptr);
}

// ---- The import log ------------------------------------------------------------------------

TEST(ImportLog, ALineIsAddedWithItsTagSelectedAndCutToTheBuffer) {
  ProgressLogBlock block{};
  // A modeless dialog, so the call returns at once and the test can add lines while it is open.
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kProgressLogDialogId), nullptr, &ProgressLogDlgProc,
                                   reinterpret_cast<LPARAM>(&block));
  ASSERT_NE(dialog, nullptr);
  // The list box is a child of the dialog, so its handle can be fetched only once the dialog
  // exists; AddImportLogLine writes to the list named here.
  block.list = GetDlgItem(dialog, kProgressLogList);
  AddImportLogLine(&block, 0x0000FF, "Net %s has %d nodes", "GND", 12);
  const std::string longText(5000, 'x');
  AddImportLogLine(&block, 0x00FF00, "%s", longText.c_str());
  ASSERT_EQ(SendMessageA(block.list, LB_GETCOUNT, 0, 0), 2);
  // Index 1 is the line added last: the newest line takes the selection.
  EXPECT_EQ(SendMessageA(block.list, LB_GETCURSEL, 0, 0), 1);
  // The item data points at the stored line with its text and colour. The list owns these lines,
  // so they are read before the dialog is destroyed.
  const auto* first = reinterpret_cast<const ProgressLogLine*>(SendMessageA(block.list, LB_GETITEMDATA, 0, 0));
  const auto* second = reinterpret_cast<const ProgressLogLine*>(SendMessageA(block.list, LB_GETITEMDATA, 1, 0));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(first->text, "Net GND has 12 nodes");
  EXPECT_EQ(first->colour, 0x0000FFu);
  // Of the 5,000 characters 2,047 are kept, which with the terminator makes a buffer of 2,048
  // bytes.
  EXPECT_EQ(std::strlen(second->text), 2047u);
  EXPECT_EQ(second->colour, 0x00FF00u);
  // A null block and a block without a list must both be put up with: the calls return and add
  // nothing.
  AddImportLogLine(nullptr, 0, "nothing");
  ProgressLogBlock noList{};
  AddImportLogLine(&noList, 0, "nothing");
  DestroyWindow(dialog);  // the list frees its lines (ASan reports a leak otherwise)
}

// ---- Tab pages ---------------------------------------------------------------------------

constexpr int kHostId = 9900;
constexpr int kTabId = 100;
constexpr int kPageA = 9901;
constexpr int kPageB = 9902;

const DialogControl kHostControls[] = {{WC_TABCONTROL, kTabId, "", 5, 5, 200, 120, WS_TABSTOP}};
const DialogTemplate kHost{nullptr, kHostId, "Host", 0, 0, 210, 130, WS_POPUP | WS_CAPTION, kHostControls};
const DialogControl kPageControls[] = {{"STATIC", -1, "page", 2, 2, 40, 10, SS_LEFT}};
const DialogTemplate kPageATemplate{nullptr, kPageA, "", 0, 0, 100, 60, WS_CHILD, kPageControls};
const DialogTemplate kPageBTemplate{nullptr, kPageB, "", 0, 0, 100, 60, WS_CHILD, kPageControls};
// Registered while the globals are initialised, so the templates are there before a test runs. The
// chain stops at the first failure, and the first tab test asserts the outcome.
const bool kTabTemplates = pl3::RegisterDialogTemplate(&kHost) && pl3::RegisterDialogTemplate(&kPageATemplate) &&
                           pl3::RegisterDialogTemplate(&kPageBTemplate);

// Each page answers the validation question with its parameter.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Kept in the window, so a test can change the answer of a page later by writing DWLP_USER.
    SetWindowLongPtrA(page, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == kValidateTabPage) {
    // The return value of a dialog procedure says only that the message was handled; the answer
    // itself travels in DWLP_MSGRESULT.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, GetWindowLongPtrA(page, DWLP_USER));
    return TRUE;
  }
  return FALSE;
}

// Reads the style bit because IsWindowVisible also asks the parents: the host template has no
// WS_VISIBLE, so under it a selected page would count as hidden too.
bool Shown(HWND page) { return (GetWindowLongPtrA(page, GWL_STYLE) & WS_VISIBLE) != 0; }

INT_PTR CALLBACK HostProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(TabPages, EachPageSitsInTheTabAreaAndOnlyTheSelectedOneShows) {
  ASSERT_TRUE(kTabTemplates);
  HWND host = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kHostId), nullptr, &HostProc, 0);
  ASSERT_NE(host, nullptr);
  // The last field of an entry reaches its page as the creation parameter. The null entry ends the
  // array, and CreateTabPages returns a pointer to it.
  TabPageEntry pages[] = {{"First", kPageA, &PageProc, nullptr, 1},
                          {"Missing", 9999, &PageProc, nullptr, 0},
                          {"Third", kPageB, &PageProc, nullptr, 0},
                          {nullptr, 0, nullptr, nullptr, 0}};
  EXPECT_EQ(CreateTabPages(host, kTabId, pages), &pages[3]);
  HWND tab = GetDlgItem(host, kTabId);
  // The entry with the missing template still gets its tab, which keeps tab indexes equal to array
  // indexes.
  EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  char caption[32] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = caption;
  item.cchTextMax = sizeof caption;
  SendMessageA(tab, TCM_GETITEM, 2, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(caption, "Third");
  // The tab item points into the array, so the array must stay in place while the tabs are in use.
  EXPECT_EQ(item.lParam, reinterpret_cast<LPARAM>(&pages[2]));
  ASSERT_NE(pages[0].page, nullptr);
  EXPECT_EQ(pages[1].page, nullptr) << "a missing template makes no page";
  ASSERT_NE(pages[2].page, nullptr);
  EXPECT_EQ(GetParent(pages[0].page), host);

  // The expected place is worked out independently: the tab's screen rectangle is cut down to its
  // display area and then moved to the host's client coordinates, in which the page is measured.
  RECT area{};
  GetWindowRect(tab, &area);
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&area), 2);
  RECT placed{};
  GetChildWindowRect(host, pages[2].page, &placed);
  EXPECT_EQ(placed.left, area.left);
  EXPECT_EQ(placed.top, area.top);
  EXPECT_EQ(placed.right, area.right);
  EXPECT_EQ(placed.bottom, area.bottom);

  EXPECT_TRUE(Shown(pages[0].page));
  EXPECT_FALSE(Shown(pages[2].page));
  // TCM_SETCURSEL sends no change notification, so the pages change only with the call to
  // ShowTabPage that follows.
  SendMessageA(tab, TCM_SETCURSEL, 2, 0);
  ShowTabPage(host, kTabId, pages);
  EXPECT_FALSE(Shown(pages[0].page));
  EXPECT_TRUE(Shown(pages[2].page));
  SendMessageA(tab, TCM_SETCURSEL, 1, 0);
  ShowTabPage(host, kTabId, pages);  // the missing page: nothing shows
  EXPECT_FALSE(Shown(pages[0].page));
  EXPECT_FALSE(Shown(pages[2].page));
  // The pages are children of the host and are destroyed with it.
  DestroyWindow(host);
}

TEST(TabPages, ValidationNamesTheFirstPageThatRefuses) {
  HWND host = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kHostId), nullptr, &HostProc, 0);
  TabPageEntry pages[] = {{"A", kPageA, &PageProc, nullptr, 1},
                          {"B", kPageB, &PageProc, nullptr, 0},
                          {"C", kPageA, &PageProc, nullptr, 0},
                          {nullptr, 0, nullptr, nullptr, 0}};
  CreateTabPages(host, kTabId, pages);
  // A starts with 1 and accepts, B and C start with 0 and refuse, so B at index 1 is named.
  // Setting B to 1 moves the result to 2, and setting C to 1 gives -1, no page refusing.
  EXPECT_EQ(ValidateTabPages(host, kTabId, pages), 1);
  SetWindowLongPtrA(pages[1].page, DWLP_USER, 1);
  EXPECT_EQ(ValidateTabPages(host, kTabId, pages), 2);
  SetWindowLongPtrA(pages[2].page, DWLP_USER, 1);
  EXPECT_EQ(ValidateTabPages(host, kTabId, pages), -1);
  DestroyWindow(host);
}

// ---- Header columns ----------------------------------------------------------------------

TEST(HeaderColumns, InsertedColumnsKeepTextAndWidth) {
  HWND host = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kHostId), nullptr, &HostProc, 0);
  HWND header = CreateWindowExA(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, host,
                                reinterpret_cast<HMENU>(200), nullptr, nullptr);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(InsertHeaderColumn(host, 200, 0, "Name", 80), 0);
  // Inserted at 0 again, Gates pushes Name to index 1, on which the width and text checks below
  // rely.
  EXPECT_EQ(InsertHeaderColumn(host, 200, 0, "Gates", 35), 0);
  EXPECT_EQ(GetHeaderColumnWidth(host, 200, 0), 35);
  EXPECT_EQ(GetHeaderColumnWidth(host, 200, 1), 80);
  char text[16] = {};
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(header, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "Name");
  EXPECT_TRUE(item.fmt & HDF_STRING);
  // A column that does not exist reads as width 0.
  EXPECT_EQ(GetHeaderColumnWidth(host, 200, 5), 0);
  DestroyWindow(host);
}

// ---- List item text ----------------------------------------------------------------------

TEST(ListItemText, DrawsInTheChosenColourAndPutsTheContextBack) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 80, 20);
  HBITMAP old = SelectObject(dc, bitmap);
  RECT all{0, 0, 80, 20};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  // Not the default black, so a context reset to defaults instead of to its former colour would be
  // noticed.
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkMode(dc, OPAQUE);
  // Counts exact matches only. The text checks ask for more than zero, as the number of pixels
  // depends on the font.
  const auto countOf = [&](COLORREF wanted) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 80; ++x) n += GetPixel(dc, x, y) == wanted;
    return n;
  };
  const COLORREF red = RGB(255, 0, 0);
  RECT r = all;
  // This mode takes the colour through the pointer; the program colour mode below takes
  // ListItemTextColour and works with a null pointer.
  DrawListItemText(dc, "WWW", &r, COLOR_WINDOWTEXT, kListTextGivenColour, &red, DT_LEFT | DT_SINGLELINE);
  EXPECT_GT(countOf(red), 0);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  ListItemTextColour = RGB(0, 0, 255);
  // Wiped before each further draw, so pixels of the previous text cannot satisfy the next count.
  FillRect(dc, &all, white);
  DrawListItemText(dc, "WWW", &r, COLOR_WINDOWTEXT, kListTextProgramColour, nullptr, DT_LEFT | DT_SINGLELINE);
  EXPECT_GT(countOf(RGB(0, 0, 255)), 0);
  FillRect(dc, &all, white);
  // A null text draws nothing, so all 80 x 20 = 1,600 pixels stay white.
  DrawListItemText(dc, nullptr, &r, COLOR_WINDOWTEXT, kListTextProgramColour, nullptr, DT_LEFT);
  EXPECT_EQ(countOf(RGB(255, 255, 255)), 80 * 20);
  ListItemTextColour = 0;
  DeleteObject(white);
  // The bitmap has to leave the context before it is deleted, since GDI does not delete a bitmap
  // that is still selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// ---- Font characters ---------------------------------------------------------------------

// The legacy stroke font with glyphs for 'A' and 'b' only, and an edit
// control that filters through it.
class FontCharFilter : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    font = towertest::NewTopLevelEntity(Type_Font);
    for (unsigned char c : {'A', 'b'}) {
      // 'A' (65) gets code 465 and 'b' (98) gets 498. Only the handle is released afterwards; the
      // glyph stays in the font as its child.
      Tower* glyph = InsertEmptyEntity(font, static_cast<std::uint16_t>(kGlyphCode + c));
      ReleaseTower(&glyph);
    }
    SetFontRecord(3, TowerEntity(font));
    edit = CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    InstallFontCharFilter(edit);
    // A release of Alt clears the shared code left by an earlier test.
    SendMessageA(edit, WM_SYSKEYUP, VK_MENU, 0);
  }
  void TearDown() override {
    DestroyWindow(edit);
    // The table refers to the font, so the record is cleared before the font is deleted. The edit
    // control that filters through it is already gone by then.
    SetFontRecord(3, nullptr);
    DeleteEntity(font);
    ReleaseTower(&font);
  }
  void Char(int code) { SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(code), 0); }
  // Sends the digits as key releases and leaves Alt down, so each test decides whether a character
  // or the release of Alt comes next.
  void AltCode(std::initializer_list<int> keys) {
    SendMessageA(edit, WM_SYSKEYDOWN, VK_MENU, 0);
    for (int key : keys) SendMessageA(edit, WM_SYSKEYUP, static_cast<WPARAM>(key), 0);
  }
  Tower* font = nullptr;
  HWND edit = nullptr;
};

TEST_F(FontCharFilter, CharactersTheFontLacksBeepAndAreDropped) {
  const int beeps = pl3::BeepCount();
  Char('A');
  Char('B');
  Char('b');
  Char(8);  // a control code always passes: Backspace takes the 'b'
  EXPECT_EQ(TextOf(edit), "A");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
}

TEST_F(FontCharFilter, AltWithKeypadDigitsTypesTheCodedCharacter) {
  // The digits form a decimal code: 6 and then 5 make 65, which is 'A'. It takes the place of the
  // next WM_CHAR, so the 'x' comes out as 'A'.
  AltCode({VK_NUMPAD6, VK_NUMPAD5});
  Char('x');  // the character the system sends with the code
  SendMessageA(edit, WM_SYSKEYUP, VK_MENU, 0);
  EXPECT_EQ(TextOf(edit), "A");
  // Code 66 ('B') is not in the font: a beep, nothing typed.
  const int beeps = pl3::BeepCount();
  // Alt is not released between this round and the next ones, so digits already used must not run
  // into the following code.
  AltCode({VK_NUMPAD6, VK_NUMPAD6});
  Char('x');
  EXPECT_EQ(TextOf(edit), "A");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  // The keypad's navigation keys give their digits: Right is 6.
  AltCode({VK_RIGHT, VK_NUMPAD5});
  Char('x');
  EXPECT_EQ(TextOf(edit), "AA");
  // 0, 9, 8 is 'b' through Insert, Page Up and Up.
  AltCode({VK_INSERT, VK_PRIOR, VK_UP});
  Char('x');
  EXPECT_EQ(TextOf(edit), "AAb");
}

TEST_F(FontCharFilter, ReleasingAltForgetsTheDigits) {
  AltCode({VK_NUMPAD6, VK_NUMPAD5});
  // Released before a character arrives, so the 65 is dropped and 'b' is typed as itself instead
  // of turning into 'A'.
  SendMessageA(edit, WM_SYSKEYUP, VK_MENU, 0);
  Char('b');
  EXPECT_EQ(TextOf(edit), "b");
}

TEST_F(FontCharFilter, TheKeyboardsOwnAltCodeRoadTypesTheCharacter) {
  // Keyboard messages go to the window with the focus, so without this the edit control would get
  // none of the injected keys.
  SetFocus(edit);
  pl3::InjectKey(VK_MENU, true);
  pl3::InjectKey(VK_NUMPAD6, true, true);
  pl3::InjectKey(VK_NUMPAD6, false, true);
  pl3::InjectKey(VK_NUMPAD5, true, true);
  pl3::InjectKey(VK_NUMPAD5, false, true);
  pl3::InjectKey(VK_MENU, false);
  MSG msg{};
  // The injected keys wait in the queue until they are pumped. TranslateMessage makes characters
  // from them while the filter follows the digits too, yet exactly one 'A' may result.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(TextOf(edit), "A");
}

// ---- List keys ---------------------------------------------------------------------------

std::vector<std::pair<WPARAM, LPARAM>> gOwnerCommands;
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gOwnerCommands.emplace_back(wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(ListBoxKeys, HomeEndUpAndDownMoveOtherKeysGoOn) {
  WNDCLASSA owner{};
  owner.lpfnWndProc = &OwnerProc;
  owner.lpszClassName = "ListKeyOwner";
  RegisterClassA(&owner);
  HWND parent = CreateWindowExA(0, "ListKeyOwner", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 100, 100, parent, nullptr, nullptr, nullptr);
  for (const char* line : {"a", "b", "c", "d"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  struct Step {
    int key;
    int selection;
  };
  // With nothing selected, the first Down picks item 0. Down on the last item (3) and Up on the
  // first (0) stay where they are; the selection does not wrap.
  for (const Step s : {Step{VK_DOWN, 0}, Step{VK_DOWN, 1}, Step{VK_END, 3}, Step{VK_DOWN, 3}, Step{VK_UP, 2},
                       Step{VK_HOME, 0}, Step{VK_UP, 0}}) {
    // As an answer to WM_VKEYTOITEM, -2 means the key is fully handled, so the list box does not
    // move the selection a second time.
    EXPECT_EQ(HandleListBoxKey(list, s.key, 0, parent), -2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), s.selection) << s.key;
  }
  // Emptied so that only the 'Q' is counted. Such a key goes to the owner as WM_COMMAND, with
  // kListKeyCommand in the low word and the key in lParam, and leaves the selection alone.
  gOwnerCommands.clear();
  EXPECT_EQ(HandleListBoxKey(list, 'Q', 1, parent), -2);
  ASSERT_EQ(gOwnerCommands.size(), 1u);
  EXPECT_EQ(LOWORD(gOwnerCommands[0].first), kListKeyCommand);
  EXPECT_EQ(gOwnerCommands[0].second, 'Q');
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  // The windows go first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(parent);
  UnregisterClassA("ListKeyOwner", nullptr);
}

}  // namespace
