// The program's stand-in for the rule checker's design options
// (draw/display_list_seams.h) until it lands: every option has its default,
// 0 (the board outline cuts no plane clearance).
#include "draw/display_list_seams.h"

std::uint32_t ReadDesignOption(const Tower*, std::uint32_t) { return 0; }
