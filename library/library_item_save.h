// Saving a library item window (schematic symbol, shape, pad stack, PCB
// symbol) as an item of a library container: Save (286) writes the item back
// into its data stream, Save As (334) names a library and an item first, and
// closing a changed item asks first. Built on app/document_save.h.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct CurrentWindowData;

// What Save As asks for a library item kind ("PL3 Libraries (*.P3L)", extension "p3l").
struct LibraryItemKind {
  std::uint16_t itemType;   // the item type code (kItemSchematicSymbol, kItemShape ...)
  const char* caption;      // of the item name question
  const char* prompt;
  const char* defaultName;  // when the item has no File Name yet
};

// 286: ends the operation, view state into 242, writes the item through
// FilingSystem_SaveDocument into its data stream, clears 231; without a target takes Save As.
// 1 when written, 0 when cancelled or failed (the reason shown, 231 kept).
int SaveLibraryItemWindow(HWND window, CurrentWindowData& block, const LibraryItemKind& kind);
// 334: the save dialog on libraries, the item name, then the write.
int SaveLibraryItemWindowAs(HWND window, CurrentWindowData& block, const LibraryItemKind& kind);
// WM_CLOSE: "Save changes to %s?" Yes/No/Cancel; 1 when the window may close.
int ConfirmLibraryItemClose(HWND window, CurrentWindowData& block, const LibraryItemKind& kind);
// Whether the item of a library window's block has unsaved changes (231).
bool LibraryItemChanged(const CurrentWindowData& block);
