// A board's layer stack-up: its cores, foils and prepregs with their
// thicknesses, stored in the design as records 7150 to 7166, and the default
// a new board (or a board without one) takes from its number of copper
// layers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "geometry/length_units.h"
#include "objects/new_documents.h"  // BuildDefaultLayerStackup
#include "pcb/pcb_command_seams.h"  // GetLayerStackup, StoreLayerStackup, LayerSeparation

struct Tower;

enum StackupType : std::uint32_t {
  Stackup_Core = 0,
  Stackup_CoreTopCopper = 1,
  Stackup_CoreBottomCopper = 2,
  Stackup_CoreBothCopper = 3,
  Stackup_Foil = 4,
  Stackup_Prepreg = 5,
};
constexpr std::uint32_t kStackupTypeCount = 6;

// The type names in type order, as the stack-up dialog lists them.
extern const char* const kStackupTypeNames[kStackupTypeCount];

struct StackupEntry {
  std::uint32_t type;  // StackupType
  pl3::LengthValue material;
  pl3::LengthValue topCopper;
  pl3::LengthValue bottomCopper;
  const char* name;    // the entry's details; points into the stack-up's own block
};

// One heap block (std::free) holding the count, the entries and their names.
struct LayerStackup {
  std::uint32_t count;
  StackupEntry entries[1];
};

// Record codes of the stored stack-up.
constexpr std::uint16_t Type_LayerStackup = 7150;
constexpr std::uint16_t Type_StackupCount = 7151;
constexpr std::uint16_t Type_StackupEntry = 7152;
constexpr std::uint16_t Type_StackupType = 7153;
constexpr std::uint16_t Type_StackupMaterial = 7154;
constexpr std::uint16_t Type_StackupName = 7155;
constexpr std::uint16_t Type_StackupTopCopper = 7156;
constexpr std::uint16_t Type_StackupBottomCopper = 7157;
constexpr std::uint16_t Type_StackupIndex = 7166;

#pragma pack(push, 1)
// A length as the records hold it: value, unit and a reserved word.
struct StoredLength {
  double value;
  std::uint32_t unit;
  std::uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(StoredLength) == 16);

// The lengths a new entry starts with: a core of 1.06 mm, copper and foil of
// 0.035 mm, a prepreg of 0.1 mm.
inline constexpr pl3::LengthValue kStackupCoreHeight{1.06, pl3::Unit_Millimetre};
inline constexpr pl3::LengthValue kStackupCopperHeight{0.035, pl3::Unit_Millimetre};
inline constexpr pl3::LengthValue kStackupPrepregHeight{0.1, pl3::Unit_Millimetre};
inline constexpr pl3::LengthValue kStackupNoLength{0.0, pl3::Unit_Millimetre};

// A new stack-up block of `count` entries, names copied (a null name or null
// entries: empty names); null when it cannot be allocated.
LayerStackup* NewLayerStackup(std::uint32_t count, const StackupEntry* entries);
// A deep copy; null for null.
LayerStackup* CopyLayerStackup(const LayerStackup* stackup);
// The same entries, types, lengths and names.
bool LayerStackupsEqual(const LayerStackup* a, const LayerStackup* b);
// A length with a unit index outside the table read as millimetres.
pl3::LengthValue SoundLength(pl3::LengthValue length);
// Valid when copper lies at the top and at the bottom and no two cores touch.
bool IsLayerStackupValid(const LayerStackup* stackup);
// The thickness between two copper layers of the layer table (1 top, 2
// onwards inner, 32 bottom, which stands for the active window's last copper
// layer), in world units; 0 for an empty or null stack-up.
double GetStackupThickness(const LayerStackup* stackup, std::uint32_t layerA, std::uint32_t layerB);
// The same with the number of copper layers that layer 32 stands for given.
double StackupThicknessFor(const LayerStackup* stackup, std::uint32_t layerA, std::uint32_t layerB,
                           std::uint32_t copperLayers);
