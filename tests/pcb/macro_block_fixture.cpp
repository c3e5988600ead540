/*
 * Builds the board the macro block tests run on and drives the creation dialog for them. SetUp
 * adds a console pane, a size table and a fake grid to the base fixture's window, and TearDown
 * removes them before the base takes the window down. Definition, Symbol and TrackAt put items
 * into the design; MakeBlock selects such items, installs a dialog hook and runs CreateMacroBlock,
 * then finds the result by name. Towers passed to Own are released by the fixture, while local
 * search and group Towers are released where they are used.
 */
#include "tests/pcb/macro_block_fixture.h"

#include <cstdlib>
#include <cstring>

#include "app/consoles.h"
#include "edit/placed_symbol_parts.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/engine_item_seams.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "pcb/board_generator.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/document_filing.h"

// Answers in place of a real netlist lookup: which imported symbol is asked about makes no
// difference, as long as there is one.
const char* GetImportedSymbolValue(const Tower* importedSymbol, const char* name) {
  if (!importedSymbol || !name || std::strcmp(name, "VALUE") != 0) return nullptr;
  return macrotest::g_netlistValue;
}

namespace macrotest {

const char* g_netlistValue = nullptr;

void MacroBlockTest::SetUp() {
  RatsnestTest::SetUp();
  InstallMacroBlockPasteHandlers();  // as the board window's class does
  // With no backend set, message boxes go to the headless responder, whose records Boxes reads.
  pl3::SetMessageBoxBackend(nullptr);
  pl3::ClearResponderRecords();
  ASSERT_TRUE(cellboxtest::RegisterFakeCellBox());
  pane = new ConsolePane{};
  pane->lines = InsertEmptyEntity(design, Type_ConsoleLines);
  window->Console = pane;
  window->UndoStep = NewUndoStepNumber();
  // One line width (index 0), one font size: indexed items resolve.
  window->sizeTable = NewSizeTable().release();
  SizeEntry line{};
  line.unit = 0;
  // The same width TrackAt writes into its records, so a track resolved through the table keeps
  // its size. The font entry below matches the explicit size 8 used by Symbol in the same way.
  line.value1 = 36576;
  (*window->sizeTable)[SizeKind_Lines].entries.push_back(line);
  SizeEntry font{};
  font.unit = kSizeUnitNone;
  font.value1 = 8;
  (*window->sizeTable)[SizeKind_Fonts].entries.push_back(font);
  g_netlistValue = nullptr;
}

void MacroBlockTest::TearDown() {
  // The window lets go of the pane before it is deleted, and the base teardown runs last because
  // the steps before it still use the window.
  window->Console = nullptr;
  ReleaseTower(&pane->lines);
  delete pane;
  cellboxtest::UnregisterFakeCellBox();
  window->sizeTable = FreeSizeTable(window->sizeTable);
  pl3::ClearDialogHooks();
  RatsnestTest::TearDown();
}

Tower* MacroBlockTest::Definition(const std::vector<pl3::Point>& pads, const std::vector<const char*>& labels,
                                  const char* item, const char* library) {
  Tower* definition = Own(GeneratePadDefinition(design, pads));
  for (Tower* pad : Children(definition, Type_PadStackInstanceHier)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(pad, Type_PadStackInfo, 8);
    // A pad's number counts from 1: the pad numbered 2 takes labels[1]. A record too short to read
    // gives 0, which the range check below skips, as it does pads beyond the labels given.
    const std::uint32_t xref = info ? ReadU32(info, 4) : 0;
    if (xref >= 1 && xref <= labels.size() && labels[xref - 1]) SetPadLabel(pad, labels[xref - 1]);
  }
  if (item) AddPlacedText(definition, kRecordItemPath, item);
  if (library) AddPlacedText(definition, kRecordLibraryName, library);
  return definition;
}

Tower* MacroBlockTest::Symbol(const Tower* definition, std::int32_t x, std::int32_t y, const char* designator) {
  // The generator takes one pin for each pad of the definition.
  std::vector<GeneratedPin> pins(static_cast<std::size_t>(Count(definition, Type_PadStackInstanceHier)),
                                 GeneratedPin{0, 0});
  Tower* instance = Own(GeneratePlacedSymbol(design, definition, x, y, pins));
  if (designator) {
    Tower* group = InsertEmptyEntity(instance, Type_Designator);
    AddPlacedText(group, Type_DesignatorString, designator);
    pl3::Transform above = pl3::kIdentityTransform;
    above.ty = -2880000;
    DesignatorInfo info{};
    // The flag asks for the size by table index although an explicit size is filled in too; this
    // lets a test see the flag being cleared when a block is made.
    info.flags = kDesignatorSizeIndexed;
    info.layer = Layer_TopSilkscreen;
    info.explicitSize = 8;
    info.font = 3;
    AddShownCopyRecords(group, Type_DesignatorData, Type_DesignatorInfo, &above, &info);
    // Releases the handle; the designator group itself stays in the symbol.
    ReleaseTower(&group);
  }
  Tower* attribute = InsertEmptyEntity(instance, kTypeAttributeGroup);
  AddPlacedText(attribute, kTypeAttributeName, "VALUE");
  AddPlacedText(attribute, kTypeAttributeValue, "1k");
  // Unlike the designator's copy, this one leaves the flags at zero and so carries its size
  // explicitly.
  DesignatorInfo shown{};
  shown.layer = Layer_TopSilkscreen;
  shown.explicitSize = 8;
  shown.font = 3;
  AddShownCopyRecords(attribute, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo, &pl3::kIdentityTransform,
                      &shown);
  ReleaseTower(&attribute);
  return instance;
}

Tower* MacroBlockTest::TrackAt(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  pl3::TrackLayout track = displaytest::Track(Layer_Top, x1, y1, x2, y2, 36576);
  track.head.sizeFlags = kSizeByIndex;
  return Add(design, Type_Track, track);
}

// Adds to whatever is already selected. Symbols and graphics have separate functions for entering
// the list, chosen here by type code.
void MacroBlockTest::Select(const std::vector<const Tower*>& items) {
  for (const Tower* item : items) {
    const bool symbol = TowerEntity(item)->typeCode == Type_SymbolInstance;
    const pl3::Point at{0, 0};
    SelectionInfo* record = symbol
                                ? AddSymbolToSelection(&window->SelectionList, item, kGrabWhole,
                                                       &pl3::kIdentityTransform, at.x, at.y)
                                : AddGraphicToSelection(&window->SelectionList, item, kGrabWhole,
                                                        &pl3::kIdentityTransform, at.x, at.y);
    // A failure leaves Select early, before the edit mode and block origins are set, but does not
    // stop the calling test.
    ASSERT_NE(record, nullptr);
    record->flags |= kSelectionPrimary;
  }
  window->EditMode = 39;
  window->BlockOrigin = {1000, 2000};
  // Frees the point of an earlier Select, so that a test may select several times; malloc is used
  // to match this free.
  std::free(window->OriginalBlockOrigin);
  window->OriginalBlockOrigin = static_cast<pl3::Point*>(std::malloc(sizeof(pl3::Point)));
  *window->OriginalBlockOrigin = {900, 1900};
}

// Returns null both when the dialog refused the block and when no block of that name is found.
Tower* MacroBlockTest::MakeBlock(const std::vector<const Tower*>& items, const char* name,
                                 const std::vector<std::pair<std::string, std::string>>& renames) {
  Select(items);
  const std::string text = name;
  // The hook keeps its own copies of the name and the renames. Rows are found by their old
  // designator and changed in the other column, so a swap such as R1 to R2 and R2 to R1 cannot
  // trip over itself.
  pl3::SetDialogHook(kNewMacroBlockDialog, [text, renames](HWND dialog) {
    HWND grid = GetDlgItem(dialog, kMacroBlockGrid);
    for (const auto& [from, to] : renames) {
      cellboxtest::FakeGrid& g = cellboxtest::GridOf(grid);
      for (std::size_t row = 0; row < g.rows.size(); ++row)
        if (g.rows[row].cells[0] == from) g.rows[row].cells[1] = to;
    }
    pl3::TypeDialogText(dialog, kMacroBlockNameField, text.c_str());
    pl3::ClickDialogButton(dialog, kMacroBlockOk);
  });
  // Comparing counts catches a refused creation even when an older block already has the requested
  // name.
  const int before = Count(design, kTypeMacroBlock);
  CreateMacroBlock(nullptr);
  pl3::ClearDialogHooks();
  if (Count(design, kTypeMacroBlock) == before) return nullptr;
  for (Tower* block : Children(design, kTypeMacroBlock))
    if (MacroBlockName(block) == text) return block;
  return nullptr;
}

// A null parent gives an empty list. The search Tower is a cursor and is released here, while the
// Towers returned stay valid until the fixture releases them.
std::vector<Tower*> MacroBlockTest::Children(const Tower* parent, std::uint16_t code) {
  std::vector<Tower*> found;
  Tower* search = parent ? GetChildTower(parent, code) : nullptr;
  while (search && FindNextEntity(search)) found.push_back(Own(FoundItemTower(search)));
  ReleaseTower(&search);
  return found;
}

int MacroBlockTest::Count(const Tower* parent, std::uint16_t code) {
  int n = 0;
  Tower* search = parent ? GetChildTower(parent, code) : nullptr;
  while (search && FindNextEntity(search)) ++n;
  ReleaseTower(&search);
  return n;
}

std::vector<std::string> MacroBlockTest::Boxes(const char* caption) const {
  std::vector<std::string> texts;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox && (!caption || r.caption == caption)) texts.push_back(r.text);
  return texts;
}

// Lines come back in order of their stored number, whatever order the children are in; a line
// without a number counts as 0 and comes first.
std::vector<std::string> MacroBlockTest::LogLines() {
  std::vector<std::pair<std::uint32_t, std::string>> numbered;
  for (Tower* line : Children(pane->lines, Type_ConsoleLine)) {
    const std::uint8_t* number = ChildPayloadOfAtLeast(line, Type_ConsoleLineNumber, 4);
    numbered.emplace_back(number ? ReadU32(number, 0) : 0, PlacedChildText(line, Type_ConsoleLineText));
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> out;
  for (auto& [n, text] : numbered) out.push_back(text);
  return out;
}

}  // namespace macrotest
