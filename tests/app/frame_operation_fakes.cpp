// Recording fakes of the owners' entry points that the frame's operations
// reach (app/frame_operation_seams.h): each records its name and the id.
#include "tests/app/frame_operation_fakes.h"

#include "app/frame_operation_seams.h"
#include "platform/user.h"
#include "store/tower.h"

namespace opfakes {

// Holding the log in a function-local static means it exists before the first fake runs, whatever
// the start-up order. Entries pile up over calls, so a test clears the log before it counts.
std::vector<Reached>& Calls() {
  static std::vector<Reached> calls;
  return calls;
}
// The reference lets a test assign the answer. The value outlives the test that set it, which is
// why the fixture puts it back to 1.
int& Result() {
  static int result = 1;
  return result;
}

// From the second call on RegisterClassA fails because the class exists; the result is ignored and
// the earlier class serves. The caller destroys the window.
HWND NewTestView() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "FrameOperationsView";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "FrameOperationsView", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                         nullptr);
}

// The cursor starts before the first entity, so the number of successful steps is the count. A
// null cursor counts as 0.
std::size_t CountChildren(const Tower* design, std::uint16_t code) {
  std::size_t n = 0;
  Tower* items = GetChildTower(design, code);
  while (items && FindNextEntity(items)) ++n;
  ReleaseTower(&items);
  return n;
}

}  // namespace opfakes

namespace {
int Record(const char* name, UINT id) {
  opfakes::Calls().push_back({name, id});
  return opfakes::Result();
}
}  // namespace

// #fn turns the function's name into the string that tests compare with, so a renamed entry point
// changes the recorded name too.
#define FAKE(fn) \
  int fn(UINT id, HWND) { return Record(#fn, id); }
FAKE(RunSettingsDialogCommand)
FAKE(RunConfigurationSheet)
FAKE(RunFrameDialogCommand)
FAKE(RunSelectNetCommand)
FAKE(RunSmallDialogCommand)
FAKE(RunObjectInformationCommand)
FAKE(RunLayerDialogCommand)
FAKE(RunOptionDialogCommand)
FAKE(RunBoardSymbolCommand)
FAKE(RunRatsnestCommand)
FAKE(RunPlaneNetCommand)
FAKE(RunMacroBlockCommand)
FAKE(RunSchematicEditorCommand)
FAKE(RunPackageAllCommand)
FAKE(RunLibraryEditorCommand)
FAKE(RunOutputCommand)
FAKE(RunPl2GhostCommand)
FAKE(RunAutorouterCommand)
#undef FAKE

void CopyUserAttributes(const Tower*, const Tower*) { opfakes::Calls().push_back({"CopyUserAttributes", 0}); }
// Returns nothing, so it logs directly and Result() has no say here.
void PackageTakesSymbolEdit(const Tower*, const Tower*, const Tower*) {
  opfakes::Calls().push_back({"PackageTakesSymbolEdit", 0});
}
int EditPackageAttributesWithUndo(HWND, const Tower*, const char*) {
  return Record("EditPackageAttributesWithUndo", 0);
}
