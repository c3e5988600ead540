// The board generator run as a user runs it: the tracks it was asked for are
// on the board, the same seed gives the same file, and absurd sizes are
// refused with a message and no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/test_paths.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string errors;
};

ToolRun RunGenerator(const std::string& dir, const std::string& arguments) {
  const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + PL3_PROJECTGEN + "' " + arguments +
                              " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, pl3test::ReadFileBytes(out),
                 pl3test::ReadFileBytes(err)};
}

struct Listing {
  std::size_t tracks = 0;
  std::set<int> layers;
};

Listing ListTracks(const std::string& dir, const std::string& file) {
  const ToolRun run = RunGenerator(dir, "tracks '" + file + "' Main");
  EXPECT_EQ(run.status, 0) << run.errors;
  Listing listing;
  std::istringstream lines(run.out);
  std::string word;
  int layer = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    if (fields >> word >> layer && word == "track") {
      ++listing.tracks;
      listing.layers.insert(layer);
    }
  }
  return listing;
}

TEST(ProjectGenBoard, HoldsTheTracksAskedForOnItsCopperLayers) {
  struct Case {
    const char* options;
    std::size_t tracks;
    std::set<int> layers;
  };
  const Case cases[] = {
      {"--tracks 0", 0, {}},
      {"--tracks 1 --layers 1", 1, {1}},
      {"--tracks 400 --vias 20", 400, {1, 32}},
      {"--tracks 3000 --layers 4 --seed 9", 3000, {1, 2, 3, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string dir = pl3test::MakeTempDir("projectgen_tracks");
    const std::string file = dir + "/Board.p3p";
    const ToolRun made = RunGenerator(dir, "board '" + file + "' Main " + c.options);
    ASSERT_EQ(made.status, 0) << made.errors;
    const Listing listing = ListTracks(dir, file);
    EXPECT_EQ(listing.tracks, c.tracks);
    EXPECT_EQ(listing.layers, c.layers);
  }
}

TEST(ProjectGenBoard, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  const std::string dir = pl3test::MakeTempDir("projectgen_seed");
  const std::string options = " Main --tracks 500 --vias 40 --layers 6";
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/a.p3p'" + options + " --seed 3").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/b.p3p'" + options + " --seed 3").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/c.p3p'" + options + " --seed 4").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/d.p3p'" + " Main --tracks 500 --vias 41 --layers 6 --seed 3").status, 0);
  const std::string a = pl3test::ReadFileBytes(dir + "/a.p3p");
  ASSERT_GT(a.size(), 500u * 68u);
  EXPECT_EQ(a, pl3test::ReadFileBytes(dir + "/b.p3p"));
  EXPECT_NE(a, pl3test::ReadFileBytes(dir + "/c.p3p"));
  // One via more changes the board but not its tracks.
  EXPECT_NE(a, pl3test::ReadFileBytes(dir + "/d.p3p"));
  EXPECT_EQ(RunGenerator(dir, "tracks '" + dir + "/a.p3p' Main").out,
            RunGenerator(dir, "tracks '" + dir + "/d.p3p' Main").out);
}

TEST(ProjectGenBoard, AbsurdSizesAreRefusedWithAMessageAndNoFile) {
  struct Case {
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {"--tracks -1", "--tracks needs a whole number from 0 to 2000000, not -1"},
      {"--tracks many", "not many"},
      {"--tracks 12x", "not 12x"},
      {"--tracks 2000001", "not 2000001"},
      {"--tracks 184467440737095516160", "not 184467440737095516160"},
      {"--tracks 5 --vias 500001", "--vias needs a whole number from 0 to 500000"},
      {"--tracks 5 --layers 0", "--layers needs a whole number from 1 to 32, not 0"},
      {"--tracks 5 --layers 33", "not 33"},
      {"--tracks 5 --seed 18446744073709551616", "--seed needs a whole number"},
      {"--tracks", "not nothing"},
      {"--vias 4", "board needs --tracks N"},
      {"--tracks 5 --colour red", "unknown option --colour"},
      {"--tracks 5 --pads 3", "makes no pads or placed symbols"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string dir = pl3test::MakeTempDir("projectgen_refused");
    const ToolRun run = RunGenerator(dir, "board '" + dir + "/Board.p3p' Main " + c.options);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir + "/Board.p3p"));
  }
}

}  // namespace
