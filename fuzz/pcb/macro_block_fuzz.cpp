// A "macroblock" item from bytes, loaded as Load... of dialog 1209 loads one:
// the stream is parsed under a scratch entity, its Symbol Definitions
// matched with the board's definition of the same item or copied in, its
// block copied into the board with its symbols naming the board's
// definitions; then the board's blocks lose the symbols whose definitions
// they cannot name (as the dialog's start does) and each block is shown in
// the preview. Short or unterminated records, references into nowhere or
// into the item's other records, and block symbols without their info must
// neither crash nor be read past. Seeds: corpus/macro_block_fuzz, written by
// macro_block_fuzz_seeds (run by hand: macro_block_fuzz_seeds <folder>).
#include <cstddef>
#include <cstdint>

#include "draw/display_list.h"
#include "edit/window_data.h"
#include "fuzz/pcb/macro_block_board.h"
#include "pcb/macro_blocks.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "store/item_stream.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 18;
constexpr int kFrame = 160;

void ShowInPreview(const Tower* design, const Tower* block) {
  int designated = 0;
  DisplayList* preview = BuildMacroBlockPreview(design, block, &designated);
  const RECT frame{0, 0, kFrame, kFrame};
  const BlockPreviewFit fit = FitBlockPreview(preview, frame);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kFrame, kFrame);
  HBITMAP old = SelectObject(dc, bitmap);
  PaintBlockPreview(dc, frame, preview, fit);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  FreeDisplayList(preview);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;
  CurrentWindowData* board = NewMacroBlockBoard();
  Tower* scratch = NewScratchEntity();
  Tower* loaded = ParseRecordStream(data, size, scratch);
  Tower* block = loaded ? AddLoadedMacroBlock(board->design, loaded) : nullptr;
  ReleaseTower(&block);
  ReleaseTower(&loaded);
  DeleteTopLevelEntity(&scratch);
  DropOrphanedBlockSymbols(board->design, nullptr);
  Tower* blocks = GetChildTower(board->design, kTypeMacroBlock);
  while (blocks && FindNextEntity(blocks)) {
    Tower* shown = FoundItemTower(blocks);
    ShowInPreview(board->design, shown);
    ReleaseTower(&shown);
  }
  ReleaseTower(&blocks);
  FreeMacroBlockBoard(board);
  pl3::ClearResponderRecords();
  return 0;
}
