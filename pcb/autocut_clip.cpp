// The clipper call of every Autocut step, and the stand-in the tests and the
// benchmark put in its place (to fail it, or to record the calls a run makes).
#include "pcb/autocut.h"

AutocutClipFunction AutocutClipper = nullptr;

pl3::ClipResult ClipForAutocut(pl3::ClipOperation op, const pl3::ClipPolygon& subject, const pl3::ClipPolygon& clip,
                               pl3::ClipPolygon* result, std::size_t maxVertices) {
  if (AutocutClipper) return AutocutClipper(op, subject, clip, result, maxVertices);
  return pl3::ClipPolygons(op, subject, clip, result, maxVertices);
}
