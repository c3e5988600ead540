#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/netfs_format.h"
#include "store/netfs_writer.h"
#include "tests/store/netfs_fixtures.h"
#include "platform/long_work.h"
#include "platform/responder.h"

using netfs_fixture::Bytes;

namespace {

std::string Text(const ByteBuffer& b) { return std::string(b.begin(), b.end()); }

std::vector<std::string> Names(const DirectoryListing& l) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < l.Count(); ++i) names.emplace_back(EntryName(l.Entry(i)));
  return names;
}

// A volume over an image that the test keeps alive.
struct Opened {
  Bytes bytes;
  NetfsVolume volume;
  std::string error;
  bool ok = false;
  explicit Opened(Bytes b) : bytes(std::move(b)) {
    volume = NetfsVolumeFromMemory(bytes.data(), bytes.size());
    ok = NetfsOpenVolume(volume, &error);
  }
};

}  // namespace

TEST(NetfsHash, PasswordHashesOfTheFormat) {
  EXPECT_EQ(PasswordHash("abc"), 0xCADBBE3Du);
  EXPECT_EQ(PasswordHash(""), 0u);
  EXPECT_EQ(Crc32("", 0), 0xFFFFFFFFu);  // the loop's value for zero bytes
  // Any other password: the complement of the standard CRC-32 (0xCBF43926).
  EXPECT_EQ(Crc32("123456789", 9), ~0xCBF43926u);
  const std::uint32_t half = Crc32Update(0xFFFFFFFF, "12345", 5);
  EXPECT_EQ(Crc32Update(half, "6789", 4), Crc32("123456789", 9));
}

TEST(NetfsPaths, ComponentRules) {
  struct Case {
    const char* path;
    int count;
  } cases[] = {{"a\\b", 0}, {"", 0}, {"\\", 1}, {"\\a", 1}, {"\\a\\b", 2}, {"\\a\\b\\", 3}};
  for (const Case& c : cases) EXPECT_EQ(CountPathComponents(c.path), c.count) << c.path;

  EXPECT_EQ(GetPathComponent("\\a\\b\\", 0), "\\");
  EXPECT_EQ(GetPathComponent("\\a\\b\\", 1), "a");
  EXPECT_EQ(GetPathComponent("\\a\\b\\", 2), "b");
  EXPECT_EQ(GetPathComponent("\\a\\b\\", 3), "");
  EXPECT_EQ(GetPathComponent("\\a\\b\\", 4), std::nullopt);
  EXPECT_EQ(GetPathComponent("a\\b", 0), std::nullopt);

  EXPECT_EQ(GetParentPath("\\a\\b"), "\\a\\");
  EXPECT_EQ(GetParentPath("\\a"), "\\");
  EXPECT_EQ(GetParentPath("\\a\\b\\"), "\\a\\b\\");

  EXPECT_EQ(TrimPathComponents("\\a\\b\\c\\", 1), "\\a\\b\\");
  EXPECT_EQ(TrimPathComponents("\\a\\b\\c\\", 3), "\\");
  EXPECT_EQ(TrimPathComponents("\\a\\b\\c\\", 9), "\\");
  EXPECT_EQ(TrimPathComponents("\\a\\b", 1), "\\a\\b");
  EXPECT_EQ(TrimPathComponents("a\\b\\", 1), "a\\b\\");

  std::string name, type;
  SplitNameAndType("amplifier?pcb?x", &name, &type);
  EXPECT_EQ(name, "amplifier");
  EXPECT_EQ(type, "pcb?x");
  SplitNameAndType("folder", &name, &type);
  EXPECT_EQ(name, "folder");
  EXPECT_EQ(type, "");
}

TEST(NetfsCodec, CompressionSettings) {
  const std::string raw(5000, 'z');
  ByteBuffer b(raw.begin(), raw.end());
  CompressStoredFile(b);
  std::uint32_t head[2];
  std::memcpy(head, b.data(), 8);
  EXPECT_EQ(head[0], 5000u);
  EXPECT_NE(head[1], kStoredRawMarker);
  EXPECT_EQ(b.size(), head[1] + 8u);
  ASSERT_TRUE(DecompressStoredFile(b));
  EXPECT_EQ(Text(b), raw);

  SetCompression(true, 9);
  SetCompression(true, 0);  // out of range: keeps 9
  EXPECT_EQ(CompressionLevel(), 9);
  SetCompression(false, 12);
  EXPECT_EQ(CompressionLevel(), 9);
  b.assign(raw.begin(), raw.end());
  CompressStoredFile(b);
  std::memcpy(head, b.data(), 8);
  EXPECT_EQ(head[1], kStoredRawMarker);
  EXPECT_EQ(b.size(), 5008u);
  SetNumberOfBackups(7);
  EXPECT_EQ(NumberOfBackups(), 7);
}

// A stored object is its header and zlib's stream of the raw bytes at the
// set level, byte for byte, or the raw bytes under the raw marker where the
// stream would not fit the room it is given (1.1 times the raw length and 12
// bytes); each reads back to the raw bytes.
TEST(NetfsCodec, StoredObjectIsZlibsStreamOrTheRawBytes) {
  std::uint32_t noise = 12345;
  std::string random(3000, '\0');
  for (char& c : random) c = static_cast<char>((noise = noise * 1103515245u + 12345u) >> 24);
  std::string board;
  for (int i = 0; i < 40000; ++i) board += "track " + std::to_string(i % 97) + ";";
  const std::string raws[] = {"", "x", std::string(300000, 'z'), random, board};
  for (int level : {1, 9}) {
    SetCompression(true, level);
    for (const std::string& raw : raws) {
      const ByteBuffer stored = MakeStoredObject(raw.data(), raw.size());
      ASSERT_GE(stored.size(), 8u);
      std::uint32_t head[2];
      std::memcpy(head, stored.data(), 8);
      EXPECT_EQ(head[0], raw.size());
      uLongf room = static_cast<uLongf>(static_cast<double>(raw.size()) * 1.1 + 12.0);
      ByteBuffer expected(room ? room : 1);
      const bool fits = compress2(expected.data(), &room, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
                                  level) == Z_OK;
      if (fits) {
        expected.resize(room);
        EXPECT_EQ(head[1], room) << raw.size() << " bytes at level " << level;
        EXPECT_EQ(ByteBuffer(stored.begin() + 8, stored.end()), expected) << raw.size() << " bytes";
      } else {
        EXPECT_EQ(head[1], kStoredRawMarker) << raw.size() << " bytes";
        EXPECT_EQ(Text(ByteBuffer(stored.begin() + 8, stored.end())), raw);
      }
      ByteBuffer back = stored;
      ASSERT_TRUE(DecompressStoredFile(back));
      EXPECT_EQ(Text(back), raw);
    }
  }
}

TEST(NetfsCodec, DecompressFailureIsReportedNotParsed) {
  Bytes bad = netfs_fixture::StoredZlib(netfs_fixture::FromText("hello world hello world"));
  bad[12] ^= 0x55;  // break the deflate data
  bad[13] ^= 0x55;
  ByteBuffer b(bad.begin(), bad.end());
  std::string error;
  EXPECT_FALSE(DecompressStoredFile(b, &error));
  EXPECT_TRUE(b.empty());
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text.rfind("decompress failure ", 0), 0u);
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
}

// zlib succeeding with fewer bytes than the raw length is no failure: the
// content is the zero-filled buffer of raw length bytes.
TEST(NetfsCodec, ShortExpansionIsZeroFilled) {
  Bytes stored = netfs_fixture::StoredZlib(netfs_fixture::FromText("abc"));
  netfs_fixture::Put32(stored, 0, 8);
  ByteBuffer b(stored.begin(), stored.end());
  std::string error;
  ASSERT_TRUE(DecompressStoredFile(b, &error)) << error;
  EXPECT_EQ(b, (ByteBuffer{'a', 'b', 'c', 0, 0, 0, 0, 0}));
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

// The expansion goes a megabyte at a time, the handler of long work hearing
// it on the way, and answers as zlib's uncompress of the whole does: the
// same content (zero-filled past a stream that ends early), the same failure
// for a stream cut short, broken, or longer than its raw length says.
TEST(NetfsCodec, ExpansionInPiecesAnswersAsZlibsUncompress) {
  Bytes content(5 << 20);
  std::uint32_t x = 12345;
  for (std::uint8_t& byte : content) {
    x = x * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>("abcdefgh"[(x >> 16) & 7]);
  }
  const Bytes sound = netfs_fixture::StoredZlib(content);
  struct Case {
    const char* name;
    Bytes stored;
  };
  std::vector<Case> cases{{"sound", sound}};
  Bytes cut = sound;
  cut.resize(sound.size() / 2);
  netfs_fixture::Put32(cut, 4, static_cast<std::uint32_t>(cut.size() - 8));
  cases.push_back({"cut short", cut});
  Bytes broken = sound;
  for (std::size_t i = broken.size() / 3; i < broken.size() / 3 + 16; ++i) broken[i] ^= 0xA5;
  cases.push_back({"broken", broken});
  Bytes shortRaw = sound;
  netfs_fixture::Put32(shortRaw, 0, static_cast<std::uint32_t>(content.size() - 1000));
  cases.push_back({"raw length too short", shortRaw});
  Bytes longRaw = sound;
  netfs_fixture::Put32(longRaw, 0, static_cast<std::uint32_t>(content.size() + (3 << 20)));
  cases.push_back({"raw length too long", longRaw});
  // An empty object's stream, whole and cut, and a stream of data under a
  // raw length of nothing.
  const Bytes empty = netfs_fixture::StoredZlib({});
  cases.push_back({"empty", empty});
  Bytes emptyCut = empty;
  emptyCut.resize(empty.size() - 3);
  netfs_fixture::Put32(emptyCut, 4, static_cast<std::uint32_t>(emptyCut.size() - 8));
  cases.push_back({"empty cut short", emptyCut});
  Bytes zeroRaw = sound;
  netfs_fixture::Put32(zeroRaw, 0, 0);
  cases.push_back({"raw length nothing", zeroRaw});

  int calls = 0;
  const pl3::LongWorkHook before =
      pl3::SetLongWorkHook({[](void* heard, std::size_t, std::size_t) { ++*static_cast<int*>(heard); }, &calls});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t raw, zipped;
    std::memcpy(&raw, c.stored.data(), 4);
    std::memcpy(&zipped, c.stored.data() + 4, 4);
    ByteBuffer expected(raw, 0);
    uLongf produced = raw;
    const int rc = uncompress(expected.data(), &produced, c.stored.data() + 8, zipped);
    pl3::ClearResponderRecords();
    ByteBuffer b(c.stored.begin(), c.stored.end());
    calls = 0;
    std::string error;
    const bool expanded = DecompressStoredFile(b, &error);
    EXPECT_EQ(expanded, rc == Z_OK) << rc;
    if (rc == Z_OK) {
      EXPECT_EQ(b, expected);
      if (raw >= (4u << 20)) {
        EXPECT_GE(calls, 4) << "five megabytes, heard about once a megabyte";
      }
    } else {
      EXPECT_EQ(error, "decompress failure " + std::to_string(rc));
    }
  }
  pl3::SetLongWorkHook(before);
}

// ---- The expansion held to zlib's uncompress ---------------------------------------------------
// For every stored object below, zlib's uncompress of its whole stream into
// raw length bytes is the answer: the content (zero-filled past a stream that
// ends early), or its code, shown as "decompress failure %d" captioned
// "Pelmora3". The program's expansion goes a megabyte at a time and must give
// the same answer at every cut of a stream, at every piece's edge, and for
// damage there.

namespace stream_expansion {

constexpr std::size_t kPiece = std::size_t{1} << 20;

// A zlib stream of the content at the level (0: stored blocks) as a stored
// object of the content's raw length.
Bytes StoredAtLevel(const Bytes& content, int level) {
  uLongf length = compressBound(content.size());
  Bytes z(length);
  EXPECT_EQ(compress2(z.data(), &length, content.data(), content.size(), level), Z_OK);
  Bytes b;
  netfs_fixture::Put32(b, 0, static_cast<std::uint32_t>(content.size()));
  netfs_fixture::Put32(b, 4, static_cast<std::uint32_t>(length));
  b.insert(b.end(), z.begin(), z.begin() + static_cast<std::ptrdiff_t>(length));
  return b;
}

// Words drawn from sixteen: a design's text, quick to expand.
Bytes Words(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"track ", "pad ", "via ",     "net ",   "layer ",  "arc ",  "fill ", "text ",
                                       "width ", "hole ", "plane ", "keepout ", "region ", "pin ", "gnd ", "vcc "};
  Bytes content;
  content.reserve(size + 16);
  while (content.size() < size) {
    seed = seed * 1103515245u + 12345u;
    const char* word = kWords[(seed >> 16) & 15];
    content.insert(content.end(), word, word + std::strlen(word));
  }
  content.resize(size);
  return content;
}

// Letters drawn from eight: about three bits a byte at any level.
Bytes Letters(std::size_t size, std::uint32_t seed) {
  Bytes content(size);
  for (std::uint8_t& byte : content) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>("abcdefgh"[(seed >> 16) & 7]);
  }
  return content;
}

// The stored object with its stream cut to `streamBytes` bytes.
Bytes CutStream(const Bytes& stored, std::size_t streamBytes) {
  Bytes cut(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(8 + streamBytes));
  netfs_fixture::Put32(cut, 4, static_cast<std::uint32_t>(streamBytes));
  return cut;
}

Bytes WithRawLength(Bytes stored, std::uint32_t raw) {
  netfs_fixture::Put32(stored, 0, raw);
  return stored;
}

std::uint32_t Word(const Bytes& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Where in the stream the expansion's output reaches each piece's edge:
// the bytes of stream zlib has taken when `edge` bytes came out.
std::size_t StreamBytesAtOutput(const Bytes& stored, std::size_t edge) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = const_cast<Bytef*>(stored.data() + 8);
  z.avail_in = Word(stored, 4);
  Bytes out(edge);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(edge);
  inflate(&z, Z_NO_FLUSH);
  const std::size_t taken = Word(stored, 4) - z.avail_in;
  inflateEnd(&z);
  return taken;
}

// Whether the program answers the stored object as uncompress does; the
// first difference as text, empty when none.
std::string DifferenceFromUncompress(const Bytes& stored) {
  const std::uint32_t raw = Word(stored, 0), zipped = Word(stored, 4);
  ByteBuffer expected(raw, 0);
  Bytef none = 0;
  uLongf produced = raw;
  const int rc = uncompress(raw ? expected.data() : &none, &produced, stored.data() + 8, zipped);
  pl3::ClearResponderRecords();
  ByteBuffer b(stored.begin(), stored.end());
  std::string error;
  const bool expanded = DecompressStoredFile(b, &error);
  const std::string code = "uncompress gives " + std::to_string(rc) + ": ";
  if (expanded != (rc == Z_OK)) return code + (expanded ? "expanded" : "refused: " + error);
  if (rc == Z_OK) {
    if (b != expected) return code + "other content";
    if (!pl3::ResponderRecords().empty()) return code + "a message shown: " + pl3::ResponderRecords()[0].text;
    return {};
  }
  const std::string text = "decompress failure " + std::to_string(rc);
  if (error != text) return code + "error " + error;
  if (pl3::ResponderRecords().size() != 1 || pl3::ResponderRecords()[0].text != text ||
      pl3::ResponderRecords()[0].caption != "Pelmora3")
    return code + "not shown as " + text;
  return {};
}

// Every cut of small streams, and of a piece of nothing and one byte (a
// megabyte in a kilobyte, whose early cuts leave a raw length far past what
// they can make) every cut about its start, its piece's edge and its end.
TEST(NetfsCodec, EveryCutOfAStreamIsAnsweredAsUncompressAnswersIt) {
  const struct {
    const char* name;
    Bytes content;
    int level;
  } streams[] = {
      {"empty, level 1", {}, 1},
      {"empty, level 9", {}, 9},
      {"one byte", netfs_fixture::FromText("x"), 1},
      {"100 bytes", Letters(100, 7), 1},
      {"100 bytes, level 9", Letters(100, 8), 9},
      {"100 bytes in a stored block", Letters(100, 9), 0},
      {"a piece and one of nothing, level 9", Bytes(kPiece + 1, 0), 9},
  };
  for (const auto& s : streams) {
    SCOPED_TRACE(s.name);
    const Bytes stored = StoredAtLevel(s.content, s.level);
    const std::size_t zipped = Word(stored, 4);
    const std::size_t edge = s.content.size() > kPiece ? StreamBytesAtOutput(stored, kPiece) : 0;
    for (std::size_t cut = 0; cut <= zipped; ++cut) {
      const bool near = cut < 64 || zipped - cut < 64 || (edge && cut + 32 > edge && cut < edge + 32);
      if (s.content.size() > kPiece && !near && cut % 16 != 0) continue;
      const std::string difference = DifferenceFromUncompress(CutStream(stored, cut));
      ASSERT_EQ(difference, "") << "cut to " << cut << " of " << zipped << " bytes";
    }
    // The whole stream under a raw length one short, one past, and none.
    const auto raw = static_cast<std::uint32_t>(s.content.size());
    for (std::uint32_t length : {raw - 1, raw + 1, 0u}) {
      if (raw == 0 && length == raw - 1) continue;
      EXPECT_EQ(DifferenceFromUncompress(WithRawLength(stored, length)), "") << "raw length " << length;
    }
  }
}

// Streams of a megabyte and more at the pieces' edges: cut around where the
// output fills each piece and around its end, damaged around each edge, and
// under raw lengths about a piece's edge.
TEST(NetfsCodec, AStreamAtThePiecesEdgesIsAnsweredAsUncompressAnswersIt) {
  const struct {
    const char* name;
    std::size_t size;
    int level;
  } streams[] = {
      {"exactly one piece", kPiece, 1},
      {"one short of a piece", kPiece - 1, 1},
      {"one past a piece", kPiece + 1, 1},
      {"two pieces and one, level 1", 2 * kPiece + 1, 1},
      {"two pieces and one, level 9", 2 * kPiece + 1, 9},
      {"one past a piece, stored blocks", kPiece + 1, 0},
  };
  for (const auto& s : streams) {
    SCOPED_TRACE(s.name);
    const Bytes stored = StoredAtLevel(Words(s.size, static_cast<std::uint32_t>(s.size)), s.level);
    const std::size_t zipped = Word(stored, 4);
    std::vector<std::size_t> cuts;
    for (std::size_t edge = kPiece; edge <= s.size; edge += kPiece) {
      const std::size_t at = StreamBytesAtOutput(stored, edge);
      for (std::size_t k = at > 8 ? at - 8 : 0; k <= at + 8 && k <= zipped; ++k) cuts.push_back(k);
    }
    for (std::size_t k = zipped > 16 ? zipped - 16 : 0; k <= zipped; ++k) cuts.push_back(k);
    for (std::size_t cut : cuts)
      ASSERT_EQ(DifferenceFromUncompress(CutStream(stored, cut)), "") << "cut to " << cut << " of " << zipped;
    for (std::size_t edge = kPiece; edge <= s.size; edge += kPiece) {
      const std::size_t at = StreamBytesAtOutput(stored, edge);
      for (std::size_t k = at > 3 ? at - 3 : 0; k <= at + 3 && k < zipped; ++k) {
        Bytes damaged = stored;
        damaged[8 + k] ^= 0xFF;
        ASSERT_EQ(DifferenceFromUncompress(damaged), "") << "damaged at " << k << " of " << zipped;
      }
    }
    const auto raw = static_cast<std::uint32_t>(s.size);
    for (std::uint32_t length :
         {raw - 1, raw + 1, std::uint32_t{kPiece} - 1, std::uint32_t{kPiece}, std::uint32_t{kPiece} + 1, 0u})
      EXPECT_EQ(DifferenceFromUncompress(WithRawLength(stored, length)), "") << "raw length " << length;
  }
}

}  // namespace stream_expansion

TEST(NetfsCodec, LengthsThatDoNotFitAreRejected) {
  struct Case {
    std::uint32_t raw, stored;
    std::size_t bytes;
  } cases[] = {
      {100, kStoredRawMarker, 50},  // raw content shorter than its length
      {10, 500, 40},                // compressed length past the end
      {0xFFFFFFF0, 4, 12},          // absurd raw length for 4 bytes of zlib
  };
  for (const Case& c : cases) {
    ByteBuffer b(8 + c.bytes, 0);
    std::memcpy(b.data(), &c.raw, 4);
    std::memcpy(b.data() + 4, &c.stored, 4);
    std::string error;
    EXPECT_FALSE(DecompressStoredFile(b, &error)) << c.raw;
    EXPECT_FALSE(error.empty());
  }
}

TEST(NetfsReader, HandBuiltContainerListsAndReads) {
  const auto s = netfs_fixture::MakeStandard();
  Opened c(s.image);
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.volume.fat.size(), 1024u);

  DirectoryListing root;
  ASSERT_EQ(NetfsListDirectory(c.volume, "\\", root, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"users?system", "permissions?system", "a", "Designs", "notes"}));

  DirectoryListing a;
  ASSERT_EQ(NetfsListDirectory(c.volume, "\\a\\", a, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Names(a), std::vector<std::string>{"x"});

  // \a names entry a of the root; \a\ lists folder a.
  ResolvedEntry r;
  ASSERT_EQ(NetfsResolvePath(c.volume, "\\a", r, nullptr), NetfsResult::Ok);
  EXPECT_EQ(EntryName(r.Entry()), "a");
  EXPECT_EQ(r.directoryBlock, 1u);
  EXPECT_TRUE(r.Entry().flags & kDirectoryFlag);
  ASSERT_EQ(NetfsResolvePath(c.volume, "\\a\\x", r, nullptr), NetfsResult::Ok);
  EXPECT_EQ(r.directoryBlock, 5u);
  ASSERT_EQ(NetfsResolvePath(c.volume, "\\", r, nullptr), NetfsResult::Ok);
  EXPECT_EQ(r.index, -1);
  EXPECT_EQ(NetfsResolvePath(c.volume, "a", r, nullptr), NetfsResult::NotFound);
  EXPECT_EQ(NetfsResolvePath(c.volume, "\\nothing", r, nullptr), NetfsResult::NotFound);
  EXPECT_EQ(NetfsResolvePath(c.volume, "\\notes\\x", r, nullptr), NetfsResult::NotFound);

  // Raw-marked content is copied even though it is a valid zlib stream.
  ByteBuffer content;
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\a\\x", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(content, ByteBuffer(s.xContent.begin(), s.xContent.end()));

  // Names match without regard to case; the chain runs 7, 9, 8.
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\DESIGNS\\amp?pcb\\DATA", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(content, ByteBuffer(s.dataContent.begin(), s.dataContent.end()));

  // The stored object read is the entry's size bytes.
  ByteBuffer stored;
  DirectoryEntry entry;
  ASSERT_EQ(NetfsReadFile(c.volume, "\\notes", stored, &entry, nullptr), NetfsResult::Ok);
  EXPECT_EQ(stored.size(), entry.size);
  EXPECT_EQ(entry.modified.year, 2024);
  ASSERT_TRUE(DecompressStoredFile(stored));
  EXPECT_EQ(Text(stored), "remember the milk");

  ByteBuffer usersContent;
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\users?system", usersContent, nullptr), NetfsResult::Ok);
  std::vector<UserRecord> users;
  ASSERT_TRUE(ParseUsers(usersContent, users, nullptr));
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(std::string(users[0].name), "Administrator");
  EXPECT_EQ(users[1].userId, 2u);
}

TEST(NetfsReader, WrongMagicIsNotAContainer) {
  auto s = netfs_fixture::MakeStandard();
  s.image[0] ^= 1;
  Opened c(s.image);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "not a project container");
  Opened tiny(Bytes{0x1A, 0xEF});
  EXPECT_FALSE(tiny.ok);
  EXPECT_EQ(tiny.error, "not a project container");
  Opened empty(Bytes{});
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error, "the file is empty");
}

// Every damage gives a clear error and no crash; the chain walks are bounded.
// The error names the block where the damage shows.
TEST(NetfsReader, DamagedContainersAreRejected) {
  struct Damage {
    const char* what;
    void (*apply)(Bytes&);
    const char* path;
    const char* error;  // its start
  };
  auto fat = [](Bytes& b, std::uint32_t block, std::uint32_t v) { netfs_fixture::Put32(b, 4096 + 4 * block, v); };
  static decltype(fat) setFat = fat;
  const Damage damages[] = {
      {"chain loops", [](Bytes& b) { setFat(b, 9, 7); }, "\\Designs\\Amp?PCB\\data", "damaged at block "},
      {"chain leaves the FAT", [](Bytes& b) { setFat(b, 9, 5000); }, "\\Designs\\Amp?PCB\\data",
       "damaged at block 9 (a block chain leaves the block table)"},
      {"chain into a free block", [](Bytes& b) { setFat(b, 9, 0); }, "\\Designs\\Amp?PCB\\data",
       "damaged at block 9 ("},
      {"chain past the file end", [](Bytes& b) { setFat(b, 12, 900); }, "\\notes",
       "damaged at block 900 ("},
      {"root loops on itself", [](Bytes& b) { setFat(b, 1, 1); }, "\\notes", "damaged at block 1 (a block chain loops)"},
  };
  const auto s = netfs_fixture::MakeStandard();
  for (const Damage& d : damages) {
    Bytes image = s.image;
    d.apply(image);
    Opened c(image);
    ASSERT_TRUE(c.ok) << d.what;
    ByteBuffer content;
    std::string error;
    EXPECT_NE(NetfsReadFileContent(c.volume, d.path, content, &error), NetfsResult::Ok) << d.what;
    EXPECT_EQ(error.rfind(d.error, 0), 0u) << d.what << ": " << error;
  }
}

// Directories stored raw, so that the test can spoil their fields.
TEST(NetfsReader, DamagedDirectoriesAreRejected) {
  using namespace netfs_fixture;
  const Bytes file = StoredRaw(FromText("one block"));
  struct Case {
    const char* what;
    Bytes root;
  } cases[] = {
      {"size beyond its chain", StoredRaw(DirectoryContent({{0, 2, 99999, "f"}}))},
      {"start block 0", StoredRaw(DirectoryContent({{0, 0, 17, "f"}}))},
      {"start block beyond the FAT", StoredRaw(DirectoryContent({{0, 7000, 17, "f"}}))},
      {"count beyond the entries", [] {
         Bytes b = StoredRaw(DirectoryContent({{0, 2, 17, "f"}}));
         Put32(b, 8, 5);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    Image img;
    img.PlaceChain(file, {2});
    img.PlaceChain(c.root, {1});
    Opened o(img.Finish());
    ASSERT_TRUE(o.ok) << c.what;
    ByteBuffer content;
    std::string error;
    EXPECT_EQ(NetfsReadFileContent(o.volume, "\\f", content, &error), NetfsResult::Damaged) << c.what;
    EXPECT_NE(error.find("damaged"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(NetfsReader, FatOutsideTheFileIsRejected) {
  auto s = netfs_fixture::MakeStandard();
  netfs_fixture::Put32(s.image, 12, 0x40000000);  // F: a FAT of 4 G entries
  Opened c(s.image);
  EXPECT_FALSE(c.ok);
  EXPECT_NE(c.error.find("damaged"), std::string::npos);
  netfs_fixture::Put32(s.image, 12, 0);
  Opened none(s.image);
  EXPECT_FALSE(none.ok);
}

namespace {
std::vector<std::string> gTrace;
void CollectTrace(const char* line) { gTrace.emplace_back(line); }
}  // namespace

TEST(NetfsReader, FatConsistencyCheckReportsSharedBlocks) {
  auto s = netfs_fixture::MakeStandard();
  Opened clean(s.image);
  gTrace.clear();
  SetNetfsTraceSink(&CollectTrace);
  CheckFatConsistency(clean.volume);
  EXPECT_TRUE(gTrace.empty());

  netfs_fixture::Put32(s.image, 4096 + 4 * 12, 8);  // \notes now runs on into data's last block
  Opened shared(s.image);
  CheckFatConsistency(shared.volume);
  ASSERT_EQ(gTrace.size(), 2u);
  EXPECT_EQ(gTrace[0], "netfs: fat block 8 referenced from 9 (\\Designs\\Amp?PCB\\data)");
  EXPECT_EQ(gTrace[1], "netfs: fat block 8 referenced from 12 (\\notes)");

  // Three entries naming block 8 make three pairs; a pair of entries naming
  // block 5 that begins earlier comes first.
  netfs_fixture::Put32(s.image, 4096 + 4 * 4, 8);   // \a\x runs on into block 8 too
  netfs_fixture::Put32(s.image, 4096 + 4 * 3, 5);   // permissions run on into folder a
  netfs_fixture::Put32(s.image, 4096 + 4 * 13, 5);  // a free block names folder a
  Opened more(s.image);
  gTrace.clear();
  CheckFatConsistency(more.volume);
  EXPECT_EQ(gTrace, (std::vector<std::string>{
                        "netfs: fat block 5 referenced from 3 (\\permissions?system)",
                        "netfs: fat block 5 referenced from 13 ()",
                        "netfs: fat block 8 referenced from 4 (\\a\\x)",
                        "netfs: fat block 8 referenced from 9 (\\Designs\\Amp?PCB\\data)",
                        "netfs: fat block 8 referenced from 4 (\\a\\x)",
                        "netfs: fat block 8 referenced from 12 (\\notes)",
                        "netfs: fat block 8 referenced from 9 (\\Designs\\Amp?PCB\\data)",
                        "netfs: fat block 8 referenced from 12 (\\notes)",
                    }));
}

TEST(NetfsReader, FatConsistencyCheckStaysLinearAndBounded) {
  auto s = netfs_fixture::MakeStandard();
  // A loop: \notes (block 12) and block 13 name each other, and the free
  // block 14 names block 12 as well. Stepping back from 13 comes round to
  // itself; the file on the loop names it.
  netfs_fixture::Put32(s.image, 4096 + 4 * 12, 13);
  netfs_fixture::Put32(s.image, 4096 + 4 * 13, 12);
  netfs_fixture::Put32(s.image, 4096 + 4 * 14, 12);
  Opened looped(s.image);
  gTrace.clear();
  SetNetfsTraceSink(&CollectTrace);
  CheckFatConsistency(looped.volume);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"netfs: fat block 12 referenced from 13 (\\notes)",
                                              "netfs: fat block 12 referenced from 14 ()"}));

  // A million entries naming data's last block: the pairs are far too many
  // to list, so the first thousand are reported and the rest counted.
  Opened crowded(netfs_fixture::MakeStandard().image);
  constexpr std::uint32_t kEntries = 1u << 20;
  crowded.volume.fat.resize(kEntries, 0);
  for (std::uint32_t i = 100; i < kEntries; ++i) crowded.volume.fat[i] = 8;
  gTrace.clear();
  CheckFatConsistency(crowded.volume);
  ASSERT_EQ(gTrace.size(), 2001u);
  EXPECT_EQ(gTrace[0], "netfs: fat block 8 referenced from 9 (\\Designs\\Amp?PCB\\data)");
  EXPECT_EQ(gTrace[1], "netfs: fat block 8 referenced from 100 ()");
  EXPECT_EQ(gTrace[1999], "netfs: fat block 8 referenced from 1099 ()");
  const std::uint64_t k = kEntries - 100 + 1;
  EXPECT_EQ(gTrace[2000], "netfs: " + std::to_string(k * (k - 1) / 2 - 1000) +
                              " more pairs of fat entries name one block; not reported");
  SetNetfsTraceSink(nullptr);
}

TEST(NetfsReader, FatConsistencyCheckReadsEachDirectoryOnce) {
  // Folder \d lists itself twice: a walk that followed every entry would
  // double its work with every level.
  using namespace netfs_fixture;
  Image img;
  img.PlaceChain(StoredZlib(DirectoryContent({{1, 4, 0, "x"}, {1, 4, 0, "y"}})), {4});
  img.PlaceChain(StoredZlib(DirectoryContent({{1, 4, 0, "d"}, {0, 5, 8, "f"}, {0, 6, 8, "g"}})), {1});
  img.PlaceChain(StoredRaw({}), {5, 7});
  img.PlaceChain(StoredRaw({}), {6, 7});  // f and g share block 7
  Opened o(img.Finish());
  ASSERT_TRUE(o.ok) << o.error;
  gTrace.clear();
  SetNetfsTraceSink(&CollectTrace);
  CheckFatConsistency(o.volume);
  SetNetfsTraceSink(nullptr);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"netfs: fat block 7 referenced from 5 (\\f)",
                                              "netfs: fat block 7 referenced from 6 (\\g)"}));
}

// Loading every item of a folder must not read and expand the folder again
// for each item: that made loading all items cost the square of their number.
TEST(NetfsReader, FoldersAreReadOnceBetweenHeaderReads) {
  auto s = netfs_fixture::MakeStandard();
  Opened o(s.image);
  ASSERT_TRUE(o.ok);
  int reads = 0;
  const NetfsReadAt inner = o.volume.readAt;
  o.volume.readAt = [&](std::uint64_t offset, void* into, std::size_t length) {
    ++reads;
    return inner(offset, into, length);
  };
  ByteBuffer first, again, chain;
  DirectoryEntry entry{};
  ASSERT_EQ(NetfsReadFile(o.volume, "\\Designs\\Amp?PCB\\data", first, &entry, nullptr), NetfsResult::Ok);
  const int firstReads = reads;
  reads = 0;
  ASSERT_EQ(NetfsReadChain(o.volume, entry.firstBlock, entry.size, chain, nullptr), NetfsResult::Ok);
  const int chainReads = reads;
  EXPECT_EQ(firstReads, chainReads + 3) << "root, \\Designs and \\Designs\\Amp?PCB once each";
  reads = 0;
  ASSERT_EQ(NetfsReadFile(o.volume, "\\DESIGNS\\amp?pcb\\DATA", again, nullptr, nullptr), NetfsResult::Ok);
  EXPECT_EQ(reads, chainReads) << "only the file's own blocks";
  EXPECT_EQ(again, first);
  ResolvedEntry r;
  EXPECT_EQ(NetfsResolvePath(o.volume, "\\Designs\\nothing", r, nullptr), NetfsResult::NotFound);
  EXPECT_EQ(NetfsResolvePath(o.volume, "\\notes\\x", r, nullptr), NetfsResult::NotFound) << "a file is no folder";
  EXPECT_EQ(reads, chainReads);

  // Reading the header again starts afresh.
  ASSERT_TRUE(NetfsOpenVolume(o.volume, nullptr));
  reads = 0;
  ASSERT_EQ(NetfsReadFile(o.volume, "\\Designs\\Amp?PCB\\data", again, nullptr, nullptr), NetfsResult::Ok);
  EXPECT_EQ(reads, chainReads + 3);
}

TEST(NetfsWriter, ImageHasTheFormatsLayout) {
  NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "abc");
  ASSERT_TRUE(NetfsTreePutContent(root, "\\Lib\\R1?pcbsymbol\\data", "abc", 3));
  ByteBuffer image = NetfsBuildImage(root);
  // Header: magic, B = 1, F = 1; FAT block 0 is block 0; root chain at block 1.
  std::uint32_t w[4];
  std::memcpy(w, image.data(), 16);
  EXPECT_EQ(w[0], 0xABCDEF1Au);
  EXPECT_EQ(w[2], 1u);
  EXPECT_EQ(w[3], 1u);
  EXPECT_EQ(image.size() % 4096, 0u);
  std::uint32_t fat1;
  std::memcpy(&fat1, image.data() + 4096 + 4, 4);
  EXPECT_EQ(fat1, 0xFFFFFFFFu);  // the root directory fits one block

  Opened c(Bytes(image.begin(), image.end()));
  ASSERT_TRUE(c.ok) << c.error;
  ByteBuffer content;
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\lib\\r1?PCBSYMBOL\\data", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Text(content), "abc");
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\users?system", content, nullptr), NetfsResult::Ok);
  std::vector<UserRecord> users;
  ASSERT_TRUE(ParseUsers(content, users, nullptr));
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].passwordHash, 0xCADBBE3Du);
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\permissions?system", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(content.size(), 4u + 4104u);
}

namespace {

std::uint32_t Word(const ByteBuffer& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

// Follows a chain of the writer's image by the FAT at file offset 4096 (B = 1,
// one FAT block) to its end and returns its first `size` bytes (all of it
// for 0).
ByteBuffer ChainOf(const ByteBuffer& image, std::uint32_t block, std::size_t size) {
  ByteBuffer out;
  for (int guard = 0; block != 0xFFFFFFFF && guard < 1024; ++guard) {
    const std::size_t at = (1 + std::size_t{block}) * 4096;
    if (at + 4096 > image.size()) break;
    out.insert(out.end(), image.begin() + at, image.begin() + at + 4096);
    block = Word(image, 4096 + 4 * std::size_t{block});
  }
  EXPECT_EQ(block, 0xFFFFFFFFu) << "the chain ends inside the image";
  EXPECT_LE(size, out.size());
  if (size) out.resize(std::min(size, out.size()));
  return out;
}

// A stored object's content, by zlib alone.
ByteBuffer Expand(const ByteBuffer& object) {
  const std::uint32_t raw = Word(object, 0), stored = Word(object, 4);
  if (stored == 0xFFFEFBFC) return ByteBuffer(object.begin() + 8, object.begin() + 8 + raw);
  EXPECT_GE(object.size(), 8u + stored);
  ByteBuffer out(raw);
  uLongf length = raw;
  EXPECT_EQ(uncompress(out.data(), &length, object.data() + 8, stored), Z_OK);
  EXPECT_EQ(length, raw);
  return out;
}

}  // namespace

// The writer's image read by the format's tables alone, with raw offsets:
// 308-byte entries with flags, first block, size (the stored object's 8-byte
// header plus its data) and name, chains ending in 0xFFFFFFFF.
TEST(NetfsWriter, EntriesFollowTheTables) {
  NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
  ASSERT_TRUE(NetfsTreePutContent(root, "\\Lib\\R1?pcbsymbol\\data", "resistor", 8));
  const ByteBuffer image = NetfsBuildImage(root);
  const ByteBuffer rootDir = Expand(ChainOf(image, 1, 0));
  ASSERT_EQ(Word(rootDir, 0), 3u);
  ASSERT_EQ(rootDir.size(), 4u + 3 * 308);
  std::vector<std::string> names;
  std::uint32_t libBlock = 0, libSize = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t at = 4 + 308 * i;
    names.emplace_back(reinterpret_cast<const char*>(rootDir.data() + at + 48));
    if (names.back() == "Lib") {
      EXPECT_EQ(Word(rootDir, at) & 1, 1u);
      libBlock = Word(rootDir, at + 8);
      libSize = Word(rootDir, at + 12);
    } else {
      EXPECT_EQ(Word(rootDir, at) & 1, 0u);
      const ByteBuffer object = ChainOf(image, Word(rootDir, at + 8), Word(rootDir, at + 12));
      EXPECT_EQ(Word(rootDir, at + 12), 8 + (Word(object, 4) == 0xFFFEFBFC ? Word(object, 0) : Word(object, 4)));
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"users?system", "permissions?system", "Lib"}));
  const ByteBuffer lib = Expand(ChainOf(image, libBlock, libSize));
  ASSERT_EQ(Word(lib, 0), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(lib.data() + 4 + 48), "R1?pcbsymbol");
  const ByteBuffer item = Expand(ChainOf(image, Word(lib, 4 + 8), Word(lib, 4 + 12)));
  ASSERT_EQ(Word(item, 0), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(item.data() + 4 + 48), "data");
  const std::uint32_t dataBlock = Word(item, 4 + 8);
  EXPECT_EQ(Word(image, 4096 + 4 * dataBlock), 0xFFFFFFFFu) << "a one-block chain ends at once";
  const ByteBuffer data = Expand(ChainOf(image, dataBlock, Word(item, 4 + 12)));
  EXPECT_EQ(Text(data), "resistor");
}

TEST(NetfsWriter, LargeContainerSpansSeveralFatBlocks) {
  SetCompression(false, 1);
  NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
  std::string big(3 * 1024 * 4096 + 100, 'q');  // about 3073 blocks
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  ASSERT_TRUE(NetfsTreePutContent(root, "\\big", big.data(), big.size()));
  ASSERT_TRUE(NetfsTreePutContent(root, "\\after", "tail", 4));
  ByteBuffer image = NetfsBuildImage(root);
  Opened c(Bytes(image.begin(), image.end()));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.volume.header.fatBlockCount, 4u);
  for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(c.volume.fat[1024 * k], kFatEndOfChain);
  ByteBuffer content;
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\big", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Text(content), big);
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\after", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Text(content), "tail");
}

TEST(NetfsWriter, EditsRoundTripThroughTheReader) {
  const auto s = netfs_fixture::MakeStandard();
  Opened original(s.image);
  NetfsTreeNode root;
  ASSERT_EQ(NetfsLoadTree(original.volume, root, nullptr), NetfsResult::Ok);

  EXPECT_EQ(NetfsTreeRename(root, "\\notes", "a"), 15);    // another entry's name
  EXPECT_EQ(NetfsTreeRename(root, "\\missing", "b"), 3);
  EXPECT_EQ(NetfsTreeRename(root, "\\notes", "NOTES"), 0);  // same name, other case
  EXPECT_EQ(NetfsTreeRename(root, "\\Designs\\Amp?PCB", "Preamp?PCB"), 0);
  ASSERT_TRUE(NetfsTreePutContent(root, "\\Designs\\New?pcb\\data", "fresh", 5));
  ASSERT_TRUE(NetfsTreePutContent(root, "\\a\\x", "replaced", 8));
  EXPECT_FALSE(NetfsTreePutContent(root, "\\notes\\below", "x", 1));  // a file is no folder
  ASSERT_TRUE(NetfsTreeDelete(root, "\\a"));
  EXPECT_FALSE(NetfsTreeDelete(root, "\\a"));

  ByteBuffer image = NetfsBuildImage(root);
  Opened c(Bytes(image.begin(), image.end()));
  ASSERT_TRUE(c.ok) << c.error;
  DirectoryListing listing;
  ASSERT_EQ(NetfsListDirectory(c.volume, "\\", listing, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Names(listing), (std::vector<std::string>{"users?system", "permissions?system", "Designs", "NOTES"}));
  ASSERT_EQ(NetfsListDirectory(c.volume, "\\designs\\", listing, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Names(listing), (std::vector<std::string>{"Preamp?PCB", "New?pcb"}));
  ByteBuffer content;
  // Untouched files keep their stored objects byte for byte.
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\Designs\\Preamp?PCB\\data", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(content, ByteBuffer(s.dataContent.begin(), s.dataContent.end()));
  ASSERT_EQ(NetfsReadFileContent(c.volume, "\\Designs\\New?pcb\\data", content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Text(content), "fresh");
}

// A name that fills its 260-byte field without a NUL reads as 260
// characters, and the writer keeps it so: a save renames nothing.
TEST(NetfsWriter, FullLengthNamesSurviveASave) {
  using namespace netfs_fixture;
  const std::string longName(260, 'n');
  const Bytes file = StoredRaw(FromText("kept"));
  Bytes root = StoredRaw(DirectoryContent({{0, 2, static_cast<std::uint32_t>(file.size()), "x"}}));
  std::memcpy(root.data() + 8 + 4 + 48, longName.data(), 260);
  Image img;
  img.PlaceChain(file, {2});
  img.PlaceChain(root, {1});
  Opened original(img.Finish());
  ASSERT_TRUE(original.ok) << original.error;
  NetfsTreeNode tree;
  ASSERT_EQ(NetfsLoadTree(original.volume, tree, nullptr), NetfsResult::Ok);
  const ByteBuffer image = NetfsBuildImage(tree);
  Opened saved(Bytes(image.begin(), image.end()));
  ASSERT_TRUE(saved.ok) << saved.error;
  ByteBuffer content;
  ASSERT_EQ(NetfsReadFileContent(saved.volume, "\\" + longName, content, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Text(content), "kept");
}

TEST(NetfsWriter, LoadingALoopingFolderTreeIsRejected) {
  auto s = netfs_fixture::MakeStandard();
  // Folder a's entry now points at the Designs folder's chain, listed twice.
  Opened c(s.image);
  DirectoryListing root;
  ASSERT_EQ(NetfsReadRootDirectory(c.volume, root, nullptr), NetfsResult::Ok);
  root.Entry(2).firstBlock = 11;
  root.Entry(2).size = root.Entry(3).size;
  const ByteBuffer stored = MakeStoredObject(root.content.data(), root.content.size());
  ASSERT_LE(stored.size(), 4096u);
  std::memset(s.image.data() + 2 * 4096, 0, 4096);
  std::memcpy(s.image.data() + 2 * 4096, stored.data(), stored.size());
  Opened damaged(s.image);
  NetfsTreeNode tree;
  std::string error;
  EXPECT_EQ(NetfsLoadTree(damaged.volume, tree, &error), NetfsResult::Damaged);
  EXPECT_NE(error.find("listed twice"), std::string::npos);
}
