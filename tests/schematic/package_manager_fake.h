// Records the package manager's openings (schematic/package_manager_seams.h).
#pragma once

namespace packagefake {
int& ManagerCalls();
}  // namespace packagefake
