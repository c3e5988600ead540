/*
 * Opens the MDI child for a new or stored library item and hands it the description dialog's
 * answer. NewLibraryItemWindow keeps the answer in a request on its own stack, whose address
 * travels in the MDI create structure; TakeNewItemInfo unwraps the two nested structures during
 * WM_CREATE and takes the answer out. The request is valid only until NewLibraryItemWindow
 * returns, so the window must take the answer while it is being created.
 */
#include "library/new_item_window.h"

#include <cstdlib>

#include "app/core_utilities.h"
#include "app/editor_window_rows.h"
#include "app/open_requests.h"
#include "app/small_dialogs.h"
#include "objects/new_documents.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/filing_seams.h"

namespace {

// The dialog's record moved into the record the document builders take.
NewObjectInfo* InfoFromDescription(DescriptionRecord* record) {
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  if (!info) {
    FreeDescriptionRecord(record);
    return nullptr;
  }
  info->description = record->text;
  // The text now belongs to info; without this, freeing the record would free it too.
  record->text = nullptr;
  info->showAgain = record->show;
  FreeDescriptionRecord(record);
  return info;
}

}  // namespace

HWND NewLibraryItemWindow(HINSTANCE instance, const char* className, const char* caption, const char* title) {
  NewItemRequest request{nullptr};
  if (!(OpenRequestFlags & kOpenTakePendingItem) && LoadShowInitialiseWindow()) {
    DescriptionRecord* record = ShowNewObjectInfoDialog(FrameWindow, caption);
    if (!record) return nullptr;
    request.info = InfoFromDescription(record);
    if (!request.info) return nullptr;
  }
  MDICREATESTRUCTA mdi{};
  mdi.szClass = className;
  mdi.szTitle = title;
  mdi.hOwner = instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  mdi.style = 0;
  mdi.lParam = reinterpret_cast<LPARAM>(&request);
  HWND window = CreateEditorMDIChild(mdi);
  // Null when the window took the answer, so this frees only an answer left behind.
  FreeNewObjectInfo(request.info);
  return window;
}

NewObjectInfo* TakeNewItemInfo(LPARAM createParams) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(createParams);
  const auto* mdi = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
  auto* request = mdi ? reinterpret_cast<NewItemRequest*>(mdi->lParam) : nullptr;
  if (!request) return nullptr;
  NewObjectInfo* info = request->info;
  request->info = nullptr;
  return info;
}
