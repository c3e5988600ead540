// The default stack-up of n copper layers (objects/new_documents.h). A file
// of its own, since the design objects' tests answer this call themselves.
#include <vector>

#include "ui/layer_stackup.h"

namespace {

StackupEntry Entry(std::uint32_t type, pl3::LengthValue material, pl3::LengthValue top, pl3::LengthValue bottom) {
  return {type, material, top, bottom, nullptr};
}

// n entries for odd n, n - 1 for even n, copper consumed from the top: an
// odd count starts with a foil, cores carry copper on both sides except a
// last core with one copper layer left, and prepregs lie between them.
std::vector<StackupEntry> DefaultEntries(std::uint32_t copperLayers) {
  const std::uint32_t n = copperLayers ? copperLayers : 1;
  const std::uint32_t total = (n % 2) ? n : n - 1;
  std::vector<StackupEntry> entries;
  std::uint32_t consumed = 0;
  while (entries.size() < total && consumed < n) {
    if (!entries.empty()) {
      entries.push_back(Entry(Stackup_Prepreg, kStackupPrepregHeight, kStackupNoLength, kStackupNoLength));
      if (entries.size() >= total) break;
    }
    const std::uint32_t left = n - consumed;
    if (entries.empty() && n % 2 && n > 1) {
      entries.push_back(Entry(Stackup_Foil, kStackupCopperHeight, kStackupNoLength, kStackupNoLength));
      consumed += 1;
    } else if (left == 1 && !entries.empty()) {
      entries.push_back(Entry(Stackup_CoreBottomCopper, kStackupCoreHeight, kStackupNoLength, kStackupCopperHeight));
      consumed += 1;
    } else {
      entries.push_back(Entry(Stackup_CoreBothCopper, kStackupCoreHeight, kStackupCopperHeight, kStackupCopperHeight));
      consumed += 2;
    }
  }
  return entries;
}

}  // namespace

LayerStackup* BuildDefaultLayerStackup(const Tower* design, std::uint32_t copperLayers) {
  const std::vector<StackupEntry> entries = DefaultEntries(copperLayers);
  LayerStackup* stackup = NewLayerStackup(static_cast<std::uint32_t>(entries.size()), entries.data());
  if (stackup) StoreLayerStackup(design, stackup);
  return stackup;
}
