// Trees for the layout upgrade tests: items built record by record, their
// version, a byte dump of a whole sub-tree to compare before and after, and
// an active PCB window (the upgrade's PCB steps reach the window's kind).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "legacy/layout_upgrade.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace upgradetest {

inline Tower* NewItem(std::uint16_t code) {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = code;
  InsertAtLastLevel(t, 0);
  return t;
}

// A child with the bytes given; its Tower stands on it (the caller releases it).
inline Tower* Add(const Tower* parent, std::uint16_t code, const std::vector<std::uint8_t>& payload = {}) {
  return payload.empty() ? InsertEmptyEntity(parent, code)
                         : InsertEntity(parent, static_cast<std::uint32_t>(payload.size()), code, payload.data());
}
inline void AddRecord(const Tower* parent, std::uint16_t code, const std::vector<std::uint8_t>& payload = {}) {
  Tower* t = Add(parent, code, payload);
  ReleaseTower(&t);
}
// A text with its NUL.
inline std::vector<std::uint8_t> Text(const std::string& text) {
  std::vector<std::uint8_t> b(text.begin(), text.end());
  b.push_back(0);
  return b;
}
inline std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> b;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  return b;
}
inline std::vector<std::uint8_t> Zeros(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }
inline void SetVersion(const Tower* item, std::uint32_t version) { AddRecord(item, Type_DesignVersion, Words({version})); }

inline const Entity* Child(const Tower* parent, std::uint16_t code, int index = 0) {
  Tower* t = TowerEntity(parent) ? GetChildTower(parent, code) : nullptr;
  const Entity* e = nullptr;
  for (int i = 0; t && i <= index; ++i) e = FindNextEntity(t);
  ReleaseTower(&t);
  return e;
}
inline OwnedTower ChildTower(const Tower* parent, std::uint16_t code, int index = 0) {
  Tower* t = TowerEntity(parent) ? GetChildTower(parent, code) : nullptr;
  const Entity* e = nullptr;
  for (int i = 0; t && i <= index; ++i) e = FindNextEntity(t);
  if (!e) {
    ReleaseTower(&t);
    return nullptr;
  }
  LastLevel(t).flags = kLevelLast | kLevelPositioned;
  return OwnedTower(t);
}
inline int Count(const Tower* parent, std::uint16_t code) {
  Tower* t = TowerEntity(parent) ? GetChildTower(parent, code) : nullptr;
  int n = 0;
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}
inline std::uint32_t Word(const Entity* e, std::uint32_t offset) {
  return e && e->payloadSize >= offset + 4 ? ReadU32(EntityPayload(e), offset) : 0xDEADBEEFu;
}
inline std::string TextOf(const Entity* e) {
  if (!e) return "<none>";
  const char* p = reinterpret_cast<const char*>(EntityPayload(e));
  return std::string(p, strnlen(p, e->payloadSize));
}
inline std::uint32_t Version(const Tower* item) { return Word(Child(item, Type_DesignVersion), 0); }

// Every entity below the Tower, depth first in store order: code, size and bytes.
inline void DumpInto(const Tower* t, std::string& out, int depth) {
  Tower* all = GetAllChildrenTower(t);
  while (all && FindNextEntity(all)) {
    const Entity* e = TowerEntity(all);
    out += std::string(depth, ' ') + std::to_string(e->typeCode) + ":" + std::to_string(e->payloadSize) + ":";
    out.append(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize);
    out += "\n";
    Tower* copy = DuplicateTower(all);
    LastLevel(copy).flags = kLevelLast | kLevelPositioned;
    DumpInto(copy, out, depth + 1);
    ReleaseTower(&copy);
  }
  ReleaseTower(&all);
}
inline std::string Dump(const Tower* t) {
  std::string out;
  DumpInto(t, out, 0);
  return out;
}

// The message boxes shown while a test runs: caption and text, answered OK.
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
inline int RecordBox(HWND, const char* text, const char* caption, UINT) {
  Boxes().push_back(std::string(caption ? caption : "") + "|" + (text ? text : ""));
  return IDOK;
}

// An active PCB window (for the PCB steps that ask the window's kind) and a
// recorded message box.
class UpgradeTest : public ::testing::Test {
 protected:
  CurrentWindowData block{kEditorPcb};
  void SetUp() override {
    if (!RootGroup()) InitTowerStore();
    Boxes().clear();
    pl3::SetMessageBoxBackend(&RecordBox);
    block.sizeTable = NewSizeTable().release();
    ActiveWindowData = &block;
  }
  void TearDown() override {
    pl3::SetMessageBoxBackend(nullptr);
    ActiveWindowData = nullptr;
    block.sizeTable = FreeSizeTable(block.sizeTable);
    for (Tower*& t : items) {
      DeleteEntity(t);
      ReleaseTower(&t);
    }
  }
  // A new top-level item, deleted when the test ends.
  Tower* Item(std::uint16_t code) {
    items.push_back(NewItem(code));
    return items.back();
  }
  std::vector<Tower*> items;
};

}  // namespace upgradetest
