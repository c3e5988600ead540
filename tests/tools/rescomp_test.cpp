// The resource compiler run on small descriptions: faults name their file and
// line and leave no output behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_paths.h"

namespace {

// status is the tool's exit code, or -1 when it did not end by exiting. dir is kept so that a test
// can read out.cpp after the run.
struct ToolRun {
  int status;
  std::string errors;
  bool output;
  std::string dir;
};

// Puts the description in a fresh directory as res.rc and runs the tool on it through the shell.
// broken.png lies beside it and holds plain text, so a description naming it reaches a file that
// exists but does not decode.
ToolRun Compile(const std::string& name, const std::string& description, const std::string& extra = "") {
  const std::string dir = pl3test::MakeTempDir(name);
  pl3test::WriteFileBytes(dir + "/broken.png", "not an image\n");
  const std::string rc = dir + "/res.rc", out = dir + "/out.cpp", err = dir + "/stderr.txt";
  pl3test::WriteFileBytes(rc, description);
  // The paths are quoted for the shell, so spaces in them do no harm; extra goes in as it stands,
  // so a caller quotes its own paths. Leak detection is off, so that a leak report cannot change
  // the exit status or the captured errors.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + PL3_RESCOMP + "' '" + rc + "' '" + out + "' " + extra +
                              " 2>'" + err + "'";
  const int status = std::system(command.c_str());
  // The exit code can be taken from the wait status only if the process exited.
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, pl3test::ReadFileBytes(err),
             std::filesystem::exists(out), dir};
}

const std::string kImages = PL3_RESOURCE_FIXTURES;

// line is the number the error must carry, 0 for a fault of the description as a whole. message
// need only be the start of the error text.
struct BadCase {
  const char* name;
  std::string description;
  int line;
  const char* message;
};

TEST(Rescomp, BadDescriptionsFailWithFileAndLine) {
  const std::string icon = kImages + "/icon16.png";
  const BadCase cases[] = {
      {"unknown", "# c\nICONS A " + icon + "\n", 2, "unknown statement ICONS"},
      {"missing_image", "\n\nPNG Logo nowhere.png\n", 3, "missing image"},
      {"broken_image", "BITMAP B broken.png\n", 1, "cannot read image"},
      {"duplicate", "ICON App " + icon + "\nPNG App " + kImages + "/logo.png\nicon APP " + icon + "\n", 3,
       "duplicate resource name APP (first at line 1)"},
      {"duplicate_number", "BITMAP 7 " + icon + "\nBITMAP 7 " + icon + "\n", 2, "duplicate resource name 7"},
      {"number_range", "PNG 70000 " + icon + "\n", 1, "resource number must be 1 to 65535"},
      {"menu_no_end", "MENU M\n  ITEM \"a\" 1\n", 1, "missing END"},
      {"popup_no_end", "MENU M\n POPUP \"p\"\n  ITEM \"a\" 1\nEND\n", 1, "missing END"},
      {"menu_empty", "MENU M\nEND\n", 1, "a menu level has no items"},
      {"menu_bad_id", "MENU M\n  ITEM \"a\" x\nEND\n", 2, "menu id must be 0 to 65535: x"},
      {"menu_option", "MENU M\n  ITEM \"a\" 1 BOLD\nEND\n", 2, "unknown menu option BOLD"},
      {"menu_stray", "MENU M\n  ICON \"a\" 1\nEND\n", 2, "expected ITEM, POPUP, SEPARATOR or END"},
      {"unterminated", "MENU M\n  ITEM \"a 1\nEND\n", 2, "unterminated string"},
      {"hot_spot", "CURSOR C " + kImages + "/pencil.png 8 0\n", 1, "hot spot outside the image"},
      {"cursor_args", "CURSOR C " + kImages + "/pencil.png 1\n", 1, "expected: CURSOR"},
      {"same_size", "ICON I " + icon + " " + icon + "\n", 1, "two icon images of one size"},
      {"not_png", "PNG P " + kImages + "/../resources_test.cpp\n", 1, "cannot read image"},
      {"empty", "# nothing\n", 0, "the description holds no resources"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Compile(c.name, c.description);
    // Exactly 1, so that a crash does not pass for a reported fault.
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.output);
    EXPECT_NE(run.errors.find("res.rc:" + std::to_string(c.line) + ": " + c.message), std::string::npos) << run.errors;
  }
}

TEST(Rescomp, GoodDescriptionWritesTheTable) {
  const ToolRun run = Compile("good",
                          "icon 5 " + kImages + "/icon16.png\n"
                          "BITMAP 5 \"" + kImages + "/strip.png\"  # one number, two types\n"
                          "MENU \"Main Menu\"\n  SEPARATOR\nEND\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.output);
  const std::string text = pl3test::ReadFileBytes(run.dir + "/out.cpp");
  // 14, 2 and 4 are the Win32 types for a group icon, a bitmap and a menu. The icon and the bitmap
  // both keep number 5, since numbers need to differ only within a type.
  EXPECT_NE(text.find("{MAKEINTRESOURCE(14), MAKEINTRESOURCE(5), "), std::string::npos);
  EXPECT_NE(text.find("{MAKEINTRESOURCE(2), MAKEINTRESOURCE(5), "), std::string::npos);
  EXPECT_NE(text.find("{MAKEINTRESOURCE(4), \"Main Menu\", "), std::string::npos);
  EXPECT_NE(text.find("pl3::ResourceRegistration"), std::string::npos);
}

// The build reruns the compiler only when the description or an image it
// names changes: the depfile lists both, even for a description without images.
TEST(Rescomp, DepfileListsTheDescriptionAndItsImages) {
  const std::string icon = kImages + "/icon16.png";
  for (const std::string& description : {std::string("MENU M\n  SEPARATOR\nEND\n"), "ICON I " + icon + "\n"}) {
    // The depfile needs a directory made beforehand, because the one Compile makes is known only
    // once it returns.
    const std::string dir = pl3test::MakeTempDir("depfile");
    const ToolRun run = Compile("depfile", description, "--depfile '" + dir + "/out.d'");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string deps = pl3test::ReadFileBytes(dir + "/out.d");
    EXPECT_NE(deps.find(run.dir + "/out.cpp:"), std::string::npos) << deps;
    EXPECT_NE(deps.find(run.dir + "/res.rc"), std::string::npos) << deps;
    // Compares two truths: the icon's description must list the image and the menu's must not.
    EXPECT_EQ(deps.find("icon16.png") != std::string::npos, description.find("icon16") != std::string::npos) << deps;
  }
}

}  // namespace
