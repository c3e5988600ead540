// The global net name prompt of "Insert Global Net Locator": the Enter Text
// dialog with no initial text, so Cancel gives no name and "All" an empty one
// (every global net).
#include "app/attribute_dialogs.h"
#include "app/frame_operation_seams.h"

char* AskGlobalNetName(const char* caption, const char* prompt, std::uint32_t) {
  return AskText(caption, prompt, nullptr);
}
