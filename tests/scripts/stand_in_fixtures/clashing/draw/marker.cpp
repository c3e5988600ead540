// The real function, under another parameter type: both overloads link.
#include "draw/marker.h"

void DrawMarker(HWND window,
                const MarkerRecord* record) {
  PaintMarker(window, record);
}
