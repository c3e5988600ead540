// The document side every editor window shares (declared in
// app/editor_window_rows.h): its window record, its log pane, its item in its
// container and the pane refresh. Apart from the rows so that tests faking
// the consoles or the panes still link those.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/consoles.h"
#include "app/editor_window_rows.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

void InsertDocumentWindowRecord(const Tower* design, HWND window) {
  DeleteChildEntities(design, kRecordDocumentWindow);
  Tower* record = InsertEntity(design, sizeof window, kRecordDocumentWindow, &window);
  ReleaseTower(&record);
}

ConsolePane* CreateDocumentLogPane(CurrentWindowData& block, Tower* design) {
  auto* pane = static_cast<ConsolePane*>(std::calloc(1, sizeof(ConsolePane)));
  block.Console = pane;
  if (pane) CreateConsolePane(DiagramConsoleWindow, 1, pane, design);
  return pane;
}

void DestroyDocumentLogPane(CurrentWindowData& block) {
  if (ConsolePane* pane = DocumentLogPane(&block)) {
    DestroyConsolePane(pane);
    std::free(pane);
    block.Console = nullptr;
  }
}

ConsolePane* DocumentLogPane(CurrentWindowData* block) {
  return block ? static_cast<ConsolePane*>(block->Console) : nullptr;
}

void CloseDocumentItem(const Tower* design) {
  int index = -1;
  if (ContainerRecord* record = design ? FindDocumentOpenFile(design, &index) : nullptr) {
    const std::string path = record->entries[static_cast<std::size_t>(index)].path;
    FilingSystem_CloseFile(record, path.c_str());
    FilingSystem_CloseContainer(record);
  }
}

void SendEditorPaneRefresh(CurrentWindowData* block) {
  for (std::uint32_t pane : {Pane_Info, Pane_Grids, Pane_Layers, Pane_ComponentBin})
    Docking_SendToPaneClient(pane, kPaneRefreshMessage, reinterpret_cast<WPARAM>(block), reinterpret_cast<LPARAM>(block));
}

