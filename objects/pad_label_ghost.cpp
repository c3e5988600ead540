// The XOR ghost of a pad name in hand (GhostPadLabel, objects/pad_names.h),
// in a file of its own: the pad name records do not pull in the text
// drawing, which tests of the design objects replace.
#include "objects/locator_dispatch.h"
#include "objects/pad_names.h"

void GhostPadLabel(void* dc, const PadLabelHead* label) {
  if (!dc || !label) return;
  constexpr std::uint32_t kVertical = 48, kHorizontal = 12, kSizeFromList = 1;
  const PlacedText text{reinterpret_cast<const char*>(label + 1), label->transform.tx, label->transform.ty,
                        label->display & kVertical, label->display & kHorizontal,
                        static_cast<std::int32_t>(label->sizeIndex), label->flags & kSizeFromList};
  GhostTextOnLayer(dc, text, label->layer);  // in its layer's colour
}
