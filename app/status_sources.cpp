// The status bar's sources as the program fills them at start-up: the
// engine's (the selection, the symbols, the text, measurement and arc in
// hand), the corner radius of the frame's settings and the net-editing
// tool's text of the board editor.
#include "app/application_globals.h"
#include "app/command_seams.h"
#include "app/small_dialogs.h"
#include "edit/status_bar.h"
#include "edit/status_sources.h"

namespace {

constexpr std::uint32_t kMillimetreUnit = 2;

// The radius Radius Corner uses, in the unit the setting names.
int ReadCornerRadius(double* radius, int* metric) {
  if (!radius || !metric) return 0;
  *radius = CornerRadiusInUnit(CornerRadius(), CornerRadiusUnit());
  *metric = CornerRadiusUnit() == kMillimetreUnit ? 1 : 0;
  return 1;
}

}  // namespace

void RegisterProgramStatusSources() {
  RegisterEngineStatusSources();
  StatusSources.readCornerRadius = &ReadCornerRadius;
  StatusSources.netEditText = &NetEditStatusText;
}
