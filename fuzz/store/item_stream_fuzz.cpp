// Item data streams: no crash, no sanitizer report, a refused stream leaves
// the store exactly as it was, a loaded tree writes a stream that loads
// again to a tree that writes the same number of bytes, and deleting what
// was loaded leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/store/tower_fuzz_support.h"
#include "platform/responder.h"
#include "store/item_stream.h"

namespace {

Tower* NewParent() {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = 900;
  InsertAtLastLevel(t, 0);
  return t;
}

void DeleteParent(Tower** t) {
  DeleteEntity(*t);
  ReleaseTower(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  towerfuzz::StartStoreOnce();
  const storetest::StoreSnapshot start = storetest::StoreSnapshot::Take();
  Tower* parent = NewParent();
  const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
  std::string error;
  Tower* loaded = ParseRecordStream(data, size, parent, &error);
  if (loaded) {
    const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(loaded));
    Tower* again = ParseRecordStream(stream.data(), stream.size(), parent, &error);
    if (!again) towerfuzz::Fail("a written stream does not load", error);
    if (WriteRecordStream(TowerEntity(again)).size() != stream.size()) towerfuzz::Fail("a reload writes other bytes");
    ReleaseTower(&again);
    ReleaseTower(&loaded);
  } else {
    const std::string difference = storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take());
    if (!difference.empty()) towerfuzz::Fail("a refused stream changed the store", difference);
    std::uint32_t count = 0;
    if (size >= 4) __builtin_memcpy(&count, data, 4);
    if (count != 0 && error.empty()) towerfuzz::Fail("a refused stream without an error text");
  }
  DeleteParent(&parent);
  const std::string difference = storetest::SnapshotDifference(start, storetest::StoreSnapshot::Take());
  if (!difference.empty()) towerfuzz::Fail("what was loaded, deleted, left the store changed", difference);
  pl3::ClearResponderRecords();
  return 0;
}
