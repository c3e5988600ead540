// A large schematic for the net-building test and benchmark: pages of
// packaged four-pin symbols on a grid, joined by wires (straight, bent,
// T-joined, and crossing without contact), named by net-name labels on wires
// and on pins, a bus per page whose members are named D0, D1, ... and which an
// IO port sends to the other pages, and named IO ports at the right edge
// joining pages in pairs (and one, "CLK", joining all). Unconnected pins are
// left here and there. It passes every check of the net check run.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Tower;

namespace netbench {

struct Shape {
  int pages = 20;    // even: the right-edge ports join pages in pairs
  int columns = 25;  // symbols per row
  int rows = 10;     // even: each bus name enters the bus twice
};
// 20 pages of 253 symbols: about 20,000 pins and 15,000 wires.
constexpr Shape kBenchShape{};

// What a made schematic holds, counted as it was made.
struct Counts {
  int pins = 0, wires = 0, buses = 0, labels = 0, ports = 0;
};
// A new top-level Schematic (the store started) with its pages, symbols,
// packages, wires, buses, labels and ports. The caller deletes and releases it.
Tower* MakeNetBenchSchematic(const Shape& shape, Counts* counts = nullptr);

}  // namespace netbench
