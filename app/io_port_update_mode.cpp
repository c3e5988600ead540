// The frame's IO Port Update setting ("Automatic" 2375, "Manual" 2376) in a
// file of its own: the menus that tick it and the net-name option that
// reads it (app/net_name_update_option.cpp) each link it without the other.
#include <cstdint>

#include "app/frame_menus.h"
#include "platform/reset_hooks.h"

std::int32_t IOPortUpdateMode = 1;

namespace {
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] { IOPortUpdateMode = 1; });
}  // namespace
