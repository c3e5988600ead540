// The lines Auto Thermal Break writes for the pads it leaves without
// thermal breaks: the pad by its designator and name, its net and the reason,
// so that a pad with no prongs about it is never left unexplained.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/consoles.h"
#include "draw/display_list.h"
#include "drc/net_names.h"
#include "edit/window_data.h"
#include "pcb/thermal_breaks.h"
#include "pcb/trace_length.h"

namespace {

// A general line (kind 6) with the warning icon, at the pad.
constexpr std::uint32_t kThermalSkipKind = 6;
constexpr std::uint32_t kThermalSkipFlags = kConsoleHasPoint | kConsoleIconWarning;

std::string ThermalPadName(const DisplayItem* pad) {
  std::string designator, pin;
  GetPadNames(pad->entity, &designator, &pin);
  return "\"" + designator + "\" pin \"" + pin + "\"";
}

std::string ThermalSkipReason(const ThermalSkipNote& note) {
  char text[200];
  switch (note.why) {
    case ThermalSkip::JoinedToPad:
      return "joined by copper to " + (note.other ? ThermalPadName(note.other) : std::string("another pad")) +
             ", which has them";
    case ThermalSkip::JoinedToVia:
      return "joined by copper to a via, which has them";
    case ThermalSkip::JoinedBefore:
      return "its copper reaches the plane through a thermal break already there";
    case ThermalSkip::NoPlaneLayer:
      return "no plane of its net is on its layers";
    case ThermalSkip::NotRound:
      return "its pad on the plane's layer is not round";
    case ThermalSkip::NotReached:
      return "the plane does not reach it";
    case ThermalSkip::TooFewProngs:
      if (note.fit < note.needed) {
        std::snprintf(text, sizeof text,
                      "%d prongs are needed and only %d of the %d directions tried keep their clearances and land "
                      "on the plane",
                      note.needed, note.fit, note.tried);
      } else {
        std::snprintf(text, sizeof text,
                      "no %d of the %d directions that keep their clearances and land on the plane are far enough "
                      "apart",
                      note.needed, note.fit);
      }
      return text;
  }
  return "";
}

// The middle of the item's box, halved unsigned as the board's coordinates are.
std::int32_t BoxMiddle(std::int32_t low, std::int32_t high) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>((std::uint64_t{static_cast<std::uint32_t>(low)} + static_cast<std::uint32_t>(high)) / 2));
}

}  // namespace

void LogPadWithoutThermal(const DisplayItem* pad, std::uint32_t net, const ThermalSkipNote& note) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !pad) return;
  const char* netName = GetNetNameFromId(net);
  AddConsoleMessage(static_cast<ConsolePane*>(w->Console), kThermalSkipKind, BoxMiddle(pad->box.xmin, pad->box.xmax),
                    BoxMiddle(pad->box.ymin, pad->box.ymax), 0, kThermalSkipFlags, "No thermal break on %s (net \"%s\"): %s.",
                    ThermalPadName(pad).c_str(), netName ? netName : "", ThermalSkipReason(note).c_str());
}
