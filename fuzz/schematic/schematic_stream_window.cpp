/*
 * Opens schematic streams by handing the board targets' opener a root type and a window factory.
 */
#include "fuzz/schematic/schematic_stream_window.h"

#include "draw/crosshair.h"
#include "fuzz/pcb/board_stream_window.h"
#include "objects/type_codes.h"
#include "schematic/schematic_window.h"

void StartHeadlessSchematicFrame() {
  static const bool started = [] {
    StartHeadlessBoardFrame();
    RegisterSchematicWindowClass(nullptr);
    return true;
  }();
  (void)started;
}

void OpenSchematicStreamInWindow(const std::uint8_t* data, std::size_t size, void (*use)(HWND window)) {
  // Comes first because a window's class must be registered before the factory creates one; repeat
  // calls do nothing.
  StartHeadlessSchematicFrame();
  OpenItemStreamInWindow(data, size, Type_Schematic, [] { return CreateSchematicWindow(nullptr); }, use);
}
