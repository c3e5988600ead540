// The checks made before a command line or a deck goes to the simulator
// library: words as its lexer counts them, deck paths it would misread
// lengthened, and decks whose includes loop, nest too deep, multiply past
// the bound or name a file that is no regular file within the size bound.
// The binding's tests run the same inputs through the real library.
#include "schematic/spice_deck_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(SpiceCommandWords, CountAsTheLibrarysLexerDoes) {
  const struct {
    const char* line;
    std::vector<std::size_t> lengths;
  } cases[] = {
      {"echo abc", {4, 3}},
      {"  echo\t\"a b\"  ", {4, 5}},     // double quotes are kept
      {"echo 'a b'", {4, 3}},            // single quotes are not
      {"echo a\\ b", {4, 3}},            // a backslash keeps the blank
      {"echo a;b<c>d&e,f", {4, 1, 1, 1, 1, 1, 1}},
      {"x(y)=z|w[1]{2}$v", {16}},
      {"echo \"open", {4, 5}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::size_t> lengths;
    for (const pl3::SpiceWord& word : pl3::SpiceCommandWords(c.line)) lengths.push_back(word.length);
    EXPECT_EQ(lengths, c.lengths);
  }
  const std::vector<pl3::SpiceWord> words = pl3::SpiceCommandWords("source \"/tmp/a b.cir\" c\\d");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1].value, "/tmp/a b.cir");
  EXPECT_EQ(words[1].start, 7u);
  EXPECT_EQ(words[1].end, 21u);
  EXPECT_EQ(words[2].value, "cd");
}

TEST(SpiceCommandCheck, OnlyTheMisreadLengthsAreRefused) {
  for (std::size_t length = 1; length <= 1100; ++length) {
    const pl3::SpiceCommandCheck check = pl3::CheckSpiceCommand("echo " + std::string(length, 'x'), {});
    const bool misread = length == 64 || length == 128 || length == 256 || length == 512;
    ASSERT_EQ(check.refused, misread) << length;
    if (misread) {
      EXPECT_EQ(check.message, "Not run: a word of " + std::to_string(length) +
                                   " characters, a length the simulator library reads past its memory on "
                                   "(64, 128, 256 or 512); write it another way.");
    }
  }
}

class SpiceDeckCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("pl3_deck_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder / name;
    std::ofstream(path) << text;
    return path.string();
  }
  pl3::SpiceCommandCheck Source(const std::string& path) { return pl3::CheckSpiceCommand("source " + path, places); }
  fs::path folder;
  pl3::SpiceDeckPlaces places;
};

TEST_F(SpiceDeckCheck, AMisreadDeckPathIsLengthenedToNameTheSameFile) {
  const std::string prefix = folder.string() + "/";
  const std::string deck = Write(std::string(64 - prefix.size() - 4, 'p') + ".cir", "deck\n.end\n");
  ASSERT_EQ(deck.size(), 64u);
  EXPECT_EQ(Source(deck).line, "source /." + deck);
  // In double quotes 62 characters are 64 to the library.
  const std::string relative(62, 'r');
  EXPECT_EQ(pl3::CheckSpiceCommand("source \"" + relative + "\" " + deck, places).line,
            "source \"./" + relative + "\" /." + deck);
  const std::string other = Write("short.cir", "deck\n.end\n");
  EXPECT_EQ(Source(other).line, "source " + other);
  // A missing deck is the library's to report.
  EXPECT_FALSE(Source(prefix + "missing.cir").refused);
}

TEST_F(SpiceDeckCheck, LoopsOfIncludesAreRefusedWithTheFileAndLine) {
  const std::string self = Write("self.cir", "title .include self.cir\n*\n.INC 'self.cir'\n.end\n");
  EXPECT_EQ(Source(self).message,
            "source: not run: " + self + " line 3 includes " + self + " again while reading it: a loop of includes.");
  // Lines ended by CRLF read as the library reads them.
  const std::string crlf = Write("crlf.cir", "crlf\r\n.include crlf.cir\r\n.end\r\n");
  EXPECT_EQ(Source(crlf).message,
            "source: not run: " + crlf + " line 2 includes " + crlf + " again while reading it: a loop of includes.");
  // A .control block's "source" of the deck is a loop too.
  const std::string control = Write("control.cir", "c\n.control\nsource control.cir\n.endc\n.end\n");
  EXPECT_TRUE(Source(control).refused);
  // A library file naming another section of itself is no loop; one naming
  // the same section is.
  const std::string lib = Write("models.lib", ".lib tt\n.lib models.lib common\n.endl tt\n.lib common\n.endl\n");
  EXPECT_FALSE(Source(Write("uses.cir", "u\n.lib models.lib tt\n.end\n")).refused);
  Write("loop.lib", ".lib ff\n.lib \"loop.lib\" ff\n.endl\n");
  EXPECT_TRUE(Source(Write("loops.cir", "l\n.lib loop.lib ff\n.end\n")).refused);
  // The same file included twice side by side is read twice, no loop.
  Write("twice.inc", "R1 1 0 1k\n");
  EXPECT_FALSE(Source(Write("twice.cir", "t\n.include twice.inc\n.include twice.inc\n.end\n")).refused);
  // An include nowhere to be found is the library's to report.
  EXPECT_FALSE(Source(Write("lost.cir", "t\n.include nowhere.inc\n.end\n")).refused);
}

// An include inside an included file is looked up from that file's folder
// first: here "b.inc" beside parts/a.inc loops back to it, while the b.inc
// of the library folder, found by a look-up from anywhere else, is harmless.
TEST_F(SpiceDeckCheck, AnIncludeInAnIncludedFileIsLookedUpFromThatFilesFolder) {
  fs::create_directories(folder / "deck" / "parts");
  fs::create_directories(folder / "lib");
  places.libraryFolder = (folder / "lib").string();
  Write("lib/b.inc", "R2 2 0 2k\n");
  Write("lib/a.inc", "R3 2 0 2k\n");
  Write("deck/parts/a.inc", ".include b.inc\n");
  Write("deck/parts/b.inc", "* back to the file that included this one\n.include a.inc\n");
  const std::string deck = Write("deck/nested.cir", "nested\n.include parts/a.inc\n.end\n");
  const std::string a = (folder / "deck/parts/a.inc").string(), b = (folder / "deck/parts/b.inc").string();
  EXPECT_EQ(Source(deck).message,
            "source: not run: " + b + " line 2 includes " + a + " again while reading it: a loop of includes.");
  // The same files from a deck given as text, whose own includes are looked
  // up from the current folder and then the library folder.
  places.libraryFolder = (folder / "deck").string();
  EXPECT_EQ(pl3::CheckSpiceDeckText("text\n.include parts/a.inc\n", places),
            "circuit: not loaded: " + b + " line 2 includes " + a + " again while reading it: a loop of includes.");
}

TEST_F(SpiceDeckCheck, IncludesNestAtMostTheDepthAndReadABoundedNumberOfFiles) {
  const int depth = pl3::kSpiceMaxIncludeDepth;
  for (int i = 2; i <= depth + 1; ++i)
    Write("n" + std::to_string(i) + ".inc", i <= depth ? ".include n" + std::to_string(i + 1) + ".inc\n" : "*\n");
  // The deck is 1 and the files n2 .. n16 nest under it; n16 includes n17.
  const pl3::SpiceCommandCheck deep = Source(Write("deep.cir", "deep\n.include n2.inc\n.end\n"));
  const std::string last = (folder / ("n" + std::to_string(depth) + ".inc")).string();
  EXPECT_EQ(deep.message, "source: not run: " + last + " line 1 includes " + (folder / "n17.inc").string() +
                              ", one file deeper than the 16 that includes may nest.");
  EXPECT_FALSE(Source((folder / "n3.inc").string()).refused);

  // Each level includes the next twice: 2^12 readings.
  for (int i = 0; i < 12; ++i) {
    const std::string next = "m" + std::to_string(i + 1) + ".inc";
    Write("m" + std::to_string(i) + ".inc", ".include " + next + "\n.include " + next + "\n");
  }
  Write("m12.inc", "*\n");
  EXPECT_EQ(Source(Write("lattice.cir", "l\n.include m0.inc\n.end\n")).message,
            "source: not run: its includes read more than 1000 files in all.");
}

TEST_F(SpiceDeckCheck, AnIncludeThatIsNoFileOrTooLargeIsRefused) {
  const std::string fifo = (folder / "pipe.inc").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Source(Write("fifo.cir", "f\n.include pipe.inc\n.end\n")).message,
            "source: not run: " + fifo + " cannot be read: it is a FIFO (a named pipe), not a file.");
  // A sparse file past the bound costs no disk.
  const fs::path huge = folder / "huge.inc";
  std::ofstream(huge).close();
  fs::resize_file(huge, pl3::kSpiceMaxDeckBytes + 1);
  EXPECT_EQ(Source(Write("huge.cir", "h\n.include huge.inc\n.end\n")).message,
            "source: not run: " + huge.string() + " cannot be read: it is larger than 64 MB (64.0 MB).");
  EXPECT_EQ(Source(folder.string()).message,
            "source: not run: " + folder.string() + " cannot be read: it is a folder.");
}

TEST_F(SpiceDeckCheck, AControlLineWithAMisreadWordRefusesTheDeckButOtherLinesMayHoldOne) {
  const std::string word(128, 'n');
  const std::string fine = Write("fine.cir", word + "\nR1 " + word + " 0 1k\n.control\nop\n.endc\n.end\n");
  EXPECT_FALSE(Source(fine).refused);
  Write("control.inc", ".control\n* " + word + "\necho \"" + std::string(62, 'e') + "\"\n.endc\n");
  const std::string deck = Write("word.cir", "w\n.include control.inc\n.end\n");
  EXPECT_EQ(Source(deck).message, "source: not run: " + (folder / "control.inc").string() +
                                      " line 3 has a word of 64 characters, a length the simulator library reads "
                                      "past its memory on (64, 128, 256 or 512); write it another way.");
  // A deck given as text: its includes are looked up in the library folder too.
  EXPECT_EQ(pl3::CheckSpiceDeckText("t\n.include control.inc\n", places), "");
  places.libraryFolder = folder.string();
  EXPECT_NE(pl3::CheckSpiceDeckText("t\n.include control.inc\n", places), "");
}

// Line 1 of a deck is its title unless it reads a file in: an .include or a
// .lib in its first column in a deck file, after any blanks in a deck given
// as text or line by line (the library takes the blanks off those lines).
// A deck file whose line 1 starts "*ng_script" is a script, every line a
// command. Each case's deck loops back to itself where the library reads it
// so, and is refused with that line; elsewhere it is no loop.
TEST_F(SpiceDeckCheck, LineOneIsReadAsTheLibraryReadsItOnEachRoad) {
  const std::string self = (folder / "self.cir").string();
  const struct {
    const char* name;
    std::string lines;  // "SELF" stands for the deck's own path
    int fileLine;       // the refused line when sourced, 0 for none
    int givenLine;      // the same given as text and line by line
  } cases[] = {
      {"an include", ".include SELF\nR1 1 0 1k\n.end\n", 1, 1},
      {"a short include in capitals", ".INC 'SELF'\nR1 1 0 1k\n", 1, 1},
      {"a library section", ".lib SELF tt\n.lib tt\n.lib SELF tt\n.endl tt\n", 3, 3},
      {"an indented include", "  .include SELF\nR1 1 0 1k\n", 0, 1},
      {"a tabbed include", "\t.inc SELF\n", 0, 1},
      {"a title, then the include", "title\n.include SELF\n", 2, 2},
      {"a commented include", "*.include SELF\nR1 1 0 1k\n", 0, 0},
      {"a .control title", ".control\nsource SELF\n.endc\n", 0, 0},
      {"a script", "*ng_script\necho a\nsource SELF\n", 3, 0},
      {"a script in capitals", "*NG_SCRIPT\nsource SELF\n", 2, 0},
      {"an indented script mark", " *ng_script\nsource SELF\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.lines;
    for (std::size_t at; (at = text.find("SELF")) != std::string::npos;) text.replace(at, 4, self);
    Write("self.cir", text);
    const auto refusal = [&](const char* road, int line) {
      return line ? std::string(road) + self + " line " + std::to_string(line) + " includes " + self +
                        " again while reading it: a loop of includes."
                  : std::string();
    };
    EXPECT_EQ(Source(self).message, refusal("source: not run: ", c.fileLine));
    EXPECT_EQ(pl3::CheckSpiceDeckText(text, places), refusal("circuit: not loaded: ", c.givenLine));
    // Line by line: the refused line is not taken, and the circuit stays
    // where the lines before it left it.
    pl3::SpiceLineCircuit circuit;
    std::string refused;
    int taken = 0;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      const pl3::SpiceCommandCheck check =
          pl3::CheckSpiceCommand("circbyline " + text.substr(start, end - start), places, &circuit);
      start = end + 1;
      if (check.refused && refused.empty()) refused = check.message;
      if (!check.refused) ++taken;
    }
    EXPECT_EQ(refused, refusal("circbyline: not run: ", c.givenLine));
    if (text.find(".end\n") == std::string::npos) {
      EXPECT_EQ(circuit.lines, taken) << "the circuit counts the lines it took";
    }
  }
}

// A file read in carries on the block it stands in: its lines are commands
// inside a .control block, and a .control it opens goes on in the file that
// read it in. The .include and .lib lines of a block are read in too.
TEST_F(SpiceDeckCheck, AFileReadInIsReadInTheBlockItStandsIn) {
  const std::string deck = (folder / "deck.cir").string();
  Write("commands.inc", "echo from the include\nsource " + deck + "\n");
  Write("opens.inc", ".control\n");
  Write("word.inc", "echo " + std::string(64, 'w') + "\n");
  Write("section.lib", ".lib cmds\nsource " + deck + "\n.endl\n");
  const struct {
    const char* name;
    std::string text;
    std::string refusal;  // "" for none
  } cases[] = {
      {"commands read into a block", "d\n.control\n.include commands.inc\n.endc\n",
       (folder / "commands.inc").string() + " line 2 includes " + deck + " again while reading it: a loop of includes"},
      {"the same lines outside one", "d\n.include commands.inc\n", ""},
      {"a block opened by the file read in", "d\n.include opens.inc\nsource " + deck + "\n.endc\n",
       deck + " line 3 includes " + deck + " again while reading it: a loop of includes"},
      {"a block ended before", "d\n.include opens.inc\n.endc\nsource " + deck + "\n", ""},
      {"a misread word read into a block", "d\n.control\n.include word.inc\n.endc\n",
       (folder / "word.inc").string() + " line 1 has a word of 64 characters, a length the simulator library reads "
                                        "past its memory on (64, 128, 256 or 512); write it another way"},
      {"an include of the deck in its block", "d\n.control\n.include " + deck + "\n.endc\n",
       deck + " line 3 includes " + deck + " again while reading it: a loop of includes"},
      {"a library section in a block", "d\n.control\n.lib section.lib cmds\n.endc\n",
       (folder / "section.lib").string() + " line 2 includes " + deck + " again while reading it: a loop of includes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("deck.cir", c.text);
    EXPECT_EQ(Source(deck).message, c.refusal.empty() ? "" : "source: not run: " + c.refusal + ".");
  }
}

}  // namespace
