// What the frame's Highlight Net By Name asks of the PCB editor's net
// highlighting (pcb/net_highlight.cpp defines it).
#pragma once
#include <cstdint>

// Highlights (or switches off) the whole net of the id in the active board
// window and redraws it; 1 when the highlight changed.
int HighlightNetById(std::uint32_t netId);
