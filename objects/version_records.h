// Layout versions. A record whose layout changed between releases carries a
// Version record (10002, one u32) as a child; without one it is at version 1.
// A record the program makes now is stamped with its kind's final version at
// once, and the upgrade on load brings older items up to the same numbers.
#pragma once
#include <cstdint>

struct Tower;

struct FinalLayoutVersionEntry {
  std::uint16_t code;     // type code of the versioned record
  std::uint32_t version;  // its current (final) layout version
};

// The versioned kinds and their final versions.
inline constexpr FinalLayoutVersionEntry kFinalLayoutVersions[] = {
    {25, 8},     // schematic symbol (library item)
    {30, 3},     // Schematic Symbol placed on a page
    {11006, 3},  // package (library item)
    {106, 4},    // Symbol Instance
    {109, 6},    // Shape Definition
    {115, 7},    // Pad-Stack Definition
    {105, 14},   // Symbol Definition
    {103, 17},   // Schematic
    {102, 36},   // PCB
};

// The final version of a versioned record's code; 0 for a code that carries
// no layout version.
constexpr std::uint32_t FinalLayoutVersion(std::uint16_t code) {
  for (const FinalLayoutVersionEntry& e : kFinalLayoutVersions)
    if (e.code == code) return e.version;
  return 0;
}

// The version each new record of a kind is stamped with.
constexpr std::uint32_t kPcbDesignVersion = FinalLayoutVersion(102);
constexpr std::uint32_t kSchematicDesignVersion = FinalLayoutVersion(103);
constexpr std::uint32_t kPcbSymbolDesignVersion = FinalLayoutVersion(105);
constexpr std::uint32_t kSymbolInstanceVersion = FinalLayoutVersion(106);
constexpr std::uint32_t kShapeDesignVersion = FinalLayoutVersion(109);
constexpr std::uint32_t kPadStackDesignVersion = FinalLayoutVersion(115);
constexpr std::uint32_t kSchematicSymbolVersion = FinalLayoutVersion(25);
constexpr std::uint32_t kPlacedSymbolVersion = FinalLayoutVersion(30);
constexpr std::uint32_t kPackageDefinitionVersion = FinalLayoutVersion(11006);

// Inserts a Version record (10002) holding the number under the entity the
// tower points at; nothing when the tower points at no entity.
void AddVersionRecord(const Tower* t, std::uint32_t version);
