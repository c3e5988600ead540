// What the frame and the board editor ask of the library export, reached
// through handlers the PCB symbol window class sets when it registers
// (RegisterSymbolWindowClass): a program that links the frame or the board
// editor without the library editors still links, and until the class is
// registered the commands beep.
#pragma once
#include "platform/win_types.h"

struct LibraryExportHandlerTable {
  // The frame's rows 2382, 2383 and 2674 (RunLibraryEditorCommand, app/frame_operation_seams.h).
  int (*editorCommand)(UINT id, HWND child);
  // "Export All Symbols..." of a board window (ExportAllSymbols, pcb/library_export_seams.h).
  void (*exportAllSymbols)(HWND window);
};
extern LibraryExportHandlerTable LibraryExportHandlers;

// Sets the handlers to the library export's own functions.
void InstallLibraryExportHandlers();

// The library editors' part of the frame's command rows: 2382 the selected
// object to its library editor, 2383 the package of the selected schematic
// symbol, 2674 Update Package; non-zero when it ran.
int LibraryEditorCommand(UINT id, HWND child);
