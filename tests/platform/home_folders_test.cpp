// The user's home and documents folders, and "~" in typed paths.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/home_folders.h"
#include "platform/kernel_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

using ScopedVariable = pl3test::ScopedEnv;

// The home folder the password database gives for the real user id, read without looking at HOME;
// empty when there is no entry or it names no folder.
std::string AccountHome() {
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Only the "~" is replaced, by the home folder in its "C:\" form; the rest keeps the separators it
// was typed with, so "~/" gives "C:\home\ann/" with the slash at its end.
TEST(HomeFolders, TildeStandsForTheHomeFolderOnlyAtTheStart) {
  ScopedVariable home("HOME", "/home/ann");
  struct Case {
    const char* typed;
    const char* expanded;
  };
  const Case cases[] = {
      {"~", "C:\\home\\ann"},
      {"~/", "C:\\home\\ann/"},
      {"~/Pelmora3/Projects/First.p3p", "C:\\home\\ann/Pelmora3/Projects/First.p3p"},
      {"~\\Boards\\a.p3p", "C:\\home\\ann\\Boards\\a.p3p"},
      {"/home/bob/~/a.p3p", "/home/bob/~/a.p3p"},  // only a leading "~"
      {"a~/x", "a~/x"},
      {"~no-such-account-here/x", "~no-such-account-here/x"},  // an unknown account: as typed
      {"C:\\home\\ann\\a.p3p", "C:\\home\\ann\\a.p3p"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pl3::ExpandHomeFolder(c.typed), c.expanded) << c.typed;
}

TEST(HomeFolders, TildeNameIsThatAccountsHome) {
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  ScopedVariable home("HOME", "/somewhere/else");
  // Both fields of the entry are used before ExpandHomeFolder runs, since getpwuid returns static
  // storage that a later look-up may overwrite.
  const std::string typed = std::string("~") + entry->pw_name + "/a.p3p";
  std::string expected = pl3::ProgramPath(entry->pw_dir);
  // A folder that already ends in a backslash, as a root does, must not get a second separator.
  if (expected.back() != '\\') expected += '/';
  EXPECT_EQ(pl3::ExpandHomeFolder(typed), expected + "a.p3p") << "not $HOME: the account's own folder";
}

TEST(HomeFolders, HomeComesFromTheAccountWhenHomeIsNotSet) {
  {
    // Unset here and empty below must give the same: the account's folder, or "/" when the account
    // has none.
    ScopedVariable home("HOME", nullptr);
    EXPECT_EQ(pl3::HomeFolder(), AccountHome().empty() ? "/" : AccountHome());
  }
  {
    ScopedVariable home("HOME", "");
    EXPECT_EQ(pl3::HomeFolder(), AccountHome().empty() ? "/" : AccountHome());
  }
  ScopedVariable root("HOME", "/");
  EXPECT_EQ(pl3::ExpandHomeFolder("~/x.p3p"), "C:\\x.p3p") << "one separator after the root";
}

TEST(HomeFolders, DocumentsAreTheXdgFolderThenDocumentsThenHome) {
  const std::string home = pl3test::MakeTempDir("home_folders") + "/home";
  fs::create_directories(home + "/.config");
  ScopedVariable homeVariable("HOME", home.c_str());
  // Cleared so that a setting of the machine cannot lead the look-up away from the .config folder
  // made above.
  ScopedVariable config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(pl3::DocumentsFolder(), home) << "a fresh account has no documents folder";

  fs::create_directories(home + "/Documents");
  EXPECT_EQ(pl3::DocumentsFolder(), home + "/Documents");

  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // next look-up. "$HOME" is written literally and is left for the reader to expand.
  std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  EXPECT_EQ(pl3::DocumentsFolder(), home + "/Documents") << "a named folder that does not exist is passed over";
  fs::create_directories(home + "/Papers");
  EXPECT_EQ(pl3::DocumentsFolder(), home + "/Papers");

  // XDG_CONFIG_HOME moves the file.
  const std::string elsewhere = pl3test::MakeTempDir("home_folders_config");
  // The new folder holds no user-dirs.dirs, so nothing names Papers any more and Documents is the
  // answer again, though Papers still exists.
  ScopedVariable moved("XDG_CONFIG_HOME", elsewhere.c_str());
  EXPECT_EQ(pl3::DocumentsFolder(), home + "/Documents");
}

}  // namespace
