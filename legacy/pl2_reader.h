// Earlier-generation files: the ".PCB" board file (magic 0x1A "RVA") and the
// ".LL" symbol library (0x1A "ORV"), little-endian, in units of 1/480 inch.
// The whole file sits in the import context's buffer and every read goes
// through a Pl2Cursor, which fails instead of reading past the buffer: the
// files are untrusted, and a count or offset in them never drives a read or
// an allocation beyond the file's own size.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/types.h"
#include "legacy/import_primitives.h"
#include "platform/win_types.h"

// ---- The bounded cursor ---------------------------------------------------------------

// A read position over a byte buffer. Each read either takes all the bytes
// it asks for or fails, leaving the position where it was; offsets are
// computed in 64 bits so that no sum of file values wraps.
struct Pl2Cursor {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  std::uint64_t position = 0;

  std::uint64_t Left() const { return position < size ? size - position : 0; }
  bool Seek(std::uint64_t offset);
  bool Skip(std::uint64_t count);
  bool U8(std::uint8_t* out);
  bool U16(std::uint16_t* out);
  bool Bytes(void* out, std::uint64_t count);
};
Pl2Cursor MakePl2Cursor(const std::vector<std::uint8_t>& buffer, std::uint64_t position = 0);

// ---- The import context ---------------------------------------------------------------

constexpr std::uint32_t kPl2MaxComponents = 2000;
constexpr std::uint32_t kPl2MaxSymbols = 250;
constexpr std::uint32_t kPl2MaxLibraryBytes = 70000;
// Files larger than this are refused before they are read. The sections a
// header's counts can describe come to under 70 MB (32,767 polylines of 255
// points are 42 MB of them); only a net table could be larger, far beyond
// any board of that generation.
constexpr std::uint64_t kPl2MaxFileBytes = std::uint64_t{128} << 20;
constexpr std::uint32_t kPl2HeaderSize = 16;
constexpr std::uint32_t kPl2SizeBlockSize = 40;
constexpr std::uint32_t kPl2PadEntrySize = 5;
constexpr std::uint32_t kPl2TextEntrySize = 6;
constexpr std::uint32_t kPl2ComponentEntrySize = 8;
constexpr std::uint32_t kPl2PointSize = 5;
constexpr std::uint32_t kPl2SymbolHeadSize = 14;  // 12-byte name, 16-bit body length
constexpr std::uint32_t kPl2SymbolNameSize = 12;
constexpr std::uint32_t kPl2DirectoryEntrySize = 16;
constexpr std::int32_t kPl2Unit = 76200;           // world units per file unit (1/480 inch)

// The magic words (byte 0x1A, then three letters), as read little-endian.
constexpr std::uint32_t kPl2PcbMagic = 0x4156521A;     // 0x1A "RVA"
constexpr std::uint32_t kPl2LibraryMagic = 0x56524F1A; // 0x1A "ORV"

struct GeneratedSymbolEntry;  // legacy/pl2_symbols.h
struct ImportSettingEntry;

// The state of one import, owned by the driver for its length.
struct Pl2ImportContext {
  Pl2ImportContext();
  ~Pl2ImportContext();
  Pl2ImportContext(const Pl2ImportContext&) = delete;
  Pl2ImportContext& operator=(const Pl2ImportContext&) = delete;

  std::vector<char> fileName;  // NUL-terminated copy
  HANDLE file = nullptr;

  std::uint32_t magic = 0;
  std::int16_t polylineCount = 0;
  std::int16_t padCount = 0;
  std::int16_t textCount = 0;
  std::int16_t componentCount = 0;
  std::uint16_t symbolCount = 0;
  std::uint16_t netTableFlag = 0;

  // Sections 1 to 5 and the text characters (section 6).
  std::uint32_t polylineCountsOffset = 0;
  std::uint32_t padsOffset = 0;
  std::uint32_t textsOffset = 0;
  std::uint32_t componentsOffset = 0;
  std::uint32_t pointsOffset = 0;
  std::uint32_t textCharactersOffset = 0;
  std::uint32_t componentRecordOffsets[kPl2MaxComponents] = {};
  std::uint32_t symbolRecordOffsets[kPl2MaxSymbols] = {};
  std::uint32_t sizeBlockOffset = 0;
  std::uint32_t netTableOffset = 0;

  std::vector<std::uint8_t> buffer;  // the file, or the rebuilt library records
  std::uint64_t cursor = 0;          // the read position the readers leave

  char currentSymbolName[kPl2SymbolNameSize + 1] = {};
  std::uint8_t planeLayers[8] = {};  // set by the net table, one per plane layer code

  // The discrete pads the pad conversions leave for placement.
  std::vector<Pl2DiscretePad> discretePads;

  // The symbols of the import (legacy/pl2_symbols.h): one entry per
  // generated definition, the remembered answers sorted by key, the copper
  // texts of the definitions with their owners, and the file's net count
  // (undesignated components are dropped when it is not 0).
  std::vector<GeneratedSymbolEntry> generatedSymbols;
  std::vector<ImportSettingEntry> importSettings;
  std::vector<Pl2DiscretePad> copperTexts;
  std::uint32_t netCount = 0;

  // The session ended while the import ran: it stopped where it was, and
  // what it stored is not to be kept (Pl2ImportGoesOn).
  bool stopped = false;
};

// One unit of the import's long work (platform/long_work.h); false, the
// context marked stopped, once the session is ending.
bool Pl2ImportGoesOn(Pl2ImportContext* context);

// ---- Reading ---------------------------------------------------------------------------

enum Pl2ReadResult : std::uint32_t {
  Pl2Read_Ok = 0,
  Pl2Read_Refused = 1,  // not a well-formed file: nothing of it may be converted
};

// Fills the magic word, the six counts and every section offset of a ".PCB"
// file in the context's buffer. Refuses a file under 16 bytes, negative
// counts, more than 2,000 components or 250 symbols, and any section that
// does not lie whole within the buffer (the net table, when flagged, must
// hold at least its count).
Pl2ReadResult ParsePl2Header(Pl2ImportContext* context);

// A field table: the fixed length of each of the six fields, 0 for a field
// that runs to the next marker.
using Pl2FieldTable = std::uint8_t[6];
extern const Pl2FieldTable SymbolFieldTable;
extern const Pl2FieldTable ComponentFieldTable;

constexpr std::uint32_t kPl2FieldCount = 6;
constexpr std::uint32_t kPl2FieldSize = 255;  // at most 254 characters and a NUL
struct Pl2FieldBlock {
  char fields[kPl2FieldCount][kPl2FieldSize];
};

// Decodes the field record of `length` bytes (counted from its first marker)
// at the context's cursor into a new zero-filled block and leaves the cursor
// past the record. Fields are opened by the markers 0xFF - i; a marker naming
// a field above 5 (or a first byte that is no marker) ends the record, a field
// over 254 characters is cut at 254, and a record running past the buffer or a
// fixed field longer than the bytes left is cut where the bytes end.
std::unique_ptr<Pl2FieldBlock> ReadFieldRecord(Pl2ImportContext* context, std::uint32_t length,
                                               const Pl2FieldTable& table);

// The wanted attribute record (both numbers counted from 1) of a symbol
// definition, decoded with SymbolFieldTable; its name goes to
// currentSymbolName. Null when the symbol or the attribute does not exist
// or its record does not lie within the symbol's body.
std::unique_ptr<Pl2FieldBlock> ReadSymbolAttribute(Pl2ImportContext* context, std::uint16_t symbol,
                                                   std::uint16_t attribute);

// Turns the buffer of a ".LL" library into the symbol-definition records of a
// board file (12-byte name, 16-bit body length, body), built in a fresh
// buffer that becomes the context's, and sets the symbol count and record
// offsets. Refuses more than 250 symbols, a directory past the buffer, an
// entry whose last byte lies before its first or past the buffer, and a
// rebuilt library over 70,000 bytes or larger than the file.
Pl2ReadResult LoadPl2LibraryDirectory(Pl2ImportContext* context);

// The 12-character name of symbol record `index` (from 0), NUL-ended; empty
// when the record does not exist.
void GetPl2SymbolName(const Pl2ImportContext& context, std::uint32_t index, char (&name)[kPl2SymbolNameSize + 1]);

// ---- Units and layers ------------------------------------------------------------------

// A file point in the receiving window's coordinates: x to the right from the
// window's coordinate origin, y turned about it.
pl3::Point Pl2ToWorld(std::uint32_t x, std::uint32_t y);
// The program layer of a 4-bit file layer code: 8 bottom copper (32), 9 the
// bottom silkscreen (33), the rest as they are.
std::uint8_t Pl2FileLayer(std::uint32_t code);
// The copper layer of a 3-bit pad layer code: code + 1, 7 the bottom (32).
std::uint8_t Pl2PadLayer(std::uint32_t code);
// The half size (2c + 1) x 38,100 of a size code.
std::int32_t Pl2Radius(std::uint32_t code);
