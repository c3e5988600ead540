// The symbols of an earlier-generation board: the conversion of its symbol
// definitions into generated PCB symbols with their shapes and pad stacks,
// the placement of its components (generated symbols and ghost symbols),
// unique designators, and the import settings file that remembers the
// user's answer to "Import PL2 Symbol" per symbol.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"
#include "legacy/import_primitives.h"
#include "legacy/pl2_reader.h"
#include "platform/user.h"
#include "store/tower.h"

struct ConsoleLine;

// Generated definitions are drawn about this point (27.5 inches on both
// axes); a placement that turns an axis over adds twice it (55 inches).
constexpr std::int32_t kPl2SymbolCentre = 1005840000;
constexpr std::int32_t kPl2SymbolSpan = 2011680000;

// A file length v in world units, v x (1/480) x 1000 x 36,576 in floating
// point and truncated (for y the caller negates); a size code c as the half
// size (2c + 1) x (1/960) x 1000 x 36,576, truncated. The floating form is
// the one the earlier generation's numbers were made with: it falls one
// short of v x 76,200 for some values.
std::int32_t Pl2Length(std::int32_t v);
std::int32_t Pl2HalfSize(std::uint32_t code);
// A component's file position in the receiving window's coordinates.
pl3::Point Pl2ComponentPosition(std::uint32_t x, std::uint32_t y);

// ---- Records shared with the driver -----------------------------------------------------

// A pad of a generated symbol, in world units not yet offset by the centre.
struct Pl2SymbolPad {
  std::int32_t x = 0, y = 0;
  std::uint8_t layer = 0;       // the pad layer code: 0 top, 1-6 inner, 7 bottom
  std::uint8_t flags = 0;       // 4, or 5 for a pad tied to its layer
  std::uint8_t attributes = 0;  // the file's attribute byte: bits 0-3 the shape code
  std::int32_t halfSize1 = 0, halfSize2 = 0;
};

constexpr std::size_t kPl2PinNameSize = 17;  // 16 characters and a NUL

// A pin of a generated symbol, in world units not yet offset by the centre.
struct Pl2SymbolPin {
  std::int32_t x = 0, y = 0;
  std::int32_t number = -1;  // pin number - 1, -1 for none
  char name[kPl2PinNameSize] = {};
};

// A pin label: its point (offset by the centre) and its text.
struct Pl2PinLabel {
  std::int32_t x = 0, y = 0;
  char text[kPl2PinNameSize] = {};
};

// One converted symbol definition, in the context's generated-symbol list.
struct GeneratedSymbolEntry {
  OwnedTower tower;          // on the new Symbol Definition (105)
  std::uint16_t index = 0;   // the definition's number in the file, from 0
  std::vector<Pl2SymbolPad> pads;
  std::vector<Pl2SymbolPin> pins;
  std::vector<Pl2PinLabel> pinLabels;
};

constexpr std::size_t kImportSettingNameSize = 20;  // 19 characters and a NUL

// One remembered answer: symbol name, the checksum of its content, the choice.
struct ImportSettingEntry {
  char name[kImportSettingNameSize] = {};
  std::uint32_t key = 0;
  std::int32_t choice = 0;
};

// The bits of the answer to "Import PL2 Symbol" (kChoiceSurfaceMountSplit,
// kChoiceThroughHoleSplit and kChoiceUnreferencedAsVias of
// legacy/import_primitives.h); a definition without pads gets this one.
constexpr std::uint32_t kChoiceNoPads = 0x4;

constexpr std::size_t kPl2DesignatorSize = 256;  // room for a suffixed designator
constexpr std::size_t kPl2TypeNameSize = kPl2SymbolNameSize + 1;
constexpr std::size_t kPl2ValueSize = 17;

// A component of the file as the net and component conversion reads it.
struct Pl2Component {
  std::uint16_t x = 0, y = 0;     // file units
  std::uint16_t symbol = 0;       // the symbol definition, counted from 1
  std::uint8_t fieldLength = 0;   // of its field record, 0 for none
  std::uint8_t placement = 0;     // bits 0-1 quarter turns, bit 2 mirrored
  char typeName[kPl2TypeNameSize] = {};
  char designator[kPl2DesignatorSize] = {};
  char value[kPl2ValueSize] = {};
  std::int16_t designatorX = 0, designatorY = 0;  // offset, file units
  std::uint8_t designatorAttributes = 0;  // bits 0-2 size index, 3-4 quarter turns, 5 mirror
  std::uint8_t designatorFlags = 0;       // bit 0 shown, bit 1 hide the symbol's own items
  std::uint8_t designatorLayer = 0;       // 9: the bottom silkscreen
  bool hasFields = false;
};

// ---- Symbol definitions -----------------------------------------------------------------

// Converts symbol definition n (from 0) into a generated Symbol Definition
// (105) under `parent`, appends its GeneratedSymbolEntry and, for a
// definition with both through and surface pads, asks or looks up the
// import choice. Returns a new Tower on the definition (the caller releases
// it), or null when the definition's record is missing or malformed (one
// console line, nothing added).
Tower* ConvertPl2SymbolDefinition(Pl2ImportContext* context, std::uint32_t n, const Tower* parent);

// Gives each touching cluster of the definition's copper a fresh pad id,
// floods each pin of entry n into it so that the copper it touches takes
// the pin's name, then sorts the array by pad id.
void GroupSymbolCopper(Pl2ImportContext* context, std::uint32_t n, ImportPrimitiveArray& primitives);

// Turns the grouped primitives of generated symbol n into generated shapes,
// pad stacks and pad-stack instances under `definition`; what a pad stack
// cannot hold goes to the context's discrete-pad list owned by the definition.
void GeneratePadStacks(Pl2ImportContext* context, std::uint32_t n, const Tower* definition,
                       ImportPrimitiveArray& primitives);

// One layer slot of a pad being built, seven per pad.
struct PadStackLayerSlot {
  OwnedTower shape;   // its Shape Definition, none until used
  std::uint8_t layer = 0;
  std::int32_t values[2] = {-1, -1};
  std::int32_t counts[2] = {0, 0};
};
constexpr std::size_t kPadStackSlotCount = 7;
using PadStackLayerSlots = PadStackLayerSlot[kPadStackSlotCount];

// Releases every slot's shape and sets the slots' layers 1, 2, 32, 34, 35, 36, 37.
void ResetPadStackLayerSlots(PadStackLayerSlots& slots);
// Inserts a line, circle, rectangle (layer byte 1) or hole (as it is) under
// `tower` and unions its box into `box` when one is given; other kinds are
// skipped. Returns whether one was inserted.
bool InsertPrimitiveEntity(const Tower* tower, const ImportPrimitive& primitive, pl3::Box* box);
// A line's midpoint, a circle's or rectangle's centre; other kinds leave
// the point as it is.
void PrimitiveCentre(const ImportPrimitive& primitive, pl3::Point* point);

// ---- Placement --------------------------------------------------------------------------

// A Symbol Instance (106) of the component's generated definition with its
// designator and pad references, pin-label boxes and the discrete objects
// left with the definition. Returns a new Tower on the instance, or null
// when none was placed (no definition: the "ERROR!" box).
Tower* PlaceGeneratedSymbol(Pl2ImportContext* context, const Pl2Component& component);
// An earlier-generation symbol object (163) referring to the ghost
// definition of the component's symbol number, or null when there is none.
Tower* PlaceGhostSymbol(const Tower* design, const Pl2Component& component);

// The placement transform of a component's placement byte: quarter turns,
// then the mirror, translated by (dx, dy).
pl3::Transform Pl2PlacementTransform(std::uint8_t placement, std::int32_t dx, std::int32_t dy);

// ---- Designators ------------------------------------------------------------------------

// Renames component `index` to "%s_%d" with the first number that no
// earlier component uses (compared with case), with one console line of
// kind 2 at the component's position.
void MakeDesignatorUnique(std::vector<Pl2Component>& components, std::size_t index);

// ---- Import settings --------------------------------------------------------------------

// "%s\PL2 Import Settings.txt" in the install folder.
std::string ImportSettingsPath();
// Reads the settings file into the context's list, sorted by key; lines that
// do not scan are skipped. A missing file leaves the list empty.
void LoadImportSettings(Pl2ImportContext* context);
void LoadImportSettingsFrom(Pl2ImportContext* context, const char* path);
// The same over a text already in memory.
void ParseImportSettings(Pl2ImportContext* context, const void* text, std::size_t size);
// Writes every entry anew, "%s %.8X %d\r\n" a line; a file that cannot be
// created is not written.
void SaveImportSettings(Pl2ImportContext* context);
void SaveImportSettingsTo(Pl2ImportContext* context, const char* path);
// Appends an entry (the name cut to 19 characters) and sorts by key.
void AddImportSetting(Pl2ImportContext* context, const char* name, std::uint32_t key, std::int32_t choice);
// An entry with the key (either of several), or null.
const ImportSettingEntry* FindImportSetting(const Pl2ImportContext& context, std::uint32_t key);

// The CRC-32 step (Crc32Update, store/netfs_format.h) from `seed` over the
// formatted text, cut at 2,047 characters.
std::uint32_t FormatChecksum(std::uint32_t seed, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- "Import PL2 Symbol" ----------------------------------------------------------------

constexpr int kImportSymbolOptionsDialogId = 1191;
constexpr int kImportSymbolNameField = 414;
constexpr int kImportSymbolPreview = 3444;
constexpr int kImportSymbolPth = 3446;
constexpr int kImportSymbolSmd = 3447;
constexpr int kImportSymbolUnreferencedAsVias = 3440;
extern const char kImportSymbolOptionsTemplate[];  // "IMPORTSYMBOLOPTIONSDLG"

// The dialog's parameter block: the choice comes in proposed and goes out
// as the user's answer.
struct ImportSymbolOptions {
  Pl2ImportContext* context = nullptr;
  const Tower* symbol = nullptr;
  const ImportPrimitive* primitives = nullptr;
  std::size_t count = 0;
  double scale = 1.0;
  RECT preview = {};
  pl3::Box content = {};
  std::uint32_t choice = 0;
};

INT_PTR CALLBACK ImportSymbolOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Draws one primitive into the preview, coloured by its layer + offset.
void DrawPrimitivePreview(HDC dc, const ImportPrimitive& primitive, const ImportSymbolOptions& options,
                          std::int32_t layerOffset);
