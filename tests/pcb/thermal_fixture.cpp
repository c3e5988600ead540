/*
 * Builds small boards for the thermal break tests, runs the command on them and reads back what it
 * left. The builders insert entities under the design and put them on the display list, with net
 * and node in the first two id slots of tracks and vias. Run then answers the dialog through a
 * hook while the command is working, and the readers collect breaks, info boxes and log lines into
 * plain values for comparison. SetUp lends the window a size table and a console pane, which
 * TearDown takes back before the base fixture ends.
 */
#include "tests/pcb/thermal_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drc/drc_rules.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "pcb/pcb_command_seams.h"
#include "tests/legacy/console_lines.h"

namespace thermaltest {

// Coordinates are compared exactly, with no tolerance, so an expected end point has to be rounded
// the same way as the stored one; End does that cast.
bool operator==(const Break& a, const Break& b) {
  return a.layer == b.layer && a.from.x == b.from.x && a.from.y == b.from.y && a.to.x == b.to.x && a.to.y == b.to.y &&
         a.net == b.net && a.node == b.node && a.automatic == b.automatic && a.halfWidth == b.halfWidth &&
         a.sizeIndex == b.sizeIndex;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Break.
// The layer is cast to int because a std::uint8_t would print as a character.
void PrintTo(const Break& b, std::ostream* out) {
  *out << "{layer " << int(b.layer) << " (" << b.from.x << "," << b.from.y << ")->(" << b.to.x << "," << b.to.y
       << ") net " << b.net << " node " << b.node << (b.automatic ? " auto" : "") << " w " << b.halfWidth << " #"
       << b.sizeIndex << "}";
}

void ThermalTest::SetUp() {
  RatsnestTest::SetUp();
  // The window holds the raw pointer from here on, and TearDown has to free it.
  window->sizeTable = NewSizeTable().release();
  // Line sizes are kept halved: "Thin" 8 thou (index 0) and 10 thou (index 1).
  SizeEntry thin{};
  thin.unit = 0;
  thin.value1 = 4 * T;
  SetSizeEntryName(thin, "Thin");
  SizeEntry ten{};
  ten.unit = 0;
  ten.value1 = 5 * T;
  (*window->sizeTable)[SizeKind_Lines].entries = {thin, ten};
  CreateDefaultDRCRules(design);
  pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
  // The pane is a member of the fixture, so the window must let go of it before the fixture is
  // destroyed.
  window->Console = &pane;
}

void ThermalTest::TearDown() {
  // The console is detached before its lines are released, so the window never points at a pane
  // whose tower is gone.
  window->Console = nullptr;
  ReleaseTower(&pane.lines);
  window->sizeTable = FreeSizeTable(window->sizeTable);
  RatsnestTest::TearDown();
}

Tower* ThermalTest::Pad(std::uint32_t net, std::uint32_t node, std::int32_t x, std::int32_t y, std::int32_t radius) {
  // A reference into the map: a radius not seen before gives a null slot, which the next line
  // fills. Later pads of that radius share the one definition.
  Tower*& definition = definitions[radius];
  if (!definition) definition = Own(GenerateRoundPadDefinition(design, {{0, 0}}, radius));
  return Place(definition, x, y, {{net, node}});
}

Tower* ThermalTest::Part(const char* designator, std::int32_t x, std::int32_t y, const std::vector<ratstest::Pin>& pins,
                         std::int32_t radius) {
  Tower* definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
  Tower* stack = Own(GenerateRoundPadStack(definition, radius));
  // Plated through: the drill joins the pad's copper on every layer.
  Add(stack, Type_Hole, displaytest::Hole(0, 0, radius / 2, radius / 2, kHolePlated));
  SetPadLabel(Own(GeneratePad(definition, stack, 1, {0, 0})), "1");
  // At the default radius of 30 thou, centres 100 thou apart leave 40 thou between the two pads'
  // copper.
  SetPadLabel(Own(GeneratePad(definition, stack, 2, {100 * T, 0})), "2");
  return Designated(Place(definition, x, y, pins, false), designator);
}

Tower* ThermalTest::FlatPart(const char* designator, std::int32_t x, std::int32_t y, ratstest::Pin pin, bool surface) {
  Tower* definition = Definition({{0, 0}}, surface);
  Tower* pad = GetChildTower(definition, Type_PadStackInstanceHier);
  if (FindNextEntity(pad)) SetPadLabel(pad, "1");
  ReleaseTower(&pad);
  return Designated(Place(definition, x, y, {pin}, false), designator);
}

Tower* ThermalTest::Designated(Tower* instance, const char* designator) {
  Tower* group = Own(InsertEmptyEntity(instance, Type_Designator));
  // The length counts the terminating zero, so "U1" is stored as three bytes.
  Own(InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString, designator));
  Put(instance);
  return instance;
}

Tower* ThermalTest::Plane(std::uint8_t layer, const pl3::Box& box, std::uint32_t net) {
  Tower* plane = Own(GeneratePlane(design, layer, box, net));
  Put(plane);
  return plane;
}

Tower* ThermalTest::PlaneAbout(std::uint8_t layer, std::int32_t half, std::uint32_t net) {
  // With a half of 400 thou the box runs from 600 to 1400 thou on both axes.
  return Plane(layer, {C - half, C - half, C + half, C + half}, net);
}

Tower* ThermalTest::TrackOf(std::uint8_t layer, pl3::Point from, pl3::Point to, std::int32_t halfWidth,
                            std::uint32_t net, std::uint32_t node) {
  pl3::TrackLayout t = MakeTrackRecord(layer, from, to, halfWidth);
  t.head.netIds[0] = net;
  t.head.netIds[1] = node;
  Tower* track = Add(design, Type_Track, t);
  Put(track);
  return track;
}

Tower* ThermalTest::ViaOf(pl3::Point at, std::int32_t land, std::uint32_t net, std::uint32_t node) {
  HolePayload via = displaytest::Hole(at.x, at.y, land / 2, land, kHolePlated | kHoleVia);
  via.hole.head.netIds[0] = net;
  via.hole.head.netIds[1] = node;
  Tower* t = Add(design, Type_Hole, via);
  Put(t);
  return t;
}

// The hook is registered before the command starts, since the dialog opens inside that call. A
// hook passed in has to end the dialog itself; Run is pressed only when none is given. The flag is
// cleared first so that it speaks for this run alone.
void ThermalTest::Run(pl3::DialogHook hook) {
  dialogShown = false;
  pl3::SetDialogHook(kAutoThermalDialogId, [&, hook](HWND d) {
    dialogShown = true;
    if (hook) {
      hook(d);
    } else {
      pl3::ClickDialogButton(d, kRun);
    }
  });
  AutoThermalBreak(nullptr, design);
}

// A reference into the design's own record, so a test can assign to it before Run and read it
// afterwards.
ThermalSettings& ThermalTest::Settings() { return *GetThermalSettingsRecord(design); }

std::vector<Break> ThermalTest::Breaks() {
  std::vector<Break> out;
  Tower* all = GetChildTower(design, Type_ThermalBreak);
  while (Entity* e = all ? FindNextEntity(all) : nullptr) {
    const auto* t = reinterpret_cast<const pl3::TrackLayout*>(PayloadOfAtLeast(e, sizeof(pl3::TrackLayout)));
    if (!t) continue;
    // Whether a break is automatic comes from the entity's flags, not from its payload, and the
    // track's width field is already the half width.
    out.push_back({t->head.layer, {t->x1, t->y1}, {t->x2, t->y2}, t->head.netIds[0], t->head.netIds[1],
                   (e->flags & kEntityAutoThermal) != 0, t->width, t->head.sizeIndex});
  }
  ReleaseTower(&all);
  // Sorting makes the result independent of the order of storage. Net, node and width take no
  // part, so breaks with identical ends have no fixed order between them.
  std::sort(out.begin(), out.end(), [](const Break& a, const Break& b) {
    return std::tie(a.layer, a.from.x, a.from.y, a.to.x, a.to.y) < std::tie(b.layer, b.from.x, b.from.y, b.to.x, b.to.y);
  });
  return out;
}

std::vector<std::string> ThermalTest::InfoBoxes() {
  std::vector<std::string> texts;
  Tower* all = GetChildTower(design, Type_InfoBoxHier);
  while (all && FindNextEntity(all)) texts.push_back(InfoBoxText(all));
  ReleaseTower(&all);
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> ThermalTest::LogLines() {
  std::vector<std::string> out;
  // Unlike the breaks and info boxes, the lines are not sorted, because their order is part of
  // what a test checks.
  for (const pl2test::LogLine& line : pl2test::ReadConsoleLines(pane)) out.push_back(line.text);
  return out;
}

std::vector<std::string> ControlTexts(HWND dialog, int id, UINT count, UINT get, UINT length) {
  std::vector<std::string> out;
  HWND control = GetDlgItem(dialog, id);
  const auto n = static_cast<int>(SendMessageA(control, count, 0, 0));
  for (int i = 0; i < n; ++i) {
    // The string is sized without the terminator; the control writes that zero onto the one
    // std::string already keeps past its last character.
    std::string text(static_cast<std::size_t>(SendMessageA(control, length, static_cast<WPARAM>(i), 0)), '\0');
    SendMessageA(control, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    out.push_back(text);
  }
  return out;
}

pl3::Point End(std::int32_t x, std::int32_t y, std::int32_t length, int k) {
  // One k is 15 degrees. The casts drop the fraction of the whole sum, not of the offset:
  // End(1000, 1000, 1000, 9) gives 292.89 and 1707.1, so (292, 1707). The sums are expected not to
  // be negative.
  const double a = k * M_PI / 12;
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<double>(x) + length * std::cos(a))),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<double>(y) + length * std::sin(a)))};
}

}  // namespace thermaltest
