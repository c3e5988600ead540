// Whether the user's work is held for safe in backups while the
// user-interface thread runs something long (WorkBackedUpGuard, platform/user.h).
#pragma once

namespace pl3 {

// True while a WorkBackedUpGuard holds with the work in backups.
bool WorkHeldBackedUp();

}  // namespace pl3
