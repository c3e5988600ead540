/*
 * Builds one schematic symbol under a scratch entity in the tower store, turns it into a library
 * record stream and writes that stream as the only item of a new container. The store must be
 * initialised before the scratch entity is made, and the symbol must be complete before it is
 * streamed.
 */
#include "tools/projectgen/schematic_symbol_library.h"

#include <string>
#include <utility>
#include <vector>

#include "objects/version_records.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kOrigin = 1005840000;  // 27.5 inches
constexpr std::int32_t kHalfSide = 1828800;   // 0.05 inch
constexpr std::int32_t kLineWidth = 182880;   // 0.005 inch
constexpr std::uint8_t kBodyColour = 7;

}  // namespace

int WriteSchematicSymbolLibrary(const char* file, const char* item) {
  InitTowerStore();
  Tower* scratch = NewScratchEntity();
  Tower* symbol = InsertEmptyEntity(scratch, kItemSchematicSymbol);
  AddVersionRecord(symbol, kSchematicSymbolVersion);
  const CompletionInfoRecord passed{kItemSchematicSymbol, 0, 0, 0, 0};
  // The completion record names the item type it applies to; its other fields are zero.
  schematictest::AddRecord(symbol, Type_CompletionInfo, passed);
  const std::int32_t origin[3] = {kOrigin, kOrigin, 0};
  schematictest::AddRecord(symbol, kTypeSchematicSymbolOrigin, origin);
  const pl3::Point corners[4] = {{kOrigin - kHalfSide, kOrigin - kHalfSide},
                                 {kOrigin + kHalfSide, kOrigin - kHalfSide},
                                 {kOrigin + kHalfSide, kOrigin + kHalfSide},
                                 {kOrigin - kHalfSide, kOrigin + kHalfSide}};
  // The modulo closes the outline: side 3 runs from corner 3 back to corner 0.
  for (int i = 0; i < 4; ++i)
    schematictest::AddLine(symbol, Type_Track, corners[i], corners[(i + 1) % 4], kLineWidth, kBodyColour);
  // The stored box a placed symbol's box (and so its redraw) comes from.
  const std::int32_t reach = kHalfSide + kLineWidth;
  // The box reaches a full line width beyond the corners: 1828800 + 182880 = 2011680 units either
  // side of the origin.
  const pl3::Box box{kOrigin - reach, kOrigin - reach, kOrigin + reach, kOrigin + reach};
  schematictest::AddRecord(symbol, Type_BoundingBox, box);
  Tower* pin = InsertEmptyEntity(symbol, Type_SymbolPin);
  schematictest::AddRecord(pin, Type_Xref, std::uint32_t{1});
  // The pin sits on the body's left edge at mid-height, x = 1004011200.
  const std::int32_t pinOrigin[3] = {kOrigin - kHalfSide, kOrigin, 0};
  schematictest::AddRecord(pin, Type_Origin, pinOrigin);
  ReleaseTower(&pin);
  // The vector holds its own bytes of the stream, so the symbol and its scratch parent can be
  // freed before the file is written.
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath(item, kItemSchematicSymbol), LibraryItemStream(symbol)}};
  ReleaseTower(&symbol);
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(file, items) ? 0 : 1;
}

}  // namespace projectgen
