// Writes the macro block fuzz target's seeds: blocks made by Create Macro
// Block on the fuzz target's board (a track and a designated symbol; two
// symbols, one of a definition the board lacks; graphics of every kind the
// preview draws), each saved as Save... writes it, into the folder named on
// the command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw/display_builders.h"
#include "edit/placed_symbol_parts.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "fuzz/pcb/macro_block_board.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/macro_blocks.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/pcb/netlist_records.h"

namespace {

void Release(Tower* t) { ReleaseTower(&t); }

// The items, selected, become block "Seed" through dialog 1208.
Tower* MakeBlock(CurrentWindowData& w, const std::vector<Tower*>& items) {
  // Symbols and graphics are selected by different functions. Either may give null, and then there
  // is no entry to flag as primary.
  for (Tower* item : items) {
    const bool symbol = TowerEntity(item)->typeCode == Type_SymbolInstance;
    SelectionInfo* s = symbol ? AddSymbolToSelection(&w.SelectionList, item, kGrabWhole, &pl3::kIdentityTransform, 0, 0)
                              : AddGraphicToSelection(&w.SelectionList, item, kGrabWhole, &pl3::kIdentityTransform, 0, 0);
    if (s) s->flags |= kSelectionPrimary;
  }
  w.EditMode = 39;
  w.BlockOrigin = {3657600, 3657600};
  // The block holds this point by pointer, so it needs storage that outlives the function. Both
  // origins start out equal.
  w.OriginalBlockOrigin = static_cast<pl3::Point*>(std::malloc(sizeof(pl3::Point)));
  *w.OriginalBlockOrigin = w.BlockOrigin;
  // The hook has to be in place before CreateMacroBlock opens the dialog: it types the name and
  // presses OK, so the run never waits for a user.
  pl3::SetDialogHook(kNewMacroBlockDialog, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kMacroBlockNameField, "Seed");
    pl3::ClickDialogButton(dialog, kMacroBlockOk);
  });
  CreateMacroBlock(nullptr);
  pl3::ClearDialogHooks();
  // The caller's Towers are used up here and must not be touched afterwards. The entities
  // themselves stay on the board.
  for (Tower* item : items) ReleaseTower(&item);
  // The block just made is found as the newest of its type; Seed treats null as a failure.
  return NewestChildTower(w.design, kTypeMacroBlock);
}

// The item is assembled under a scratch entity, apart from the board, and turned into bytes before
// the file is opened. An item that could not be built gives an empty stream, which counts as not
// written. Closing is checked too, because buffered bytes may fail to reach the disk only then.
bool Write(const std::string& path, const CurrentWindowData& w, const Tower* block) {
  Tower* scratch = NewScratchEntity();
  Tower* item = BuildMacroBlockItem(scratch, w.design, block);
  const std::vector<std::uint8_t> stream = item ? WriteRecordStream(TowerEntity(item)) : std::vector<std::uint8_t>{};
  ReleaseTower(&item);
  DeleteTopLevelEntity(&scratch);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && !stream.empty() && std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  if (f && std::fclose(f) != 0) return false;
  if (!written) std::fprintf(stderr, "macro_block_fuzz_seeds: cannot write %s\n", path.c_str());
  return written;
}

// A horizontal track on the top layer from x = 0 to 7315200, so calls with different y give
// parallel tracks. The caller owns the Tower returned.
Tower* Track(const Tower* design, std::int32_t y) {
  const pl3::TrackLayout t = MakeTrackRecord(Layer_Top, {0, y}, {7315200, y}, 182880);
  return InsertEntity(design, sizeof t, Type_Track, &t);
}

// Each seed gets a fresh board, so nothing from one ends up in the next. The items come as a
// function, not a list, because they must be inserted into the board created here.
bool Seed(const std::string& folder, const char* name, std::vector<Tower*> (*items)(const CurrentWindowData&)) {
  CurrentWindowData* w = NewMacroBlockBoard();
  Tower* block = MakeBlock(*w, items(*w));
  const bool written = block && Write(folder + "/" + name, *w, block);
  ReleaseTower(&block);
  FreeMacroBlockBoard(w);
  return written;
}

// The braced list is evaluated left to right, so the track is inserted before the symbol.
std::vector<Tower*> TrackAndSymbol(const CurrentWindowData& w) {
  Tower* definition = BoardDefinition(w);
  std::vector<Tower*> items{Track(w.design, 0), netlisttest::PlaceInstance(w.design, definition, "R1")};
  ReleaseTower(&definition);
  return items;
}

std::vector<Tower*> TwoDefinitions(const CurrentWindowData& w) {
  // Fetched before the second definition is generated, since BoardDefinition returns the newest
  // and would otherwise give that one for both symbols.
  Tower* definition = BoardDefinition(w);
  Tower* other = GeneratePadDefinition(w.design, {{0, 0}});
  // This path differs from the one NewMacroBlockBoard records, so the fuzz target's fresh board
  // has no match for it and the definition has to be copied in on loading.
  AddPlacedText(other, kRecordItemPath, "\\Parts\\TP");
  AddPlacedText(other, kRecordLibraryName, kFuzzSymbolLibrary);
  std::vector<Tower*> items{netlisttest::PlaceInstance(w.design, definition, "R1"),
                            netlisttest::PlaceInstance(w.design, other, "TP1")};
  ReleaseTower(&definition);
  ReleaseTower(&other);
  return items;
}

std::vector<Tower*> Graphics(const CurrentWindowData& w) {
  std::vector<Tower*> items{Track(w.design, 0), Track(w.design, 3657600)};
  pl3::CircleLayout circle{};
  circle.head.layer = Layer_Top;
  circle.head.transform = pl3::kIdentityTransform;
  circle.size = 914400;
  // The centre lies halfway between the tracks at y = 0 and y = 3657600.
  circle.centreX = circle.centreY = 1828800;
  items.push_back(InsertEntity(w.design, sizeof circle, Type_Circle, &circle));
  // A polygon's size depends on its corner count, so the record is built in a zeroed byte buffer
  // sized for three corners.
  std::vector<std::uint8_t> polygon(PolygonStoredSize(3), 0);
  auto* p = reinterpret_cast<pl3::PolygonLayout*>(polygon.data());
  p->head.layer = Layer_Top;
  p->head.transform = pl3::kIdentityTransform;
  // Set before the points and triangles are located, as those accessors are given nothing but the
  // record.
  p->count = 3;
  // A right triangle with both short sides 3657600 long, starting at y = 7315200 and so clear of
  // the tracks and the circle.
  const pl3::Point corners[3] = {{0, 7315200}, {3657600, 7315200}, {0, 10972800}};
  std::memcpy(pl3::PolygonPoints(p), corners, sizeof corners);
  // Indexes into the corners: a three-cornered polygon is filled by the single triangle 0, 1, 2.
  const std::uint8_t triangle[3] = {0, 1, 2};
  std::memcpy(pl3::PolygonTriangles(p), triangle, sizeof triangle);
  items.push_back(InsertEntity(w.design, static_cast<std::uint32_t>(polygon.size()), Type_Polygon, polygon.data()));
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: macro_block_fuzz_seeds <folder>\n");
    return 2;
  }
  // A grid class that answers nothing (the program's own is not registered
  // here), so that dialog 1208 keeps every designator.
  WNDCLASSA grid{};
  grid.lpfnWndProc = &DefWindowProcA;
  grid.lpszClassName = "CELLBOX";
  RegisterClassA(&grid);
  const std::string folder = argv[1];
  // The first seed that fails stops the rest, and the exit code is then 1; a wrong argument count
  // gives 2.
  const bool written = Seed(folder, "track_and_symbol", &TrackAndSymbol) &&
                       Seed(folder, "two_definitions", &TwoDefinitions) && Seed(folder, "graphics", &Graphics);
  return written ? 0 : 1;
}
