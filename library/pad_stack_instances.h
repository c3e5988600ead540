// Placing a pad stack in a PCB symbol: the pad-stack instance (141) with its
// Pad-Stack Info (116), used by the symbol editor and the Pad Matrix.
#pragma once
#include "geometry/types.h"

struct Tower;

// Inserts an empty pad-stack instance (141) under the design's root and in it
// a Pad-Stack Info: flags 0, the design's next cross-reference number, the
// pad-stack definition the Tower stands on, and the transform. A new Tower on
// the instance (the caller releases it), or null when the design or the
// definition is missing or the store refused; nothing is left behind then.
Tower* AddPadStackInstance(const Tower* design, const Tower* definition, const pl3::Transform& transform);
