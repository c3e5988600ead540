// The memory of one display list's items and nodes. A board of a hundred
// thousand tracks builds a hundred thousand items and as many nodes at every
// rebuild: they are cut in order from large blocks, one allocation a block,
// and the blocks go back together when the list is freed. What is freed
// before (an item removed while editing) waits on a free list of its size
// and is handed out again, so an editing session does not grow the blocks
// without end. Items larger than kLargestArenaChunk get memory of their own.
// Freed blocks are kept, up to a bound, for the next list: the program has
// one thread, and so do these.
#pragma once
#include <cstddef>
#include <cstdint>

struct DisplayArena;

// Chunks are whole multiples of this many bytes, so that every chunk is
// aligned for the items' pointers and 64-bit fields.
constexpr std::size_t kArenaUnit = 16;
constexpr std::size_t kLargestArenaChunk = 2048;

// A new, empty arena; null when out of memory.
DisplayArena* NewDisplayArena();
// Frees every block at once (kept for the next arena, up to a bound); null is
// ignored. What the chunks own must have been freed first.
void FreeDisplayArena(DisplayArena* arena);

// The size class of `size` bytes: the number of units its chunk spans, or 0
// when it is too large for the arena.
std::uint16_t ArenaSizeClass(std::size_t size);
// A zeroed chunk of the class (1 to ArenaSizeClass(kLargestArenaChunk));
// null when out of memory.
void* ArenaAlloc(DisplayArena* arena, std::uint16_t sizeClass);
// Puts a chunk that ArenaAlloc gave out for the class back for reuse.
void ArenaFree(DisplayArena* arena, void* chunk, std::uint16_t sizeClass);
