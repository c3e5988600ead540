// A PCB window with a size table and a console pane for the import's lines,
// and the lines the pane keeps in its tower, oldest first, for the tests of
// the conversions that write console lines.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "edit/window_data.h"
#include "objects/size_table.h"
#include "objects/payload_access.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"

namespace pl2test {

struct LogLine {
  std::uint32_t kind;
  std::string text;
  std::int32_t x, y;  // the board position the line carries
  int references;     // the objects attached to it
};

inline std::vector<LogLine> ReadConsoleLines(const ConsolePane& pane) {
  std::vector<LogLine> out;
  Tower* lines = pane.lines ? GetChildTower(pane.lines, Type_ConsoleLine) : nullptr;
  while (lines && FindNextEntity(lines)) {
    LastLevel(lines).flags |= kLevelPositioned;
    const auto* text = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineText, 1));
    const std::uint8_t* kind = ChildPayloadOfAtLeast(lines, Type_ConsoleLineKind, 4);
    const auto* record =
        reinterpret_cast<const ConsoleLine*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineRecord, sizeof(ConsoleLine)));
    int references = 0;
    Tower* refs = GetChildTower(lines, Type_ConsoleLineReference);
    while (refs && FindNextEntity(refs)) ++references;
    ReleaseTower(&refs);
    std::uint32_t k = 0;
    if (kind) std::memcpy(&k, kind, 4);
    out.insert(out.begin(), {k, text ? text : "", record ? record->x : 0, record ? record->y : 0, references});
  }
  ReleaseTower(&lines);
  return out;
}

// The window's coordinate origin is given by the test.
class ImportWindowTest : public displaytest::DisplayTest {
 protected:
  explicit ImportWindowTest(pl3::Point origin) : origin_(origin) {}
  void SetUp() override {
    DisplayTest::SetUp();
    window->sizeTable = NewSizeTable().release();
    window->CoordinateOrigin = origin_;
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    pane.visible[2] = 1;
    window->Console = &pane;
  }
  void TearDown() override {
    window->Console = nullptr;
    ReleaseTower(&pane.lines);
    window->sizeTable = FreeSizeTable(window->sizeTable);
    DisplayTest::TearDown();
  }
  std::vector<LogLine> Lines() { return ReadConsoleLines(pane); }

  ConsolePane pane{};

 private:
  pl3::Point origin_;
};

}  // namespace pl2test
