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
#include "tests/legacy/console_lines.h"
#include "tests/legacy/pl2_writer.h"

namespace pl2symboltest {

constexpr std::int32_t kOriginX = 100000000, kOriginY = 900000000;
constexpr std::int32_t C = kPl2SymbolCentre;

// ---- Bodies ---------------------------------------------------------------------------------

using pl2test::BodyItem;
using pl2test::BodyPad;
using pl2test::BodyPoint;
using pl2test::PutI16;
using pl2test::SurfacePad;
using pl2test::SymbolBody;
using pl2test::ThroughPad;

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

using pl2test::LogLine;

class SymbolTest : public pl2test::ImportWindowTest {
 protected:
  SymbolTest() : ImportWindowTest({kOriginX, kOriginY}) {}
  void SetUp() override {
    ImportWindowTest::SetUp();
    ImportPadCounter = 0;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    context.reset();
    ImportWindowTest::TearDown();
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
  std::unique_ptr<Pl2ImportContext> context;
};

}  // namespace pl2symboltest
