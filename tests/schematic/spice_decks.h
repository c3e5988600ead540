// The circuits the SPICE tests run: a 1 V step through 1 kOhm into 1 uF
// (v(2) reaches 1 - e^-1 at 1 ms) and a 3 V divider (v(2) is 2 V).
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
