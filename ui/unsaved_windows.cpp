// Whether a document window holds unsaved changes it can save: a board
// window whose design carries the modified note. The other editors cannot
// save yet.
#include <cstring>

#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "ui/toolbars.h"

bool WindowHasUnsavedChanges(HWND window) {
  if (!window || !IsWindow(window)) return false;
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "PCB_CHILD") != 0) return false;
  const auto* block = reinterpret_cast<const CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return block && block->design && GetEntityData(block->design, kRecordModifiedNote);
}
