#include "library/library_item_save.h"

#include <string>

#include "app/command_seams.h"
#include "app/document_save.h"
#include "app/library_window_seams.h"
#include "edit/engine_seams.h"
#include "edit/item_boxes.h"
#include "edit/library_check.h"
#include "edit/window_data.h"
#include "library/library_window.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

SaveAsTexts SaveAsTextsOf(const LibraryItemKind& kind) {
  return SaveAsTexts{kind.itemType, kind.caption, kind.prompt, kind.defaultName, kSaveLibraryFilter,
                     kSaveLibraryExtension};
}

int WriteItem(HWND window, CurrentWindowData& block, ContainerRecord* record, const std::string& dataPath,
              const LibraryItemKind& kind) {
  StoreViewState(block);
  // A package has no check of its own to run: it is stored with the
  // completion record of its kind's check, which it passes, for packaging
  // takes only a complete package ("Load new definition...", "Update
  // Package"); without one, no package made here could ever be used.
  if (kind.itemType == kItemPackage) {
    Tower* info = RecordCompletionInfo(block.design, 0);
    ReleaseTower(&info);
  }
  // A pad is drawn, picked and checked by its pad stack's box: a pad stack
  // goes out with the box of what it holds now, measured with its own
  // window's sizes whichever window asked for the save.
  // A footprint is picked by its body on a board by its box: it goes out
  // with the box of what it holds now, not the one its last check measured
  // (or none, when it was never checked), so that lines drawn after the
  // check count too.
  if (kind.itemType == kItemPadStack || kind.itemType == kItemPcbSymbol) {
    CurrentWindowData* active = ActiveWindowData;
    ActiveWindowData = &block;
    if (kind.itemType == kItemPadStack)
      StorePadStackBox(block.design);
    else
      StoreSymbolDefinitionBox(block.design);
    ActiveWindowData = active;
  }
  // A schematic symbol is placed on a schematic only with a passing check
  // on record; it is saved with the record of its check either way, so that
  // nothing drawn is lost, and what failed is listed once it is written.
  const bool symbol = kind.itemType == kItemSchematicSymbol;
  const bool passed = !symbol || RecordSchematicSymbolCheck(window, block);
  const int written = WriteDocumentItem(window, block.design, record, dataPath);
  if (!passed) ShowRecordedCheckFailures(block.design);
  return written;
}

}  // namespace

bool LibraryItemChanged(const CurrentWindowData& block) {
  return block.design && GetEntityData(block.design, kRecordModifiedNote) != nullptr;
}

int SaveLibraryItemWindow(HWND window, CurrentWindowData& block, const LibraryItemKind& kind) {
  if (!block.design) return 0;
  CancelCurrentOperation(window, &block);
  std::string dataPath;
  ContainerRecord* record = DocumentSaveTarget(block.design, &dataPath);
  if (!record) return SaveLibraryItemWindowAs(window, block, kind);
  return WriteItem(window, block, record, dataPath, kind);
}

int SaveLibraryItemWindowAs(HWND window, CurrentWindowData& block, const LibraryItemKind& kind) {
  if (!block.design) return 0;
  CancelCurrentOperation(window, &block);
  std::string dataPath;
  ContainerRecord* record = ChooseSaveAsItem(window, block.design, SaveAsTextsOf(kind), &dataPath);
  return record ? WriteItem(window, block, record, dataPath, kind) : 0;
}

int ConfirmLibraryItemClose(HWND window, CurrentWindowData& block, const LibraryItemKind& kind) {
  if (!block.design) return 1;
  switch (AskSaveChanges(window, block.design)) {
    case IDYES: return SaveLibraryItemWindow(window, block, kind);
    case IDNO: return 1;
    default: return 0;
  }
}

int SaveLibraryWindowIfChanged(HWND window) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (pl3::EqualsNoCase(name, "LIBRARY_CHILD")) return SaveChangedSchematicSymbolWindow(window);
  if (pl3::EqualsNoCase(name, "SHAPE_CHILD")) return SaveChangedShapeWindow(window);
  if (pl3::EqualsNoCase(name, "PAD_STACK_CHILD")) return SaveChangedPadStackWindow(window);
  if (pl3::EqualsNoCase(name, "SYMBOL_CHILD")) return SaveChangedPCBSymbolWindow(window);
  if (pl3::EqualsNoCase(name, "PACKAGE_CHILD")) return SaveChangedPackageWindow(window);
  return 1;
}

const Tower* LibraryWindowDesignForBackup(HWND window, std::vector<NodeRef>* inHand) {
  CurrentWindowData* block = LibraryWindowData(window);
  return block ? DesignForBackup(*block, &StoreViewState, inHand) : nullptr;
}
