// The Wystan plug-in, loaded from its "*.plx" and run on small netlists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/plugins/plugin_host.h"
#include "tests/support/test_paths.h"

using namespace plugintest;

namespace {

// Gives each test its own folder and a freshly loaded plug-in.
struct Wystan : ::testing::Test {
  LoadedPlugin plugin{"wystan.plx"};
  std::string dir = pl3test::MakeTempDir("wystan");

  // Writes the netlist (and, unless null, its map) and imports it.
  std::uint32_t Import(const std::string& netlist, const char* map, ImportRecording& r,
                       const std::string& name = "board.NET") {
    pl3test::WriteFileBytes(dir + "/" + name, netlist);
    // The map is stored as board.DMP whatever name the netlist has. A null map writes nothing and
    // does not remove a map left by an earlier call in the same test.
    if (map) pl3test::WriteFileBytes(dir + "/board.DMP", map);
    return RunImport(plugin, dir + "/" + name, r);
  }
};

// One map line pairs a designator with a library path, both in quotes. Only C1 is listed, so other
// designators in the grammar cases are expected with mapped false and an empty mapping.
const char kMap[] = "\"C1\",\"Passives\\C0805\"\n";

struct LineCase {
  const char* what;
  std::string netlist;
  std::uint32_t result;
  std::vector<RecordedComponent> components;
  std::vector<RecordedNet> nets;
  const char* error;     // the parse error's text, or null for none
  // Counted from 1, with blank and comment lines included.
  std::uint32_t line;    // its line number
};

// Order counts: components must arrive in the sequence in which the netlist defines them.
bool SameComponents(const std::vector<RecordedComponent>& a, const std::vector<RecordedComponent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].designator != b[i].designator || a[i].name != b[i].name || a[i].value != b[i].value ||
        a[i].mapped != b[i].mapped || a[i].mapping != b[i].mapping)
      return false;
  return true;
}

// Nodes are pairs of designator and pin, and their order within a net counts as well.
bool SameNets(const std::vector<RecordedNet>& a, const std::vector<RecordedNet>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].nodes != b[i].nodes) return false;
  return true;
}

// Turns a whole recording into one line for failure messages: components in square brackets, nets
// in round ones, and messages in braces with their kind and line number.
std::string Describe(const ImportRecording& r) {
  std::string out;
  for (const auto& c : r.components) out += "[" + c.designator + "|" + c.name + "|" + c.value + "|" + c.mapping + "] ";
  for (const auto& n : r.nets) {
    out += "(" + n.name;
    for (const auto& [d, p] : n.nodes) out += " " + d + "." + p;
    out += ") ";
  }
  for (const auto& m : r.messages) out += "{" + std::to_string(m.kind) + " " + m.text + " @" + std::to_string(m.line) + "} ";
  return out;
}

TEST_F(Wystan, LinesOfTheGrammar) {
  const RecordedComponent c1{"C1", "CAP", "100nF", true, "Passives\\C0805"};
  // A component is sent when its "]" is reached and a net when its ")" is. The expected lists of a
  // failing case therefore hold what was closed before the error: with "C1,2,3" inside net GND, C1
  // is present but GND is not, whereas an error after the closing ")" leaves the net in place.
  // Blanks before a token are dropped, but those after it stay, so "R1 " with its blank is a
  // different designator from "R1".
  const std::vector<LineCase> cases = {
      {"one-line component", "[C1,CAP,100nF]\n", 0, {c1}, {}, nullptr, 0},
      {"two fields give an empty value", "[C1,CAP]\n", 0, {{"C1", "CAP", "", true, "Passives\\C0805"}}, {}, nullptr, 0},
      {"\"]\" and \"(\" are text where their rows do not count", "[R]1,RE(S,1k]\n", 0,
       {{"R]1", "RE(S", "1k", false, ""}}, {}, nullptr, 0},
      {"fields spread over lines", "[\nR1,\nRES,\n10k]\n", 0, {{"R1", "RES", "10k", false, ""}}, {}, nullptr, 0},
      {"a node keeps the blank before its comma",
       "[C1,CAP,100nF]\n[R1 ,RES,1k]\n(\nVCC,\nC1,1\nR1 ,2\n)\n", 0,
       {c1, {"R1 ", "RES", "1k", false, ""}}, {{"VCC", {{"C1", "1"}, {"R1 ", "2"}}}}, nullptr, 0},
      {"a net name line ignores what follows its comma; a pin is the rest of its line",
       "[C1,CAP,100nF]\n(\nGND, ignored, text\nC1, 2 B \n)\n", 0, {c1}, {{"GND", {{"C1", "2 B "}}}}, nullptr, 0},
      {"\"(\" before any component", "(\nGND,\n)\n", kImportFatal, {}, {}, "unidentified line.", 1},
      // Only spaces are skipped before a token: a tab is text and stays in it.
      {"a tab before a token stays in its text", "[C1,CAP,100nF]\n[\tR1,\tRES,1k]\n(\n\tVCC,\n\tC1,\t1\n)\n", 0,
       {c1, {"\tR1", "\tRES", "1k", false, ""}}, {{"\tVCC", {{"\tC1", "\t1"}}}}, nullptr, 0},
      {"a line of a tab alone is no blank line", "[C1,CAP,100nF]\n\t\n", kImportFatal, {c1}, {}, "unidentified line.",
       2},
      {"two commas on a node line", "[C1,CAP,100nF]\n(\nGND,\nC1,2,3\n)\n", kImportFatal, {c1}, {},
       "unexpected field.", 4},
      {"four fields in a component", "[C1,CAP,100nF,X]\n", kImportFatal, {}, {}, "unexpected field.", 1},
      {"a component after a net", "[C1,CAP,100nF]\n(\nN,\nC1,1\n)\n[R2,R,1]\n", kImportFatal, {c1},
       {{"N", {{"C1", "1"}}}}, "unexpected component definition.", 6},
      {"a NUL byte adds nothing to its line", std::string("[C") + '\0' + "1,CAP,100nF]\n", 0, {c1}, {}, nullptr, 0},
      {"last line without a line feed", "[C1,CAP,100nF]\n(\nN,\nC1,1\n)", 0, {c1}, {{"N", {{"C1", "1"}}}}, nullptr, 0},
      {"comments, blank lines and CR LF", "; header\r\n\r\n[C1,CAP,100nF] ; c\r\n\r\n\r\n(\r\nN,\r\nC1,1\r\n)\r\n", 0,
       {c1}, {{"N", {{"C1", "1"}}}}, nullptr, 0},
      {"tracks and vias sections", "[C1,CAP,100nF]\n(\nN,\nC1,1\n)\n%%TRACKS\n1 2 3 4\n%%ENDTRACKS\n%%VIAS\nv\n%%ENDVIAS\n",
       0, {c1}, {{"N", {{"C1", "1"}}}}, nullptr, 0},
      {"a comma inside a tracks section", "[C1,CAP,100nF]\n(\nN,\nC1,1\n)\n%%TRACKS\n1,2\n", kImportFatal, {c1},
       {{"N", {{"C1", "1"}}}}, "unexpected field.", 7},
      {"blank lines raise the line number", "[C1,CAP,100nF]\n\n\n?\n", kImportFatal, {c1}, {}, "unidentified line.", 4},
      {"a tracks section before any net", "[C1,CAP,100nF]\n%%TRACKS\n", kImportFatal, {c1}, {}, "unidentified line.", 2},
      // A file that ends inside a definition was cut short: nothing of it is taken.
      {"cut after a component's field", "[C1,CAP,100nF]\n[R1,", kImportFatal, {c1}, {},
       "the file ends inside a component definition (components read: 1, nets read: 0); the netlist looks cut short.",
       2},
      {"cut inside a net", "[C1,CAP,100nF]\n(\nN,\nC1,1\n", kImportFatal, {c1}, {},
       "the file ends inside a net definition (components read: 1, nets read: 0); the netlist looks cut short.", 4},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recording for each case keeps earlier components and messages out of the comparison.
    ImportRecording r;
    EXPECT_EQ(Import(c.netlist, kMap, r), c.result) << Describe(r);
    EXPECT_TRUE(SameComponents(r.components, c.components)) << Describe(r);
    EXPECT_TRUE(SameNets(r.nets, c.nets)) << Describe(r);
    // Only parse errors are collected, so a message of another kind would not disturb the count.
    std::vector<RecordedMessage> errors;
    for (const RecordedMessage& m : r.messages)
      if (m.kind == kPluginMessageParseError) errors.push_back(m);
    if (!c.error) {
      EXPECT_TRUE(errors.empty()) << Describe(r);
      continue;
    }
    // An assertion, because the lines below index the first element.
    ASSERT_EQ(errors.size(), 1u) << Describe(r);
    EXPECT_EQ(errors[0].text, c.error);
    EXPECT_EQ(errors[0].line, c.line);
    // The message carries the path in the program's own form, not in the form the test wrote it
    // with.
    EXPECT_EQ(errors[0].fileName, pl3::ProgramPath(dir + "/board.NET"));
    // The error must quote a line even when the file simply ends inside a definition.
    EXPECT_FALSE(errors[0].lineText.empty());
  }
}

TEST_F(Wystan, ParseErrorCarriesTheLineAndEndsAfterIt) {
  ImportRecording r;
  // The stray text stands on the second line between two well-formed components, which shows both
  // that C1 was already sent and that reading ends at the error.
  EXPECT_EQ(Import("[C1,CAP,100nF]\nR9 stray\n[C2,CAP,1n]\n", kMap, r), kImportFatal);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].kind, kPluginMessageParseError);
  EXPECT_EQ(r.messages[0].line, 2u);
  // The quoted text comes without its line feed.
  EXPECT_EQ(r.messages[0].lineText, "R9 stray");
  ASSERT_EQ(r.components.size(), 1u);  // C2 never read
}

TEST_F(Wystan, MissingMapWarnsAndTheLastAnswerIsTheResult) {
  ImportRecording r;
  // The missing map raises a warning first. C1 is sent afterwards, and the host's answer to it
  // replaces the warning's code, so the result is success.
  EXPECT_EQ(Import("[C1,CAP,100nF]\n", nullptr, r), kImportOk);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].kind, kPluginMessageWarning);
  // The line feed at the end belongs to the message and is compared too.
  EXPECT_EQ(r.messages[0].text, "unable to open designator map file.\n");
  EXPECT_FALSE(r.messages[0].hasLineText);
  ASSERT_EQ(r.components.size(), 1u);
  // Without a map the component still arrives, only unmapped.
  EXPECT_FALSE(r.components[0].mapped);
  // Nothing sent: the warning's code stands.
  ImportRecording empty;
  // The netlist holds nothing but a comment, so no later answer replaces the code.
  EXPECT_EQ(Import("; nothing\n", nullptr, empty, "empty.NET"), kImportSupportFileMissing);
}

TEST_F(Wystan, MapFirstPairWinsAndAFaultyLineIsReportedAndSkipped) {
  ImportRecording r;
  // Four lines with four behaviours: a valid pair for R1, a line without quotes, a second pair for
  // R1 that loses to the first without a message, and a pair with loose text around its quoted
  // parts, which is ignored.
  const char* map =
      "\"R1\",\"Lib\\First\"\n"
      "garbage line\n"
      "\"R1\",\"Lib\\Second\"\n"
      " x \"r2\" y , \"Lib\\Lower\" z\n";
  // A faulty map line does not spoil the result, because the components sent later are answered
  // with success.
  EXPECT_EQ(Import("[R1,RES,1k]\n[R2,RES,2k]\n[r2,RES,3k]\n", map, r), kImportOk);
  ASSERT_EQ(r.components.size(), 3u);
  EXPECT_EQ(r.components[0].mapping, "Lib\\First");
  EXPECT_FALSE(r.components[1].mapped) << "designators compare with case";
  EXPECT_EQ(r.components[2].mapping, "Lib\\Lower");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].kind, kPluginMessageParseError);
  // This text has no full stop, unlike the "unidentified line." reported for a netlist; the two
  // must not be mixed up in comparisons.
  EXPECT_EQ(r.messages[0].text, "unidentified line");
  EXPECT_EQ(r.messages[0].line, 2u);
  EXPECT_EQ(r.messages[0].fileName, pl3::ProgramPath(dir + "/board.DMP"));
  // With only a faulty map and nothing sent, the map's error flag is the result.
  ImportRecording flagged;
  // This call overwrites both board.NET and board.DMP from the import above, so only the line
  // "bad" is left in the map.
  EXPECT_EQ(Import("; none\n", "bad\n", flagged), 1u);
}

TEST_F(Wystan, MapIsFoundInTheNetlistsFolderEvenWhenAFolderHasADot) {
  // The netlist has no extension, so the only dot in its path is in the folder name. Cutting the
  // path at that dot would look for "v1.DMP" and miss the map.
  const std::string folder = dir + "/v1.2";
  std::filesystem::create_directories(folder);
  pl3test::WriteFileBytes(folder + "/board", "[C1,CAP,100nF]\n");
  pl3test::WriteFileBytes(folder + "/board.DMP", kMap);
  ImportRecording r;
  // RunImport is called directly because Import would put the map in the test folder instead of
  // the subfolder.
  EXPECT_EQ(RunImport(plugin, folder + "/board", r), kImportOk);
  ASSERT_EQ(r.components.size(), 1u);
  EXPECT_EQ(r.components[0].mapping, "Passives\\C0805");
  EXPECT_TRUE(r.messages.empty());
}

TEST_F(Wystan, FatalAnswerStopsAfterThatLine) {
  ImportRecording r;
  // Makes the recording host answer a send with the fatal code.
  r.fatalAtSend = 1;
  EXPECT_EQ(Import("[C1,CAP,100nF][C2,CAP,1n]\n[C3,CAP,1u]\n", kMap, r), kImportFatal);
  // One component out of three is recorded: neither the second one on the same line nor the one on
  // the next line gets through.
  EXPECT_EQ(r.components.size(), 1u);
}

TEST_F(Wystan, LongLinesAreKeptWhole) {
  // Comparing the full 10000 characters would show a line that was cut or split at a fixed buffer
  // size.
  const std::string value(10000, 'v');
  ImportRecording r;
  EXPECT_EQ(Import("[C1,CAP," + value + "]\n", kMap, r), kImportOk);
  ASSERT_EQ(r.components.size(), 1u);
  EXPECT_EQ(r.components[0].value, value);
}

}  // namespace
