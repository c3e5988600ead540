// The captions of the document tab bar: a new document's tab names its kind
// in words, whatever its type code; a named or saved one's names it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/frame_window.h"
#include "objects/type_codes.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

std::string TabText(const Tower* design) {
  char text[512] = {};
  FormTabText(design, text, sizeof text);
  return text;
}

void AddText(const Tower* design, std::uint16_t code, const char* text) {
  Tower* t = InsertEntity(design, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

TEST(TabCaptions, ANewDocumentsTabNamesItsKind) {
  towertest::EnsureStoreStarted();
  const struct {
    std::uint16_t code;
    const char* caption;
  } cases[] = {
      {kItemPcb, "New PCB"},
      {kItemSchematic, "New Schematic"},
      {Type_View3D, "New 3D View"},
      {Type_SpicePlot, "New SpicePlot"},
      {Type_ContourView, "New Contour View"},
      {kItemPackage, "New Package"},
      {kItemSchematicSymbol, "New Schematic Symbol"},
  };
  for (const auto& c : cases) {
    Tower* design = towertest::NewTopLevelEntity(c.code);
    EXPECT_EQ(TabText(design), c.caption) << c.code;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
}

// A saved document's tab is its item's name, then " (Recovered)" while it is
// a recovered one not yet saved.
TEST(TabCaptions, ASavedDocumentsTabIsItsItemsName) {
  towertest::EnsureStoreStarted();
  Tower* design = towertest::NewTopLevelEntity(kItemSchematic);
  SetDocumentItemPath(design, "C:\\home\\ann\\First.p3p", "\\Circuit?schematic\\data");
  EXPECT_EQ(TabText(design), "Circuit");
  Tower* mark = InsertEmptyEntity(design, kRecordRecovered);
  ReleaseTower(&mark);
  EXPECT_EQ(TabText(design), "Circuit (Recovered)");
  DeleteEntity(design);
  ReleaseTower(&design);
}

TEST(TabCaptions, ANamedDocumentsTabIsItsName) {
  towertest::EnsureStoreStarted();
  Tower* design = towertest::NewTopLevelEntity(Type_View3D);
  AddText(design, 215, "Board in 3D");
  EXPECT_EQ(TabText(design), "Board in 3D");
  DeleteEntity(design);
  ReleaseTower(&design);
}

}  // namespace
