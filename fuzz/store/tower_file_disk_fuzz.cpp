// Tower files from disk: no crash, no sanitizer report, a refused file leaves
// the store exactly as it was, and a file that loads saves and loads again,
// the second save giving the same bytes as the first, and leaves nothing
// behind once deleted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/scratch_folder.h"
#include "fuzz/store/tower_fuzz_support.h"

namespace {

std::string ScratchPath(const char* name) {
  static const FuzzScratchFolder folder("pl3-tower-fuzz-");
  return (folder.path / name).string();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  towerfuzz::StartStoreOnce();
  const std::string input = ScratchPath("input.twr");
  std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  const std::string first = ScratchPath("first.twr");
  const std::string second = ScratchPath("second.twr");
  towerfuzz::CheckedLoad([&](Tower* t) { return LoadDOSFile(input.c_str(), t) != nullptr; },
                         [&](Tower* loaded) {
                           if (!SaveDOSFile(loaded, first.c_str())) towerfuzz::Fail("a loaded tree does not save");
                           bool reloaded = false;
                           towerfuzz::CheckedLoad([&](Tower* t) { return LoadDOSFile(first.c_str(), t) != nullptr; },
                                                  [&](Tower* again) {
                                                    reloaded = true;
                                                    if (!SaveDOSFile(again, second.c_str()))
                                                      towerfuzz::Fail("a reloaded tree does not save");
                                                  });
                           if (!reloaded) towerfuzz::Fail("a saved tree does not load");
                           if (ReadAll(first) != ReadAll(second))
                             towerfuzz::Fail("the second save differs from the first");
                         });
  return 0;
}
