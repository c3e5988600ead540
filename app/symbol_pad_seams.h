// The pad expansion of the object information pick, which the probe of
// Find Complimentary Object shares: each placed symbol of CurrentHitList
// (edit/picking.h) is expanded into its pads (117) under the pick box, added
// to the list with the pad as parent. Until the object information lands
// the program links pending/symbol_pad_seams_pending.cpp, which leaves the
// list as it is.
#pragma once

void ExpandSymbolPads();
