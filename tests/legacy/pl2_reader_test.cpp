// The reader of earlier-generation files: where each section lies, field
// records, symbol attributes, the library directory and the files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "legacy/pl2_reader.h"
#include "tests/legacy/pl2_writer.h"

namespace pl2readertest {

using pl2test::Bytes;
using pl2test::Field;
using pl2test::FieldRecord;

// Feeds hand-built byte buffers to the reader and checks the offsets, decoded fields and results
// it gives. Load puts the bytes into a fresh context, and one of the two entry points,
// ParsePl2Header for a board file or LoadPl2LibraryDirectory for a library, must succeed before
// symbols are read from it. Both leave symbolRecordOffsets filled over the same record layout, so
// ReadSymbolAttribute works after either. Field records can also be decoded directly from a
// context that holds only a buffer, with the cursor showing how far the read went.
std::unique_ptr<Pl2ImportContext> Load(const Bytes& bytes) {
  auto context = std::make_unique<Pl2ImportContext>();
  context->buffer = bytes;
  return context;
}

// With no sections the size block follows the 16-byte header at once, and its 40 bytes put the net
// table at 56.
TEST(Pl2Header, AnEmptyFileHasItsSizeBlockAt16AndItsNetTableAt56) {
  pl2test::PcbFile file;
  file.netTable = true;
  // These two bytes are the table's count, here zero; without them the file is refused, as the
  // malformed cases show.
  file.netTableBytes = {0, 0};
  auto c = Load(file.Write());
  ASSERT_EQ(ParsePl2Header(c.get()), Pl2Read_Ok);
  EXPECT_EQ(c->magic, kPl2PcbMagic);
  EXPECT_EQ(c->sizeBlockOffset, 16u);
  EXPECT_EQ(c->netTableOffset, 56u);
  EXPECT_EQ(c->netTableFlag, 1u);
}

// Each offset is the one before plus the size of that section. One count byte per polyline takes
// 16 to 17, a pad of 5 bytes leads to 22, a text of 6 to 28 and a component of 8 to 36. Three
// points of 5 bytes then end at 51.
TEST(Pl2Header, EverySectionOfAFileWithOneOfEachLiesWhereTheCountsPutIt) {
  pl2test::PcbFile file;
  file.polylines = {{{10, 20}, {30, 40}, {50, 60}}};
  file.pads = {pl2test::Via(1, 2, 0, 0, 1, false)};
  file.texts = {{5, 6, 0, "ABCD"}};
  pl2test::Component component;
  component.record = FieldRecord({{0, "U1"}});
  file.components = {component};
  file.symbols = {{"DIP14", pl2test::SymbolBody({}, {})}};
  auto c = Load(file.Write());
  ASSERT_EQ(ParsePl2Header(c.get()), Pl2Read_Ok);
  EXPECT_EQ(c->polylineCount, 1);
  EXPECT_EQ(c->padCount, 1);
  EXPECT_EQ(c->textCount, 1);
  EXPECT_EQ(c->componentCount, 1);
  EXPECT_EQ(c->symbolCount, 1u);
  EXPECT_EQ(c->polylineCountsOffset, 16u);
  EXPECT_EQ(c->padsOffset, 17u);
  EXPECT_EQ(c->textsOffset, 22u);
  EXPECT_EQ(c->componentsOffset, 28u);
  EXPECT_EQ(c->pointsOffset, 36u);
  EXPECT_EQ(c->textCharactersOffset, 36u + 15u);
  // 4 characters and 1 stepped-over byte, then the 3-byte field record.
  EXPECT_EQ(c->componentRecordOffsets[0], 51u + 4u + 1u);
  EXPECT_EQ(c->symbolRecordOffsets[0], 56u + 3u);
  // A symbol record is a 12-byte name, a 2-byte length and the body, which takes 16 bytes when it
  // has no contents: 59 + 14 + 16 = 89.
  EXPECT_EQ(c->sizeBlockOffset, 59u + 14u + 16u);
  // 0xFF is the marker that opens field 0, so the offset points at the record itself and not at
  // its text.
  EXPECT_EQ(c->buffer[c->componentRecordOffsets[0]], 0xFF);
  EXPECT_EQ(std::memcmp(&c->buffer[c->symbolRecordOffsets[0]], "DIP14", 5), 0);
}

// A record is one marker byte plus its characters, so texts of 1, 2 and 3 letters take 2, 3 and 4
// bytes. The records have no fixed stride, and a wrong length would shift those after it.
TEST(Pl2Header, ComponentRecordsFollowOneAnotherByTheirLengths) {
  pl2test::PcbFile file;
  for (int i = 0; i < 3; ++i) {
    pl2test::Component component;
    component.record = FieldRecord({{0, std::string(static_cast<std::size_t>(i + 1), 'A')}});
    file.components.push_back(component);
  }
  auto c = Load(file.Write());
  ASSERT_EQ(ParsePl2Header(c.get()), Pl2Read_Ok);
  EXPECT_EQ(c->componentRecordOffsets[1] - c->componentRecordOffsets[0], 2u);
  EXPECT_EQ(c->componentRecordOffsets[2] - c->componentRecordOffsets[1], 3u);
  EXPECT_EQ(c->sizeBlockOffset - c->componentRecordOffsets[2], 4u);
}

// ---- Malformed files -----------------------------------------------------------------

Bytes WithCount(int index, std::uint16_t value) {
  pl2test::PcbFile file;
  Bytes b = file.Write();
  b[4 + 2 * index] = static_cast<std::uint8_t>(value & 0xFF);
  b[5 + 2 * index] = static_cast<std::uint8_t>(value >> 8);
  return b;
}

Bytes SymbolBodyPastTheEnd() {
  // A symbol whose body length runs past the end of the file.
  pl2test::PcbFile file;
  file.symbols = {{"S", pl2test::SymbolBody({}, {})}};
  Bytes b = file.Write();
  // With the other sections empty the symbol record starts at 16, so its length follows the
  // 12-byte name at 28. The bytes FF 7F read as 32767.
  b[16 + 12] = 0xFF;
  b[16 + 13] = 0x7F;
  return b;
}

struct Malformed {
  const char* name;
  Bytes bytes;
};

TEST(Pl2Header, MalformedFilesAreRefused) {
  pl2test::PcbFile withText;
  withText.texts = {{1, 1, 0, "AB"}};
  Bytes textPastEnd = withText.Write();
  // Removing 41 bytes takes the 40 of the size block and one more, which reaches into the text
  // section.
  textPastEnd.resize(textPastEnd.size() - 41);  // the characters end past the buffer
  pl2test::PcbFile withPoints;
  withPoints.polylines = {{{1, 1}, {2, 2}}};
  Bytes manyPoints = withPoints.Write();
  // Byte 16 is the first polyline's point count. At 5 bytes a point, 200 points need 1000 bytes,
  // far more than the file holds.
  manyPoints[16] = 200;  // 200 points announced
  pl2test::PcbFile flagged;
  flagged.netTable = true;
  // Fifteen bytes is one short of the header. 0x8000 is -32768 as a signed 16-bit count, while
  // 30000 stays positive and fails on the space its pads would need.
  const Malformed cases[] = {
      {"three bytes", {0x1A, 'R', 'V'}},
      {"fifteen bytes", Bytes(15, 0)},
      {"2001 components", WithCount(3, 2001)},
      {"251 symbols", WithCount(4, 251)},
      {"a negative polyline count", WithCount(0, 0x8000)},
      {"pads past the end", WithCount(1, 30000)},
      {"text characters past the end", textPastEnd},
      {"points past the end", manyPoints},
      {"a symbol body past the end", SymbolBodyPastTheEnd()},
      {"a net table without its count", flagged.Write()},
  };
  for (const Malformed& m : cases) {
    auto c = Load(m.bytes);
    EXPECT_EQ(ParsePl2Header(c.get()), Pl2Read_Refused) << m.name;
  }
}

// ---- Field records --------------------------------------------------------------------

struct FieldCase {
  const char* name;
  Bytes record;
  const Pl2FieldTable* table;
  std::string expected[6];
  std::uint32_t consumed;  // bytes the cursor moves
};

// A marker byte is 0xFF minus the field number, so 0xFE opens field 1 and 0xF5 would be field 10,
// beyond the six fields. The cursor ends after the whole record even when decoding stopped early
// or a field was cut: the 0xF5 case keeps only "A" yet moves 6 bytes.
TEST(Pl2FieldRecord, DecodesByTheTable) {
  Bytes longField = {0xFF};
  // One marker and 300 characters: the field keeps 254 of them, and the cursor still moves 301.
  longField.resize(301, 'x');
  const FieldCase cases[] = {
      {"length 1 gives six empty fields", {0xFF}, &ComponentFieldTable, {"", "", "", "", "", ""}, 1},
      {"variable then fixed", FieldRecord({{0, "R12"}, {1, "ABCDEFG"}, {2, "10k"}}), &ComponentFieldTable,
       {"R12", "ABCDEFG", "10k", "", "", ""}, 16},
      {"a fixed field ending the record reads no marker", FieldRecord({{0, "U"}, {2, "WXYZ"}}), &SymbolFieldTable,
       {"U", "", "WXYZ", "", "", ""}, 7},
      {"a variable field followed by a marker is empty", FieldRecord({{0, ""}, {1, "B"}}), &SymbolFieldTable,
       {"", "B", "", "", "", ""}, 3},
      {"a field over 254 characters is cut at 254", longField, &SymbolFieldTable,
       {std::string(254, 'x'), "", "", "", "", ""}, 301},
      {"marker 0xF5 ends the record", FieldRecord({{0, "A"}, {10, "B"}, {1, "C"}}), &SymbolFieldTable,
       {"A", "", "", "", "", ""}, 6},
      {"a fixed field longer than the rest is cut", FieldRecord({{0, "Q"}, {1, "AB"}}), &ComponentFieldTable,
       {"Q", "AB", "", "", "", ""}, 5},
      {"fields in any order", FieldRecord({{5, "e"}, {3, "cd"}, {4, "d"}}), &ComponentFieldTable,
       {"", "", "", "cd", "d", "e"}, 7},
  };
  for (const FieldCase& f : cases) {
    Bytes buffer = f.record;
    // 0xFE is also the marker of field 1, so a read that ran over would put "!" into a field most
    // cases expect to be empty or different.
    buffer.push_back(0xFE);  // the byte after the record: never read into it
    buffer.push_back('!');
    Pl2ImportContext context;
    context.buffer = buffer;
    // The length passed leaves out the two extra bytes, so only this limit keeps the reader from
    // them.
    auto block = ReadFieldRecord(&context, static_cast<std::uint32_t>(f.record.size()), *f.table);
    ASSERT_NE(block, nullptr) << f.name;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(std::string(block->fields[i]), f.expected[i]) << f.name << " field " << i;
    EXPECT_EQ(context.cursor, f.consumed) << f.name;
  }
}

TEST(Pl2FieldRecord, ARecordRunningPastTheBufferIsCutAtItsEnd) {
  Pl2ImportContext context;
  context.buffer = FieldRecord({{0, "ABC"}});
  // The stated length is 200 but the buffer has 4 bytes, a marker and "ABC", so the cursor stops
  // at 4.
  auto block = ReadFieldRecord(&context, 200, ComponentFieldTable);
  EXPECT_STREQ(block->fields[0], "ABC");
  EXPECT_EQ(context.cursor, 4u);
}

// ---- Symbol attributes and the library ----------------------------------------------

pl2test::Symbol SymbolWithAttributes(const std::string& name) {
  return {name, pl2test::SymbolBody({0, 2}, {FieldRecord({{0, "first"}, {2, "1234"}}), FieldRecord({{0, "second"}}),
                                             FieldRecord({{0, "third"}, {3, "x"}, {4, "y"}})})};
}

TEST(Pl2SymbolAttribute, StepsOverThePadGroupsAndTheAttributesBefore) {
  pl2test::PcbFile file;
  // The second name fills the 12-byte field with no terminator in the file, so the reader has to
  // add one in its own copy.
  file.symbols = {SymbolWithAttributes("ONE"), SymbolWithAttributes("TWELVECHARSX")};
  auto c = Load(file.Write());
  ASSERT_EQ(ParsePl2Header(c.get()), Pl2Read_Ok);
  // Symbol and attribute numbers both count from 1. Reading symbol 2 before symbol 1 shows that a
  // read does not depend on where the last one stopped.
  auto a = ReadSymbolAttribute(c.get(), 2, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->fields[0], "third");
  EXPECT_STREQ(a->fields[3], "x");
  EXPECT_STREQ(a->fields[4], "y");
  EXPECT_STREQ(c->currentSymbolName, "TWELVECHARSX");
  a = ReadSymbolAttribute(c.get(), 1, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->fields[0], "first");
  EXPECT_STREQ(a->fields[2], "1234");
  EXPECT_STREQ(c->currentSymbolName, "ONE");
  EXPECT_EQ(ReadSymbolAttribute(c.get(), 1, 4), nullptr);  // past the last attribute
  EXPECT_EQ(ReadSymbolAttribute(c.get(), 3, 1), nullptr);
  // Number 0 is refused like one past the end, and does not wrap round to an index below the
  // first.
  EXPECT_EQ(ReadSymbolAttribute(c.get(), 0, 1), nullptr);
}

// Loading a library replaces the buffer with symbol records in the board layout. A 16-byte
// directory entry becomes a 14-byte name and length, which is why the result fits within the size
// of the library.
TEST(Pl2Library, RebuildsTheRecordsOfAPcbFile) {
  const Bytes library = pl2test::WriteLibrary({SymbolWithAttributes("LIBONE"), SymbolWithAttributes("TWELVECHARSX")});
  auto c = Load(library);
  ASSERT_EQ(LoadPl2LibraryDirectory(c.get()), Pl2Read_Ok);
  EXPECT_EQ(c->symbolCount, 2u);
  auto a = ReadSymbolAttribute(c.get(), 2, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->fields[0], "second");
  EXPECT_STREQ(c->currentSymbolName, "TWELVECHARSX");
  // Twelve characters and the terminator. GetPl2SymbolName takes an index from 0, unlike
  // ReadSymbolAttribute.
  char name[13];
  GetPl2SymbolName(*c, 0, name);
  EXPECT_STREQ(name, "LIBONE");
  EXPECT_LE(c->buffer.size(), library.size());
}

// The last offset is inclusive, so the length is last - first + 1, here 1. The body starts after
// the 14 bytes of name and length, and the buffer ends right behind it.
TEST(Pl2Library, AnEntryWithFirstEqualToLastGivesAOneByteBody) {
  Bytes library = pl2test::WriteLibrary({{"ONEBYTE", {0x42}}});
  auto c = Load(library);
  ASSERT_EQ(LoadPl2LibraryDirectory(c.get()), Pl2Read_Ok);
  const std::uint32_t at = c->symbolRecordOffsets[0];
  EXPECT_EQ(c->buffer[at + 12], 1);
  EXPECT_EQ(c->buffer[at + 13], 0);
  EXPECT_EQ(c->buffer[at + 14], 0x42);
  EXPECT_EQ(c->buffer.size(), at + 15u);
}

TEST(Pl2Library, MalformedDirectoriesAreRefused) {
  // Changes one offset of the first directory entry: field 0 is the first byte of the body at 20,
  // field 1 the last at 22. The buffer is passed by value, so good stays intact for the other
  // cases.
  auto entry = [](Bytes b, int field, std::uint16_t value) {
    b[8 + 12 + 2 * field] = static_cast<std::uint8_t>(value & 0xFF);
    b[8 + 13 + 2 * field] = static_cast<std::uint8_t>(value >> 8);
    return b;
  };
  const Bytes good = pl2test::WriteLibrary({{"A", Bytes(20, 1)}});
  // Directory entries may share a body: three of 30,000 bytes in a file
  // padded to 100,000 rebuild past 70,000 bytes; two of 20,000 past the size
  // of the file.
  auto shared = [](std::size_t bodySize, int entries, std::size_t padTo = 0) {
    Bytes b = {0x1A, 'O', 'R', 'V'};
    pl2test::Put16(b, static_cast<std::uint32_t>(entries));
    pl2test::Put16(b, 0);
    const std::size_t first = 8 + 16 * static_cast<std::size_t>(entries);
    for (int i = 0; i < entries; ++i) {
      pl2test::PutName(b, "SHARED", 12);
      pl2test::Put16(b, static_cast<std::uint32_t>(first));
      pl2test::Put16(b, static_cast<std::uint32_t>(first + bodySize - 1));
    }
    b.resize(std::max(first + bodySize, padTo), 3);
    return b;
  };
  const Bytes big = shared(30000, 3, 100000);
  // Two bodies of 30,000 with 14 bytes each make 60,028, under both limits. Three make 90,042 and
  // break the 70,000 limit although the file has 100,000 bytes.
  ASSERT_EQ(LoadPl2LibraryDirectory(Load(shared(30000, 2, 100000)).get()), Pl2Read_Ok)
      << "60,028 bytes rebuilt within the file are taken";
  Bytes tooMany = good;
  tooMany[4] = 251;
  Bytes directoryPastEnd = good;
  directoryPastEnd[4] = 40;
  // Since last is inclusive, a value equal to the file size is already one too far. The two shared
  // bodies of 20,000 rebuild to 40,028 bytes from a file of 20,040, so they fail on the file size
  // alone.
  const Malformed cases[] = {
      {"last before first", entry(good, 1, 10)},
      {"last past the end", entry(good, 1, static_cast<std::uint16_t>(good.size()))},
      {"251 symbols", tooMany},
      {"directory past the end", directoryPastEnd},
      {"rebuilt over 70,000 bytes", big},
      {"rebuilt larger than the file", shared(20000, 2)},
      {"three bytes", {0x1A, 'O', 'R'}},
  };
  for (const Malformed& m : cases) {
    auto c = Load(m.bytes);
    EXPECT_EQ(LoadPl2LibraryDirectory(c.get()), Pl2Read_Refused) << m.name;
  }
  auto c = Load(big);
  c->symbolCount = 3;
  LoadPl2LibraryDirectory(c.get());
  EXPECT_EQ(c->symbolCount, 3u) << "a refused library leaves the context as it was";
}

// File layers 8 and 9 move to 32 and 33 while 1 and 15 keep their numbers. Pad layer codes count
// from 0, so 6 becomes 7, but code 7 becomes 32. A radius code n gives (2n + 1) * 38100, so 3
// gives 7 * 38100.
TEST(Pl2Units, PointsLayersAndSizesConvert) {
  EXPECT_EQ(Pl2FileLayer(8), 32);
  EXPECT_EQ(Pl2FileLayer(9), 33);
  EXPECT_EQ(Pl2FileLayer(1), 1);
  EXPECT_EQ(Pl2FileLayer(15), 15);
  EXPECT_EQ(Pl2PadLayer(0), 1);
  EXPECT_EQ(Pl2PadLayer(6), 7);
  EXPECT_EQ(Pl2PadLayer(7), 32);
  EXPECT_EQ(Pl2Radius(0), 38100);
  EXPECT_EQ(Pl2Radius(3), 7 * 38100);
  const pl3::Point p = Pl2ToWorld(2, 3);  // no window: the origin is (0, 0)
  EXPECT_EQ(p.x, 2 * 76200);
  EXPECT_EQ(p.y, -3 * 76200);
}

}  // namespace pl2readertest
