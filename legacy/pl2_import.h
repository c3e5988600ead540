// The import of an earlier-generation board into the design of the active
// window. ImportPl2Pcb itself (path, mode) is declared in
// app/frame_hub_seams.h, where the frame's commands reach it.
#pragma once
#include <cstdint>

#include "legacy/pl2_reader.h"

// Every step of ImportPl2Pcb after the file's reading, over a context whose
// buffer holds the file; `path` names it in the console lines and the mode
// is 4012 (generated symbols), 2411 (ghost symbols) or 2014 (flags).
void ImportPl2PcbBuffer(Pl2ImportContext* context, const char* path, std::uint32_t mode);
