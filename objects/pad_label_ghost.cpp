// The XOR ghost of a pad name in hand (GhostPadLabel, objects/pad_names.h),
// in a file of its own: the pad name records do not pull in the text
// drawing, which tests of the design objects replace.
#include "objects/active_window.h"
#include "objects/locator_dispatch.h"
#include "objects/pad_names.h"
#include "objects/size_table.h"

namespace {

// The size the boards' font list marks as its default, in points.
constexpr std::int32_t kFallbackNameSize = 16;

// Whether the active window's font list holds the entry.
bool FontListHolds(std::uint32_t index) {
  const SizeTable* table = ActiveSizeTable();
  return table && index < (*table)[SizeKind_Fonts].count();
}

}  // namespace

void GhostPadLabel(void* dc, const PadLabelHead* label) {
  if (!dc || !label) return;
  constexpr std::uint32_t kVertical = 48, kHorizontal = 12, kSizeFromList = 1;
  // A PCB symbol window keeps no font list of its own: a name sized from the
  // list takes the boards' default size there, instead of asking the list
  // for an entry it lacks (a message box at every mouse move).
  const bool listed = (label->flags & kSizeFromList) != 0 && FontListHolds(label->sizeIndex);
  const bool explicitSize = (label->flags & kSizeFromList) == 0;
  const std::int32_t size = listed || explicitSize ? static_cast<std::int32_t>(label->sizeIndex) : kFallbackNameSize;
  const PlacedText text{reinterpret_cast<const char*>(label + 1), label->transform.tx, label->transform.ty,
                        label->display & kVertical, label->display & kHorizontal, size, listed ? kSizeFromList : 0};
  GhostTextOnLayer(dc, text, label->layer);  // in its layer's colour
}
