// The bounded cursor, the layout of a ".PCB" file, field records, symbol
// attributes and the rebuilding of a ".LL" library's records.
#include "legacy/pl2_reader.h"

#include <algorithm>
#include <cstring>

#include "edit/window_data.h"
#include "legacy/pl2_symbols.h"
#include "platform/long_work.h"

// Gives the rest of the import checked access to the file bytes. A board goes through
// ParsePl2Header, which walks the sections in order and records where each starts; a library goes
// through LoadPl2LibraryDirectory, which rebuilds its symbols in the board's record form. After
// either succeeds, the attribute and name readers work alike through the symbol offsets. Field
// records are decoded at the context's cursor, which is then moved to the record's end. A seek to
// exactly the end of the data succeeds, and the next read of a byte fails.
bool Pl2Cursor::Seek(std::uint64_t offset) {
  if (offset > size) return false;
  position = offset;
  return true;
}

// The count is compared with what is left instead of being added to the position first, so a huge
// count cannot wrap round and pass.
bool Pl2Cursor::Skip(std::uint64_t count) {
  if (count > Left()) return false;
  position += count;
  return true;
}

bool Pl2Cursor::U8(std::uint8_t* out) { return Bytes(out, 1); }

// The low byte comes first: 0x34 0x12 reads as 0x1234. With only one byte left nothing is
// consumed.
bool Pl2Cursor::U16(std::uint16_t* out) {
  std::uint8_t b[2];
  if (!Bytes(b, 2)) return false;
  *out = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool Pl2Cursor::Bytes(void* out, std::uint64_t count) {
  if (count > Left()) return false;
  // An empty buffer may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (count) std::memcpy(out, data + position, count);
  position += count;
  return true;
}

// The cursor only borrows the buffer, so it must not be used after the buffer is resized or
// replaced. A start position beyond the end is pulled back to the end.
Pl2Cursor MakePl2Cursor(const std::vector<std::uint8_t>& buffer, std::uint64_t position) {
  Pl2Cursor c;
  c.data = buffer.data();
  c.size = buffer.size();
  c.position = std::min<std::uint64_t>(position, c.size);
  return c;
}

// Defined here because the header only forward-declares the entry types, and the vectors holding
// them need the complete types to be built and destroyed.
Pl2ImportContext::Pl2ImportContext() = default;
Pl2ImportContext::~Pl2ImportContext() = default;

// Once the context is stopped it stays so, and no further tick is asked for.
bool Pl2ImportGoesOn(Pl2ImportContext* context) {
  if (!context->stopped && !pl3::LongWorkTick()) context->stopped = true;
  return !context->stopped;
}

// In a symbol record fields 0 and 1 run to the next marker, field 2 takes 4 bytes and fields 3 to
// 5 one byte each. Fixed fields are copied without looking for markers, so they can hold values
// above 240.
const Pl2FieldTable SymbolFieldTable = {0, 0, 4, 1, 1, 1};
const Pl2FieldTable ComponentFieldTable = {0, 7, 0, 2, 0, 0};

namespace {

constexpr std::uint8_t kLowestMarker = 241;  // every byte above 240 opens a field

// The sum of `count` bytes at `offset`, or false when they pass the buffer.
bool SumBytes(const Pl2Cursor& base, std::uint64_t offset, std::uint64_t count, std::uint64_t stride,
              std::uint64_t at, std::uint64_t* sum) {
  // Works on a copy, so the caller's cursor does not move. With stride 6 and at 4, the fifth byte
  // of each six-byte entry is added.
  Pl2Cursor c = base;
  *sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint8_t b = 0;
    if (!c.Seek(offset + i * stride + at) || !c.U8(&b)) return false;
    *sum += b;
  }
  return true;
}

// An offset equal to the size is accepted, as a section may be empty at the end. The second test
// matters because the offsets are stored in 32 bits.
bool Fits(std::uint64_t offset, std::uint64_t size) { return offset <= size && offset <= 0xFFFFFFFFu; }

}  // namespace

Pl2ReadResult ParsePl2Header(Pl2ImportContext* context) {
  Pl2ImportContext& x = *context;
  Pl2Cursor c = MakePl2Cursor(x.buffer);
  std::uint8_t magic[4];
  std::uint16_t counts[6];
  if (!c.Bytes(magic, 4)) return Pl2Read_Refused;
  for (std::uint16_t& v : counts)
    if (!c.U16(&v)) return Pl2Read_Refused;
  x.magic = magic[0] | (magic[1] << 8) | (magic[2] << 16) | (static_cast<std::uint32_t>(magic[3]) << 24);
  x.polylineCount = static_cast<std::int16_t>(counts[0]);
  x.padCount = static_cast<std::int16_t>(counts[1]);
  x.textCount = static_cast<std::int16_t>(counts[2]);
  x.componentCount = static_cast<std::int16_t>(counts[3]);
  x.symbolCount = counts[4];
  x.netTableFlag = counts[5];
  // The counts are read as signed, so a file value of 0x8000 or more shows up as negative and is
  // refused before it is widened below.
  if (x.polylineCount < 0 || x.padCount < 0 || x.textCount < 0 || x.componentCount < 0) return Pl2Read_Refused;
  if (static_cast<std::uint32_t>(x.componentCount) > kPl2MaxComponents || x.symbolCount > kPl2MaxSymbols)
    return Pl2Read_Refused;

  const std::uint64_t size = c.size;
  const std::uint64_t polylines = static_cast<std::uint64_t>(x.polylineCount);
  const std::uint64_t components = static_cast<std::uint64_t>(x.componentCount);
  std::uint64_t at = kPl2HeaderSize;
  // Each section starts where the one before it ends. With 2 polylines, 3 pads, 1 text and 1
  // component, the pads start at 18, the texts at 33, the components at 39 and the points at 47.
  // The offsets only grow, so checking the last one covers the others.
  const std::uint64_t pads = at + polylines;
  const std::uint64_t texts = pads + kPl2PadEntrySize * static_cast<std::uint64_t>(x.padCount);
  const std::uint64_t componentEntries = texts + kPl2TextEntrySize * static_cast<std::uint64_t>(x.textCount);
  const std::uint64_t points = componentEntries + kPl2ComponentEntrySize * components;
  if (!Fits(points, size)) return Pl2Read_Refused;

  // The point and character totals are not in the header; they are the sums of a length byte per
  // polyline and per text, and have to be known before the later sections can be located.
  std::uint64_t pointCount = 0, characterCount = 0;
  if (!SumBytes(c, at, polylines, 1, 0, &pointCount)) return Pl2Read_Refused;
  if (!SumBytes(c, texts, static_cast<std::uint64_t>(x.textCount), kPl2TextEntrySize, 4, &characterCount))
    return Pl2Read_Refused;
  const std::uint64_t characters = points + kPl2PointSize * pointCount;
  if (!Fits(characters, size)) return Pl2Read_Refused;

  x.polylineCountsOffset = kPl2HeaderSize;
  x.padsOffset = static_cast<std::uint32_t>(pads);
  x.textsOffset = static_cast<std::uint32_t>(texts);
  x.componentsOffset = static_cast<std::uint32_t>(componentEntries);
  x.pointsOffset = static_cast<std::uint32_t>(points);
  x.textCharactersOffset = static_cast<std::uint32_t>(characters);

  // One byte per component lies between the text characters and the first component record and is
  // stepped over here.
  at = characters + characterCount + components;
  for (std::uint64_t i = 0; i < components; ++i) {
    if (!Fits(at, size)) return Pl2Read_Refused;
    x.componentRecordOffsets[i] = static_cast<std::uint32_t>(at);
    std::uint8_t length = 0;
    Pl2Cursor e = c;
    // Byte 6 of the component entry gives the length of its record, so a record at 100 with length
    // 12 puts the next at 112.
    if (!e.Seek(componentEntries + i * kPl2ComponentEntrySize + 6) || !e.U8(&length)) return Pl2Read_Refused;
    at += length;
  }
  for (std::uint32_t i = 0; i < x.symbolCount; ++i) {
    Pl2Cursor s = c;
    std::uint16_t body = 0;
    if (!s.Seek(at) || !s.Skip(kPl2SymbolNameSize) || !s.U16(&body)) return Pl2Read_Refused;
    x.symbolRecordOffsets[i] = static_cast<std::uint32_t>(at);
    // A body length of 50 moves on by 64 bytes, head included. A body running past the end is
    // caught by the next symbol's seek or by the check after the loop.
    at += kPl2SymbolHeadSize + body;
  }
  if (!Fits(at + kPl2SizeBlockSize, size)) return Pl2Read_Refused;
  x.sizeBlockOffset = static_cast<std::uint32_t>(at);
  x.netTableOffset = static_cast<std::uint32_t>(at + kPl2SizeBlockSize);
  if (x.netTableFlag && !Fits(at + kPl2SizeBlockSize + 2, size)) return Pl2Read_Refused;
  x.cursor = 0;
  return Pl2Read_Ok;
}

std::unique_ptr<Pl2FieldBlock> ReadFieldRecord(Pl2ImportContext* context, std::uint32_t length,
                                               const Pl2FieldTable& table) {
  auto block = std::make_unique<Pl2FieldBlock>();
  std::memset(block.get(), 0, sizeof *block);
  Pl2Cursor c = MakePl2Cursor(context->buffer, context->cursor);
  // The end is fixed before decoding starts, because the cursor is left there however early the
  // decoding stops. The caller can then go on to the next record.
  const std::uint64_t end = std::min<std::uint64_t>(c.position + length, c.size);
  // Every read stays within the record: a record running past the buffer is
  // cut where the buffer ends.
  c.size = end;
  std::uint8_t marker = 0;
  if (length == 0 || !c.U8(&marker)) {
    context->cursor = end;
    return block;
  }
  while (marker >= kLowestMarker) {
    // Marker 0xFF opens field 0 and 0xFA field 5; 0xF9 to 0xF1 name no field and end the record. A
    // field opened twice keeps only its last content.
    const std::uint32_t field = 0xFFu - marker;
    if (field >= kPl2FieldCount) break;
    char* out = block->fields[field];
    std::memset(out, 0, kPl2FieldSize);
    const std::uint32_t fixed = table[field];
    if (fixed) {
      const std::uint64_t n = std::min<std::uint64_t>(fixed, c.Left());
      c.Bytes(out, n);
      // The byte after a fixed field has to be a marker; any other value ends the outer loop.
      if (!c.U8(&marker)) break;
      continue;
    }
    std::uint32_t written = 0;
    marker = 0;
    std::uint8_t b = 0;
    while (c.U8(&b)) {
      if (b >= kLowestMarker) {
        marker = b;
        break;
      }
      // Characters beyond the limit are read and dropped instead of ending the field, so the next
      // marker is still found. The block's last byte stays zero and ends the string.
      if (written < kPl2FieldSize - 1) out[written++] = static_cast<char>(b);
    }
  }
  context->cursor = end;
  return block;
}

std::unique_ptr<Pl2FieldBlock> ReadSymbolAttribute(Pl2ImportContext* context, std::uint16_t symbol,
                                                   std::uint16_t attribute) {
  if (symbol == 0 || symbol > context->symbolCount || symbol > kPl2MaxSymbols || attribute == 0) return nullptr;
  Pl2Cursor c = MakePl2Cursor(context->buffer);
  const std::uint64_t start = context->symbolRecordOffsets[symbol - 1];
  std::uint16_t bodyLength = 0, groups = 0;
  char name[kPl2SymbolNameSize];
  if (!c.Seek(start) || !c.Bytes(name, kPl2SymbolNameSize) || !c.U16(&bodyLength)) return nullptr;
  // The name is set as soon as the head has been read, so it changes even when the attribute turns
  // out not to exist. A name filling all 12 bytes is still ended by the zero after it.
  std::memset(context->currentSymbolName, 0, sizeof context->currentSymbolName);
  std::memcpy(context->currentSymbolName, name, strnlen(name, kPl2SymbolNameSize));
  const std::uint64_t body = c.position;
  // Nothing of the body is read past its own end.
  c.size = std::min<std::uint64_t>(c.size, body + bodyLength);
  if (!c.U16(&groups) || !c.Seek(body + 16)) return nullptr;
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint8_t k = 0;
    // A group is its count byte followed by six bytes for each of k + 1 items, so k = 2 skips 18
    // bytes.
    if (!c.U8(&k) || !c.Skip((k + 1u) * 6u)) return nullptr;
  }
  // No attribute count is used: each record is a length byte, six more bytes and the fields, and
  // the walk ends when a read fails at the end of the body.
  for (std::uint32_t a = 1;; ++a) {
    std::uint8_t m = 0;
    if (!c.U8(&m) || !c.Skip(6)) return nullptr;
    if (a == attribute) {
      // The field reader limits itself to the whole buffer, not to this body, so the length has to
      // be checked here.
      if (m > c.Left()) return nullptr;
      Pl2ImportContext& x = *context;
      x.cursor = c.position;
      return ReadFieldRecord(context, m, SymbolFieldTable);
    }
    if (!c.Skip(m)) return nullptr;
  }
}

Pl2ReadResult LoadPl2LibraryDirectory(Pl2ImportContext* context) {
  Pl2ImportContext& x = *context;
  Pl2Cursor c = MakePl2Cursor(x.buffer);
  std::uint16_t count = 0;
  if (!c.Seek(4) || !c.U16(&count) || count > kPl2MaxSymbols) return Pl2Read_Refused;
  std::vector<std::uint8_t> records;
  std::uint32_t offsets[kPl2MaxSymbols] = {};
  const std::uint64_t limit = std::min<std::uint64_t>(kPl2MaxLibraryBytes, c.size);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t name[kPl2SymbolNameSize];
    std::uint16_t first = 0, last = 0;
    if (!c.Seek(8 + std::uint64_t{i} * kPl2DirectoryEntrySize) || !c.Bytes(name, sizeof name) || !c.U16(&first) ||
        !c.U16(&last))
      return Pl2Read_Refused;
    // Both offsets are inclusive: first 100 and last 149 make a body of 50 bytes.
    if (last < first || last >= c.size) return Pl2Read_Refused;
    const std::uint32_t length = last - first + 1u;
    // The length must fit the 16-bit field written below; a range from 0 to 0xFFFF holds 65,536
    // bytes and is refused.
    if (length > 0xFFFF || records.size() + kPl2SymbolHeadSize + length > limit) return Pl2Read_Refused;
    offsets[i] = static_cast<std::uint32_t>(records.size());
    records.insert(records.end(), name, name + sizeof name);
    records.push_back(static_cast<std::uint8_t>(length & 0xFF));
    records.push_back(static_cast<std::uint8_t>(length >> 8));
    records.insert(records.end(), x.buffer.begin() + first, x.buffer.begin() + last + 1);
  }
  // The context changes only after every entry has passed, so a refused library leaves it as it
  // was. The offsets point into the rebuilt records and have to be replaced together with the
  // buffer.
  x.symbolCount = count;
  std::copy(offsets, offsets + kPl2MaxSymbols, x.symbolRecordOffsets);
  x.buffer = std::move(records);
  x.cursor = 0;
  return Pl2Read_Ok;
}

// The index starts at 0 here, while ReadSymbolAttribute counts symbols from 1.
void GetPl2SymbolName(const Pl2ImportContext& context, std::uint32_t index, char (&name)[kPl2SymbolNameSize + 1]) {
  std::memset(name, 0, sizeof name);
  if (index >= context.symbolCount || index >= kPl2MaxSymbols) return;
  Pl2Cursor c = MakePl2Cursor(context.buffer);
  char raw[kPl2SymbolNameSize];
  if (!c.Seek(context.symbolRecordOffsets[index]) || !c.Bytes(raw, sizeof raw)) return;
  std::memcpy(name, raw, strnlen(raw, sizeof raw));
}

pl3::Point Pl2ToWorld(std::uint32_t x, std::uint32_t y) {
  const pl3::Point origin = ActiveWindowData ? ActiveWindowData->CoordinateOrigin : pl3::Point{};
  // With x and y both 10, the point lies 762,000 units right of the origin and its y is 762,000
  // below the origin's.
  const std::int64_t wx = origin.x + std::int64_t{kPl2Unit} * x;
  const std::int64_t wy = origin.y - std::int64_t{kPl2Unit} * y;
  return {static_cast<std::int32_t>(wx), static_cast<std::int32_t>(wy)};
}

std::uint8_t Pl2FileLayer(std::uint32_t code) {
  code &= 0x0F;
  if (code == 8) return 32;
  if (code == 9) return 33;
  return static_cast<std::uint8_t>(code);
}

std::uint8_t Pl2PadLayer(std::uint32_t code) {
  code &= 0x07;
  return code == 7 ? 32 : static_cast<std::uint8_t>(code + 1);
}

// 38,100 is half a file unit, so code 3 gives a half size of 266,700, or 7 file units across.
std::int32_t Pl2Radius(std::uint32_t code) { return static_cast<std::int32_t>((2 * code + 1) * 38100u); }
