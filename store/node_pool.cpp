// The node pool: 32 size classes carved from 16 MB blocks of the node arena,
// the start and end of the store, and its fatal errors.
#include "store/node_pool.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/reset_hooks.h"
#include "store/child_references.h"
#include "store/seams.h"
#include "store/tower_file.h"

const char* const TowerErrorText[kTowerErrorCount] = {
    "Not An Error!!!",
    "Insert Error",
    "Delete Error",
    "Hierachy Error",
    "Entity Length Error",
    "Modify Length Error",
    "Invalid Search Request",
    "Out of Memory",
    "Insert at Wrong Level",
    "Modify Hier Error",
    "Memory Allocation Error",
    "Repoint Entity Error",
    "Undo RLE Compression Error",
    "Compression Error",
    "Load Error",
    "Refresh Failure - Horizontal",
    "Refresh Failure - Vertical",
    "Null Entry",
};

namespace {

// A free chunk of class 32 is also filed by its size, through two more links
// after its FreeChunk header (it has at least 512 bytes to hold them): chunks
// under kLargeExactLimit in a list of their exact size, larger ones together
// in the last list. A large request then takes the smallest chunk that fits,
// and a run of edits that frees and takes the same sizes gets its own chunks
// back. Taking the first chunk that fits from the class's list instead splits
// big chunks for small requests; their remainders drift into the small
// classes, never come back, and the pool grows a new block every few rounds.
struct LargeFreeChunk {
  FreeChunk chunk;
  NodeRef sizeNext;
  NodeRef sizePrevious;
};
static_assert(sizeof(LargeFreeChunk) <= 512);
constexpr std::uint32_t kLargeExactLimit = 16384;
constexpr int kLargeLists = static_cast<int>((kLargeExactLimit - 512) / 16) + 1;  // the last: every larger chunk
constexpr int kLargeListWords = (kLargeLists + 63) / 64;

int LargeListOf(std::uint32_t size) {
  if (size < 512) return 0;
  return size < kLargeExactLimit ? static_cast<int>((size - 512) / 16) : kLargeLists - 1;
}

// The blocks of the pool, found by the 16 MB stretch of the arena a chunk lies
// in (a block spans at most two), each with one bit per 16 bytes set where a
// free chunk starts: a chunk given back twice, or an address that is not a
// chunk of the pool, is refused.
constexpr int kArenaStretches = 256;  // 4 GiB in 16 MB stretches
struct BlockBits {
  NodeRef block = 0;
  std::vector<std::uint64_t> freeStarts;
};

struct PoolState {
  PoolSizeClass classes[kPoolClassCount + 1];  // index 0 unused
  NodeRef blocks = 0;                          // newest first
  NodeRef rootGroup = 0;
  NodeRef largeBySize[kLargeLists] = {};
  std::uint64_t largeListsInUse[kLargeListWords] = {};
  std::vector<BlockBits> blockBits;
  std::uint16_t stretchBlocks[kArenaStretches][2] = {};  // index + 1 into blockBits, 0 for none
};

PoolState gPool;

FreeChunk* ChunkAt(NodeRef ref) { return NodeAt<FreeChunk>(ref); }
LargeFreeChunk* LargeAt(NodeRef ref) { return NodeAt<LargeFreeChunk>(ref); }

// The bits of the block holding the chunk at `ref`, or null when no block of
// the pool holds it.
BlockBits* BlockBitsOf(NodeRef ref) {
  for (std::uint16_t index : gPool.stretchBlocks[ref >> 24]) {
    if (!index) continue;
    BlockBits& b = gPool.blockBits[index - 1u];
    if (ref >= b.block && ref - b.block < kPoolBlockSize) return &b;
  }
  return nullptr;
}

void MarkFreeStart(NodeRef ref, bool isFree) {
  BlockBits* b = BlockBitsOf(ref);
  if (!b) return;
  const std::uint32_t unit = (ref - b->block) / 16u;
  const std::uint64_t bit = std::uint64_t{1} << (unit % 64u);
  if (isFree)
    b->freeStarts[unit / 64u] |= bit;
  else
    b->freeStarts[unit / 64u] &= ~bit;
}

// Files a class-32 chunk in the list of its size.
void FileLarge(LargeFreeChunk* f, NodeRef ref) {
  const int list = LargeListOf(f->chunk.size);
  NodeRef& head = gPool.largeBySize[list];
  f->sizeNext = head;
  f->sizePrevious = 0;
  if (head) LargeAt(head)->sizePrevious = ref;
  head = ref;
  gPool.largeListsInUse[list / 64] |= std::uint64_t{1} << (list % 64);
}

// As with the class lists, taking the head leaves the new head's previous
// link stale: the head is known by its list, and the next push sets it.
void UnfileLarge(LargeFreeChunk* f) {
  const int list = LargeListOf(f->chunk.size);
  const NodeRef ref = NodeRefOf(f);
  if (gPool.largeBySize[list] == ref) {
    gPool.largeBySize[list] = f->sizeNext;
  } else {
    LargeAt(f->sizePrevious)->sizeNext = f->sizeNext;
    if (f->sizeNext) LargeAt(f->sizeNext)->sizePrevious = f->sizePrevious;
  }
  if (!gPool.largeBySize[list]) gPool.largeListsInUse[list / 64] &= ~(std::uint64_t{1} << (list % 64));
}

// The first size list from `list` on that holds a chunk, or -1.
int NextLargeListInUse(int list) {
  for (int word = list / 64; word < kLargeListWords; ++word) {
    std::uint64_t bits = gPool.largeListsInUse[word];
    if (word == list / 64) bits &= ~std::uint64_t{0} << (list % 64);
    if (bits) return word * 64 + __builtin_ctzll(bits);
  }
  return -1;
}

// Pushes a chunk at the head of its class's free list.
void PushFree(void* chunk, std::uint32_t size, bool countAsFreed) {
  const int k = PoolClassOfSize(size);
  PoolSizeClass& c = gPool.classes[k];
  FreeChunk* f = static_cast<FreeChunk*>(chunk);
  const NodeRef ref = NodeRefOf(chunk);
  f->next = c.freeList;
  f->previous = 0;
  f->size = RoundUp16(size);
  f->afterNext = 0;
  if (c.freeList) {
    FreeChunk* head = ChunkAt(c.freeList);
    head->previous = ref;
    f->afterNext = head->next;
  }
  c.freeList = ref;
  ++c.freeCount;
  if (countAsFreed) --c.liveCount;
  if (k == kPoolLargeClass) FileLarge(static_cast<LargeFreeChunk*>(chunk), ref);
  MarkFreeStart(ref, true);
}

// Starts fetching every line of a free chunk of class k for writing (the
// first 512 bytes of a large one): an allocation of its size soon takes it,
// and a tower-file load fills it whole at once.
void PrefetchChunk(const FreeChunk* f, int k) {
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(f);
  const std::uintptr_t bytes = k < kPoolLargeClass ? 16u * static_cast<std::uintptr_t>(k) : 512u;
  for (std::uintptr_t line = first & ~std::uintptr_t{63}; line < first + bytes; line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}

// Unlinks a free chunk from class k's list. The head of a list is known by
// the class, not by its previous link: taking the head leaves the new head's
// previous link stale (the next push sets it) and starts fetching the chunk
// two places down (the one after it was fetched by the take before), or the
// new head when no hint is kept.
// Freed chunks are cold, and a write to one would hold up the caller's own
// writes to the chunk it took until the line arrived: a run of loads takes
// chunks one after another and would wait on every one.
void Unlink(int k, FreeChunk* f) {
  PoolSizeClass& c = gPool.classes[k];
  const NodeRef ref = NodeRefOf(f);
  if (c.freeList == ref) {
    c.freeList = f->next;
    if (f->afterNext)
      PrefetchChunk(ChunkAt(f->afterNext), k);
    else if (f->next)
      PrefetchChunk(ChunkAt(f->next), k);
  } else {
    ChunkAt(f->previous)->next = f->next;
    if (f->next) ChunkAt(f->next)->previous = f->previous;
  }
  --c.freeCount;
  if (k == kPoolLargeClass) UnfileLarge(reinterpret_cast<LargeFreeChunk*>(f));
  MarkFreeStart(ref, false);
}

// Takes the head of class k's list, or null.
std::uint8_t* PopHead(int k) {
  PoolSizeClass& c = gPool.classes[k];
  if (!c.freeList) return nullptr;
  FreeChunk* f = ChunkAt(c.freeList);
  Unlink(k, f);
  return reinterpret_cast<std::uint8_t*>(f);
}

// Takes a chunk of `take` bytes from the head of class k, giving the rest back.
std::uint8_t* SplitHead(int k, std::uint32_t take) {
  std::uint8_t* p = PopHead(k);
  const std::uint32_t rest = static_cast<std::uint32_t>(k) * 16u - take;
  if (rest) PushFree(p + take, rest, true);
  return p;
}

// Step 1c: the donor among classes n+2..31 whose remainder class is in least
// demand, or 0 when none qualifies.
int ChooseDonor(int n) {
  int best = 0;
  for (int c = n + 2; c < kPoolClassCount; ++c) {
    if (!gPool.classes[c].freeList || !gPool.classes[c - n].freeList) continue;
    if (!best || gPool.classes[c - n].liveCount < gPool.classes[best - n].liveCount) best = c;
  }
  return best;
}

// The class-32 chunk a request of `bytes` takes: the head of the smallest
// size list that fits, or the first fit among the chunks past the exact
// lists; null when none fits.
LargeFreeChunk* BestLargeFit(std::uint32_t bytes) {
  for (int list = NextLargeListInUse(LargeListOf(bytes)); list >= 0; list = NextLargeListInUse(list + 1)) {
    for (NodeRef r = gPool.largeBySize[list]; r;) {
      LargeFreeChunk* f = LargeAt(r);
      if (f->chunk.size >= bytes) return f;
      r = f->sizeNext;
    }
  }
  return nullptr;
}

// Step 2: a chunk of class 32, the rest of it given back.
std::uint8_t* TakeLarge(std::uint32_t bytes) {
  LargeFreeChunk* f = BestLargeFit(bytes);
  if (!f) return nullptr;
  const std::uint32_t size = f->chunk.size;
  const int list = LargeListOf(size);
  Unlink(kPoolLargeClass, &f->chunk);
  if (gPool.largeBySize[list]) PrefetchChunk(ChunkAt(gPool.largeBySize[list]), kPoolLargeClass);
  std::uint8_t* p = reinterpret_cast<std::uint8_t*>(f);
  if (size > bytes) PushFree(p + bytes, size - bytes, true);
  return p;
}

// Files a new block where BlockBitsOf finds it.
void RegisterBlockBits(NodeRef block) {
  gPool.blockBits.push_back(BlockBits{block, std::vector<std::uint64_t>(kPoolBlockSize / 16u / 64u, 0)});
  const auto index = static_cast<std::uint16_t>(gPool.blockBits.size());
  for (std::uint32_t stretch : {block >> 24, (block + (kPoolBlockSize - 1u)) >> 24}) {
    std::uint16_t* slots = gPool.stretchBlocks[stretch];
    if (slots[0] == index || slots[1] == index) continue;
    (slots[0] ? slots[1] : slots[0]) = index;
  }
}

// Step 4: a new block at the head of the block list, its usable bytes one
// free chunk of class 32.
void AddBlock() {
  void* memory = VirtualAllocBlock(kPoolBlockSize);
  if (!memory) RaiseTowerError(kTowerErrorOutOfMemory);
  PoolBlock* b = static_cast<PoolBlock*>(memory);
  const NodeRef ref = NodeRefOf(b);
  b->next = gPool.blocks;
  b->previous = 0;
  b->blockSize = kPoolBlockSize;
  b->reserved = 0;
  if (gPool.blocks) NodeAt<PoolBlock>(gPool.blocks)->previous = ref;
  gPool.blocks = ref;
  RegisterBlockBits(ref);
  PushFree(static_cast<std::uint8_t*>(memory) + kPoolBlockHeaderSize, kPoolBlockUsable, false);
}

// Between tests the store is torn down and started afresh. Every node and
// Tower of the previous test is gone with it, so other modules' resets must
// only forget the Towers they hold, never release them.
void ResetStoreForTests() {
  FreeFileRepointTable();
  ReleaseTowerStore();
  InitTowerStore();
}

const bool gResetRegistered = pl3::RegisterGlobalReset(&ResetStoreForTests);

}  // namespace

int PoolClassOfSize(std::uint32_t size) {
  const std::uint32_t rounded = RoundUp16(size ? size : 1);
  return rounded < 512 ? static_cast<int>(rounded / 16) : kPoolLargeClass;
}

const PoolSizeClass& PoolClass(int k) { return gPool.classes[k]; }
NodeRef PoolBlockList() { return gPool.blocks; }
TypeGroup* RootGroup() { return NodeAt<TypeGroup>(gPool.rootGroup); }

void* AllocNode(std::uint32_t size) {
  (void)gResetRegistered;
  if (size > kPoolBlockUsable) RaiseTowerError(kTowerErrorOutOfMemory);
  const std::uint32_t bytes = RoundUp16(size ? size : 1);
  const int n = static_cast<int>(bytes / 16);
  if (n < kPoolClassCount) {
    ++gPool.classes[n].liveCount;
    if (std::uint8_t* p = PopHead(n)) return p;
    if (2 * n < kPoolClassCount && gPool.classes[2 * n].freeList) return SplitHead(2 * n, bytes);
    if (n + 2 < kPoolClassCount) {
      if (const int donor = ChooseDonor(n)) return SplitHead(donor, bytes);
    }
  } else {
    ++gPool.classes[kPoolLargeClass].liveCount;
  }
  if (std::uint8_t* p = TakeLarge(bytes)) return p;
  if (n + 1 < kPoolClassCount && gPool.classes[n + 1].freeList) return SplitHead(n + 1, bytes);
  AddBlock();
  return TakeLarge(bytes);
}

bool FreeNode(void* chunk, std::uint32_t size) {
  if (!chunk) return false;
  const std::uint32_t bytes = RoundUp16(size ? size : 1);
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(chunk);
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pl3::gArenaBase);
  if (!base || address < base || address - base >= (std::uintptr_t{1} << 32)) return false;
  const NodeRef ref = NodeRefOf(chunk);
  BlockBits* b = BlockBitsOf(ref);
  if (!b) return false;
  const std::uint32_t offset = ref - b->block;
  if (offset < kPoolBlockHeaderSize || offset % 16u || bytes > kPoolBlockSize - offset) return false;
  const std::uint32_t unit = offset / 16u;
  if (b->freeStarts[unit / 64u] & (std::uint64_t{1} << (unit % 64u))) return false;
  PushFree(chunk, bytes, true);
  return true;
}

namespace {
// Never reset, so that a restarted store does not meet a count of the last one.
std::uint64_t gLinkGeneration = 1;
}  // namespace

std::uint64_t StoreLinkGeneration() { return gLinkGeneration; }
void NoteStoreLinksChanged() { ++gLinkGeneration; }

void InitTowerStore() {
  NoteStoreLinksChanged();
  gPool = PoolState{};
  TypeGroup* group = static_cast<TypeGroup*>(AllocNode(kTowerNodeHeaderSize));
  Entity* entry = static_cast<Entity*>(AllocNode(kTowerNodeHeaderSize));
  *group = TowerNode{kNodeIsTypeGroup, 0, 0, 0, 0, NodeRefOf(entry)};
  *entry = TowerNode{0, 0, 0, 0, 0, 0};
  gPool.rootGroup = NodeRefOf(group);
}

void ReleaseTowerStore() {
  NoteStoreLinksChanged();
  for (NodeRef r = gPool.blocks; r;) {
    PoolBlock* b = NodeAt<PoolBlock>(r);
    r = b->next;
    VirtualFreeBlock(b);
  }
  gPool = PoolState{};
}

const char* TowerErrorTextOf(std::uint16_t number) {
  return number < kTowerErrorCount ? TowerErrorText[number] : "";
}

void RaiseTowerError(std::uint16_t number) {
  FatalErrorFlag = 1;
  Error(number);
}

void MemCopy(const void* source, void* destination, std::uint32_t count) {
  // Forward copy; std::memmove keeps overlapping ranges sound.
  if (count) std::memmove(destination, source, count);
}

void MemFillWord(void* destination, std::uint16_t value, std::uint32_t count) {
  std::uint8_t* d = static_cast<std::uint8_t*>(destination);
  const std::uint8_t lo = static_cast<std::uint8_t>(value & 0xFF);
  const std::uint8_t hi = static_cast<std::uint8_t>(value >> 8);
  if (count & 1u) *d++ = lo;
  if (count & 2u) {
    *d++ = lo;
    *d++ = hi;
  }
  for (std::uint32_t words = count / 4; words; --words) {
    d[0] = lo;
    d[1] = hi;
    d[2] = lo;
    d[3] = hi;
    d += 4;
  }
}

int TowerAllocatorInUse() { return 1; }
