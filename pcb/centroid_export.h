// Centroids... (2265): the board's placed symbols handed, one at a time, to
// the loaded export plug-in (the centroid export), which asks for its units
// and rotation sense and writes "<name>_top.pck" and "<name>_bottom.pck".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "plugins/plugin_interface.h"

struct Tower;

// One placed symbol as the export writes it: its designator (empty when it
// has none), the values of its attributes "NAME" and "VALUE" (the export's
// last two columns, empty when absent), its pick point (its definition's
// centroid marker placed with it, or its origin when the definition has
// none), its side (1 when placed mirrored, that is on the bottom) and the
// angle its x axis is turned through, in hundredths of a degree (0 to 35999).
struct CentroidRow {
  std::string designator, name, value;
  double x = 0, y = 0;
  std::int32_t side = 0;
  std::int32_t rotation = 0;
};
// The design's placed symbols (106) in store order.
std::vector<CentroidRow> CollectCentroidRows(const Tower* design);

// Runs the plug-in's entry on a copy of its record, answering NextComponent
// from the rows and collecting what ReportMessage says; the entry's result.
std::uint32_t ExportCentroidRows(const ExportExtensionRecord& record, const std::vector<CentroidRow>& rows,
                                 const char* path, std::vector<std::string>* messages);

// The command on the window's design: the first loaded export plug-in, the
// output name asked with the save dialog, the export, and a box saying where
// the files went or why they did not.
void RunCentroidExport(HWND window, const Tower* design);
