// The board generator run as a user runs it: the tracks, pads, placed
// symbols, planes and nets it was asked for are on the board, the same seed
// gives the same file, and absurd sizes are refused with a message and no
// file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

struct TrackLine {
  int layer, x1, y1, x2, y2, width;
};

// The tracks of a board in their stored order.
std::vector<TrackLine> ReadTracks(const std::string& dir, const std::string& file) {
  const ToolRun run = RunGenerator(dir, "tracks '" + file + "' Main");
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<TrackLine> tracks;
  std::istringstream lines(run.out);
  std::string word;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    TrackLine t{};
    if (fields >> word >> t.layer >> t.x1 >> t.y1 >> t.x2 >> t.y2 >> t.width && word == "track") tracks.push_back(t);
  }
  return tracks;
}

// The lines of a listing that start with the word, each split into words.
std::vector<std::vector<std::string>> LinesOf(const std::string& listing, const std::string& word) {
  std::vector<std::vector<std::string>> found;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (!words.empty() && words[0] == word) found.push_back(words);
  }
  return found;
}

// The README's schematic, listed: three placed symbols of two definitions,
// each showing its designator and value, five wire legs, the three net
// names, and the definitions' own lines.
TEST(ProjectGenListing, ListsTheFirstSchematicAsItIsDrawn) {
  const std::string dir = pl3test::MakeTempDir("projectgen_listing");
  ASSERT_EQ(RunGenerator(dir, "parts '" + dir + "/Parts.p3l'").status, 0);
  const ToolRun made = RunGenerator(dir, "firstschematic '" + dir + "/First.p3p' Circuit '" + dir + "/Parts.p3l'");
  ASSERT_EQ(made.status, 0) << made.errors;
  ASSERT_EQ(LinesOf(made.out, "part").size(), 3u) << made.out;
  const ToolRun listed = RunGenerator(dir, "listing '" + dir + "/First.p3p' Circuit");
  ASSERT_EQ(listed.status, 0) << listed.errors;
  const std::string& out = listed.out;
  const auto symbols = LinesOf(out, "symbol");
  ASSERT_EQ(symbols.size(), 3u) << out;
  std::set<std::string> designators;
  for (const auto& s : symbols) {
    ASSERT_EQ(s.size(), 11u) << out;
    designators.insert(s[1]);
    EXPECT_EQ(s[10], "0") << "not mirrored";
  }
  EXPECT_EQ(designators, (std::set<std::string>{"R1", "R2", "C1"}));
  // Each part's pin 1 end is the point the generator placed it at.
  for (const auto& part : LinesOf(made.out, "part")) {
    const auto pins = LinesOf(out, "pin");
    const bool found = std::any_of(pins.begin(), pins.end(), [&](const std::vector<std::string>& p) {
      return p[1] == part[1] && p[2] == "1" && p[3] == part[2] && p[4] == part[3];
    });
    EXPECT_TRUE(found) << part[1] << " pin 1 not at " << part[2] << " " << part[3] << "\n" << out;
  }
  std::set<std::string> texts;
  for (const auto& t : LinesOf(out, "text")) texts.insert(t[1] + " " + t[2] + " " + t.back());
  for (const char* expected : {"R1 designator R1", "R1 value 10k", "R2 designator R2", "R2 value 10k",
                               "C1 designator C1", "C1 value 100n"})
    EXPECT_EQ(texts.count(expected), 1u) << expected << "\n" << out;
  EXPECT_EQ(LinesOf(out, "wire").size(), 5u);
  std::set<std::string> labels;
  for (const auto& l : LinesOf(out, "label")) labels.insert(l[1] + " " + l.back());
  EXPECT_EQ(labels, (std::set<std::string>{"netname VIN", "netname VOUT", "netname GND"}));
  // Each net name's text stands where its own text point puts it, a step of
  // 1/20 inch right of its anchor and one above.
  std::map<std::string, std::pair<long, long>> anchors;
  for (const auto& l : LinesOf(out, "label")) anchors[l.back()] = {std::stol(l[2]), std::stol(l[3])};
  const auto stands = LinesOf(out, "labeltext");
  ASSERT_EQ(stands.size(), 3u) << out;
  for (const auto& t : stands) {
    ASSERT_EQ(anchors.count(t.back()), 1u) << t.back();
    EXPECT_EQ(std::stol(t[2]), anchors[t.back()].first + 1828800) << t.back();
    EXPECT_EQ(std::stol(t[3]), anchors[t.back()].second - 1828800) << t.back();
  }
  std::map<std::string, std::string> users;
  for (const auto& d : LinesOf(out, "definition")) users[d[2]] = d[3];
  EXPECT_EQ(users, (std::map<std::string, std::string>{{"RES", "2"}, {"CAP", "1"}})) << out;
  EXPECT_EQ(LinesOf(out, "line").size(), 10u) << "six lines of the resistor, four of the capacitor\n" << out;
}

// The listing's placed symbols and pin ends, held to lines worked out by
// hand (not read back by the lister itself): the parts of the first
// schematic, pin 1 ends where they were, pin 2 ends 0.3 inch (10,972,800)
// from them along each part's turn. R1 turned a quarter, (x, y) to (-y, x):
// pin 2 below pin 1; R2 mirrored, then turned three quarters, (x, y) to
// (y, -x): below as well; C1 turned a half: pin 2 left of pin 1.
TEST(ProjectGenListing, ListsTurnedAndMirroredSymbolsAsPlaced) {
  const std::string dir = pl3test::MakeTempDir("projectgen_turned");
  ASSERT_EQ(RunGenerator(dir, "parts '" + dir + "/Parts.p3l'").status, 0);
  const ToolRun made = RunGenerator(dir, "turnedschematic '" + dir + "/Turned.p3p' Circuit '" + dir + "/Parts.p3l'");
  ASSERT_EQ(made.status, 0) << made.errors;
  const ToolRun listed = RunGenerator(dir, "listing '" + dir + "/Turned.p3p' Circuit");
  ASSERT_EQ(listed.status, 0) << listed.errors;
  std::vector<std::string> lines;
  std::istringstream out(listed.out);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("symbol ", 0) == 0 || line.rfind("pin ", 0) == 0) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  const std::vector<std::string> expected = {
      "pin C1 1 1000353600 1013155200",
      "pin C1 2 989380800 1013155200",
      "pin R1 1 991209600 998524800",
      "pin R1 2 991209600 1009497600",
      "pin R2 1 1009497600 998524800",
      "pin R2 2 1009497600 1009497600",
      "symbol C1 1 CAP 1000353600 1013155200 -16777216 0 0 -16777216 0",
      "symbol R1 1 RES 991209600 998524800 0 16777216 -16777216 0 0",
      "symbol R2 1 RES 1009497600 998524800 0 -16777216 16777216 0 1",
  };
  EXPECT_EQ(lines, expected) << listed.out;
}

// The README's first board, listed: its three parts with their designators.
TEST(ProjectGenListing, ListsTheFirstBoardsPartsAndDesignators) {
  const std::string dir = pl3test::MakeTempDir("projectgen_board_listing");
  ASSERT_EQ(RunGenerator(dir, "firstdesign '" + dir + "/First.p3p' Main").status, 0);
  const ToolRun listed = RunGenerator(dir, "listing '" + dir + "/First.p3p' Main");
  ASSERT_EQ(listed.status, 0) << listed.errors;
  std::set<std::string> symbols, texts;
  for (const auto& s : LinesOf(listed.out, "symbol")) symbols.insert(s[1]);
  for (const auto& t : LinesOf(listed.out, "text")) texts.insert(t[1] + " " + t[2] + " " + t.back());
  EXPECT_EQ(symbols, (std::set<std::string>{"R1", "R2", "C1"})) << listed.out;
  EXPECT_EQ(texts, (std::set<std::string>{"R1 designator R1", "R2 designator R2", "C1 designator C1"}));
  EXPECT_EQ(LinesOf(listed.out, "definition").size(), 1u);
  EXPECT_NE(RunGenerator(dir, "listing '" + dir + "/First.p3p' Other").status, 0);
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

// What the nets, symbols and planes listings of a generated board say.
struct Contents {
  std::size_t symbols = 0;
  std::vector<int> planeLayers;  // sorted
  std::size_t nets = 0;
  bool nodesArePins = true;  // every net's nodes are the pins carrying it, one each
  std::size_t fewestPins = SIZE_MAX, mostPins = 0;  // of a net
  std::size_t pins = 0, pinsOnNoNet = 0, mostInSymbol = 0;
};

Contents ListContents(const std::string& dir, const std::string& file) {
  Contents c;
  const ToolRun planes = RunGenerator(dir, "planes '" + file + "' Main");
  EXPECT_EQ(planes.status, 0) << planes.errors;
  std::istringstream planeLines(planes.out);
  std::string word;
  for (std::string line; std::getline(planeLines, line);) {
    std::istringstream fields(line);
    int layer = 0;
    if (fields >> word >> layer && word == "plane") c.planeLayers.push_back(layer);
  }
  std::sort(c.planeLayers.begin(), c.planeLayers.end());
  const ToolRun nets = RunGenerator(dir, "nets '" + file + "' Main");
  EXPECT_EQ(nets.status, 0) << nets.errors;
  std::istringstream netLines(nets.out);
  for (std::string line; std::getline(netLines, line);) {
    std::istringstream fields(line);
    std::string name;
    std::size_t nodes = 0, pins = 0, reached = 0;
    if (line.rfind("net ", 0) == 0 && fields >> word >> name >> nodes >> pins >> reached) {
      ++c.nets;
      c.nodesArePins = c.nodesArePins && nodes == pins && reached == nodes;
      c.fewestPins = std::min(c.fewestPins, pins);
      c.mostPins = std::max(c.mostPins, pins);
    } else if (line.rfind("pins ", 0) == 0) {
      fields >> word >> c.pins >> c.pinsOnNoNet >> c.mostInSymbol >> c.symbols;
    }
  }
  return c;
}

TEST(ProjectGenBoard, HoldsThePadsSymbolsPlanesAndNetsAskedFor) {
  struct Case {
    const char* options;
    std::size_t symbols;
    std::vector<int> planeLayers;
    std::size_t nets, fewestPins, mostPins;  // pins of a net
    std::size_t pins, pinsOnNoNet, mostInSymbol;
  };
  const Case cases[] = {
      // Rows of eight, each a placed symbol, on no net.
      {"--tracks 10 --pads 24", 3, {}, 0, SIZE_MAX, 0, 24, 24, 8},
      // Ten pads over three symbols: one of four, two of three.
      {"--tracks 10 --pads 10 --symbols 3", 3, {}, 0, SIZE_MAX, 0, 10, 10, 4},
      {"--tracks 10 --pads 256 --symbols 1 --nets 1 --layers 1 --planes 1", 1, {1}, 1, 256, 256, 256, 0, 256},
      // 1,000 pads dealt to 100 nets of ten, 300 to 7 nets of 42 or 43.
      {"--tracks 800 --vias 100 --pads 1000 --nets 100 --layers 4 --planes 2", 125, {1, 32}, 100, 10, 10, 1000, 0, 8},
      {"--tracks 10 --pads 300 --symbols 7 --nets 7 --layers 3 --planes 3", 7, {1, 2, 32}, 7, 42, 43, 300, 0, 43},
      // A dense block of 300 pads in symbols of 256 and 44, dealt to the nets
      // after the 16 other pads: 316 pins, 79 a net.
      {"--tracks 10 --pads 16 --nets 4 --dense 300", 4, {}, 4, 79, 79, 316, 0, 256},
      {"--tracks 10 --dense 40", 1, {}, 0, SIZE_MAX, 0, 40, 40, 40},
      {"--tracks 10 --dense 40 --conflicts --pads 8 --nets 3", 2, {}, 3, 16, 16, 48, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string dir = pl3test::MakeTempDir("projectgen_contents");
    const std::string file = dir + "/Board.p3p";
    const ToolRun made = RunGenerator(dir, "board '" + file + "' Main " + c.options);
    ASSERT_EQ(made.status, 0) << made.errors;
    const Contents got = ListContents(dir, file);
    EXPECT_EQ(got.symbols, c.symbols);
    EXPECT_EQ(got.planeLayers, c.planeLayers);
    EXPECT_EQ(got.nets, c.nets);
    EXPECT_TRUE(got.nodesArePins);
    EXPECT_EQ(got.fewestPins, c.fewestPins);
    EXPECT_EQ(got.mostPins, c.mostPins);
    EXPECT_EQ(got.pins, c.pins);
    EXPECT_EQ(got.pinsOnNoNet, c.pinsOnNoNet);
    EXPECT_EQ(got.mostInSymbol, c.mostInSymbol);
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

TEST(ProjectGenBoard, ARealisticBoardIsTheSameForTheSameSeed) {
  const std::string dir = pl3test::MakeTempDir("projectgen_realistic");
  const std::string options = " Main --tracks 800 --vias 100 --pads 100 --planes 2 --layers 4 --nets 10";
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/a.p3p'" + options + " --seed 5").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/b.p3p'" + options + " --seed 5").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/c.p3p'" + options + " --seed 6").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/d.p3p'" + options + " --seed 5 --symbols 20").status, 0);
  const std::string a = pl3test::ReadFileBytes(dir + "/a.p3p");
  EXPECT_EQ(a, pl3test::ReadFileBytes(dir + "/b.p3p"));
  EXPECT_NE(a, pl3test::ReadFileBytes(dir + "/c.p3p"));
  // Other symbols move the pads, and each pad's tracks move with it: the
  // same tracks in the same order, each shifted by its pad's move.
  EXPECT_NE(a, pl3test::ReadFileBytes(dir + "/d.p3p"));
  const std::vector<TrackLine> before = ReadTracks(dir, dir + "/a.p3p");
  const std::vector<TrackLine> after = ReadTracks(dir, dir + "/d.p3p");
  ASSERT_EQ(before.size(), 800u);
  ASSERT_EQ(after.size(), before.size());
  std::size_t moved = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const TrackLine& b = before[i];
    const TrackLine& d = after[i];
    EXPECT_EQ(d.layer, b.layer) << "track " << i;
    EXPECT_EQ(d.width, b.width) << "track " << i;
    EXPECT_EQ(d.x2 - d.x1, b.x2 - b.x1) << "track " << i;
    EXPECT_EQ(d.y2 - d.y1, b.y2 - b.y1) << "track " << i;
    if (d.x1 != b.x1 || d.y1 != b.y1) ++moved;
  }
  EXPECT_GT(moved, 0u);
}

TEST(ProjectGenBoard, ScatteredTracksAreTheSameWhateverTheSymbols) {
  // Copper that belongs to no pad does not follow the pads.
  const std::string dir = pl3test::MakeTempDir("projectgen_scattered");
  const std::string options = " Main --tracks 800 --vias 100 --pads 100 --planes 2 --layers 4 --nets 10 --conflicts";
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/a.p3p'" + options + " --seed 5").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/c.p3p'" + options + " --seed 6").status, 0);
  ASSERT_EQ(RunGenerator(dir, "board '" + dir + "/d.p3p'" + options + " --seed 5 --symbols 20").status, 0);
  EXPECT_NE(pl3test::ReadFileBytes(dir + "/a.p3p"), pl3test::ReadFileBytes(dir + "/d.p3p"));
  const std::string tracks = RunGenerator(dir, "tracks '" + dir + "/a.p3p' Main").out;
  EXPECT_EQ(ReadTracks(dir, dir + "/a.p3p").size(), 800u);
  EXPECT_EQ(tracks, RunGenerator(dir, "tracks '" + dir + "/d.p3p' Main").out);
  // The scattered symbols' places are drawn from the seed too.
  EXPECT_NE(RunGenerator(dir, "placed '" + dir + "/a.p3p' Main").out,
            RunGenerator(dir, "placed '" + dir + "/c.p3p' Main").out);
}

// A mode that writes a project or a library keeps a file that stands there
// already, and says so, unless "--replace" comes first: a project given to a
// writer by mistake (the listers read the same arguments) is not lost.
TEST(ProjectGenWriters, AFileThereAlreadyIsKeptUnlessReplaceComesFirst) {
  const struct {
    const char* mode;
    const char* kept;       // the file that stands there
    const char* arguments;  // after the mode, "@" the folder
  } cases[] = {
      {"ratsnest", "Board.p3p", "'@/Board.p3p' Main"},
      {"write", "Board.p3p", "'@/Board.p3p' Main"},
      {"parts", "Parts.p3l", "'@/Parts.p3l'"},
      {"padlibrary", "Pads.p3l", "'@/Pads.p3l' Round"},
      {"packagesymbol", "Parts.p3l", "'@/New.p3p' Main '@/Parts.p3l'"},  // the library it would write
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string dir = pl3test::MakeTempDir("projectgen_kept");
    std::string arguments = c.arguments;
    for (std::size_t at; (at = arguments.find('@')) != std::string::npos;) arguments.replace(at, 1, dir);
    const std::string kept = dir + "/" + c.kept;
    pl3test::WriteFileBytes(kept, "the user's own");
    const ToolRun refused = RunGenerator(dir, std::string(c.mode) + " " + arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find(kept + " is there already"), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("--replace"), std::string::npos) << refused.errors;
    EXPECT_EQ(pl3test::ReadFileBytes(kept), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(dir + "/New.p3p")) << "nothing written beside it";
    const ToolRun replaced = RunGenerator(dir, std::string("--replace ") + c.mode + " " + arguments);
    EXPECT_EQ(replaced.status, 0) << replaced.errors;
    EXPECT_NE(pl3test::ReadFileBytes(kept), "the user's own");
  }
  // A lister reads a file that is there, with or without the word.
  const std::string dir = pl3test::MakeTempDir("projectgen_lister");
  ASSERT_EQ(RunGenerator(dir, "write '" + dir + "/Board.p3p' Main").status, 0);
  EXPECT_EQ(RunGenerator(dir, "tracks '" + dir + "/Board.p3p' Main").status, 0);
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
      {"--tracks 5 --pads 500001", "--pads needs a whole number from 0 to 500000, not 500001"},
      {"--tracks 5 --dense 100001", "--dense needs a whole number from 0 to 100000, not 100001"},
      {"--tracks 5 --pads 2 --nets 4 --dense 5", "4 nets asked for with 7 pads: each net needs two pads"},
      {"--tracks 5 --pads 8 --symbols 0", "--symbols needs a whole number from 1 to 500000, not 0"},
      {"--tracks 5 --pads 8 --symbols 9", "9 placed symbols asked for with 8 pads: each symbol needs a pad"},
      {"--tracks 5 --pads 1000 --symbols 3", "1000 pads over 3 placed symbols: at most 256 pads a symbol"},
      {"--tracks 5 --pads 8 --nets 0", "--nets needs a whole number from 1 to 250000, not 0"},
      {"--tracks 5 --pads 9 --nets 5", "5 nets asked for with 9 pads: each net needs two pads"},
      {"--tracks 5 --planes 3", "3 planes asked for on 2 copper layers: at most one plane a layer"},
      {"--tracks 5 --planes 33", "--planes needs a whole number from 0 to 32, not 33"},
      // A pad takes the room of 64 tracks: the board would leave the world.
      {"--tracks 2000000 --pads 100000", "2000000 tracks and 100000 pads would spread the board past the edge"},
      {"--tracks 5 --pads", "--pads needs a whole number from 0 to 500000, not nothing"},
      {"--tracks 2000000 --dense 100000", "100000 pads in a dense block would spread the board past the edge"},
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
