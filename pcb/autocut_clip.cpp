// The clipper call of every Autocut step, in a file of its own so that the
// tests and the benchmark can stand in for it (to fail it, or to record the
// calls a run makes).
#include "pcb/autocut.h"

pl3::ClipResult ClipForAutocut(pl3::ClipOperation op, const pl3::ClipPolygon& subject, const pl3::ClipPolygon& clip,
                               pl3::ClipPolygon* result, std::size_t maxVertices) {
  return pl3::ClipPolygons(op, subject, clip, result, maxVertices);
}
