// Ghost symbols: earlier-generation symbol definitions kept as drawn (their
// lines, texts, pads and pins as entities, no pad stacks), the "PL2 Ghost..."
// command that places one in the open item, and their drawing. The records
// (162 to 167) are in objects/type_codes.h and objects/pl2_ghost_records.h.
#pragma once
#include <cstdint>
#include <string>

#include "geometry/types.h"
#include "legacy/pl2_reader.h"

struct Tower;

// Reads the file whole into the context (buffer, file name); false when it
// is missing, no regular file, larger than kPl2MaxFileBytes or cannot be
// read whole. A file that is there but refused gives the reason in *why
// ("it is larger than 128 MB (5.0 GB)", "it is a folder"); one that cannot
// be opened leaves *why as it was.
bool ReadPl2File(Pl2ImportContext* context, const char* path, std::string* why = nullptr);

// Converts definition n (from 0) under `parent`, or under a new ghost symbol
// definition (162) of the active design when `parent` is null: its lines as
// tracks, its texts, a pad group (165, 166) per pad, a pin (167) per pin, the
// Xref (270) n and the Bounding Box (200) of its items. A definition whose
// body is cut short keeps what was read before the cut.
void ConvertPl2GhostSymbol(Pl2ImportContext* context, std::uint32_t n, const Tower* parent);

// "PL2 Ghost...": one definition of a ".PCB" or ".LL" file, chosen by the
// user, placed as a ghost symbol (163) at the window's coordinate origin
// with an info box of kind 0 at each pin.
void ImportPl2Symbols(const char* path);
