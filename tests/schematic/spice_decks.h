// The circuits the SPICE tests run: a 1 V step through 1 kOhm into 1 uF
// (v(2) reaches 1 - e^-1 at 1 ms), a 3 V divider (v(2) is 2 V), and two
// decks that never end by themselves.
#pragma once

inline const char* const kRcDeck =
    "rc step\n"
    "V1 1 0 PULSE(0 1 0 1n 1n 10 20)\n"
    "R1 1 2 1k\n"
    "C1 2 0 1u\n"
    ".end\n";
inline const char* const kDividerDeck =
    "divider\n"
    "V1 1 0 DC 3\n"
    "R1 1 2 1k\n"
    "R2 2 0 2k\n"
    ".end\n";

// An analysis that would run for hours: a femtosecond step over a second.
inline const char* const kEndlessTranDeck =
    "endless tran\n"
    "V1 1 0 PULSE(0 1 0 1f 1f 1n 2n)\n"
    "R1 1 2 1k\n"
    "C1 2 0 1p\n"
    ".tran 1f 1\n"
    ".end\n";
// A .control loop that never ends and prints nothing, which the library's
// own "bg_halt" does not stop.
inline const char* const kEndlessLoopDeck =
    "endless loop\n"
    "V1 1 0 DC 1\n"
    "R1 1 0 1k\n"
    ".control\n"
    "let i = 0\n"
    "while 1\n"
    "  let i = i + 1\n"
    "end\n"
    ".endc\n"
    ".end\n";
