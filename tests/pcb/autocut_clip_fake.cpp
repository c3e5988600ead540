// The Autocut tests' stand-in for the clipper call: the real clipper, with a
// count of the calls and an allocation failure on the call a test chooses.
// Put in place before every test.
#include "pcb/autocut.h"
#include "platform/reset_hooks.h"
#include "tests/pcb/autocut_fixture.h"

namespace autocuttest {

long ClipCalls = 0;
long FailAtCall = 0;

namespace {

pl3::ClipResult CountingClip(pl3::ClipOperation op, const pl3::ClipPolygon& subject, const pl3::ClipPolygon& clip,
                             pl3::ClipPolygon* result, std::size_t maxVertices) {
  if (++ClipCalls == FailAtCall) return pl3::ClipResult::OutOfMemory;
  return pl3::ClipPolygons(op, subject, clip, result, maxVertices);
}

[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  ClipCalls = 0;
  FailAtCall = 0;
  AutocutClipper = &CountingClip;
});

}  // namespace

}  // namespace autocuttest
