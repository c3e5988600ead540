// What the schematic checks ask of the run's progress dialog: a report line
// sent to its report window. The check runs own that dialog; until they
// land the program's stand-in is pending/report_line_seams_pending.cpp.
#pragma once
#include "platform/win_types.h"

// Formats the line (printf rules, cut at 2,047 bytes) and sends it to the
// report window with WM_USER+1, the text's address as wParam.
void SendReportLine(HWND report, const char* format, ...) __attribute__((format(printf, 2, 3)));
