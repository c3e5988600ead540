// The design a document window shows, for document filing: every editor
// window keeps its state block in its user data.
#include "edit/window_data.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"

const Tower* GetDocumentWindowDesign(HWND window) {
  if (!window || !IsWindow(window) || !IsDocumentWindowClass(window)) return nullptr;
  const auto* block = reinterpret_cast<const CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return block ? block->design : nullptr;
}
