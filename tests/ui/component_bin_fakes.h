// Recording fakes of what the Component Bin asks of the editors when an
// entry is dropped (ui/bin_editor_seams.h): each call is noted, and the
// schematic insertion answers what the test sets.
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

struct Tower;

namespace bintest {

struct DropCall {
  std::string what;  // "board" or "schematic"
  HWND window;
  std::string designator;     // board: the component's designator
  const void* definition;     // the definition's entity
  const void* netlistRecord;  // board: the component's entity
  const void* page;           // schematic: the page's entity
};
std::vector<DropCall>& DropCalls();
// What the fake schematic insertion answers (1 at the start of each test).
extern int InsertionResult;

}  // namespace bintest
