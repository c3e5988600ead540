// A new board's stack-up (objects/new_documents.h). A file of its own, since
// the design objects' tests answer this call themselves.
#include <cstdlib>

#include "objects/new_documents.h"
#include "pcb/pcb_command_seams.h"
#include "ui/layer_stackup.h"

void BuildDefaultLayerStackup(const Tower* design, std::uint32_t copperLayers) {
  LayerStackup* stackup = MakeDefaultLayerStackup(copperLayers);
  StoreLayerStackup(design, stackup);
  std::free(stackup);
}
