// A PCB window with a netlist, a log pane and placed symbols built by hand
// (definitions with pad stacks whose copper is a round land, pads with
// names, instances with designators and pin nets), for the board, netlist
// and per-net checks. Report lines are caught by tests/drc/report_line_fake.h.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "drc/drc_bins.h"
#include "objects/designators.h"
#include "objects/info_boxes.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "tests/drc/drc_fixture.h"
#include "tests/drc/report_line_fake.h"

namespace drctest {

// The progress dialog the checks report to: the fake only records it.
inline HWND const kDialog = reinterpret_cast<HWND>(0x5150);

// One pad of a definition: its name (null: none), centre, land radius and
// the layers of its stack (copper layers get the land, 34 to 36 are masks).
struct PadSpec {
  const char* name;
  std::int32_t x, y;
  std::int32_t radius;
  std::vector<std::uint8_t> layers;
};

// A console line as the pane stored it.
struct LogLine {
  std::string text;
  std::uint32_t kind = 0;
  std::uint32_t flags = 0;
  pl3::Point at{};
  int attached = 0;  // entities attached
};

class BoardTest : public NetlistTest {
 protected:
  void SetUp() override {
    NetlistTest::SetUp();
    ReportLines.clear();
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    window->Console = &pane;
  }
  void TearDown() override {
    FreeDRCBins();
    window->Console = nullptr;
    ReleaseTower(&pane.lines);
    NetlistTest::TearDown();
  }

  static std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }
  static pl3::Transform Shift(std::int32_t tx, std::int32_t ty) {
    pl3::Transform t = pl3::kIdentityTransform;
    t.tx = tx;
    t.ty = ty;
    return t;
  }

  // A symbol definition with the pads (Xrefs 1, 2, ... in order); surface
  // mount sets bit 0 of every pad stack's info; option bit 0 of the
  // definition when `mechanical`.
  Tower* Definition(const std::vector<PadSpec>& pads, bool surfaceMount = false, bool mechanical = false) {
    Tower* definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    if (mechanical) Add(definition, Type_SymbolOptions, std::uint32_t{1});
    const std::int32_t definitionOrigin[3] = {0, 0, 0};
    Add(definition, Type_Origin, definitionOrigin);
    std::uint32_t xref = 0;
    for (const PadSpec& spec : pads) {
      Tower* stack = AddPadStackDefinition(definition, surfaceMount ? 1 : 0,
                                           pl3::Box{-spec.radius, -spec.radius, spec.radius, spec.radius});
      for (std::uint8_t layer : spec.layers)
        Add(AddPadStackLayer(stack, layer), Type_Circle, Circle(layer, 0, 0, spec.radius));
      Tower* pad = AddPad(definition, ++xref, stack, Shift(spec.x, spec.y));
      if (spec.name) SetPadLabel(pad, spec.name);
    }
    return definition;
  }

  // A placed symbol of the definition at (tx, ty) with its designator (null:
  // no Designator record) and one pin per pad, with the {net, node} pairs
  // given in pad order (missing ones 0).
  Tower* Place(const Tower* definition, const char* designator, std::int32_t tx, std::int32_t ty,
               const std::vector<std::pair<std::uint32_t, std::uint32_t>>& nets = {}, bool put = true) {
    Tower* instance = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    const std::uint32_t info[2] = {0, RefOf(definition)};
    Add(instance, Type_SymbolInstanceInfo, info);
    Add(instance, Type_Transform, Shift(tx, ty));
    if (designator) {
      Tower* group = Own(InsertEmptyEntity(instance, Type_Designator));
      AddText(group, Type_DesignatorString, designator);
    }
    Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
    std::uint32_t count = 0;
    while (pads && FindNextEntity(pads)) ++count;
    ReleaseTower(&pads);
    for (std::uint32_t k = 0; k < count; ++k) {
      PadStackInstanceInfo pin{};
      pin.xref = k + 1;
      if (k < nets.size()) {
        pin.netIds[0] = nets[k].first;
        pin.netIds[1] = nets[k].second;
      }
      Add(instance, Type_PadStackInstanceInfo, pin);
    }
    if (put) Put(instance);
    return instance;
  }

  // The Imported Symbol of the netlist with its designator.
  Tower* ImportSymbol(const char* designator) {
    Tower* symbol = Own(InsertEmptyEntity(Group(), Type_ImportedSymbol));
    AddText(symbol, Type_ImportedDesignator, designator);
    return symbol;
  }
  // Gives node `node` of the net the pin designator.padName.
  void NamePin(const Tower* net, std::uint32_t node, const char* designator, const char* padName) {
    Tower* hiers = GetChildTower(net, Type_SubNetHier);
    while (hiers && FindNextEntity(hiers)) {
      const std::uint8_t* xref = ChildPayloadOfAtLeast(hiers, Type_Xref, 4);
      if (!xref || ReadU32(xref, 0) != node) continue;
      Tower* pin = Own(InsertEmptyEntity(hiers, Type_ImportedNetNodeHier));
      AddText(pin, Type_ImportedDesignator, designator);
      AddText(pin, Type_ImportedPadName, padName);
    }
    ReleaseTower(&hiers);
  }

  void BuildIndex() {
    FreeDRCBins();
    ClearDRCBins();
    BuildDRCBins(List(), &window->layerTable);
  }

  std::vector<LogLine> Log() {
    std::vector<LogLine> out;
    Tower* lines = GetChildTower(pane.lines, Type_ConsoleLine);
    while (lines && FindNextEntity(lines)) {
      LogLine line;
      const auto* text = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineText, 1));
      line.text = text ? text : "";
      if (const std::uint8_t* p = ChildPayloadOfAtLeast(lines, Type_ConsoleLineKind, 4)) line.kind = ReadU32(p, 0);
      if (const std::uint8_t* p = ChildPayloadOfAtLeast(lines, Type_ConsoleLineFlags, 4)) line.flags = ReadU32(p, 0);
      if (const std::uint8_t* p = ChildPayloadOfAtLeast(lines, Type_ConsoleLinePoint, 8))
        line.at = {ReadI32(p, 0), ReadI32(p, 4)};
      Tower* refs = GetChildTower(lines, Type_ConsoleLineReference);
      while (refs && FindNextEntity(refs)) ++line.attached;
      ReleaseTower(&refs);
      out.insert(out.begin(), line);
    }
    ReleaseTower(&lines);
    return out;  // oldest first
  }
  std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    for (const LogLine& line : Log()) texts.push_back(line.text);
    return texts;
  }

  // The design's info boxes: text and points.
  struct Marker {
    std::string text;
    std::uint32_t kind;
    std::vector<pl3::Point> points;
  };
  std::vector<Marker> Markers() {
    std::vector<Marker> out;
    Tower* hiers = GetChildTower(design, Type_InfoBoxHier);
    while (hiers && FindNextEntity(hiers)) {
      Marker m{InfoBoxText(hiers), InfoBoxKind(hiers), {}};
      pl3::Point points[8];
      const std::uint32_t n = GetInfoBoxPoints(hiers, points, 8);
      m.points.assign(points, points + n);
      out.insert(out.begin(), m);
    }
    ReleaseTower(&hiers);
    return out;
  }

  ConsolePane pane{};
};

}  // namespace drctest
