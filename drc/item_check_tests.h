// The tests the library item checks ask about pads, pad stacks and pad
// names, and three queries of the PCB symbol editor. Each returns 1 or 0.
#pragma once
#include <cstdint>

struct Tower;

// Pad stack (the design of a pad-stack editor; surface mount is bit 0 of the
// active window's pad-stack option byte).
int IsPadStackSurfaceMount();
int IsPadStackLayerSetComplete(const Tower* padStack);
int HasHoleOrIsSurfaceMount(const Tower* padStack);
int HasPadStackCopper(const Tower* padStack);

// PCB symbol.
int HasDesignatorData(const Tower* symbol);
int BothSymbolSurfacesUsed(const Tower* symbol);
int HasResolvablePads(const Tower* symbol);
int HasMixedPadKinds(const Tower* symbol);

// The pad-name checks, over the pads of the active window's design. Names
// compare without regard to case.
int IsRequestedDuplicatePadName(const char* name);
int IsPadNameDuplicated(const char* name);
int IsLaterPadOfName(const Tower* pad);
void MarkDuplicatePadName(const Tower* symbol, const char* name);

namespace item_check {
// Bit 7 (a name on several pads that was not asked for) and bit 8 (a name
// asked to be duplicated that is not); each duplicated name gets one
// "Duplicate Pad Name" info box holding every centre of its pads. Not the
// pad naming tool's check of the same name (edit/pad_naming.h).
std::uint32_t CheckPadNames(const Tower* symbol);
}  // namespace item_check

// Queries of the PCB symbol editor.
int HasPadLabels(const Tower* symbol);
int DesignHasDesignator();
int HasBoardOutline(const Tower* item);
