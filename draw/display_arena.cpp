#include "draw/display_arena.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Below the C library's mapping threshold: blocks come from its heap, which
// reuses what a load has just freed; fresh mappings cost a page fault a page.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::uint16_t kClassCount = kLargestArenaChunk / kArenaUnit + 1;
// Blocks kept for the next list when a list is freed: a rebuild frees the old
// list just before it builds the new one, and memory handed back to the
// system would have to be faulted in again. 32 MiB at most are kept.
constexpr std::size_t kSpareBlocksKept = 512;

struct Block {
  Block* next;
  std::size_t spare;  // keeps the first chunk on a unit boundary
};
static_assert(sizeof(Block) % kArenaUnit == 0);

struct FreeChunk {
  FreeChunk* next;
};

Block* g_spareBlocks = nullptr;
std::size_t g_spareCount = 0;

Block* TakeBlock() {
  if (Block* b = g_spareBlocks) {
    g_spareBlocks = b->next;
    --g_spareCount;
    return b;
  }
  return static_cast<Block*>(std::malloc(kBlockSize));
}

void GiveBackBlock(Block* b) {
  if (g_spareCount >= kSpareBlocksKept) {
    std::free(b);
    return;
  }
  b->next = g_spareBlocks;
  g_spareBlocks = b;
  ++g_spareCount;
}

}  // namespace

struct DisplayArena {
  Block* blocks = nullptr;
  std::uint8_t* cut = nullptr;  // the next free byte of the newest block
  std::uint8_t* end = nullptr;
  FreeChunk* freed[kClassCount] = {};
};

DisplayArena* NewDisplayArena() { return new (std::nothrow) DisplayArena(); }

void FreeDisplayArena(DisplayArena* arena) {
  if (!arena) return;
  for (Block* b = arena->blocks; b;) {
    Block* next = b->next;
    GiveBackBlock(b);
    b = next;
  }
  delete arena;
}

std::uint16_t ArenaSizeClass(std::size_t size) {
  if (size == 0 || size > kLargestArenaChunk) return 0;
  return static_cast<std::uint16_t>((size + kArenaUnit - 1) / kArenaUnit);
}

void* ArenaAlloc(DisplayArena* arena, std::uint16_t sizeClass) {
  if (!arena || sizeClass == 0 || sizeClass >= kClassCount) return nullptr;
  const std::size_t bytes = sizeClass * kArenaUnit;
  void* chunk = arena->freed[sizeClass];
  if (chunk) {
    arena->freed[sizeClass] = arena->freed[sizeClass]->next;
  } else {
    if (static_cast<std::size_t>(arena->end - arena->cut) < bytes) {
      Block* block = TakeBlock();
      if (!block) return nullptr;
      block->next = arena->blocks;
      arena->blocks = block;
      arena->cut = reinterpret_cast<std::uint8_t*>(block + 1);
      arena->end = reinterpret_cast<std::uint8_t*>(block) + kBlockSize;
    }
    chunk = arena->cut;
    arena->cut += bytes;
  }
  std::memset(chunk, 0, bytes);
  return chunk;
}

void ArenaFree(DisplayArena* arena, void* chunk, std::uint16_t sizeClass) {
  if (!arena || !chunk || sizeClass == 0 || sizeClass >= kClassCount) return;
  auto* freed = static_cast<FreeChunk*>(chunk);
  freed->next = arena->freed[sizeClass];
  arena->freed[sizeClass] = freed;
}
