// The violation markers of a run, in a file of their own: the per-net tool
// sets them too, and tests that fake the run link it.
#include <cstdint>

#include "drc/design_rule_check.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

namespace {

constexpr std::uint32_t kNoMarkerLimit = 0xFFFFFFFF;
constexpr std::uint32_t kMarkersBeforeAsking = 100;

// The violation markers of the run (module state).
struct ViolationMarkers {
  std::uint32_t count = 0;
  bool enabled = true;
};
ViolationMarkers Markers;
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] { Markers = {}; });

}  // namespace

void ResetViolationMarkers() { Markers = {}; }

void SetViolationMarkersUnlimited() { Markers.count = kNoMarkerLimit; }

bool AllowViolationMarker(HWND owner) {
  if (Markers.count == kNoMarkerLimit) return true;
  ++Markers.count;
  if (!Markers.enabled) return false;
  if (Markers.count <= kMarkersBeforeAsking) return true;
  const int answer = MessageBox(owner,
                                 "There have been more that one hundred rule violations, do you want to continue to "
                                 "display them on the PCB?",
                                 "Pelmora3", MB_YESNO);
  if (answer == IDYES) {
    Markers.count = kNoMarkerLimit;
  } else {
    Markers.enabled = false;
  }
  return true;
}
