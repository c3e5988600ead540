// Recording fakes of the check report and the extra clearance dialog the
// shape and pad-stack windows open.
#include "tests/library/library_window_fakes.h"

#include "app/command_seams.h"
#include "edit/window_data.h"
#include "library/pad_stack_seams.h"

namespace librarytest {
FakeLog& Fakes() {
  static FakeLog log;
  return log;
}
}  // namespace librarytest

int ShowDocumentDRCFailures(HWND, const Tower* design) {
  librarytest::Fakes().drcShown.push_back(design);
  return 1;
}
int PerformSymbolDRC(HWND, const Tower*) { return 1; }
int RecordSchematicSymbolCheck(HWND, CurrentWindowData& block) {
  librarytest::Fakes().savedChecked.push_back(block.design);
  return 1;
}
int ShowRecordedCheckFailures(const Tower*) { return 1; }
INT_PTR RunExtraClearanceDialog(HWND, const Tower* padStack) {
  librarytest::Fakes().clearanceAsked.push_back(padStack);
  return librarytest::Fakes().clearanceAnswer;
}
