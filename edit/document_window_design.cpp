// The design a document window shows: every editor window keeps its state
// block in the window's user data. Kept in a file of its own, so that a
// program that answers for the document windows itself (the store's tests)
// links its own.
#include "edit/window_data.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"

const Tower* GetDocumentWindowDesign(HWND window) {
  if (!IsDocumentWindowClass(window)) return nullptr;
  const auto* block = reinterpret_cast<const CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return block ? block->design : nullptr;
}
