// The workspace file's records: what the writer puts down byte for byte, what
// the reader takes back, and how the reader stops on a damaged file.
#include "library/workspace_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first: 2 becomes 02 00 00 00, whatever the byte order of the machine running
// the test.
void U32(Bytes& b, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void Raw(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
// A text as the file holds it: its length with the NUL, the text and its NUL.
void Text(Bytes& b, const std::string& text) {
  U32(b, static_cast<std::uint32_t>(text.size() + 1));
  Raw(b, text);
  b.push_back(0);
}
// The default tag is 12 characters, so with its NUL it fills the first 13 bytes of a file, offsets
// 0 to 12.
Bytes Tag(const char* tag = "PL3WORKSPACE") {
  Bytes b(tag, tag + std::strlen(tag));
  b.push_back(0);
  return b;
}

std::vector<WorkspaceRoot> Parse(const Bytes& b) { return ParseWorkspace(b.data(), b.size()); }

// Keeps only the paths, in file order; a test that cares about the expanded items checks them
// separately.
std::vector<std::string> Paths(const std::vector<WorkspaceRoot>& roots) {
  std::vector<std::string> out;
  for (const WorkspaceRoot& r : roots) out.push_back(r.path);
  return out;
}

TEST(WorkspaceFile, WritesTheTagThenEachRootWithItsExpandedItems) {
  Bytes expected = Tag();
  Text(expected, "C:\\boards\\a.p3p");
  U32(expected, 2);
  Text(expected, "");
  Text(expected, "\\Parts\\R1?pcbsymbol");
  Text(expected, "C:\\libs\\b.p3l");
  U32(expected, 0);
  EXPECT_EQ(FormatWorkspace({{"C:\\boards\\a.p3p", {"", "\\Parts\\R1?pcbsymbol"}}, {"C:\\libs\\b.p3l", {}}}),
            expected);
  // The literal is summed apart from the helpers, so a slip in Text or U32 cannot hide on both
  // sides. Each text costs 4 bytes of length plus its characters and NUL: the empty item is 4 + 1.
  // The total is 88.
  EXPECT_EQ(expected.size(), 13u + (4 + 16) + 4 + (4 + 1) + (4 + 20) + (4 + 14) + 4);
}

TEST(WorkspaceFile, ReadsBackWhatItWrote) {
  const std::vector<WorkspaceRoot> roots = {
      {"C:\\boards\\a.p3p", {"", "\\Parts", "\\Parts\\Sub"}}, {"C:\\libs\\b.p3l", {}}, {"C:\\c.p3l", {"\\X?shape"}}};
  const std::vector<WorkspaceRoot> back = Parse(FormatWorkspace(roots));
  // Stops the test on a mismatch, since the loop indexes back by the positions in roots.
  ASSERT_EQ(back.size(), roots.size());
  for (std::size_t i = 0; i < roots.size(); ++i) {
    EXPECT_EQ(back[i].path, roots[i].path);
    EXPECT_EQ(back[i].expanded, roots[i].expanded);
  }
}

TEST(WorkspaceFile, TheTagIsComparedIgnoringCase) {
  Bytes b = Tag("pl3Workspace");
  Text(b, "C:\\a.p3p");
  // The count is needed even with no items: a root whose count is missing is dropped.
  U32(b, 0);
  EXPECT_EQ(Paths(Parse(b)), std::vector<std::string>{"C:\\a.p3p"});
}

TEST(WorkspaceFile, ATextEndsAtItsFirstNul) {
  Bytes b = Tag();
  // The length covers all 8 bytes: four of path, the inner NUL, "xy" and the closing NUL. The
  // count after it is found only if the reader advances by this length and not by the shortened
  // text.
  U32(b, 8);
  // The explicit 7 keeps the bytes after the inner NUL; built from the pointer alone, the string
  // would end there.
  Raw(b, std::string("C:\\a\0xy", 7));
  b.push_back(0);
  U32(b, 0);
  EXPECT_EQ(Paths(Parse(b)), std::vector<std::string>{"C:\\a"});
}

// Each damaged file holds one good root before the damage: the reader keeps
// it, drops the broken root and never reads past the end.
TEST(WorkspaceFile, DamageEndsTheReadingAndKeepsTheRootsBeforeIt) {
  auto good = [] {
    Bytes b = Tag();
    Text(b, "C:\\good.p3p");
    U32(b, 1);
    Text(b, "");
    return b;
  }();
  struct Case {
    const char* name;
    Bytes tail;
  };
  auto tail = [](auto fill) {
    Bytes b;
    fill(b);
    return b;
  };
  // Each tail starts where a second root's path length would stand. The huge values probe the
  // arithmetic: 0xFFFFFFF0 added to an offset of 16 or more wraps in 32 bits and could seem to
  // fit.
  const std::vector<Case> cases = {
      {"path length past the end", tail([](Bytes& b) { U32(b, 50); Raw(b, "C:\\x.p3p"); b.push_back(0); })},
      {"path length of zero", tail([](Bytes& b) { U32(b, 0); U32(b, 0); })},
      {"path length over the cap", tail([](Bytes& b) {
         // All the announced bytes are present and end in a NUL, so the cap alone is the reason to
         // refuse this path.
         U32(b, kWorkspaceTextCap + 1);
         b.resize(b.size() + kWorkspaceTextCap + 1, 'a');
         b.back() = 0;
         U32(b, 0);
       })},
      {"path without its NUL", tail([](Bytes& b) { U32(b, 4); Raw(b, "C:\\x"); U32(b, 0); })},
      {"length cut short", tail([](Bytes& b) { b.push_back(9); b.push_back(0); })},
      {"count missing", tail([](Bytes& b) { Text(b, "C:\\x.p3p"); })},
      {"count cut short", tail([](Bytes& b) { Text(b, "C:\\x.p3p"); b.push_back(1); })},
      {"count past the items", tail([](Bytes& b) { Text(b, "C:\\x.p3p"); U32(b, 3); Text(b, ""); })},
      {"huge count", tail([](Bytes& b) { Text(b, "C:\\x.p3p"); U32(b, 0xFFFFFFFFu); Text(b, ""); })},
      {"item length past the end", tail([](Bytes& b) { Text(b, "C:\\x.p3p"); U32(b, 1); U32(b, 0xFFFFFFF0u); Raw(b, "\\a"); })},
      {"item without its NUL", tail([](Bytes& b) { Text(b, "C:\\x.p3p"); U32(b, 1); U32(b, 2); Raw(b, "\\a"); })},
      {"item length of zero", tail([](Bytes& b) { Text(b, "C:\\x.p3p"); U32(b, 1); U32(b, 0); })},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    b.insert(b.end(), c.tail.begin(), c.tail.end());
    // The file's bytes alone, so that a read past the end is caught.
    const std::vector<WorkspaceRoot> roots = Parse(b);
    // Must stop the test on failure, because the next line indexes roots[0].
    ASSERT_EQ(Paths(roots), std::vector<std::string>{"C:\\good.p3p"}) << c.name;
    EXPECT_EQ(roots[0].expanded, std::vector<std::string>{""}) << c.name;
  }
}

TEST(WorkspaceFile, TextsUpToTheCapAreRead) {
  // The cap counts the NUL: kWorkspaceTextCap - 1 characters and the NUL make exactly the cap.
  const std::string longest(kWorkspaceTextCap - 1, 'p');
  const std::vector<WorkspaceRoot> back = Parse(FormatWorkspace({{longest, {longest}}}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].path, longest);
  EXPECT_EQ(back[0].expanded, std::vector<std::string>{longest});
}

TEST(WorkspaceFile, TextsOverTheCapAreLeftOutSoThatTheRestReadsBack) {
  // One character more than the longest text allowed, so its stored length would be the cap plus
  // one.
  const std::string tooLong(kWorkspaceTextCap, 'p');
  // The first root's count has to be 2, the items really written. Were it 3, the reader would take
  // the next root's path as the third item. The root with the overlong path goes together with its
  // item.
  const std::vector<WorkspaceRoot> back =
      Parse(FormatWorkspace({{"C:\\a.p3p", {"\\A", tooLong, "\\B"}}, {tooLong, {""}}, {"C:\\b.p3l", {""}}}));
  EXPECT_EQ(Paths(back), (std::vector<std::string>{"C:\\a.p3p", "C:\\b.p3l"}));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].expanded, (std::vector<std::string>{"\\A", "\\B"}));
}

TEST(WorkspaceFile, AShortFileOrAnotherTagIsIgnored) {
  Bytes full = Tag();
  Text(full, "C:\\a.p3p");
  U32(full, 0);
  const std::vector<Bytes> ignored = {
      Bytes{},
      Bytes(full.begin(), full.begin() + 12),         // the tag without its NUL
      [&] { Bytes b = full; b[0] = 'Q'; return b; }(),   // another tag
      [&] { Bytes b = full; b[12] = 'X'; return b; }(),  // the tag's NUL missing
  };
  for (const Bytes& b : ignored) EXPECT_TRUE(Parse(b).empty()) << b.size();
  // A tag with nothing after it is a workspace without roots, so it gives the same empty result as
  // a refused file.
  EXPECT_TRUE(Parse(Tag()).empty());
  EXPECT_TRUE(ParseWorkspace(nullptr, 0).empty());
}

}  // namespace
