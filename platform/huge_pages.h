// Huge pages for memory that is filled soon after it is made.
#pragma once
#include <cstddef>

namespace pl3 {

// Asks the kernel to back the whole 2 MB huge pages inside [p, p + size)
// with huge pages, where it offers them: memory that is filled soon after it
// is made (a pool block, a large read buffer) then takes one page fault per
// 2 MB instead of one per 4 KB page, which on a first load of a large design
// is most of its cost. Only advice: the memory is the same either way.
void AdviseHugePages(void* p, std::size_t size);

}  // namespace pl3
