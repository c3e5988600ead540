// The bill-of-materials scripts: the "bom" folder's list, sorted without
// regard to case, and the submenu "From PCB...", a separator and one entry
// per script (command 21000 + its index; entries past the 128th greyed)
// that hangs on "&Bill Of Materials..." (2371). BuildBomScriptList,
// BuildBomMenu and FreeScriptLists are declared in app/script_seams.h,
// RunListedScript in pcb/pcb_command_seams.h.
#pragma once
#include <cstdint>
#include <string>

inline constexpr unsigned kBomMenuCommand = 2371;
inline constexpr unsigned kBomFromPcbCommand = 4016;
inline constexpr unsigned kFirstBomScriptCommand = 21000;
inline constexpr std::uint32_t kBomScriptCommandCount = 128;

std::uint32_t BomScriptCount();
// The full path of BOM script n, or null.
const char* BomScriptPath(std::uint32_t n);
// A menu entry's text: the file name without folder and extension, each
// blank-separated word with its first letter upper case and the rest lower.
std::string BomMenuText(const std::string& path);
