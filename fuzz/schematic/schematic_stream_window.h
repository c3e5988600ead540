// The headless frame of the board fuzz targets (fuzz/pcb/board_stream_window.h)
// with the class "SCHEMATIC_CHILD" registered too, for the schematic fuzz
// target and its seed writer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

// Builds the frame and registers the class on the first call.
void StartHeadlessSchematicFrame();
// Parses the stream under a project parent; a stream whose root is a
// Schematic becomes the pending item of a new schematic window, which `use`
// is given and which is closed again. Whatever was parsed is gone afterwards.
void OpenSchematicStreamInWindow(const std::uint8_t* data, std::size_t size, void (*use)(HWND window));
