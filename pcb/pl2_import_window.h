// The PCB window that receives an earlier-generation board: a new design on a
// 40-inch sheet whose coordinate origin the board's coordinates are placed
// from, named and described after the file.
#pragma once
#include <cstdint>

struct CurrentWindowData;

// The copper layers of a board made for an import: the earlier generation's
// pad layer codes reach the top, six inner layers and the bottom.
constexpr std::uint32_t kPl2ImportCopperLayers = 8;
constexpr std::int32_t kPl2ImportSheetSize = 1463040000;  // 40 inches

// A new state block and PCB design for the import of PendingImportPath
// (app/open_requests.h): the ordinary new-board records, the Name of the
// file and the Description naming its path, a sheet 40 inches wide and high
// with the copper layer count, the coordinate origin at the sheet's left
// edge 40 inches below its top, the layers and stack-up, the design rule
// options, version record and rules. Null without a path.
CurrentWindowData* CreatePl2ImportWindowData(void* window, std::uint32_t copperLayers);
