// The headless frame the board fuzz targets open their item streams in: a
// small screen, the program's walk handlers and settings, a frame with its
// MDI client and diagram console, and the PCB window class.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

struct Tower;

// Builds the frame on the first call.
void StartHeadlessBoardFrame();
// Parses the stream under a project parent and hands `use` what it parsed
// (null when nothing); `use` answers what is left of it to delete (null when
// a window took it). The parent goes afterwards, the recorded boxes and the
// frame's menu bar.
void WithParsedStream(const std::uint8_t* data, std::size_t size, Tower* (*use)(Tower* design, void* context),
                      void* context);
// Parses the stream under a project parent; a stream whose root is a PCB
// becomes the pending item of a new PCB window, which `use` is given and
// which is closed again. Whatever was parsed is gone afterwards.
void OpenBoardStreamInWindow(const std::uint8_t* data, std::size_t size, void (*use)(HWND window));
// The same for any item: a stream whose root has the code becomes the
// pending item of the window `create` makes (its class registered by the
// caller after StartHeadlessBoardFrame).
void OpenItemStreamInWindow(const std::uint8_t* data, std::size_t size, std::uint16_t rootCode,
                            HWND (*create)(), void (*use)(HWND window));
