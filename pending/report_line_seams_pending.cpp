// The program's stand-in for the run's report lines
// (schematic/report_line_seams.h): no run dialog exists yet, so there is no
// report window to list the line; the marker and the log line still show it.
#include "schematic/report_line_seams.h"

void SendReportLine(HWND, const char*, ...) {}
