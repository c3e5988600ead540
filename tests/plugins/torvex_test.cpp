// The centroid export plug-in, loaded from its "*.plx" and driven by a
// stand-in host; its options dialog is answered by a dialog hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "tests/plugins/plugin_host.h"
#include "tests/support/test_paths.h"

using namespace plugintest;

namespace {

// Coordinates in these tests are counted in units of which 1440000 make one millimetre. An inch is
// 25.4 times that, 36576000.
constexpr double kMm = 1440000.0;
constexpr double kInch = 36576000.0;

struct Options {
  bool imperial = false;
  bool anticlockwise = false;
};

// Answers the options dialog as a user would.
void AnswerOptions(Options options) {
  // The hook captures the options by value because it runs later, inside the export, when
  // AnswerOptions has already returned.
  pl3::SetDialogHook(101, [options](HWND dialog) {
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Output Generic Centroid Data");
    // One loaded plug-in serves the whole table of ValuesAndTheirLimits, so these two checks also
    // prove that an imperial or anticlockwise choice does not carry over into the next export's
    // dialog.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1000), static_cast<UINT>(BST_CHECKED)) << "Metric is checked at first";
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1009), static_cast<UINT>(BST_UNCHECKED));
    if (options.imperial) {
      EXPECT_TRUE(pl3::SetDialogCheck(dialog, 1001, true));
    }
    if (options.anticlockwise) {
      EXPECT_TRUE(pl3::SetDialogCheck(dialog, 1009, true));
    }
    // Button 1006 accepts the dialog, so the boxes have to be set before this click.
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, 1006));
  });
}

struct Torvex : ::testing::Test {
  LoadedPlugin plugin{"torvex.plx"};
  std::string dir = pl3test::MakeTempDir("torvex");

  // Installs the dialog answer first, since RunExport opens the dialog before it returns. The base
  // is taken relative to the test folder and may name a subfolder. What the host saw is left in
  // run for the caller to check.
  std::uint32_t Export(std::vector<CentroidComponent> components, Options options, ExportRun& run,
                       const std::string& base = "board.pcb") {
    AnswerOptions(options);
    run.components = std::move(components);
    return RunExport(plugin, pl3::ProgramPath(dir + "/" + base), run);
  }
  std::string Top(const std::string& base = "board") { return Read(dir + "/" + base + "_top.pck"); }
  std::string Bottom(const std::string& base = "board") { return Read(dir + "/" + base + "_bottom.pck"); }
  // An absent file gives "<missing>" and an empty one gives "", so a check against "" also proves
  // that the file was created.
  static std::string Read(const std::string& path) {
    return std::filesystem::exists(path) ? pl3test::ReadFileBytes(path) : std::string("<missing>");
  }
};

// The parameters put rotation before side, but the component's fields end with side and then
// rotation, so the last two are swapped here. Side 0 goes to the top file and side 1 to the bottom
// file.
CentroidComponent Part(const char* designator, double x, double y, int rotation = 0, int side = 0) {
  return {designator, "PKG", "VAL", x, y, side, rotation};
}

TEST_F(Torvex, WritesFixedColumnsIntoTheFileOfEachSide) {
  ExportRun run;
  ASSERT_EQ(Export({{"R1", "0805", "10k", 12.5 * kMm, -3 * kMm, 0, 9000},
                    {"C1", "", "", -0.25 * kMm, 100 * kMm, 1, -900}},
                   {}, run),
            kExportOk);
  // Designator, X and Y fill 20 columns apiece, and the rotation starts at column 61. One metric
  // count is 0.0001 mm, or 144 units: 12.5 mm gives 125000, padded to eight digits. A minus sign
  // stands before those eight digits, so a negative number is one character longer and takes one
  // blank less after it.
  EXPECT_EQ(Top(), "R1                  X00125000           Y-00030000          R09000\t0805\t10k\r\n");
  // The rotation is padded with zeros to five characters in front of its sign, so -900 becomes
  // "0-900". Empty package and value texts still leave their tabs.
  EXPECT_EQ(Bottom(), "C1                  X-00002500          Y01000000           R0-900\t\t\r\n");
  EXPECT_TRUE(run.optionsSeen);
  EXPECT_TRUE(run.messages.empty());
}

struct LineCase {
  const char* what;
  CentroidComponent component;
  Options options;
  std::uint32_t result;
  const char* expectInLine;  // a text the written line holds (null: nothing written)
  const char* message;       // the error reported, or null
};

TEST_F(Torvex, ValuesAndTheirLimits) {
  // The limits follow from eight digits: 9999.9999 mm is 99999999 counts and fits, while 10000 mm
  // is 100000000 and needs a ninth. In imperial a count is 0.0001 inch, so one inch gives 10000.
  // An x of 72 units is half a metric count and rounds up to 1. Anticlockwise turns 9000 into
  // 36000 - 9000 = 27000 but leaves 0 as 0. The "%" case shows that a designator is not taken as a
  // format string.
  const LineCase cases[] = {
      {"12.5 mm", Part("A", 12.5 * kMm, 0), {}, 0, "X00125000", nullptr},
      {"1 inch imperial", Part("A", kInch, 0), {true, false}, 0, "X00010000", nullptr},
      {"x = 0", Part("A", 0, 0), {}, 0, "X00000000           Y00000000", nullptr},
      {"a tiny negative x keeps its sign", Part("A", -1.0, 0), {}, 0, "X-00000000", nullptr},
      {"half a unit rounds up", Part("A", 144.0 / 2, 0), {}, 0, "X00000001", nullptr},
      {"the largest x", Part("A", 9999.9999 * kMm, 0), {}, 0, "X99999999", nullptr},
      {"one more is refused", Part("A", 10000 * kMm, 0), {}, kExportValueTooLong, nullptr,
       "x contains more digits than allowed"},
      {"the largest negative y", Part("A", 0, -9999.9999 * kInch), {true, false}, 0, "Y-99999999", nullptr},
      {"y too large", Part("A", 0, 10000 * kInch), {true, false}, kExportValueTooLong, nullptr,
       "y contains more digits than allowed"},
      {"anticlockwise 9000", Part("A", 0, 0, 9000), {false, true}, 0, "R27000\t", nullptr},
      {"anticlockwise 0", Part("A", 0, 0, 0), {false, true}, 0, "R00000\t", nullptr},
      {"clockwise negative", Part("A", 0, 0, -900), {}, 0, "R0-900\t", nullptr},
      {"rotation of six characters", Part("A", 0, 0, -36000), {}, kExportValueTooLong, nullptr,
       "rotation contains more digits than allowed"},
      {"\"%\" in a designator", Part("R%d%s", 0, 0), {}, 0, "R%d%s               X", nullptr},
      {"20 characters fill columns 1 to 20", Part("ABCDEFGHIJKLMNOPQRST", 0, 0), {}, 0, "ABCDEFGHIJKLMNOPQRSTX0", nullptr},
      {"21 characters are refused", Part("ABCDEFGHIJKLMNOPQRSTU", 0, 0), {}, kExportValueTooLong, nullptr, nullptr},
      {"side 2", Part("A", 0, 0, 0, 2), {}, kExportBadSide, nullptr, nullptr},
  };
  // All cases export to the same board files, so the checks rely on every run replacing the text
  // left by the one before.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExportRun run;
    EXPECT_EQ(Export({c.component}, c.options, run), c.result);
    const std::string top = Top();
    if (c.expectInLine) {
      EXPECT_NE(top.find(c.expectInLine), std::string::npos) << top;
      // Index 60 is column 61. Starting the search there steps over an "R" in the designator, such
      // as the one in "R%d%s".
      EXPECT_EQ(top.find('R', 60), 60u) << "the rotation starts at column 61: " << top;
    } else {
      EXPECT_EQ(top, "") << "nothing written, the file left empty";
    }
    if (c.message) {
      ASSERT_EQ(run.messages.size(), 1u);
      EXPECT_EQ(run.messages[0].kind, kPluginMessageError);
      EXPECT_EQ(run.messages[0].text, c.message);
    } else {
      // This also covers the long designator and the bad side, which fail by their result code
      // without sending the host a message.
      EXPECT_TRUE(run.messages.empty());
    }
  }
}

TEST_F(Torvex, ALongDesignatorIsToldOnStandardOutputAndEndsTheExport) {
  ExportRun run;
  testing::internal::CaptureStdout();
  const std::uint32_t result =
      Export({Part("OK1", 0, 0), Part("ABCDEFGHIJKLMNOPQRSTU", 0, 0), Part("LATER", 0, 0)}, {}, run);
  // The capture ends before the checks below, because a failure they print would otherwise land in
  // the captured text.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, kExportValueTooLong);
  EXPECT_NE(out.find("designator greater than 21 characters"), std::string::npos);
  EXPECT_TRUE(run.messages.empty());
  // OK1 and the refused component were handed out, which makes two; LATER was not asked for.
  EXPECT_EQ(run.handedOut, 2u) << "the export ends at the refused component";
  EXPECT_EQ(Top().rfind("OK1 ", 0), 0u) << "lines already written are kept";
  EXPECT_EQ(Top().find("LATER"), std::string::npos);
}

TEST_F(Torvex, CancelAndEmptySlots) {
  ExportRun run;
  run.components = {Part("A", 0, 0)};
  // Button 1007 cancels the dialog.
  pl3::SetDialogHook(101, [](HWND dialog) { EXPECT_TRUE(pl3::ClickDialogButton(dialog, 1007)); });
  EXPECT_EQ(RunExport(plugin, pl3::ProgramPath(dir + "/c.pcb"), run), kExportCancelled);
  // The dialog comes before any file is created or any component is fetched, so cancelling leaves
  // no trace on disk and a count of zero.
  EXPECT_FALSE(std::filesystem::exists(dir + "/c_top.pck"));
  EXPECT_EQ(run.handedOut, 0u);
  for (int empty = 0; empty < 2; ++empty) {
    SCOPED_TRACE(empty);
    // Replaces the cancelling hook set above for the same dialog. It runs only if the dialog
    // opens, and then fails the test.
    pl3::SetDialogHook(101, [](HWND) { ADD_FAILURE() << "no dialog without both slots"; });
    ExportRun r;
    // Pass 0 gives the flags false and true, pass 1 gives true and false, so one slot of the two
    // is empty each time.
    EXPECT_EQ(RunExport(plugin, pl3::ProgramPath(dir + "/s.pcb"), r, empty != 0, empty != 1), kExportSlotEmpty);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/s_top.pck"));
}

TEST_F(Torvex, FileNamesFollowTheBase) {
  // The folder has to exist beforehand, since an export into a missing folder fails instead of
  // making it.
  std::filesystem::create_directories(dir + "/v1.2");
  struct NameCase {
    const char* path;   // below the test folder
    const char* top;    // the top file made, below the test folder
  };
  // Only the last dot of the file name itself starts an extension. "board.x.pcb" therefore keeps
  // "board.x", the dot in the folder "v1.2" does not count, and the leading dot of ".hidden" is
  // part of the name.
  const NameCase cases[] = {
      {"board.pcb", "board_top.pck"},
      {"board", "board_top.pck"},
      {"v1.2/board", "v1.2/board_top.pck"},
      {"v1.2/board.x.pcb", "v1.2/board.x_top.pck"},
      {".hidden", ".hidden_top.pck"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.path);
    ExportRun run;
    EXPECT_EQ(Export({Part("A", 0, 0), Part("B", 0, 0, 0, 1)}, {}, run, c.path), kExportOk);
    const std::string top = dir + "/" + c.top;
    EXPECT_TRUE(std::filesystem::exists(top));
    // "_top.pck" is eight characters long; cutting it off leaves the base that both files share.
    const std::string bottom = top.substr(0, top.size() - 8) + "_bottom.pck";
    EXPECT_TRUE(std::filesystem::exists(bottom)) << bottom;
    EXPECT_EQ(Read(top).substr(0, 2), "A ");
    EXPECT_EQ(Read(bottom).substr(0, 2), "B ");
  }
  // Backslashes separate as well: the program's own form of the path.
  ExportRun run;
  AnswerOptions({});
  run.components = {Part("Q", 0, 0)};
  const std::string program = pl3::ProgramPath(dir) + "\\v1.2\\panel";
  EXPECT_EQ(RunExport(plugin, program, run), kExportOk);
  EXPECT_TRUE(std::filesystem::exists(dir + "/v1.2/panel_top.pck"));
}

TEST_F(Torvex, AFileThatCannotBeCreatedEndsTheExport) {
  ExportRun run;
  EXPECT_EQ(Export({Part("A", 0, 0)}, {}, run, "missing/board.pcb"), kExportCannotCreate);
  // Both files are opened before the first component is requested, so a failure here hands out
  // none.
  EXPECT_EQ(run.handedOut, 0u);
  // The bottom file held by another: the top file stays behind, empty.
  HANDLE held = CreateFile(pl3::ProgramPath(dir + "/held_bottom.pck").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ExportRun second;
  // The handle above was opened with share mode 0, so a second open of the bottom file fails for
  // as long as it is held. It must stay open across this call.
  EXPECT_EQ(Export({Part("A", 0, 0)}, {}, second, "held.pcb"), kExportCannotCreate);
  CloseHandle(held);
  EXPECT_EQ(Read(dir + "/held_top.pck"), "");
  // Existing files are replaced.
  pl3test::WriteFileBytes(dir + "/again_top.pck", "old contents that are longer than the new\n");
  ExportRun third;
  // The old contents are longer than the new line, so overwriting without truncating would leave a
  // tail behind that the search for "old" finds.
  EXPECT_EQ(Export({Part("N", 0, 0)}, {}, third, "again.pcb"), kExportOk);
  EXPECT_EQ(Read(dir + "/again_top.pck").substr(0, 2), "N ");
  EXPECT_EQ(Read(dir + "/again_top.pck").find("old"), std::string::npos);
}

}  // namespace
