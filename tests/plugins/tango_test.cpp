// The Tango plug-in, loaded from its "*.plx" and run on small netlists and
// on the real files of the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/plugins/plugin_host.h"
#include "tests/support/test_paths.h"

using namespace plugintest;

namespace {

struct Tango : ::testing::Test {
  LoadedPlugin plugin{"tango.plx"};
  std::string dir = pl3test::MakeTempDir("tango");

  std::uint32_t Import(const std::string& netlist, ImportRecording& r) {
    pl3test::WriteFileBytes(dir + "/board.NET", netlist);
    return RunImport(plugin, dir + "/board.NET", r);
  }
};

struct Case {
  const char* what;
  std::string netlist;
  std::uint32_t result;
  std::vector<std::vector<std::string>> components;  // designator, name, value
  std::vector<std::vector<std::string>> nets;        // name, then designator and pin pairs
  const char* error;
  std::uint32_t line;
};

std::vector<std::vector<std::string>> Components(const ImportRecording& r) {
  std::vector<std::vector<std::string>> out;
  for (const auto& c : r.components) {
    out.push_back({c.designator, c.name, c.value});
    EXPECT_FALSE(c.mapped) << "Tango maps nothing";
  }
  return out;
}

std::vector<std::vector<std::string>> Nets(const ImportRecording& r) {
  std::vector<std::vector<std::string>> out;
  for (const auto& n : r.nets) {
    std::vector<std::string> row{n.name};
    for (const auto& [d, p] : n.nodes) {
      row.push_back(d);
      row.push_back(p);
    }
    out.push_back(row);
  }
  return out;
}

TEST_F(Tango, BlocksOfTheGrammar) {
  const char* const kNoComponent =
      "the file ends before its first component (components read: 0, nets read: 0); the netlist looks cut short.";
  const std::vector<Case> cases = {
      {"three extra lines pass", "[\nC1\n0805\n100nF\na\nb\nc\n]\n", 0, {{"C1", "0805", "100nF"}}, {}, nullptr, 0},
      {"a fourth extra line fails", "[\nC1\n0805\n100nF\na\nb\nc\nd\n]\n", kImportFatal, {}, {},
       "unidentified line.", 8},
      // Only spaces are skipped before a token: a tab is text, and a line of
      // a tab alone is a line.
      {"a tab before a field stays in it", "[\n\tC1\n \t0805\n100nF\n]\n", 0, {{"\tC1", "\t0805", "100nF"}}, {}, nullptr,
       0},
      {"a line of a tab alone is a fourth extra line", "[\nC1\n0805\n100nF\na\nb\nc\n\t\n]\n", kImportFatal, {}, {},
       "unidentified line.", 8},
      {"blank lines in a block are no lines", "[\nC1\n\n0805\n\n100nF\n\na\n\nb\n\nc\n\n]\n", 0,
       {{"C1", "0805", "100nF"}}, {}, nullptr, 0},
      {"a block closed after its designator", "[\nR1\n]\n[\nR2\nAXIAL\n]\n", 0, {{"R1", "", ""}, {"R2", "AXIAL", ""}},
       {}, nullptr, 0},
      {"header text and a net before any component are ignored", "PCB netlist\n(\nGND\nR1,1\n)\n[\nR1\nA\n1k\n]\n", 0,
       {{"R1", "A", "1k"}}, {}, nullptr, 0},
      {"a net name with \"[\" keeps its whole line", "[\nR1\nA\n1k\n]\n(\n DATA[0]\nR1,1\n)\n", 0, {{"R1", "A", "1k"}},
       {{" DATA[0]", "R1", "1"}}, nullptr, 0},
      {"a pin runs to the end of its line", "[\nR1\nA\n1k\n]\n(\nN\nR1,2 b,c \n)\n", 0, {{"R1", "A", "1k"}},
       {{"N", "R1", "2 b,c "}}, nullptr, 0},
      {"designator-pin nodes split at the first dash", "[\nM1\nP\nPMOS\n]\n(\nLVH\nM1-D\nM1-G-2\n)\n", 0,
       {{"M1", "P", "PMOS"}}, {{"LVH", "M1", "D", "M1", "G-2"}}, nullptr, 0},
      {"a node line with neither comma nor dash", "[\nM1\nP\nPMOS\n]\n(\nLVH\nM1\n)\n", kImportFatal,
       {{"M1", "P", "PMOS"}}, {}, "unidentified line.", 8},
      {"a final Ctrl-Z line is ignored", "[\nR1\nA\n1k\n]\n(\nN\nR1,1\n)\n\x1A", 0, {{"R1", "A", "1k"}},
       {{"N", "R1", "1"}}, nullptr, 0},
      // A file with no component (empty, header lines alone, a byte of one)
      // holds no netlist: cut short before it, and the board keeps its own.
      {"an empty file", "", kImportFatal, {}, {}, kNoComponent, 0},
      {"header lines alone", "PCB netlist\nmade today\n", kImportFatal, {}, {}, kNoComponent, 2},
      {"a header cut inside its line", "PCB net", kImportFatal, {}, {}, kNoComponent, 1},
      {"one line feed", "\n", kImportFatal, {}, {}, kNoComponent, 1},
      {"a Ctrl-Z alone", "\x1A", kImportFatal, {}, {}, kNoComponent, 1},
      {"a stray \"]\"", "[\nR1\nA\n1k\n]\n]\n", kImportFatal, {{"R1", "A", "1k"}}, {},
       "unexpected end of component definition.", 6},
      {"\"[\" inside a component", "[\nR1\n[\n", kImportFatal, {}, {}, "unexpected component definition.", 3},
      {"comments", "; first\n[ ; open\nR1\nA\n1k\n] ; close\n", 0, {{"R1", "A", "1k"}}, {}, nullptr, 0},
      // A file that ends inside a block was cut short: nothing of it is taken.
      {"cut inside a component", "[\nR1\nA\n1k\n]\n[\nR2\nAX", kImportFatal, {{"R1", "A", "1k"}}, {},
       "the file ends inside a component definition (components read: 1, nets read: 0); the netlist looks cut short.",
       8},
      {"cut after a component's \"[\"", "[\nR1\nA\n1k\n]\n[\n", kImportFatal, {{"R1", "A", "1k"}}, {},
       "the file ends inside a component definition (components read: 1, nets read: 0); the netlist looks cut short.",
       6},
      {"cut inside a net", "[\nR1\nA\n1k\n]\n(\nN\nR1,1\n)\n(\nM\nR1,2\n", kImportFatal, {{"R1", "A", "1k"}},
       {{"N", "R1", "1"}},
       "the file ends inside a net definition (components read: 1, nets read: 1); the netlist looks cut short.", 12},
      {"cut after a net's \"(\"", "[\nR1\nA\n1k\n]\n(", kImportFatal, {{"R1", "A", "1k"}}, {},
       "the file ends inside a net definition (components read: 1, nets read: 0); the netlist looks cut short.", 6},
      // A node line the data ends inside, before its pin, was cut there; the
      // same line closed by a line end is a bad line.
      {"cut inside a dashed node", "[\nR1\nA\n1k\n]\n(\nGND\nR1-1\nR", kImportFatal, {{"R1", "A", "1k"}}, {},
       "the file ends inside a net definition (components read: 1, nets read: 0); the netlist looks cut short.", 9},
      {"cut after a node's dash", "[\nR1\nA\n1k\n]\n(\nGND\nR1-", kImportFatal, {{"R1", "A", "1k"}}, {},
       "the file ends inside a net definition (components read: 1, nets read: 0); the netlist looks cut short.", 8},
      {"a node without its pin, then a line end", "[\nR1\nA\n1k\n]\n(\nGND\nR1-\n", kImportFatal,
       {{"R1", "A", "1k"}}, {}, "unidentified line.", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportRecording r;
    EXPECT_EQ(Import(c.netlist, r), c.result);
    EXPECT_EQ(Components(r), c.components);
    EXPECT_EQ(Nets(r), c.nets);
    if (!c.error) {
      EXPECT_TRUE(r.messages.empty()) << (r.messages.empty() ? "" : r.messages[0].text);
      continue;
    }
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kPluginMessageParseError);
    EXPECT_EQ(r.messages[0].text, c.error);
    EXPECT_EQ(r.messages[0].line, c.line);
    EXPECT_EQ(r.messages[0].fileName, pl3::ProgramPath(dir + "/board.NET"));
  }
}

TEST_F(Tango, FatalAnswerStopsAfterThatLine) {
  ImportRecording r;
  r.fatalAtSend = 2;  // the first net
  EXPECT_EQ(Import("[\nR1\nA\n1k\n]\n(\nN\nR1,1\n)\n(\nM\nR1,2\n)\n", r), kImportFatal);
  EXPECT_EQ(r.components.size(), 1u);
  EXPECT_EQ(r.nets.size(), 1u);
  EXPECT_TRUE(r.messages.empty());
}

// ---- The real files ----------------------------------------------------------------------------

std::string TangoDataDir() {
  const std::string shared = pl3test::SharedTestDataDir();
  return shared.empty() ? std::string() : shared + "/tango";
}

struct RealFile {
  const char* name;
  std::size_t components, nets, pins;
};

TEST(TangoRealFiles, EachTangoFileImportsWithItsCounts) {
  const std::string data = TangoDataDir();
  if (data.empty() || !std::filesystem::exists(data)) GTEST_SKIP() << "shared test data not found: ../shared/testdata/tango";
  const RealFile files[] = {
      {"lepton__JD-tango.net", 11, 6, 27},         {"lepton__TwoStageAmp-tango.net", 23, 12, 42},
      {"lepton__cascade-tango.net", 8, 7, 13},     {"lepton__netattrib-tango.net", 6, 17, 34},
      {"lepton__powersupply-tango.net", 12, 11, 31}, {"lepton__graphical-tango.net", 3, 3, 6},
  };
  LoadedPlugin plugin("tango.plx");
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.name);
    ImportRecording r;
    EXPECT_EQ(RunImport(plugin, data + "/" + f.name, r), kImportOk);
    EXPECT_EQ(r.components.size(), f.components);
    EXPECT_EQ(r.nets.size(), f.nets);
    EXPECT_EQ(r.PinReferences(), f.pins);
    EXPECT_TRUE(r.messages.empty()) << r.messages[0].text << " line " << r.messages[0].line;
    // Every node names a component of the file.
    for (const RecordedNet& net : r.nets)
      for (const auto& [designator, pin] : net.nodes) {
        bool known = false;
        for (const RecordedComponent& c : r.components) known = known || c.designator == designator;
        EXPECT_TRUE(known) << designator << "-" << pin << " in " << net.name;
        EXPECT_FALSE(pin.empty());
      }
  }
}

// A real netlist cut short, in its components or in its nets, at run time
// into a file of its own: the import fails with one parse error naming that
// file, its last line, and what had been read; the host then keeps the
// netlist the board has. Both grammars refuse it.
TEST(TangoRealFiles, ACutShortFileFailsNamingWhereItEndedAndWhatWasRead) {
  const std::string data = TangoDataDir();
  if (data.empty() || !std::filesystem::exists(data)) GTEST_SKIP() << "shared test data not found: ../shared/testdata/tango";
  const std::string whole = pl3test::ReadFileBytes(data + "/lepton__TwoStageAmp-tango.net");
  ASSERT_FALSE(whole.empty());
  // The cut falls a character into the 21st "[" block, and into the 5th "(" block.
  // Where the n-th line holding just `opener` starts.
  const std::string padded = "\n" + whole;
  auto nth = [&](char opener, int n) {
    std::size_t at = std::string::npos;
    for (int i = 0; i < n; ++i) at = padded.find(std::string("\n") + opener + "\n", at + 1);
    return at;
  };
  struct Cut {
    const char* what;
    std::size_t at;
    const char* expected;
    std::size_t components, nets;
  };
  const Cut cuts[] = {
      {"in the components", nth('[', 21) + 3,
       "the file ends inside a component definition (components read: 20, nets read: 0); the netlist looks cut short.",
       20, 0},
      {"in the nets", nth('(', 5) + 3,
       "the file ends inside a net definition (components read: 23, nets read: 4); the netlist looks cut short.", 23,
       4},
  };
  const std::string dir = pl3test::MakeTempDir("tango_cut");
  LoadedPlugin plugin("tango.plx");
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.what);
    ASSERT_LT(cut.at, whole.size());
    const std::string part = whole.substr(0, cut.at);
    const std::string path = dir + "/cut.net";
    pl3test::WriteFileBytes(path, part);
    ImportRecording r;
    EXPECT_EQ(RunImport(plugin, path, r), kImportFatal);
    EXPECT_EQ(r.components.size(), cut.components);
    EXPECT_EQ(r.nets.size(), cut.nets);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kPluginMessageParseError);
    EXPECT_EQ(r.messages[0].text, cut.expected);
    EXPECT_EQ(r.messages[0].fileName, pl3::ProgramPath(path));
    const std::size_t lines = static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n')) + 1;
    EXPECT_EQ(r.messages[0].line, lines);
    EXPECT_EQ(r.messages[0].lineText, part.substr(part.rfind('\n') + 1));
  }
}

// Every byte of three real netlists is a cut point. A prefix that ends just
// after a whole component or net block (its "]" or ")" line) is a netlist of
// its own and imports; any other prefix, the empty one and those that end in
// the header or inside a block, fails with one parse error on its last line
// naming what was read, and the whole file imports.
TEST(TangoRealFiles, EveryPrefixThatEndsBeforeItsStructureDoesFails) {
  const std::string data = TangoDataDir();
  if (data.empty() || !std::filesystem::exists(data)) GTEST_SKIP() << "shared test data not found: ../shared/testdata/tango";
  const std::string dir = pl3test::MakeTempDir("tango_prefixes");
  LoadedPlugin plugin("tango.plx");
  for (const char* name : {"lepton__graphical-tango.net", "lepton__cascade-tango.net", "lepton__JD-tango.net"}) {
    const std::string whole = pl3test::ReadFileBytes(data + "/" + name);
    ASSERT_FALSE(whole.empty()) << name;
    for (std::size_t at = 0; at <= whole.size(); ++at) {
      SCOPED_TRACE(std::string(name) + " cut at byte " + std::to_string(at));
      const std::string part = whole.substr(0, at);
      std::string last = part.substr(0, part.find_last_not_of("\r\n") + 1);
      last = last.substr(last.rfind('\n') + 1);
      const bool blockEnds = last == "]" || last == ")";
      const std::string path = dir + "/cut.net";
      pl3test::WriteFileBytes(path, part);
      ImportRecording r;
      const std::uint32_t result = RunImport(plugin, path, r);
      if (blockEnds) {
        EXPECT_EQ(result, kImportOk);
        EXPECT_TRUE(r.messages.empty());
      } else {
        EXPECT_EQ(result, kImportFatal);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, kPluginMessageParseError);
        EXPECT_EQ(r.messages[0].text.rfind("the file ends ", 0), 0u) << r.messages[0].text;
        const std::string counts = "(components read: " + std::to_string(r.components.size()) +
                                   ", nets read: " + std::to_string(r.nets.size()) + ")";
        EXPECT_NE(r.messages[0].text.find(counts), std::string::npos) << r.messages[0].text;
        const auto lines = static_cast<std::uint32_t>(std::count(part.begin(), part.end(), '\n')) +
                           (part.empty() || part.back() == '\n' ? 0 : 1);
        EXPECT_EQ(r.messages[0].line, lines);
        EXPECT_EQ(r.messages[0].fileName, pl3::ProgramPath(path));
      }
      if (at == whole.size()) {
        EXPECT_TRUE(blockEnds) << "the whole file imports";
      }
      if (testing::Test::HasFailure()) return;  // one cut's trace is enough
    }
  }
}

TEST(TangoRealFiles, TheOtherLayoutEndsWithAParseErrorNamingItsLine) {
  const std::string data = TangoDataDir();
  if (data.empty() || !std::filesystem::exists(data)) GTEST_SKIP() << "shared test data not found: ../shared/testdata/tango";
  LoadedPlugin plugin("tango.plx");
  for (const char* name : {"lepton__SlottedOpamps-protelII.net", "lepton__graphical-protelII.net"}) {
    SCOPED_TRACE(name);
    ImportRecording r;
    EXPECT_EQ(RunImport(plugin, data + "/" + name, r), kImportFatal);
    ASSERT_FALSE(r.messages.empty());
    const RecordedMessage& last = r.messages.back();
    EXPECT_EQ(last.kind, kPluginMessageParseError);
    EXPECT_GT(last.line, 0u);
    EXPECT_FALSE(last.lineText.empty());
    EXPECT_TRUE(r.components.empty());
  }
}

TEST(TangoRealFiles, WystanReadsEveryFileToACleanCodeWithALineNumber) {
  const std::string data = TangoDataDir();
  if (data.empty() || !std::filesystem::exists(data)) GTEST_SKIP() << "shared test data not found: ../shared/testdata/tango";
  LoadedPlugin plugin("wystan.plx");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    ImportRecording r;
    EXPECT_EQ(RunImport(plugin, entry.path().string(), r), kImportFatal);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back().kind, kPluginMessageParseError);
    EXPECT_GT(r.messages.back().line, 0u);
  }
  EXPECT_EQ(files, 8u);
}

}  // namespace
