/*
 * Declares the log in which the fakes note the towers they were called with, and from which the
 * clearance dialog's fake takes its answer.
 */
#pragma once
#include <vector>

#include "platform/win_types.h"

struct Tower;

namespace librarytest {
struct FakeLog {
  std::vector<const Tower*> drcShown;        // ShowDocumentDRCFailures
  std::vector<const Tower*> savedChecked;    // RecordSchematicSymbolCheck
  std::vector<const Tower*> clearanceAsked;  // RunExtraClearanceDialog
  INT_PTR clearanceAnswer = 0;
};
// One log for the whole program: entries stay until a test clears them.
FakeLog& Fakes();
}  // namespace librarytest
