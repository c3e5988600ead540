// The client windows of the frame's tool panes by the frame's pane
// identifier (2 "Workspace", 0 "System Console", 1 "Diagram Console",
// 3 "Component Bin", 4 "Layers", 5 "Grids", 6 "Info", 8 "Spice Console",
// 10 "Tools"). The docking framework notes each client as it makes the pane;
// a client keeps its window wherever the pane is docked, floated or hidden,
// so an editor's message reaches it through this table without the
// framework.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

constexpr std::uint32_t kFramePaneSlots = 16;

// Message 1280 (WM_USER + 256) to a pane's client before its pane first
// floats: lParam points at a SIZE the client fills with the client size its
// content needs; it answers 1 when it did. A client that does not answer
// floats at the framework's own size.
constexpr UINT kPaneFitSizeMessage = 1280;
// The rows a pane's list or tree shows at the size it answers: its own rows,
// but at least 8 and at most 24.
constexpr int kPaneFitRowsLeast = 8;
constexpr int kPaneFitRowsMost = 24;

// Notes (or, with null, forgets) the client of a pane; ids from 16 up are ignored.
void SetPaneClientWindow(std::uint32_t paneId, HWND client);
// The noted client, or null.
HWND PaneClientWindow(std::uint32_t paneId);
