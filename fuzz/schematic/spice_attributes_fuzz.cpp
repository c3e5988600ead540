// "spiceattributes.xml" fuzzed: the input is read as the description file and
// every type's option tree is walked as the "Edit Spice Attributes" grid
// builds it: values reset to their defaults, the rows collected, then each
// list's entries chosen in turn with the rows collected again. Unparsable
// text, other roots, missing names, duplicate keys and deep nesting must be
// read and walked without a fault, and freed whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "schematic/spice_attributes.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

void Walk(SpiceAttributeType* type) {
  ResetSpiceOptionValues(type->options);
  std::vector<SpiceOption*> rows;
  std::string key = type->rootKey ? type->rootKey : "";
  CollectSpiceOptionRows(type->options, &rows, &key);
  // Choosing an entry changes the rows; a bounded number of choices.
  int choices = 0;
  for (std::size_t i = 0; i < rows.size() && choices < 256; ++i) {
    SpiceOption* list = rows[i];
    if (list->kind != kSpiceOptionList) continue;
    for (SpiceOption* entry = list->children; entry && choices < 256; entry = entry->next, ++choices) {
      SetSpiceOptionValue(list, entry->name);
      std::vector<SpiceOption*> again;
      std::string chosenKey = key;
      CollectSpiceOptionRows(type->options, &again, &chosenKey);
      // List entries never make rows of their own.
      for (const SpiceOption* row : again)
        if (row->kind == kSpiceOptionListEntry) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  SpiceAttributeType* types = ParseSpiceAttributes(data, size);
  for (SpiceAttributeType* type = types; type; type = type->next) {
    Walk(type);
    (void)FindSpiceAttributeType(types, type->name);
  }
  FreeSpiceAttributeTypes(types);
  return 0;
}
