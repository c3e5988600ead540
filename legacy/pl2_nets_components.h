// The netlist and the components of an earlier-generation board: the net
// table and the component entries become one Net Hier Group (130) with an
// Imported Symbol per designated component and a Net per net, and every
// component is placed as the import mode asks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "legacy/pl2_reader.h"

// A node of a net as read: the component (from 1) and pin (from 1) numbers,
// the component's designator and the pin's pad name, each cut to its field.
constexpr std::size_t kPl2NodeDesignatorLength = 63;
constexpr std::size_t kPl2NodePadNameLength = 51;
struct Pl2NetNode {
  std::uint16_t component = 0;
  std::uint16_t pin = 0;
  std::string designator;
  std::string padName;
};
constexpr std::size_t kPl2NetNameLength = 16;
struct Pl2Net {
  std::string name;
  std::uint8_t flags = 0;  // bit 7 plane net, bits 4-6 its plane layer code
  std::vector<Pl2NetNode> nodes;
};

// Reads the net table (nothing when the header's flag is clear): the nets
// with their nodes' numbers, and the plane-layer flags of the plane nets.
// A table cut short keeps the nets read whole before the cut.
std::vector<Pl2Net> ReadPl2NetTable(Pl2ImportContext* context);

// Nets, components and their placement by mode (4012 generated symbols,
// 2411 ghost symbols, 2014 flags of kind 6), into the design of the active
// window; sets the window's net-editing flag.
void ConvertPl2NetsAndComponents(Pl2ImportContext* context, std::uint32_t mode);
