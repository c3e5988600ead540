// A PCB window over a small design with a console pane and a size table, for
// the tests of generated symbols, their placement and unique designators;
// and a writer of symbol-definition bodies in the layout the conversion reads.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "edit/window_data.h"
#include "legacy/pl2_reader.h"
#include "legacy/pl2_symbols.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/legacy/pl2_writer.h"

namespace pl2symboltest {

constexpr std::int32_t kOriginX = 100000000, kOriginY = 900000000;
constexpr std::int32_t C = kPl2SymbolCentre;

// ---- Bodies ---------------------------------------------------------------------------------

struct BodyPoint {
  std::int16_t x, y;
  std::uint8_t width = 0, layer = 0;
};
struct BodyItem {
  std::int16_t x = 0, y = 0;
  std::uint8_t attributes = 0, kind = 0;
  pl2test::Bytes data;
};
struct BodyPad {
  std::int16_t x = 0, y = 0;
  std::uint8_t layer = 0, attributes = 0, size1 = 0, size2 = 0;
};

inline void PutI16(pl2test::Bytes& b, std::int32_t v) { pl2test::Put16(b, static_cast<std::uint16_t>(v)); }

// The head (counts and the pad-table offset), the line groups, the items,
// then the pads.
inline pl2test::Bytes SymbolBody(const std::vector<std::vector<BodyPoint>>& groups, const std::vector<BodyItem>& items,
                                 const std::vector<BodyPad>& pads) {
  pl2test::Bytes b;
  pl2test::Put16(b, static_cast<std::uint32_t>(groups.size()));
  pl2test::Put16(b, static_cast<std::uint32_t>(items.size()));
  pl2test::Put16(b, static_cast<std::uint32_t>(pads.size()));
  pl2test::Put16(b, 0);  // the pad table's offset, below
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

// A pin (kind 15): name, label, position and number (from 1) as its field record.
inline BodyItem Pin(const std::string& name, const std::string& label, std::int16_t px, std::int16_t py,
                    std::uint8_t number) {
  std::string position(4, '\0');
  position[0] = static_cast<char>(px & 0xFF);
  position[1] = static_cast<char>((px >> 8) & 0xFF);
  position[2] = static_cast<char>(py & 0xFF);
  position[3] = static_cast<char>((py >> 8) & 0xFF);
  BodyItem item;
  item.kind = 15;
  item.data = pl2test::FieldRecord({{0, name}, {1, label}, {2, position}, {5, std::string(1, static_cast<char>(number))}});
  return item;
}
inline BodyItem Text(const std::string& text, std::uint8_t kind, std::int16_t x = 0, std::int16_t y = 0) {
  BodyItem item;
  item.x = x;
  item.y = y;
  item.kind = kind;
  item.data.assign(text.begin(), text.end());
  return item;
}

// Pad shape codes: 0 round surface, 1 round through, 2 square surface.
inline BodyPad ThroughPad(std::int16_t x, std::int16_t y) { return {x, y, 0, 1, 10, 4}; }
inline BodyPad SurfacePad(std::int16_t x, std::int16_t y, std::uint8_t layer = 0) {
  return {x, y, layer, 0x40 | 0, 10, 0};
}

// ---- The window -----------------------------------------------------------------------------

struct Stored {
  std::vector<std::uint8_t> payload;
  template <typename T>
  T as() const {
    T value{};
    std::memcpy(&value, payload.data(), std::min(sizeof value, payload.size()));
    return value;
  }
};

struct LogLine {
  std::uint32_t kind;
  std::string text;
  std::int32_t x, y;
  int references;
};

class SymbolTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    window->sizeTable = NewSizeTable().release();
    window->CoordinateOrigin = {kOriginX, kOriginY};
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    pane.visible[2] = 1;
    window->Console = &pane;
    ImportPadCounter = 0;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    context.reset();
    window->Console = nullptr;
    ReleaseTower(&pane.lines);
    window->sizeTable = FreeSizeTable(window->sizeTable);
    DisplayTest::TearDown();
  }

  // A context over the file's bytes, its header read.
  Pl2ImportContext& Load(const pl2test::PcbFile& file, const char* path = "C:\\boards\\old.pcb") {
    context = std::make_unique<Pl2ImportContext>();
    context->buffer = file.Write();
    context->fileName.assign(path, path + std::strlen(path) + 1);
    EXPECT_EQ(ParsePl2Header(context.get()), Pl2Read_Ok);
    return *context;
  }
  // Converts definition n under the design; the Tower stays owned by the test.
  Tower* Convert(std::uint32_t n) { return Own(ConvertPl2SymbolDefinition(context.get(), n, design)); }

  // The entities of one code under the parent, oldest first.
  static std::vector<Stored> Of(const Tower* parent, std::uint16_t code) {
    std::vector<Stored> out;
    Tower* all = parent ? GetChildTower(parent, code) : nullptr;
    while (all && FindNextEntity(all)) {
      const Entity* e = TowerEntity(all);
      const std::uint8_t* p = EntityPayload(e);
      out.insert(out.begin(), {std::vector<std::uint8_t>(p, p + e->payloadSize)});
    }
    ReleaseTower(&all);
    return out;
  }
  // Towers on the children of one code, oldest first (owned by the test).
  std::vector<Tower*> Children(const Tower* parent, std::uint16_t code) {
    std::vector<Tower*> out;
    Tower* all = parent ? GetChildTower(parent, code) : nullptr;
    while (all && FindNextEntity(all)) {
      Tower* one = DuplicateTower(all);
      LastLevel(one).flags = kLevelLast | kLevelPositioned;
      out.insert(out.begin(), Own(one));
    }
    ReleaseTower(&all);
    return out;
  }
  static pl3::Point OriginOf(const Tower* item) {
    const std::vector<Stored> s = Of(item, Type_Origin);
    return s.empty() ? pl3::Point{-1, -1} : s.back().as<pl3::Point>();
  }
  std::string TextOf(const Tower* parent, std::uint16_t code) {
    const std::vector<Stored> s = Of(parent, code);
    return s.empty() ? std::string("<none>") : std::string(reinterpret_cast<const char*>(s.back().payload.data()));
  }
  std::vector<LogLine> Lines() {
    std::vector<LogLine> out;
    Tower* lines = GetChildTower(pane.lines, Type_ConsoleLine);
    while (lines && FindNextEntity(lines)) {
      LastLevel(lines).flags |= kLevelPositioned;
      const auto* text = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineText, 1));
      const std::uint8_t* kind = ChildPayloadOfAtLeast(lines, Type_ConsoleLineKind, 4);
      const auto* record = reinterpret_cast<const ConsoleLine*>(
          ChildPayloadOfAtLeast(lines, Type_ConsoleLineRecord, sizeof(ConsoleLine)));
      int references = 0;
      Tower* refs = GetChildTower(lines, Type_ConsoleLineReference);
      while (refs && FindNextEntity(refs)) ++references;
      ReleaseTower(&refs);
      std::uint32_t k = 0;
      if (kind) std::memcpy(&k, kind, 4);
      out.insert(out.begin(), {k, text ? text : "", record ? record->x : 0, record ? record->y : 0, references});
    }
    ReleaseTower(&lines);
    return out;
  }

  ConsolePane pane{};
  std::unique_ptr<Pl2ImportContext> context;
};

}  // namespace pl2symboltest
