// Lays out earlier-generation ".PCB" and ".LL" files byte by byte, for the
// reader's tests, the benchmark and the fuzz seeds. Each section is written
// from the records given; nothing is checked, so a test can also write a
// damaged file by editing the bytes afterwards.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pl2test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void PutName(Bytes& b, const std::string& name, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) b.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

// A polyline point: width index 0-7, layer code 0-15, thermal-break flag.
struct PolyPoint {
  std::uint16_t x, y;
  std::uint8_t width = 0, layer = 1;
  bool thermal = false;
  std::uint8_t Attributes() const {
    return static_cast<std::uint8_t>((width & 7) | (thermal ? 8 : 0) | ((layer & 15) << 4));
  }
};

struct PadEntry {
  std::uint16_t word0 = 0, word1 = 0;
  std::uint8_t attributes = 0;
};
// A via: pad layer code 0-7, size index 0-15, type 0-15 (1 plain through).
inline PadEntry Via(std::uint16_t x, std::uint16_t y, std::uint32_t layerCode, std::uint32_t sizeIndex,
                    std::uint32_t type, bool surfaceMount) {
  PadEntry e;
  e.word0 = static_cast<std::uint16_t>((x & 0x1FFF) | (layerCode << 13));
  e.word1 = static_cast<std::uint16_t>((y & 0x1FFF) | ((sizeIndex >> 1) << 13));
  e.attributes = static_cast<std::uint8_t>((type & 15) | (surfaceMount ? 0x40 : 0) | ((sizeIndex & 1) << 7));
  return e;
}
// A free pad: square, or a line pad whose end the next entry holds.
inline PadEntry FreePad(std::uint16_t x, std::uint16_t y, std::uint32_t layerCode, std::uint32_t sizeIndex,
                        bool square, bool line) {
  PadEntry e = Via(x, y, layerCode, sizeIndex, 0, false);
  e.attributes = static_cast<std::uint8_t>(0x10 | (square ? 0x02 : 0) | (line ? 0x20 : 0) | ((sizeIndex & 1) << 7));
  return e;
}

struct TextEntry {
  std::uint16_t x = 0, y = 0;
  std::uint8_t layer = 0;  // 0-15
  std::string text;
  std::uint8_t sizeIndex = 0, turns = 0;
  bool mirror = false;
};

struct Component {
  std::uint16_t x = 0, y = 0, symbol = 1;
  Bytes record;  // its field record (section 8)
  std::uint8_t placement = 0;
};

struct Symbol {
  std::string name;
  Bytes body;
};

// A field record of the given fields: each a marker 0xFF - index and bytes.
struct Field {
  std::uint8_t index;
  std::string bytes;
};
inline Bytes FieldRecord(const std::vector<Field>& fields) {
  Bytes b;
  for (const Field& f : fields) {
    b.push_back(static_cast<std::uint8_t>(0xFF - f.index));
    b.insert(b.end(), f.bytes.begin(), f.bytes.end());
  }
  return b;
}

// A symbol body: the pad groups (each the count byte k of k + 1 six-byte
// entries), then the attribute records (length byte, 6 bytes, field record).
inline Bytes SymbolBody(const std::vector<std::uint8_t>& padGroups, const std::vector<Bytes>& attributes) {
  Bytes b;
  Put16(b, static_cast<std::uint32_t>(padGroups.size()));
  b.resize(16, 0);
  for (std::uint8_t k : padGroups) {
    b.push_back(k);
    b.resize(b.size() + (k + 1u) * 6u, 0x11);
  }
  for (const Bytes& a : attributes) {
    b.push_back(static_cast<std::uint8_t>(a.size()));
    b.resize(b.size() + 6, 0x22);
    b.insert(b.end(), a.begin(), a.end());
  }
  return b;
}

// A symbol definition's body in the layout the conversion reads: points of
// line groups, items and pads.
struct BodyPoint {
  std::int16_t x, y;
  std::uint8_t width = 0, layer = 0;
};
struct BodyItem {
  std::int16_t x = 0, y = 0;
  std::uint8_t attributes = 0, kind = 0;
  Bytes data;
};
struct BodyPad {
  std::int16_t x = 0, y = 0;
  std::uint8_t layer = 0, attributes = 0, size1 = 0, size2 = 0;
};

inline void PutI16(Bytes& b, std::int32_t v) { Put16(b, static_cast<std::uint16_t>(v)); }

// The head (counts and the pad-table offset), the line groups, the items,
// then the pads.
inline Bytes SymbolBody(const std::vector<std::vector<BodyPoint>>& groups, const std::vector<BodyItem>& items,
                        const std::vector<BodyPad>& pads) {
  Bytes b;
  Put16(b, static_cast<std::uint32_t>(groups.size()));
  Put16(b, static_cast<std::uint32_t>(items.size()));
  Put16(b, static_cast<std::uint32_t>(pads.size()));
  Put16(b, 0);  // the pad table's offset, below
  b.resize(16, 0);
  for (const auto& g : groups) {
    b.push_back(static_cast<std::uint8_t>(g.size() - 1));
    for (const BodyPoint& p : g) {
      PutI16(b, p.x);
      PutI16(b, p.y);
      b.push_back(p.width);
      b.push_back(p.layer);
    }
  }
  for (const BodyItem& i : items) {
    b.push_back(static_cast<std::uint8_t>(i.data.size()));
    PutI16(b, i.x);
    PutI16(b, i.y);
    b.push_back(i.attributes);
    b.push_back(i.kind);
    b.insert(b.end(), i.data.begin(), i.data.end());
  }
  b[6] = static_cast<std::uint8_t>(b.size() & 0xFF);
  b[7] = static_cast<std::uint8_t>(b.size() >> 8);
  for (const BodyPad& p : pads) {
    PutI16(b, p.x);
    PutI16(b, p.y);
    b.push_back(p.layer);
    b.push_back(p.attributes);
    b.push_back(p.size1);
    b.push_back(p.size2);
  }
  return b;
}

// Pad shape codes: 0 round surface, 1 round through, 2 square surface.
inline BodyPad ThroughPad(std::int16_t x, std::int16_t y) { return {x, y, 0, 1, 10, 4}; }
inline BodyPad SurfacePad(std::int16_t x, std::int16_t y, std::uint8_t layer = 0) {
  return {x, y, layer, 0x40 | 0, 10, 0};
}

struct PcbFile {
  std::vector<std::vector<PolyPoint>> polylines;
  std::vector<PadEntry> pads;
  std::vector<TextEntry> texts;
  std::vector<Component> components;
  std::vector<Symbol> symbols;
  std::uint8_t trackCodes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  std::uint8_t viaPads[16] = {};
  std::uint8_t viaHoles[16] = {};
  bool netTable = false;
  Bytes netTableBytes;

  Bytes Write() const {
    Bytes b = {0x1A, 'R', 'V', 'A'};
    Put16(b, static_cast<std::uint32_t>(polylines.size()));
    Put16(b, static_cast<std::uint32_t>(pads.size()));
    Put16(b, static_cast<std::uint32_t>(texts.size()));
    Put16(b, static_cast<std::uint32_t>(components.size()));
    Put16(b, static_cast<std::uint32_t>(symbols.size()));
    Put16(b, netTable ? 1 : 0);
    for (const auto& p : polylines) b.push_back(static_cast<std::uint8_t>(p.size()));
    for (const PadEntry& e : pads) {
      Put16(b, e.word0);
      Put16(b, e.word1);
      b.push_back(e.attributes);
    }
    for (const TextEntry& t : texts) {
      Put16(b, static_cast<std::uint32_t>((t.x & 0x1FFF) | ((t.layer >> 1) << 13)));
      Put16(b, static_cast<std::uint32_t>((t.y & 0x1FFF) | ((t.layer & 1) << 15)));
      b.push_back(static_cast<std::uint8_t>(t.text.size()));
      b.push_back(static_cast<std::uint8_t>((t.sizeIndex & 7) | ((t.turns & 3) << 3) | (t.mirror ? 0x20 : 0)));
    }
    for (const Component& c : components) {
      Put16(b, c.x);
      Put16(b, c.y);
      Put16(b, c.symbol);
      b.push_back(static_cast<std::uint8_t>(c.record.size()));
      b.push_back(c.placement);
    }
    for (const auto& p : polylines)
      for (const PolyPoint& q : p) {
        Put16(b, q.x);
        Put16(b, q.y);
        b.push_back(q.Attributes());
      }
    for (const TextEntry& t : texts) b.insert(b.end(), t.text.begin(), t.text.end());
    b.resize(b.size() + components.size(), 0x5A);  // the bytes the reader steps over
    for (const Component& c : components) b.insert(b.end(), c.record.begin(), c.record.end());
    for (const Symbol& s : symbols) {
      PutName(b, s.name, 12);
      Put16(b, static_cast<std::uint32_t>(s.body.size()));
      b.insert(b.end(), s.body.begin(), s.body.end());
    }
    b.insert(b.end(), trackCodes, trackCodes + 8);
    b.insert(b.end(), viaPads, viaPads + 16);
    b.insert(b.end(), viaHoles, viaHoles + 16);
    if (netTable) b.insert(b.end(), netTableBytes.begin(), netTableBytes.end());
    return b;
  }
};

// A ".LL" library: the magic, the count at 4, the directory from 8 and the
// bodies after it, each entry naming its body's first and last byte.
inline Bytes WriteLibrary(const std::vector<Symbol>& symbols) {
  Bytes b = {0x1A, 'O', 'R', 'V'};
  Put16(b, static_cast<std::uint32_t>(symbols.size()));
  Put16(b, 0);
  std::size_t at = 8 + 16 * symbols.size();
  for (const Symbol& s : symbols) {
    PutName(b, s.name, 12);
    Put16(b, static_cast<std::uint32_t>(at));
    Put16(b, static_cast<std::uint32_t>(at + s.body.size() - 1));
    at += s.body.size();
  }
  for (const Symbol& s : symbols) b.insert(b.end(), s.body.begin(), s.body.end());
  return b;
}

// A definition of one outline and four round through pads, its four pins
// named 1 to 4: no question is asked about through pads alone.
inline Bytes ThroughPadDefinition(int n) {
  Bytes b;
  Put16(b, 1);  // line groups
  Put16(b, 4);  // items
  Put16(b, 4);  // pads
  Put16(b, 0);  // the pad table, set below
  b.resize(16, 0);
  b.push_back(4);
  const int size = 20 + n % 10;
  const std::int16_t corners[5][2] = {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}, {-20, -10}};
  for (const auto& c : corners) {
    Put16(b, static_cast<std::uint16_t>(c[0] * size / 20));
    Put16(b, static_cast<std::uint16_t>(c[1]));
    b.push_back(1);
    b.push_back(0);
  }
  for (int pin = 1; pin <= 4; ++pin) {
    const std::string name = std::to_string(pin);
    std::string position(4, '\0');
    position[0] = static_cast<char>(pin * 10);
    const Bytes record = FieldRecord(
        {{0, name}, {1, ""}, {2, position}, {3, "\x01"}, {4, "\x01"}, {5, std::string(1, static_cast<char>(pin))}});
    b.push_back(static_cast<std::uint8_t>(record.size()));
    Put16(b, static_cast<std::uint32_t>(pin * 10));
    Put16(b, 0);
    b.push_back(0);
    b.push_back(15);
    b.insert(b.end(), record.begin(), record.end());
  }
  b[6] = static_cast<std::uint8_t>(b.size() & 0xFF);
  b[7] = static_cast<std::uint8_t>(b.size() >> 8);
  for (int pad = 1; pad <= 4; ++pad) {
    Put16(b, static_cast<std::uint32_t>(pad * 10));
    Put16(b, 0);
    b.push_back(0);
    b.push_back(1);  // round, through
    b.push_back(4);
    b.push_back(2);
  }
  return b;
}

// A board of 250 symbol definitions, 2,000 components and 1,000 nets of 8
// nodes (every pin of the board on one net), as large as the generation's
// component table allows, the same every time.
inline PcbFile GeneratedBoard() {
  std::mt19937 random(5);
  PcbFile file;
  for (int n = 0; n < 250; ++n) file.symbols.push_back({"SYM" + std::to_string(n), ThroughPadDefinition(n)});
  const std::string placing("\x00\x00\x00\x00\x00\x01\x00", 7);
  for (int i = 0; i < 2000; ++i) {
    Component c;
    c.x = static_cast<std::uint16_t>(100 + (i % 50) * 140);
    c.y = static_cast<std::uint16_t>(100 + (i / 50) * 140);
    c.symbol = static_cast<std::uint16_t>(1 + random() % 250);
    c.placement = static_cast<std::uint8_t>(random() % 8);
    c.record = FieldRecord({{0, "U" + std::to_string(i + 1)}, {1, placing}, {2, "V" + std::to_string(i % 97)}});
    file.components.push_back(c);
  }
  Bytes table;
  Put16(table, 1000);
  table.resize(table.size() + 10, 0);
  for (int n = 0; n < 1000; ++n) {
    std::string name = "N" + std::to_string(n);
    name.resize(16, ' ');
    table.insert(table.end(), name.begin(), name.end());
    table.push_back(0);
    Put16(table, 8);
    table.resize(table.size() + 4, 0);
    table.push_back(0);
  }
  for (int n = 0; n < 1000; ++n)
    for (int k = 0; k < 8; ++k) {
      const int pin = n * 8 + k;
      Put16(table, static_cast<std::uint32_t>(pin / 4 + 1));
      Put16(table, static_cast<std::uint32_t>(pin % 4 + 1));
      table.push_back(0);
    }
  file.netTable = true;
  file.netTableBytes = table;
  return file;
}

}  // namespace pl2test
