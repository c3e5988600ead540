// The report lines the checks under test sent, in order, with the window
// each went to. Defined by tests/drc/report_line_fake.cpp, which stands in
// for the progress dialog's SendReportLine.
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace drctest {

struct ReportLine {
  HWND dialog;
  std::string text;
};
extern std::vector<ReportLine> ReportLines;
std::vector<std::string> ReportTexts();

}  // namespace drctest
