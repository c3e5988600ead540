// Library items made from the copies a design holds: a copy seeded with what
// its editor needs (default size text and view state) and opened in its
// editor window or written into a library container; "edit.export" on the
// selection; the package behind a schematic symbol; and the export of every
// symbol definition of a board into a library, with its progress dialog.
#pragma once
#include <cstdint>
#include <string>

#include "platform/user.h"

struct ContainerRecord;
struct Tower;

// "Exporting Symbols": the item's name and the progress bar.
constexpr int kExportProgressDialogId = 1203;
constexpr int kExportProgressName = 414;
constexpr int kExportProgressBar = 3363;

// The default size-file text of an item type (25, 105, 109, 115); "" for
// another type.
std::string DefaultItemSizeText(std::uint16_t itemType);

// Inserts a window-data record (242) under the item with the default size
// text of its type (288). Another type: "Unable to save default sizes"
// (caption "Pelmora3") and the record stays without text. The new record's
// Tower (the caller releases it), or null when the item is null.
Tower* SeedDefaultSizes(const Tower* item);
// Writes a default saved view state (20000) of the editor kind under the
// window-data record.
void SeedDefaultViewState(HWND window, const Tower* windowData, std::uint32_t editorKind);

// The item seeded and opened in its editor window (a copy of its own, so the
// design keeps its definition as it was); the second value is not read. The
// new window, or null when none was made.
HWND PrepareShapeItem(HWND window, void* unused, const Tower* item);
HWND PreparePadStackItem(HWND window, void* unused, const Tower* item);
HWND PreparePCBSymbolItem(HWND window, void* unused, const Tower* item);
HWND PrepareSchematicSymbolItem(HWND window, void* unused, const Tower* item);

// "edit.export": the library item behind the active window's selection,
// opened in its editor; the number of items opened.
int ExportSelectedObject(HWND window);
// "Export Package...": the package definition behind the one selected
// schematic symbol, opened in a package window; 1 when opened.
int OpenPackageOfSymbol(HWND window);

// A library name as the export takes it: ".p3l" added to a name of more than
// three characters that does not end in it.
std::string ExportLibraryName(const std::string& chosen);
// Asks for a library and writes every symbol definition (105) of the design
// into it as "\%s?pcbsymbol", with "Exporting Symbols" showing the progress
// until Cancel; a failed write shows its reason and stops, leaving the
// library as the writes before it left it. The number of items written.
int ExportSymbolsToLibrary(const Tower* design);
// The symbol definition seeded and written into the container under the item
// path (name '?' type), saved safely; 1, or 0 with the store's last error.
int ExportSymbolToLibrary(ContainerRecord* container, const char* itemPath, const Tower* definition);
// The modeless progress dialog; its parameter is the export's cancel flag (int*).
INT_PTR CALLBACK ExportProgressDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
