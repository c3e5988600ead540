// Tower-file images from memory: no crash, no sanitizer report, a refused
// image leaves the store exactly as it was and a loaded one, deleted again,
// leaves nothing behind.
#include <cstddef>
#include <cstdint>

#include "fuzz/store/tower_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  towerfuzz::StartStoreOnce();
  towerfuzz::CheckedLoad([&](Tower* t) { return LoadDOSFileFromMemory(data, size, t) != nullptr; }, [](Tower*) {});
  return 0;
}
