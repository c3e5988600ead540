// A locator of a plain kind names itself in its ghost while the selection is
// edited only when it is the one item moved: a block of many items is
// ghosted without a name on each of its locators.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/locator_dispatch.h"

namespace {

TEST(EditSelectionGhostNames, OnlyTheOneItemMovedNamesItsPlainKind) {
  auto w = std::make_unique<CurrentWindowData>(kEditorSchematic);
  ActiveWindowData = w.get();
  AttributeLocatorPayload locator{};
  locator.kind = kLocatorFootprint;
  locator.textX = 100;
  locator.textY = 100;
  const std::string name = GetLocatorKindName(kLocatorFootprint);
  ASSERT_FALSE(name.empty());

  SelectionInfo first{}, second{};
  first.flags = 0x1;
  const auto ghost = [&] { return GetLocatorGhostText(&locator).text; };
  const struct {
    const char* name;
    std::uint8_t mode;
    int records;           // 0, 1 or 2 records in the list
    std::uint8_t second;   // the second record's flags
    bool named;
  } cases[] = {
      {"idle, nothing selected", 0, 0, 0, true},
      {"editing one item", 39, 1, 0, true},
      {"editing one item with its rubber band", 39, 2, 0x0, true},
      {"editing a block of two", 39, 2, 0x1, false},
      {"editing nothing", 39, 0, 0, false},
  };
  for (const auto& c : cases) {
    w->EditMode = c.mode;
    second.flags = c.second;
    first.next = c.records == 2 ? &second : nullptr;
    w->SelectionList = c.records ? &first : nullptr;
    EXPECT_EQ(ghost(), c.named ? name : std::string()) << c.name;
  }
  w->SelectionList = nullptr;
  ActiveWindowData = nullptr;
}

}  // namespace
