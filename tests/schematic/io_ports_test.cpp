// IO-port names: the range text, the walk from a port on a page, and the
// refresh of the IO-port locators' attribute texts.
#include "schematic/io_ports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "net_fixture.h"
#include "platform/responder.h"
#include "schematic/net_nodes.h"

namespace {

using nettest::NetFixture;

// FormatNetNameRanges returns a heap string, which is copied and freed here; an empty list gives
// the text "NULL", not a null pointer.
std::string Format(const std::vector<std::string>& names) {
  IoPortNameCollection c;
  c.names = names;
  char* text = FormatNetNameRanges(&c);
  std::string out = text ? text : "(null)";
  std::free(text);
  return out;
}

// Numbers that share a prefix are sorted and cut into runs. A run of three or more is written
// "0..3", a run of two "5, 6" with a space, and runs are parted by a bare comma, so D0 to D3, D5,
// D6 and D9 give D[0..3,5, 6,9]. The sort is by number and not by text, which puts 99998 before
// 100000.
TEST(FormatNetNameRanges, RangeTexts) {
  const struct {
    std::vector<std::string> names;
    const char* text;
  } cases[] = {
      {{}, "NULL"},
      {{"A1", "A2"}, "A[1, 2]"},
      {{"D4"}, "D4"},
      {{"~WR"}, "~WR~"},
      {{"~~WR"}, "~~WR"},
      {{"D0", "D1", "D2", "D3", "D5", "D6", "D9", "CLK"}, "CLK, D[0..3,5, 6,9]"},
      {{"D3", "d1", "D2"}, "D[1..3]"},            // one group whatever the case, sorted
      {{"~A1", "~A2", "~A3"}, "~A[1..3]~"},
      {{"A1", "B1", "C"}, "C, B1, A1"},          // groups in reverse order of first appearance
      {{"D1", "D1"}, "D1, D1"},                  // a repeat number starts a new group
      {{"CLK", "CLK1"}, "CLK1, CLK"},            // a bare name never takes numbers
      {{"A1", "A3", "A5"}, "A[1,3,5]"},
      {{"N99999", "N99998", "N100000"}, "N[99998..100000]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.names), c.text) << testing::PrintToString(c.names);
}

TEST(FormatNetNameRanges, TextLongerThanAKilobyteIsWholeAndTerminated) {
  std::vector<std::string> names;
  std::string expected;
  for (int i = 0; i < 400; ++i) {
    names.push_back("SIGNAL_" + std::to_string(i) + "_X");
    // The names end in "_X", so none has a trailing number and each is a group of its own. Groups
    // come out last first, hence the prepending: after two rounds the text is "SIGNAL_1_X,
    // SIGNAL_0_X".
    expected = names.back() + (expected.empty() ? "" : ", ") + expected;
  }
  const std::string text = Format(names);
  EXPECT_GT(text.size(), 1024u);
  EXPECT_EQ(text, expected);
}

class IoPorts : public NetFixture {
 protected:
  // The base set-up must come first because Page() builds on what it makes. The responder records
  // are cleared so that Messages counts only what the test itself causes.
  void SetUp() override {
    NetFixture::SetUp();
    pl3::ClearResponderRecords();
    page = Page();
  }
  // A net name label at (x, y).
  void Name(std::int32_t x, std::int32_t y, const char* text) {
    // The locator finds its text through the id it shares with the attribute. Ids count up from
    // 101, clear of the 7 and 8 that the update test gives by hand.
    Attribute(page, LocatorKind_NetName, text, ++nextId);
    Locator(page, LocatorKind_NetName, x, y, nextId);
  }
  std::string Text(std::int32_t x, std::int32_t y) {
    char* t = GetIoPortText(page, x, y);
    std::string out = t ? t : "(null)";
    std::free(t);
    return out;
  }
  // Counts only records with exactly this text and the caption "Error".
  int Messages(const char* text) {
    int n = 0;
    for (const auto& r : pl3::ResponderRecords()) n += r.text == text && r.caption == "Error";
    return n;
  }
  Tower* page = nullptr;
  std::uint32_t nextId = 100;
};

// The labels met are D1, d1 and D0. Were d1 not dropped as a repeat, its number would start a
// second group and the text would no longer be a single D[0, 1].
TEST_F(IoPorts, NamesAlongTheWiresFromThePort) {
  Locator(page, LocatorKind_IOPort, 0, 0, 0);
  Segment(page, Type_Wire, 0, 0, 100, 0);
  Segment(page, Type_Wire, 100, 0, 100, 100);
  Name(50, 0, "D1");
  Name(100, 50, "d1");  // the same name in another case: once
  Name(100, 80, "D0");
  Segment(page, Type_Wire, 500, 500, 600, 500);  // elsewhere
  Name(550, 500, "FAR");
  const std::string text = Text(0, 0);  // the group's prefix is spelt as first met
  EXPECT_TRUE(text == "D[0, 1]" || text == "d[0, 1]") << text;
  EXPECT_EQ(Text(5, 5), "NULL") << "no port there";
  // The second wire starts at (100, 0), away from the port, so the port itself touches just one
  // wire.
  EXPECT_EQ(Messages("IO Port touching multiple \"active\" spots"), 0);
}

TEST_F(IoPorts, PortWithoutNamesGivesNull) {
  Locator(page, LocatorKind_IOPort, 0, 0, 0);
  Segment(page, Type_Wire, 0, 0, 100, 0);
  EXPECT_EQ(Text(0, 0), "NULL");
}

TEST_F(IoPorts, SecondWireAtThePortIsReportedOnceAndNotFollowed) {
  Locator(page, LocatorKind_IOPort, 0, 0, 0);
  Segment(page, Type_Wire, 0, 0, 100, 0);
  Segment(page, Type_Wire, 0, 0, 0, 100);
  Name(50, 0, "A");
  Name(0, 50, "B");
  const std::string text = Text(0, 0);
  // Either wire may be the one followed, so both names are accepted, but not the two together.
  EXPECT_TRUE(text == "A" || text == "B") << text;
  EXPECT_EQ(Messages("IO Port touching multiple \"active\" spots"), 1);
}

TEST_F(IoPorts, ABusIsFollowedOnlyWhenThePortTouchesIt) {
  // Port 1 on a wire that reaches a bus; port 2 on the bus itself.
  Locator(page, LocatorKind_IOPort, 0, 0, 0);
  Segment(page, Type_Wire, 0, 0, 100, 0);
  Name(50, 0, "W");
  Segment(page, Type_Bus, 100, 0, 300, 0);
  Name(200, 0, "BUS");
  Locator(page, LocatorKind_IOPort, 300, 0, 0);
  // The wire ends on the bus at (100, 0), yet BUS must not appear in the text.
  EXPECT_EQ(Text(0, 0), "W");
  const std::string fromBus = Text(300, 0);
  // Only the presence of BUS is checked; whether W is collected as well is left open.
  EXPECT_NE(fromBus.find("BUS"), std::string::npos) << fromBus;
}

TEST_F(IoPorts, LongChainReachesItsFarName) {
  Locator(page, LocatorKind_IOPort, 0, 0, 0);
  constexpr int kWires = 3000;
  // Each wire starts where the one before it ends, and the only name lies at x 30000, the end of
  // the last. A walk that gave up before the 3000th wire would return "NULL".
  for (int i = 0; i < kWires; ++i) Segment(page, Type_Wire, i * 10, 0, i * 10 + 10, 0);
  Name(kWires * 10, 0, "END");
  EXPECT_EQ(Text(0, 0), "END");
}

TEST_F(IoPorts, UpdateWritesTheTextIntoTheLocatorsAttribute) {
  Attribute(page, LocatorKind_IOPort, "old", 7);
  Locator(page, LocatorKind_IOPort, 0, 0, 7);
  Segment(page, Type_Wire, 0, 0, 100, 0);
  Name(40, 0, "A1");
  Name(60, 0, "A2");
  // The box starts out empty and is passed in to be grown; the checks below want it changed and
  // spanning x 0, where the port stands.
  pl3::Box box = pl3::kEmptyBox;
  UpdateNetNameLocators(page, &box);
  EXPECT_STREQ(GetAttributeValue(page, LocatorKind_IOPort), "A[1, 2]");
  // The locator's region is handed back for the redraw.
  EXPECT_FALSE(box.xmin == -1 && box.ymin == -1 && box.xmax == 0 && box.ymax == 0) << "box left empty";
  EXPECT_LE(box.xmin, 0);
  EXPECT_GE(box.xmax, 0);
  // The per-schematic form reaches every page.
  Tower* second = Page();
  Attribute(second, LocatorKind_IOPort, "stale", 8);
  Locator(second, LocatorKind_IOPort, 0, 0, 8);
  EXPECT_EQ(UpdateNetNameLocators(schematic), 1);
  // The port on the second page touches no wire, so its stale text is replaced by "NULL" and not
  // left as it was.
  EXPECT_STREQ(GetAttributeValue(second, LocatorKind_IOPort), "NULL");
}

TEST_F(IoPorts, ContactTestByKind) {
  Locator(page, LocatorKind_IOPort, 0, 0, 0);
  Segment(page, Type_Wire, 0, 0, 100, 0);       // port at its end
  Segment(page, Type_Wire, -50, 0, -50, 100);   // apart
  Name(50, 0, "N");                             // on the first wire
  Segment(page, Type_Wire, -100, 0, 100, 200);  // a slant through nothing
  NetItem* items = BuildNetItemList(page, 1);
  // The items are sorted by kind so that the test need not rely on the order of the list. The
  // remainder keeps the index inside the array.
  std::vector<NetItem*> byKind[64];
  for (NetItem* i = items; i; i = i->next) byKind[i->kind % 64].push_back(i);
  const NetItem* port = byKind[kNetItemIoPort][0];
  const NetItem* label = byKind[kNetItemNetName][0];
  const NetItem* onWire = nullptr;
  const NetItem* apart = nullptr;
  for (const NetItem* w : byKind[kNetItemWire]) {
    // Wires are told apart by their coordinates; the slanted one matches neither test and is left
    // out.
    if (SegmentOf(w)->x1 == 0 && SegmentOf(w)->x2 == 100) onWire = w;
    if (SegmentOf(w)->x1 == -50) apart = w;
  }
  ASSERT_TRUE(onWire && apart);
  EXPECT_EQ(NetItemsInContact(port, onWire), 1);
  EXPECT_EQ(NetItemsInContact(onWire, port), 1);
  EXPECT_EQ(NetItemsInContact(label, onWire), 1);
  EXPECT_EQ(NetItemsInContact(onWire, label), 1);
  EXPECT_EQ(NetItemsInContact(port, label), 0) << "the port is not at the label's point";
  EXPECT_EQ(NetItemsInContact(port, apart), 0);
  EXPECT_EQ(NetItemsInContact(apart, onWire), 0);
  // An item does not count as touching itself, although its point is of course the same.
  EXPECT_EQ(NetItemsInContact(port, port), 0);
  // The vectors and the pointers above only borrow the items, so the list is freed after the last
  // check.
  FreeNetItems(items);
}

}  // namespace
