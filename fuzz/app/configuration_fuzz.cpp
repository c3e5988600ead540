// LoadConfiguration over tower files made from fuzzer bytes: missing, short,
// repeated and oversized nodes, other versions, other codes. No crash, no
// sanitizer report, and the store is left exactly as it was (but for the
// tower file reader's repoint table when the file was read): the read tree
// never stays, and a refused file leaves no trace.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/configuration_file.h"
#include "app/configuration_options.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/store/store_snapshot.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/pl3_configuration_fuzz.cfg";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PL3_BACKEND", "headless", 1);
  if (!RootGroup()) InitTowerStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  SetBuiltInConfigurationOptions();
  const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
  LoadConfiguration(FilePath().c_str());
  storetest::StoreSnapshot after = storetest::StoreSnapshot::Take();
  after.repointTable = before.repointTable;
  after.repointCount = before.repointCount;
  const std::string difference = storetest::SnapshotDifference(before, after);
  if (!difference.empty()) {
    std::fprintf(stderr, "configuration fuzz: the store was changed: %s\n", difference.c_str());
    std::abort();
  }
  pl3::ClearResponderRecords();
  return 0;
}
