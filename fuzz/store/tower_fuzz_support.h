// What the tower-file fuzz targets share: starting the store once, and the
// check that a load keeps the store whole.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/tower_file.h"
#include "tests/store/store_snapshot.h"

namespace towerfuzz {

inline void StartStoreOnce() {
  if (!RootGroup()) InitTowerStore();
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "tower file fuzz: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// Loads through `load` (given a one-level Tower, returning whether the load
// took) and checks what the store keeps. A refused load must leave the
// store exactly as it was, repoint table and all. A loaded entity is handed
// to `use` and deleted again, after which the store must be as it was but
// for the repoint table the load made.
template <typename Load, typename Use>
void CheckedLoad(Load load, Use use) {
  const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
  Tower* t = NewTower(0);
  if (!load(t)) {
    ReleaseTower(&t);
    const std::string difference = storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take());
    if (!difference.empty()) Fail("a refused load changed the store", difference);
    return;
  }
  use(t);
  DeleteEntity(t);
  ReleaseTower(&t);
  storetest::StoreSnapshot after = storetest::StoreSnapshot::Take();
  after.repointTable = before.repointTable;
  after.repointCount = before.repointCount;
  const std::string difference = storetest::SnapshotDifference(before, after);
  if (!difference.empty()) Fail("a loaded tree, deleted, left the store changed", difference);
}

}  // namespace towerfuzz
