/*
 * Counts ShowPackageManager calls instead of opening a dialog; callers can reset the count through
 * the reference.
 */
#include "tests/schematic/package_manager_fake.h"

#include "schematic/package_manager_seams.h"

namespace packagefake {
int& ManagerCalls() {
  static int calls = 0;
  return calls;
}
}  // namespace packagefake

void ShowPackageManager(HWND) { ++packagefake::ManagerCalls(); }
