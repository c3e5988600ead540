// The PCB window's state block for an earlier-generation import: the new
// design's sheet, origin, layers, rules, name and description.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/open_requests.h"
#include "drc/drc_rules.h"
#include "edit/window_data.h"
#include "objects/new_documents.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "pcb/pl2_import_window.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

// Builds the state block of an import window from a pending path and checks what the new design
// holds, reading its text children through Text, which turns a missing child into an empty string.
// The creation call takes its inputs from globals: the active window, the pending path and the
// board defaults. These must be set before the call and put back afterwards.
std::string Text(const Tower* parent, std::uint16_t code) {
  const auto* p = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(parent, code, 1));
  return p ? p : "";
}

TEST(Pl2ImportWindow, TheNewDesignHasItsSheetOriginLayersRulesAndDescription) {
  towertest::EnsureStoreStarted();
  CurrentWindowData active{};
  ActiveWindowData = &active;
  EXPECT_EQ(CreatePl2ImportWindowData(nullptr, 8), nullptr) << "no path, no window";
  const std::uint32_t savedDefaults[2] = {NewBoardDefaults[0], NewBoardDefaults[1]};
  NewBoardDefaults[0] = 1000;
  NewBoardDefaults[1] = 2000;
  PendingImportPath = "C:\\boards\\Old:Amp.PCB";
  CurrentWindowData* block = CreatePl2ImportWindowData(nullptr, 6);
  PendingImportPath = nullptr;
  // Restored ahead of the fatal assertion below, so a null block can't leave the altered defaults
  // to later tests.
  NewBoardDefaults[0] = savedDefaults[0];
  NewBoardDefaults[1] = savedDefaults[1];
  ASSERT_NE(block, nullptr);
  // The last separator here is the colon after Old, so the name starts there and not at the last
  // backslash. The description drops only the drive and turns the backslashes round, which keeps
  // that inner colon.
  EXPECT_EQ(Text(block->design, Type_Name), "Amp.PCB") << "the name part, after the last backslash or colon";
  EXPECT_EQ(Text(block->design, Type_Description),
            "Tracks, vias, nets and text imported from \r\nPelmora 2 pcb\r\n/boards/Old:Amp.PCB")
      << "the file as a person writes its path";
  EXPECT_EQ(block->WorkingArea[0], 1000u);
  EXPECT_EQ(block->WorkingArea[1], 2000u);
  EXPECT_EQ(block->WorkingArea[2], 1463040000u);
  EXPECT_EQ(block->WorkingArea[3], 1463040000u);
  EXPECT_EQ(block->CoordinateOrigin.x, 1000);
  // The origin's y is the area's lower value plus its height, 2000 + 1463040000 = 1463042000,
  // which still fits a signed 32-bit integer.
  EXPECT_EQ(block->CoordinateOrigin.y, 2000 + 1463040000);
  EXPECT_EQ(block->CopperLayerCount, 6u);
  EXPECT_EQ(block->editorKind, kEditorPcb);
  EXPECT_EQ(block->HoleStyle, 0x20);
  const std::uint8_t* version = ChildPayloadOfAtLeast(block->design, Type_DesignVersion, 4);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(ReadU32(version, 0), 36u);
  EXPECT_NE(ChildPayloadOfAtLeast(block->design, 1016, 4), nullptr) << "the default rule options";
  Tower* rules = NewestChildTower(block->design, Type_DRCRuleSet);
  EXPECT_NE(rules, nullptr) << "and rules";
  ReleaseTower(&rules);
  // The block still holds the design handle, so the block itself is deleted last.
  FreeWindowData(*block);
  DeleteEntity(block->design);
  ReleaseTower(&block->design);
  delete block;
  ActiveWindowData = nullptr;
}

}  // namespace
