// A board window for the macro block tests: the ratsnest tests' board (a
// display list, the walker's actions, pads on nets) with a fake CELLBOX grid,
// a design log, message boxes answered by the headless responder, and
// builders for placed symbols with designators and attributes, selections and
// blocks.
#pragma once
#include <string>
#include <vector>

#include "pcb/macro_blocks.h"
#include "tests/pcb/fake_cell_box.h"
#include "tests/pcb/ratsnest_fixture.h"

struct ConsolePane;

namespace macrotest {

// The value GetImportedSymbolValue answers for any imported symbol and the
// name "VALUE" (null: none); other names have none.
extern const char* g_netlistValue;

class MacroBlockTest : public ratstest::RatsnestTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A symbol definition with a pad at each point, labelled in order, whose
  // PCB symbol is `item` in `library` (none when null).
  Tower* Definition(const std::vector<pl3::Point>& pads, const std::vector<const char*>& labels,
                    const char* item = "\\Parts\\R0805", const char* library = nullptr);
  // A placed symbol of the definition at (x, y) with the designator (none
  // when null; its copy indexed, 2 mm above the origin) and a VALUE
  // attribute shown once; not on the display list.
  Tower* Symbol(const Tower* definition, std::int32_t x, std::int32_t y, const char* designator);
  // A top-layer track whose size is indexed.
  Tower* TrackAt(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  // Selects the items as a user would: each a primary record, the block
  // origin at the first one's point, the window in Edit Selection.
  void Select(const std::vector<const Tower*>& items);
  // Creates a block of the items named `name`, its designators renamed as
  // given ({old, new}); a new Tower on it, or null when none was made.
  Tower* MakeBlock(const std::vector<const Tower*>& items, const char* name,
                   const std::vector<std::pair<std::string, std::string>>& renames = {});

  // The design's children of a code, new Towers (released at the end).
  std::vector<Tower*> Children(const Tower* parent, std::uint16_t code);
  int Count(const Tower* parent, std::uint16_t code);
  // The texts of the message boxes shown so far (of one caption, or all);
  // the design's log lines.
  std::vector<std::string> Boxes(const char* caption = "Pelmora3") const;
  std::vector<std::string> LogLines();

  ConsolePane* pane = nullptr;
};

}  // namespace macrotest
