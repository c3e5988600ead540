/*
 * Builds one round pad stack under a scratch entity, adds a completion record to it, turns it into
 * a byte stream and writes that as the only item of a container file.
 */
#include "tools/projectgen/pad_library.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "objects/item_helpers.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {
// 0.8 mm in world units (1,440,000 a millimetre).
constexpr std::int32_t kPadRadius = 1152000;
}  // namespace

int WritePadLibrary(const char* file, const char* item) {
  InitTowerStore();
  Tower* scratch = NewScratchEntity();
  Tower* stack = GenerateRoundPadStack(scratch, kPadRadius);
  const CompletionInfoRecord passed{Type_PadStackDefinition, 0, 0, 0, 0};
  // Goes in as a child of the stack, and before the stream is made below, so that the saved item
  // carries it.
  Tower* check = InsertEntity(stack, sizeof passed, Type_CompletionInfo, &passed);
  ReleaseTower(&check);
  // The stream is built while the stack is still held; the write needs just these bytes, so the
  // entities can go first.
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath(item, kItemPadStack), LibraryItemStream(stack)}};
  ReleaseTower(&stack);
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(file, items) ? 0 : 1;
}

}  // namespace projectgen
