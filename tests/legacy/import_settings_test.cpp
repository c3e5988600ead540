// "PL2 Import Settings.txt", the checksum step, and the "Import PL2 Symbol"
// dialog with its preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/settings_block.h"
#include "legacy/pl2_reader.h"
#include "legacy/pl2_symbols.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "store/netfs_format.h"
#include "tests/support/test_paths.h"

namespace importsettingstest {

// Lists the names in stored order, which is the order of the keys and not that of adding.
std::vector<std::string> Names(const Pl2ImportContext& c) {
  std::vector<std::string> out;
  for (const ImportSettingEntry& e : c.importSettings) out.push_back(e.name);
  return out;
}

// The file has one line per entry: the name, the key as eight upper-case hex digits and the choice
// in decimal, ended by CR LF.
TEST(ImportSettings, SavedLinesReadBackSortedWithEightDigitKeys) {
  const std::string dir = pl3test::MakeTempDir("settings_round_trip");
  const std::string path = dir + "/settings.txt";
  Pl2ImportContext out;
  AddImportSetting(&out, "DIP14", 0xF0000001u, 2);
  AddImportSetting(&out, "SOIC8", 0x00ABCDEFu, 9);
  AddImportSetting(&out, "MIXED", 0x7FFFFFFFu, 10);
  // Sorted as unsigned numbers: the key with the top bit set comes last.
  EXPECT_EQ(Names(out), (std::vector<std::string>{"SOIC8", "MIXED", "DIP14"}));
  SaveImportSettingsTo(&out, path.c_str());
  EXPECT_EQ(pl3test::ReadFileBytes(path), "SOIC8 00ABCDEF 9\r\nMIXED 7FFFFFFF 10\r\nDIP14 F0000001 2\r\n");

  Pl2ImportContext in;
  LoadImportSettingsFrom(&in, path.c_str());
  ASSERT_EQ(in.importSettings.size(), 3u);
  EXPECT_EQ(Names(in), Names(out));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(in.importSettings[i].key, out.importSettings[i].key);
    EXPECT_EQ(in.importSettings[i].choice, out.importSettings[i].choice);
  }
  // Saving again replaces the file's content.
  in.importSettings.pop_back();
  // The list is now one entry shorter, so old text left at the end of the file would show.
  SaveImportSettingsTo(&in, path.c_str());
  EXPECT_EQ(pl3test::ReadFileBytes(path), "SOIC8 00ABCDEF 9\r\nMIXED 7FFFFFFF 10\r\n");
}

// A name has room for 19 characters and its terminator, and a line with a longer one is dropped
// whole, not cut. A bare LF, a missing line end and a key of fewer than eight digits are all
// accepted. The survivors are sorted by key, so LAST with key 1 comes first.
TEST(ImportSettings, LinesThatDoNotScanAreSkipped) {
  const std::string text =
      "GOOD 0000000A 2\r\n"
      "ABCDEFABCDEFABCDEFABCDEFABCDEFABCDEFABCD 0000000B 9\r\n"  // a 40-character name
      "\r\n"
      "NOKEY zz 1\r\n"
      "NOCHOICE 0000000C\r\n"
      "TWENTYCHARACTERSNAME 0000000D 1\r\n"  // one too many for the name's room
      "NINETEENCHARACTERS1 0000000E 8\n"
      "LAST 1 4";
  Pl2ImportContext c;
  ParseImportSettings(&c, text.data(), text.size());
  EXPECT_EQ(Names(c), (std::vector<std::string>{"LAST", "GOOD", "NINETEENCHARACTERS1"}));
  ASSERT_EQ(c.importSettings.size(), 3u);
  EXPECT_EQ(c.importSettings[0].key, 1u);
  EXPECT_EQ(c.importSettings[0].choice, 4);
  EXPECT_EQ(c.importSettings[2].choice, 8);
}

TEST(ImportSettings, AMissingFileLeavesTheListEmptyAndAnUncreatableOneIsNotWritten) {
  const std::string dir = pl3test::MakeTempDir("settings_missing");
  Pl2ImportContext c;
  LoadImportSettingsFrom(&c, (dir + "/none.txt").c_str());
  EXPECT_TRUE(c.importSettings.empty());
  AddImportSetting(&c, "A", 1, 2);
  // The folders in this path do not exist. The save gives up quietly and leaves the entry in
  // memory as it was.
  SaveImportSettingsTo(&c, (dir + "/no/such/folder/file.txt").c_str());
  EXPECT_EQ(c.importSettings.size(), 1u);
}

// Adding cuts a long name to its first 19 characters, whereas parsing a file skips such a line.
TEST(ImportSettings, NamesLongerThanTheirRoomAreCutWhenAdded) {
  Pl2ImportContext c;
  AddImportSetting(&c, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 5, 2);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRS"}));
}

TEST(ImportSettings, TheFileLivesInTheInstallFolder) {
  const std::string dir = pl3test::MakeTempDir("settings_install");
  SettingsBlock block{};
  // The block only points at this string's characters, so the string has to outlive each use of
  // the block.
  std::string install = dir;
  block.InstallPath = install.data();
  SettingsBlock* saved = Settings;
  Settings = &block;
  EXPECT_EQ(ImportSettingsPath(), dir + "\\PL2 Import Settings.txt");
  Pl2ImportContext c;
  AddImportSetting(&c, "QFP", 0x1234u, 1);
  SaveImportSettings(&c);
  EXPECT_EQ(pl3test::ReadFileBytes(dir + "/PL2 Import Settings.txt"), "QFP 00001234 1\r\n");
  Pl2ImportContext again;
  LoadImportSettings(&again);
  // The global is put back before the assertion, which returns from the test when it fails and
  // would otherwise leave Settings pointing at a dead local.
  Settings = saved;
  ASSERT_EQ(again.importSettings.size(), 1u);
  EXPECT_EQ(again.importSettings[0].key, 0x1234u);
}

TEST(ImportSettings, TheSearchFindsEveryKeyAsTheOrderedLookupDoes) {
  Pl2ImportContext c;
  std::mt19937 random(7);
  std::vector<std::uint32_t> keys;
  // The fixed seed gives the same keys on each run. Odd entries get the top bit, so both halves of
  // the unsigned range are covered and a signed comparison would go wrong.
  for (int i = 0; i < 500; ++i) keys.push_back(random() | (i % 2 ? 0x80000000u : 0u));
  for (std::uint32_t k : keys) AddImportSetting(&c, "K", k, static_cast<std::int32_t>(k & 0xFF));
  // Two lines with one key: both stay, the search finds either.
  AddImportSetting(&c, "TWIN1", 0x55u, 1);
  AddImportSetting(&c, "TWIN2", 0x55u, 2);
  const auto& list = c.importSettings;
  ASSERT_TRUE(std::is_sorted(list.begin(), list.end(),
                             [](const ImportSettingEntry& a, const ImportSettingEntry& b) { return a.key < b.key; }));
  for (std::uint32_t k : keys) {
    const ImportSettingEntry* found = FindImportSetting(c, k);
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(found->key, k);
  }
  const ImportSettingEntry* twin = FindImportSetting(c, 0x55u);
  ASSERT_NE(twin, nullptr);
  EXPECT_TRUE(std::string(twin->name) == "TWIN1" || std::string(twin->name) == "TWIN2");
  // The probes are the two ends of the range and the direct neighbours of the twins' key. Whether
  // one is present is worked out with lower_bound, as the random keys might contain it.
  for (std::uint32_t probe : {0u, 0x54u, 0x56u, 0xFFFFFFFFu}) {
    const auto at = std::lower_bound(list.begin(), list.end(), probe,
                                     [](const ImportSettingEntry& e, std::uint32_t k) { return e.key < k; });
    const bool present = at != list.end() && at->key == probe;
    EXPECT_EQ(FindImportSetting(c, probe) != nullptr, present) << probe;
  }
}

TEST(ImportSettings, TheChecksumIsTheCrcStepWithoutFinalInversion) {
  // CRC-32 of "123456789" is 0xCBF43926 after the final inversion.
  EXPECT_EQ(FormatChecksum(0xFFFFFFFFu, "%d%d", 1234, 56789), 0x340BC6D9u);
  // A chain of calls is one step over the texts one after another.
  EXPECT_EQ(FormatChecksum(FormatChecksum(0xFFFFFFFFu, "%s", "1234"), "%s", "56789"), 0x340BC6D9u);
  EXPECT_EQ(FormatChecksum(0x12345678u, "%s", ""), 0x12345678u);
  // The text is cut at 2,047 characters.
  const std::string longText(3000, 'x');
  // Equal to the plain CRC over the first 2,047 characters, so the rest of the 3,000 has no
  // effect.
  EXPECT_EQ(FormatChecksum(0xFFFFFFFFu, "%s", longText.c_str()), Crc32Update(0xFFFFFFFFu, longText.data(), 2047));
  EXPECT_NE(FormatChecksum(0xFFFFFFFFu, "%d %d", 1, 2), FormatChecksum(0xFFFFFFFFu, "%d %d", 1, 3));
}

// ---- The dialog -----------------------------------------------------------------------------

struct Answer {
  bool smd;
  bool vias;
};

class ImportSymbolDialog : public testing::Test {
 protected:
  // The hook captures this fixture, so it must not stay registered after the test has ended.
  void TearDown() override { pl3::ClearDialogHooks(); }
  // Runs the dialog once with a proposed choice and returns the choice it ends with. The controls
  // as first shown are kept in the shown members.
  std::uint32_t Ask(std::uint32_t proposed, Answer answer) {
    std::snprintf(context.currentSymbolName, sizeof context.currentSymbolName, "%s", "CONN12");
    ImportSymbolOptions options;
    options.context = &context;
    options.choice = proposed;
    // The hook has to be in place first, because DialogBoxParamA returns only once the dialog has
    // ended and the hook is what clicks OK.
    pl3::SetDialogHook(kImportSymbolOptionsTemplate, [&](HWND dialog) {
      char name[32] = {};
      GetDlgItemTextA(dialog, kImportSymbolNameField, name, sizeof name);
      shownName = name;
      char caption[64] = {};
      GetWindowTextA(dialog, caption, sizeof caption);
      shownCaption = caption;
      // The controls are read before the answer is set below; otherwise these would show the
      // answer instead of the proposal.
      shownSmd = IsDlgButtonChecked(dialog, kImportSymbolSmd) == BST_CHECKED;
      shownPth = IsDlgButtonChecked(dialog, kImportSymbolPth) == BST_CHECKED;
      shownVias = IsDlgButtonChecked(dialog, kImportSymbolUnreferencedAsVias) == BST_CHECKED;
      pl3::SetDialogCheck(dialog, answer.smd ? kImportSymbolSmd : kImportSymbolPth, true);
      pl3::SetDialogCheck(dialog, kImportSymbolUnreferencedAsVias, answer.vias);
      pl3::ClickDialogButton(dialog, IDOK);
    });
    // The dialog gets the address of a local, which holds because the call does not return before
    // the dialog is done with it.
    ended = DialogBoxParamA(nullptr, kImportSymbolOptionsTemplate, nullptr, &ImportSymbolOptionsDlgProc,
                            reinterpret_cast<LPARAM>(&options));
    return options.choice;
  }
  Pl2ImportContext context;
  std::string shownName, shownCaption;
  bool shownSmd = false, shownPth = false, shownVias = false;
  INT_PTR ended = 0;
};

TEST_F(ImportSymbolDialog, OkGivesTheChoiceOfTheControls) {
  // The choice is 1 for surface mount or 2 for plated through, plus 8 when unreferenced pads
  // become vias: 2 + 8 = 10 and 1 + 8 = 9.
  struct Case {
    Answer answer;
    std::uint32_t choice;
  } cases[] = {{{false, true}, 10}, {{false, false}, 2}, {{true, false}, 1}, {{true, true}, 9}};
  for (const Case& c : cases) {
    // The proposal is 2 each time, so the differing results can come only from the controls.
    EXPECT_EQ(Ask(2, c.answer), c.choice);
    EXPECT_EQ(ended, 1);
  }
  EXPECT_EQ(shownName, "CONN12");
  EXPECT_EQ(shownCaption, "Import PL2 Symbol");
}

// The reverse mapping: 9 is 1 + 8 and checks surface mount and vias, while 2 checks plated through
// alone.
TEST_F(ImportSymbolDialog, TheProposalSetsTheControls) {
  Ask(9, {true, true});
  EXPECT_TRUE(shownSmd);
  EXPECT_FALSE(shownPth);
  EXPECT_TRUE(shownVias);
  Ask(2, {false, false});
  EXPECT_FALSE(shownSmd);
  EXPECT_TRUE(shownPth);
  EXPECT_FALSE(shownVias);
}

// ---- The preview ----------------------------------------------------------------------------

class Preview : public testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, 100, 100);
    old = SelectObject(dc, bitmap);
    options.preview = {0, 0, 100, 100};
    options.content = {0, 0, 1000, 1000};  // its centre lands on (50, 50)
    // Ten content units make one pixel, so the content's 1000 units fill the 100 pixels of the
    // preview.
    options.scale = 0.1;
  }
  void TearDown() override {
    // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  ImportSymbolOptions options;
};

// Without kImportOnPadLayer the colour is white whatever the layer. With it, layers 0 to 7 have
// their own colours, 6 and 7 sharing red, and layer 8 or an offset of 0 gives yellow.
TEST_F(Preview, ColoursFollowTheLayerAndOffset) {
  struct Case {
    std::uint8_t flags;
    std::uint32_t layer;
    std::int32_t offset;
    COLORREF colour;
  } cases[] = {
      {0, 3, 1, RGB(255, 255, 255)},         {kImportOnPadLayer, 0, 1, RGB(0, 0, 255)},
      {kImportOnPadLayer, 1, 1, RGB(255, 0, 255)}, {kImportOnPadLayer, 2, 1, RGB(0, 255, 255)},
      {kImportOnPadLayer, 3, 1, RGB(0, 128, 255)}, {kImportOnPadLayer, 4, 1, RGB(128, 128, 128)},
      {kImportOnPadLayer, 5, 1, RGB(255, 128, 0)}, {kImportOnPadLayer, 6, 1, RGB(255, 0, 0)},
      {kImportOnPadLayer, 7, 1, RGB(255, 0, 0)},   {kImportOnPadLayer, 0, 0, RGB(255, 255, 0)},
      {kImportOnPadLayer, 8, 1, RGB(255, 255, 0)},
  };
  for (const Case& c : cases) {
    RECT all{0, 0, 100, 100};
    // Shapes merge with what is already there, so each case needs a black ground or the colours of
    // the last one would mix in.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawPrimitivePreview(dc, MakeImportCircle(500, 500, 100, c.layer, 0, 0, c.flags, 0), options, c.offset);
    EXPECT_EQ(GetPixel(dc, 50, 50), c.colour) << "layer " << c.layer << " offset " << c.offset;
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0)) << "the circle has radius 10 pixels";
    // 7 pixels below the centre is inside the radius of 10, and the 13 checked next is outside.
    EXPECT_EQ(GetPixel(dc, 50, 57), c.colour);
    EXPECT_EQ(GetPixel(dc, 50, 63), RGB(0, 0, 0));
  }
}

TEST_F(Preview, ShapesMergeAndHolesAreCutInBlack) {
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Blue, then red over it: merged they show magenta.
  DrawPrimitivePreview(dc, MakeImportRectangle(100, 100, 900, 900, 0, 0, 0, kImportOnPadLayer, 0), options, 1);
  DrawPrimitivePreview(dc, MakeImportLine(500, 0, 500, 1000, 50, 6, 0, 0, kImportOnPadLayer, 0), options, 1);
  // The rectangle covers pixels 10 to 90 both ways, and the line, with a half width of 5 pixels,
  // runs from about 45 to 55 over the full height. Each sample thus lies in one of them, in both,
  // or in neither.
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 50, 20), RGB(255, 0, 255));
  EXPECT_EQ(GetPixel(dc, 50, 95), RGB(255, 0, 0)) << "the line runs past the rectangle";
  EXPECT_EQ(GetPixel(dc, 5, 95), RGB(0, 0, 0));
  // y is not flipped: content y 200 is 30 pixels above the centre row.
  DrawPrimitivePreview(dc, MakeImportHole(300, 200, 50, 0, 0, 0, 0), options, 1);
  // Merging black would leave the blue unchanged, so the hole must be painted over it. The
  // mirrored point (30, 80) stays blue.
  EXPECT_EQ(GetPixel(dc, 30, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 30, 80), RGB(0, 0, 255));
}

}  // namespace importsettingstest
