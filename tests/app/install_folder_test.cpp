// The install folder checked at start: one that cannot be used is named with
// its reason once, and the program goes on without it.
#include <gtest/gtest.h>

#include <string>

#include "app/install_folder.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "tests/support/test_paths.h"

namespace {

TEST(InstallFolder, AFolderThatCannotBeUsedIsNamedWithItsReason) {
  const std::string dir = pl3test::MakeTempDir("install_folder");
  pl3test::WriteFileBytes(dir + "/a file", "x");
  const struct {
    std::string path;  // host form; empty: none set
    const char* reason;
  } cases[] = {{dir + "/missing", "it does not exist"},
               {dir + "/a file", "it is not a folder"},
               {"", "no folder is set"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    pl3::ClearResponderRecords();
    const std::string program = c.path.empty() ? "" : pl3::ProgramPath(c.path);
    EXPECT_FALSE(CheckInstallFolder(c.path.empty() ? nullptr : program.c_str()));
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    const std::string& text = pl3::ResponderRecords()[0].text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    if (!c.path.empty()) {
      EXPECT_NE(text.find("\"" + c.path + "\""), std::string::npos) << "named as a person writes it";
    }
    EXPECT_NE(text.find("not available"), std::string::npos) << text;
  }
  pl3::ClearResponderRecords();
  EXPECT_TRUE(CheckInstallFolder(pl3::ProgramPath(dir).c_str()));
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

}  // namespace
