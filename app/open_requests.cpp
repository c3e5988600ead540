#include "app/open_requests.h"

#include "platform/reset_hooks.h"

std::uint8_t OpenRequestFlags = 0;
Tower* PendingItemTower = nullptr;
const char* PendingImportPath = nullptr;

namespace {
void ResetOpenRequests() {
  OpenRequestFlags = 0;
  PendingItemTower = nullptr;
  PendingImportPath = nullptr;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetOpenRequests);
}  // namespace
