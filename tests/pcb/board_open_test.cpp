// A board opened from its project, in process from WinMain as the program
// starts with a project on its command line: the symbol definitions that
// nothing places or maps are gone once it is open, and so are the netlist
// mappings that name no definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "tests/app/program_start_support.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace {

// The definitions of a design, and its components with the reference each
// one's mapping holds ("-" without a mapping).
struct Definitions {
  int count = -1;
  std::vector<std::string> mappings;
};

Definitions Look(const Tower* design) {
  Definitions seen;
  seen.count = 0;
  Tower* all = GetChildTower(design, Type_SymbolDefinition);
  std::vector<std::uint32_t> refs;
  while (Entity* e = all ? FindNextEntity(all) : nullptr) {
    ++seen.count;
    refs.push_back(NodeRefOf(e));
  }
  ReleaseTower(&all);
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  Tower* components = netlist ? GetChildTower(netlist, Type_ImportedSymbol) : nullptr;
  while (components && FindNextEntity(components)) {
    const char* designator = GetNewestChildText(components, Type_ImportedDesignator);
    const std::uint8_t* mapping = ChildPayloadOfAtLeast(components, 283, 4);
    std::string state = "-";
    if (mapping) {
      const std::uint32_t ref = ReadU32(mapping, 0);
      state = std::find(refs.begin(), refs.end(), ref) != refs.end() ? "mapped" : "dangling";
    }
    seen.mappings.push_back(std::string(designator ? designator : "?") + " " + state);
  }
  ReleaseTower(&components);
  ReleaseTower(&netlist);
  std::sort(seen.mappings.begin(), seen.mappings.end());
  return seen;
}

Definitions gOpened;

void LookAtTheBoard(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  if (ActiveWindowData && ActiveWindowData->design) gOpened = Look(ActiveWindowData->design);
  PostMessageA(frame, WM_CLOSE, 0, 0);
}

TEST(BoardOpen, DefinitionsNeitherPlacedNorMappedAndEmptyMappingsGoWhenTheBoardOpens) {
  const std::string dir = pl3test::MakeTempDir("board_open");
  const std::string project = dir + "/Board.p3p";
  ASSERT_TRUE(pl3test::GenerateProject(PL3_PROJECTGEN, "definitions", project, "Main '" + dir + "/Parts.p3l' Wide"));

  // As stored: three definitions (placed, mapped only, unused) and five
  // components, two of whose mappings name nothing.
  NetFS_Initialise();
  towertest::EnsureStoreStarted();
  Tower* parent = towertest::NewTopLevelEntity(800);
  Tower* stored = FilingSystem_OpenAndLoad(pl3::ProgramPath(project).c_str(), "\\Main?pcb", parent);
  ASSERT_NE(stored, nullptr);
  const Definitions before = Look(stored);
  EXPECT_EQ(before.count, 3);
  EXPECT_EQ(before.mappings,
            (std::vector<std::string>{"R1 mapped", "R2 mapped", "R7 mapped", "R8 dangling", "R9 dangling"}));
  ReleaseTower(&stored);
  ReleaseTower(&parent);
  ShutdownFilingSystem();

  ASSERT_TRUE(pl3test::StartOnce());
  pl3::ResetGlobalStateForTests();
  FrameReadyHook = [](HWND frame) { SetTimer(frame, 45, 10, &LookAtTheBoard); };
  std::string line = pl3::ProgramPath(project);
  EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), SW_SHOW), 0);
  FrameReadyHook = nullptr;
  EXPECT_EQ(gOpened.count, 2) << "the unused definition is gone";
  EXPECT_EQ(gOpened.mappings, (std::vector<std::string>{"R1 mapped", "R2 mapped", "R7 mapped", "R8 -", "R9 -"}));
}

}  // namespace
