// The active window's layer names for dialogs, in a file of its own: Board
// Setup's drill pair rows name layers without taking the Edit Via dialog in
// with them, so tests that answer Edit Via themselves still link.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/edit_via_dialog.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"

void GetActiveLayerName(char* text, std::size_t size, std::uint8_t layer) {
  if (!text || !size) return;
  text[0] = '\0';
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  // A stored name may fill its field without a terminator.
  const char* name = w->layerTable.layers[layer].name;
  const std::size_t n = std::min(strnlen(name, kLayerNameSize), size - 1);
  std::memcpy(text, name, n);
  text[n] = '\0';
}
