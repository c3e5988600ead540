/*
 * Builds small boards for the ratsnest tests and reads back the lines made on them. A test makes
 * nets and a pad definition, places instances whose pins name those nets, and then runs the code
 * under test. What the builders create goes through Own, and placed symbols join the display list
 * unless the test holds them back. Stored lines are read from a net's children, rubber-band lines
 * from the window's linked list.
 */
#include "tests/pcb/ratsnest_fixture.h"

#include <algorithm>

#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "pcb/board_generator.h"
#include "platform/dialog_hooks.h"

namespace ratstest {

namespace {


}  // namespace

// The base goes first because it provides the window used here. The message list is global, so it
// is emptied for each test.
void RatsnestTest::SetUp() {
  DisplayTest::SetUp();
  window->editorKind = kEditorPcb;
  g_messages.clear();
  pl3::SetMessageBoxBackend(&RecordMessage);
}

void RatsnestTest::TearDown() {
  pl3::SetMessageBoxBackend(nullptr);
  pl3::ClearDialogHooks();
  // The ratsnest state hangs on the window, so it is freed before the base takes the window down.
  FreeRatsnestState(window.get());
  DisplayTest::TearDown();
}

Tower* RatsnestTest::Definition(const std::vector<pl3::Point>& pads, bool surface) {
  return Own(GeneratePadDefinition(design, pads, surface));
}

Tower* RatsnestTest::Place(const Tower* definition, std::int32_t tx, std::int32_t ty, const std::vector<Pin>& pins,
                           bool put) {
  Tower* instance = Own(GeneratePlacedSymbol(design, definition, tx, ty, pins));
  if (put) Put(instance);
  return instance;
}

Tower* RatsnestTest::Net(std::uint32_t id, const char* name, std::uint32_t nodes, std::uint32_t flags) {
  // The netlist is made with the first net, so a test that adds none has a design without a
  // netlist.
  if (!netlist) netlist = Own(InsertEntity(design, 0, Type_NetHierGroup, nullptr));
  return Own(GenerateNet(netlist, id, name, nodes, flags));
}

void RatsnestTest::Groups(const Tower* net, const std::vector<std::uint32_t>& groups) {
  // The list must not be empty, as the count is its size less one: {0, 1, 1} is stored as 2, 0, 1,
  // 1.
  std::vector<std::uint32_t> words{static_cast<std::uint32_t>(groups.size() - 1)};
  words.insert(words.end(), groups.begin(), groups.end());
  Own(InsertEntity(net, static_cast<std::uint32_t>(words.size() * 4), Type_SubNetList, words.data()));
}

void RatsnestTest::AddLine(const Tower* net, const RatsNestInfo& line) { Add(net, Type_RatsNestInfo, line); }

std::vector<RatsNestInfo> RatsnestTest::Lines(const Tower* net) const {
  std::vector<RatsNestInfo> lines;
  Tower* all = GetChildTower(net, Type_RatsNestInfo);
  while (all && FindNextEntity(all)) {
    const Entity* e = TowerEntity(all);
    EXPECT_GE(e->payloadSize, sizeof(RatsNestInfo));
    RatsNestInfo line{};
    // A stored payload may be longer than the record, so at most the record's size is copied.
    std::memcpy(&line, EntityPayload(e), std::min<std::size_t>(sizeof line, e->payloadSize));
    lines.push_back(line);
  }
  ReleaseTower(&all);
  return lines;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> RatsnestTest::Pairs(const std::vector<RatsNestInfo>& lines) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const RatsNestInfo& l : lines) pairs.emplace_back(std::min(l.a.node, l.b.node), std::max(l.a.node, l.b.node));
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<RatsnestLine> RatsnestTest::BandLines() const {
  std::vector<RatsnestLine> lines;
  for (auto* l = static_cast<const RatsnestLine*>(window->RatsnestLines); l; l = l->next) lines.push_back(*l);
  return lines;
}

}  // namespace ratstest
