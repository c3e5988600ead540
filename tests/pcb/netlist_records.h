// Builders of a board's netlist records and of placed symbols with named
// pads, for the tests of the imported netlist and of net highlighting.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "geometry/types.h"

struct Tower;

namespace netlisttest {

// The Net Hier Group (130) of the design, made when missing; a new Tower.
Tower* NetHierGroup(const Tower* design);
// A Net (119) with its name and, when netId is non-zero, its Net Info
// {netId, flags}; a new Tower.
Tower* AddNet(const Tower* design, const char* name, std::uint32_t netId, std::uint32_t flags = 0);
// A Sub Net Hier (269) of the net: its Xref (270) node id unless node is 0,
// and its imported connection (254 with 244 and 255) unless designator is
// null; a pin null leaves the pad name out. A new Tower.
Tower* AddSubNet(const Tower* net, std::uint32_t node, const char* designator, const char* pin);
// An Imported Symbol (243) of the designator with one 254/255 per pin and,
// when definitionRef is non-zero, a mapping (283) to it; a new Tower.
Tower* AddImportedSymbol(const Tower* design, const char* designator, std::initializer_list<const char*> pins,
                         std::uint32_t definitionRef);

// A Symbol Definition (105) whose pads (141 with a 116) carry the names in
// order (a null name leaves its pad unlabelled), their Xrefs 1, 2, ...; a new
// Tower.
Tower* AddDefinition(const Tower* design, std::initializer_list<const char*> padNames);
// A Symbol Definition (105) of one surface pad (Xref 1, named "1") at its
// origin, whose stack draws a top-layer copper bar `size` long and a quarter
// of that in half width; a new Tower.
Tower* AddOnePadDefinition(const Tower* design, std::int32_t size);
// A placed symbol of the definition at (x, y) whose pad (Xref 1) is node
// `node` of net `net`, without designator; a new Tower.
Tower* PlacePadAt(const Tower* design, const Tower* definition, pl3::Point at, std::uint32_t net, std::uint32_t node);
// A Symbol Instance (106) of the definition with its placed pads (117) and
// designator (none when null); a new Tower. Needs the active window's design.
Tower* PlaceInstance(const Tower* design, const Tower* definition, const char* designator);
// The node references of the design's Symbol Definitions, newest first.
std::vector<std::uint32_t> DefinitionRefs(const Tower* design);
// The {net id, node id} of each placed pad of the instance, by Xref.
std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> PadNets(const Tower* instance);
// Sets every placed pad of the instance to {net, node}.
void SetPadNets(const Tower* instance, std::uint32_t net, std::uint32_t node);

}  // namespace netlisttest
