// How the simulator's output reaches the "Spice Console" pane; on its own so
// that tests of the binding can take the text themselves.
#include "app/pane_clients.h"
#include "platform/user.h"
#include "schematic/spice_console.h"
#include "schematic/spice_window_seams.h"

namespace {
constexpr std::uint32_t kSpiceConsolePane = 8;
}  // namespace

void AppendSpiceConsoleText(const char* text) {
  HWND console = PaneClientWindow(kSpiceConsolePane);
  if (console && text) SendMessageA(console, kSpiceConsoleAddText, 0, reinterpret_cast<LPARAM>(text));
}
