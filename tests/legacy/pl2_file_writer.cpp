// Writes an earlier-generation ".PCB" board for the real-screen check of its
// import: a frame of thick top-layer tracks 4 by 2 inches, one via at each
// corner, two components of one definition on a two-net table. With "mixed"
// a third component's definition has an outline, one through pad and two
// surface pads: its import with generated symbols asks how to take it. With
// "big" it writes a board as large as the generation holds instead: 250
// definitions, 2,000 components on 1,000 nets, and POLYLINES polylines of
// 250 points each on the top layer (by default 4,000: a million tracks).
//   usage: legacy_pl2_file_writer PATH [mixed | big [POLYLINES]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/legacy/pl2_writer.h"

namespace {

int WriteFile(const char* path, const pl2test::Bytes& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
  return std::fclose(f) == 0 ? 0 : 1;
}

// The generated board with `polylines` zigzags of 250 points across it, a
// row of them to every two file units.
int WriteBigBoard(const char* path, int polylines) {
  pl2test::PcbFile file = pl2test::GeneratedBoard();
  for (int n = 0; n < polylines; ++n) {
    std::vector<pl2test::PolyPoint> line;
    const auto y = static_cast<std::uint16_t>(100 + (n % 3500) * 2);
    const auto x0 = static_cast<std::uint16_t>(100 + (n / 3500) * 20);
    for (int i = 0; i < 250; ++i)
      line.push_back({static_cast<std::uint16_t>(x0 + i * 30), static_cast<std::uint16_t>(y + (i & 1)), 1, 1});
    file.polylines.push_back(line);
  }
  return WriteFile(path, file.Write());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && argc <= 4 && std::string(argv[2]) == "big") {
    const int polylines = argc == 4 ? std::atoi(argv[3]) : 4000;
    if (polylines < 0 || polylines > 32767) return 2;
    return WriteBigBoard(argv[1], polylines);
  }
  const bool mixed = argc == 3 && std::string(argv[2]) == "mixed";
  if (argc != 2 && !mixed) {
    std::fprintf(stderr, "usage: legacy_pl2_file_writer PATH [mixed | big [POLYLINES]]\n");
    return 2;
  }
  using namespace pl2test;
  PcbFile file;
  const std::uint16_t l = 480, b = 480, r = 480 + 4 * 480, t = 480 + 2 * 480;
  for (int i = 0; i < 8; ++i) file.trackCodes[i] = static_cast<std::uint8_t>(4 + 4 * i);
  file.polylines = {{{l, b, 7, 1}, {r, b, 7, 1}, {r, t, 7, 1}, {l, t, 7, 1}, {l, b, 7, 1}}};
  for (int i = 0; i < 16; ++i) {
    file.viaPads[i] = 30;
    file.viaHoles[i] = 10;
  }
  file.pads = {Via(l, b, 0, 1, 1, false), Via(r, b, 0, 1, 1, false), Via(r, t, 0, 1, 1, false),
               Via(l, t, 0, 1, 1, false)};
  const Bytes body = SymbolBody({}, {FieldRecord({{0, "1"}}), FieldRecord({{0, "2"}})});
  file.symbols = {{"RES", body}};
  const std::string placing("\x00\x00\x00\x00\x00\x01\x00", 7);
  Component r1;
  r1.x = l + 480;
  r1.y = b + 480;
  r1.record = FieldRecord({{0, "R1"}, {1, placing}, {2, "10K"}});
  Component r2 = r1;
  r2.x = l + 3 * 480;
  r2.record = FieldRecord({{0, "R2"}, {1, placing}, {2, "22K"}});
  file.components = {r1, r2};
  if (mixed) {
    const std::vector<BodyPoint> outline = {{-20, -20, 2, 0}, {100, -20, 2, 0}, {100, 20, 2, 0}, {-20, 20, 2, 0},
                                            {-20, -20, 2, 0}};
    file.symbols.push_back(
        {"MIX", SymbolBody({outline}, {}, {ThroughPad(0, 0), SurfacePad(40, 0), SurfacePad(80, 0)})});
    Component u1;
    u1.x = l + 2 * 480;
    u1.y = t - 480;
    u1.symbol = 2;
    u1.record = FieldRecord({{0, "U1"}, {1, placing}, {2, "MIX"}});
    file.components.push_back(u1);
  }
  Bytes table;
  Put16(table, 1);
  table.resize(table.size() + 10, 0);
  std::string name = "GND";
  name.resize(16, ' ');
  table.insert(table.end(), name.begin(), name.end());
  table.push_back(0);
  Put16(table, 2);
  table.resize(table.size() + 5, 0);
  for (std::uint16_t c : {1, 2}) {
    Put16(table, c);
    Put16(table, 1);
    table.push_back(0);
  }
  file.netTable = true;
  file.netTableBytes = table;
  return WriteFile(argv[1], file.Write());
}
