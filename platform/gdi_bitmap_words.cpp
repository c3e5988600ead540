// The pixel words of bitmaps: small ones from the heap, screen-sized ones
// from pages of their own (see ZeroedWords).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/huge_pages.h"
#include "platform/reset_hooks.h"

namespace pl3::gdi {
namespace {

// A buffer of 1 MB or more (a view's surface is 8 MB on a 1920 x 1080
// screen) is mapped on a huge-page boundary.
constexpr std::size_t kOwnPagesBytes = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedLength(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Fresh zero pages starting on a huge-page boundary, offered huge pages.
void* MapZeroedPages(std::size_t bytes) {
  const std::size_t length = MappedLength(bytes);
  void* p = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(p, aligned - start);
  if (const std::uintptr_t tail = start + length + kHugePage - (aligned + length))
    munmap(reinterpret_cast<void*>(aligned + length), tail);
  pl3::AdviseHugePages(reinterpret_cast<void*>(aligned), length);
  return reinterpret_cast<void*>(aligned);
}

// The last large buffers given back, newest last, kept for the next ones of
// their sizes: a view's surface, and a picture made at each save (a preview)
// alike.
struct KeptWords {
  std::uint32_t* words = nullptr;
  std::size_t bytes = 0;
};
constexpr std::size_t kKeptBuffers = 4;
std::vector<KeptWords> g_kept;

void Unmap(const KeptWords& k) { munmap(k.words, MappedLength(k.bytes)); }

void ReleaseKept() {
  for (const KeptWords& k : g_kept) Unmap(k);
  g_kept.clear();
}
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset(&ReleaseKept);

}  // namespace

std::uint32_t* TakeZeroedWords(std::size_t count) {
  if (count > SIZE_MAX / sizeof(std::uint32_t) - kHugePage) return nullptr;
  const std::size_t bytes = count * sizeof(std::uint32_t);
  if (bytes < kOwnPagesBytes) return static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
  for (auto k = g_kept.rbegin(); k != g_kept.rend(); ++k) {
    if (k->bytes != bytes) continue;
    std::uint32_t* words = k->words;
    g_kept.erase(std::next(k).base());
    std::memset(words, 0, bytes);
    return words;
  }
  return static_cast<std::uint32_t*>(MapZeroedPages(bytes));
}

void GiveBackZeroedWords(std::uint32_t* words, std::size_t count) {
  if (!words) return;
  const std::size_t bytes = count * sizeof(std::uint32_t);
  if (bytes < kOwnPagesBytes) {
    std::free(words);
    return;
  }
  if (g_kept.size() == kKeptBuffers) {
    Unmap(g_kept.front());
    g_kept.erase(g_kept.begin());
  }
  g_kept.push_back(KeptWords{words, bytes});
}

}  // namespace pl3::gdi
