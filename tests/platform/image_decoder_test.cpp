// Images are decoded by the image decoder, a program of its own: every
// format the program reads gives back its pixels; a damaged image of any
// format is refused with its reason (or, where nothing tells that it is cut,
// keeps its size), and the program goes on whatever the decoder does:
// crash, loop, answer nonsense or fail to start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image_decoder_process.h"
#include "platform/image_decoding.h"
#include "platform/image_files.h"
#include "platform/image_headers.h"
#include "tests/support/child_process.h"
#include "tests/support/image_bytes.h"
#include "tests/support/png_bytes.h"
#include "tests/support/psd_bytes.h"
#include "tests/support/test_paths.h"

namespace {

using pl3test::Picture;

// The image library's format numbers.
enum Format {
  kBmp = 0, kIco = 1, kJpeg = 2, kJng = 3, kKoala = 4, kIff = 5, kMng = 6, kPbm = 7, kPbmRaw = 8, kPcx = 10,
  kPgm = 11, kPgmRaw = 12, kPng = 13, kPpm = 14, kPpmRaw = 15, kRas = 16, kTarga = 17, kTiff = 18, kWbmp = 19,
  kPsd = 20, kCut = 21, kXbm = 22, kXpm = 23, kDds = 24, kGif = 25, kHdr = 26, kSgi = 28, kExr = 29, kJ2k = 30,
  kJp2 = 31, kPfm = 32, kPict = 33, kWebp = 35, kJxr = 36
};

// One way of writing a picture in a format, and how closely the decoder
// gives it back: lossy formats move each colour a little, and blur it
// across the edges between colours (their pixels are not compared).
struct Sample {
  const char* name;
  const char* fileName;  // the name it is read under: some formats are known by it alone
  int format;
  Picture (*picture)();
  std::string (*make)(const Picture&);
  int tolerance;
  int edge = 0;  // pixels this close to another colour are not compared
};

std::string Jpeg(const Picture& p) { return pl3test::EncodeWithLibrary(p, kJpeg); }
std::string J2k(const Picture& p) { return pl3test::EncodeWithLibrary(p, kJ2k); }
std::string Jp2(const Picture& p) { return pl3test::EncodeWithLibrary(p, kJp2); }
std::string Webp(const Picture& p) { return pl3test::EncodeWithLibrary(p, kWebp); }

// The Photoshop document of tests/support/psd_bytes.h, as a picture.
Picture PsdPicture() {
  const pl3test::PsdShape shape;
  Picture p{static_cast<int>(shape.width), static_cast<int>(shape.height), {}};
  auto channel = [&shape](std::uint32_t c, std::uint32_t y, std::uint32_t x) {
    return static_cast<std::uint32_t>(((c * shape.height + y) * 37 + x * 11) & 0xFF);
  };
  for (std::uint32_t y = 0; y < shape.height; ++y)
    for (std::uint32_t x = 0; x < shape.width; ++x) {
      const std::uint32_t from = x + 2 < shape.width ? x : shape.width - 1;  // each row ends in a run of two
      p.pixels.push_back((channel(0, y, from) << 16) | (channel(1, y, from) << 8) | channel(2, y, from));
    }
  return p;
}
std::string Psd(const Picture&) { return pl3test::MakePsd(pl3test::PsdShape{}).bytes; }

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {"bmp", "a.bmp", kBmp, pl3test::ColourPicture, pl3test::MakeBmp, 0},
      {"bmp in runs", "a.bmp", kBmp, pl3test::ColourPicture, pl3test::MakeRle8Bmp, 0},
      {"ico", "a.ico", kIco, pl3test::ColourPicture, pl3test::MakeIco, 0},
      {"jpeg", "a.jpg", kJpeg, pl3test::FlatPicture, Jpeg, 24, 4},
      {"jng", "a.jng", kJng, pl3test::FlatPicture, pl3test::MakeJng, 24, 4},
      {"iff", "a.iff", kIff, pl3test::ColourPicture, pl3test::MakeIlbm, 0},
      {"mng", "a.mng", kMng, pl3test::ColourPicture, pl3test::MakeMng, 0},
      {"pbm", "a.pbm", kPbm, pl3test::MonoPicture, pl3test::MakePlainPbm, 0},
      {"raw pbm", "a.pbm", kPbmRaw, pl3test::MonoPicture, pl3test::MakeRawPbm, 0},
      {"pcx", "a.pcx", kPcx, pl3test::ColourPicture, pl3test::MakePcx, 0},
      {"pgm", "a.pgm", kPgm, pl3test::GreyPicture, pl3test::MakePlainPgm, 0},
      {"raw pgm", "a.pgm", kPgmRaw, pl3test::GreyPicture, pl3test::MakeRawPgm, 0},
      {"png", "a.png", kPng, pl3test::ColourPicture, pl3test::MakePng, 0},
      {"ppm", "a.ppm", kPpm, pl3test::ColourPicture, pl3test::MakePlainPpm, 0},
      {"raw ppm", "a.ppm", kPpmRaw, pl3test::ColourPicture, pl3test::MakeRawPpm, 0},
      {"sun raster", "a.ras", kRas, pl3test::ColourPicture, pl3test::MakeSunRaster, 0},
      {"targa", "a.tga", kTarga, pl3test::ColourPicture, pl3test::MakeTga, 0},
      {"targa in runs", "a.tga", kTarga, pl3test::ColourPicture, pl3test::MakeRleTga, 0},
      {"tiff", "a.tif", kTiff, pl3test::ColourPicture, pl3test::MakeTiff, 0},
      {"wbmp", "a.wbmp", kWbmp, pl3test::MonoPicture, pl3test::MakeWbmp, 0},
      {"psd", "a.psd", kPsd, PsdPicture, Psd, 0},
      {"cut", "a.cut", kCut, pl3test::GreyPicture, pl3test::MakeCut, 0},
      {"xbm", "a.xbm", kXbm, pl3test::MonoPicture, pl3test::MakeXbm, 0},
      {"xpm", "a.xpm", kXpm, pl3test::ColourPicture, pl3test::MakeXpm, 0},
      {"dds", "a.dds", kDds, pl3test::ColourPicture, pl3test::MakeDds, 0},
      {"gif", "a.gif", kGif, pl3test::ColourPicture, pl3test::MakeGif, 0},
      {"hdr", "a.hdr", kHdr, pl3test::ColourPicture, pl3test::MakeHdr, 2},
      {"sgi", "a.rgb", kSgi, pl3test::ColourPicture, pl3test::MakeSgi, 0},
      {"exr", "a.exr", kExr, pl3test::ColourPicture, pl3test::MakeExr, 1},
      {"j2k", "a.j2k", kJ2k, pl3test::FlatPicture, J2k, 64, 4},
      {"jp2", "a.jp2", kJp2, pl3test::FlatPicture, Jp2, 64, 4},
      {"pfm", "a.pfm", kPfm, pl3test::ColourPicture, pl3test::MakePfm, 1},
      {"pict", "a.pct", kPict, pl3test::ColourPicture, pl3test::MakePict, 0},
      {"webp", "a.webp", kWebp, pl3test::FlatPicture, Webp, 48, 4},
  };
  return samples;
}

// The first pixel of the decoded image that differs from the picture by
// more than the tolerance in a colour, as text; empty when none does.
std::string FirstDifference(const pl3::DecodedPng& image, const Picture& picture, int tolerance, int edge) {
  auto nearEdge = [&picture, edge](int x, int y) {
    for (int dy = -edge; dy <= edge; ++dy)
      for (int dx = -edge; dx <= edge; ++dx) {
        const int nx = std::clamp(x + dx, 0, picture.width - 1), ny = std::clamp(y + dy, 0, picture.height - 1);
        if (picture.At(nx, ny) != picture.At(x, y)) return true;
      }
    return false;
  };
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      if (nearEdge(x, y)) continue;
      const std::uint8_t* got = &image.bgra[4 * (static_cast<std::size_t>(image.height - 1 - y) * image.width + x)];
      const std::uint32_t want = picture.At(x, y);
      for (int k = 0; k < 3; ++k)
        if (std::abs(static_cast<int>(got[k]) - static_cast<int>((want >> (8 * k)) & 0xFF)) > tolerance)
          return "(" + std::to_string(x) + ", " + std::to_string(y) + "): blue, green, red " + std::to_string(got[0]) +
                 ", " + std::to_string(got[1]) + ", " + std::to_string(got[2]) + " for " + std::to_string(want & 0xFF) +
                 ", " + std::to_string((want >> 8) & 0xFF) + ", " + std::to_string((want >> 16) & 0xFF);
    }
  return {};
}

TEST(ImageDecoder, ASoundImageOfEveryFormatIsDecodedToItsPixels) {
  std::vector<std::string> bytes;
  std::vector<pl3::ImageBytes> images;
  for (const Sample& s : Samples()) bytes.push_back(s.make(s.picture()));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    images.push_back({bytes[i].data(), bytes[i].size(), Samples()[i].fileName});
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  pl3::DecodeImageBytesEach(images, pl3::kAnyImageFormat, decoded, &why);
  for (std::size_t i = 0; i < Samples().size(); ++i) {
    const Sample& s = Samples()[i];
    SCOPED_TRACE(s.name);
    ASSERT_FALSE(bytes[i].empty()) << "no sample made";
    const Picture picture = s.picture();
    ASSERT_EQ(decoded[i].width, picture.width) << why[i];
    ASSERT_EQ(decoded[i].height, picture.height);
    EXPECT_EQ(FirstDifference(decoded[i], picture, s.tolerance, s.edge), "") << "differs from the picture there";
  }
}

std::string WriteImage(const std::string& name, const std::string& bytes);

// What the program reads of each sample's own bytes (the format its
// signature shows, the size and the bits a pixel its header gives), which it
// holds the decoder's answers to, is what the image library makes of it.
TEST(ImageDecoder, TheProgramReadsEachHeaderAsTheLibraryDoes) {
  const std::vector<int> signed_ = {kBmp, kJpeg, kJng, kMng, kPng, kRas, kTiff, kPsd, kDds, kGif, kExr, kJ2k, kJp2};
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    const std::string bytes = s.make(s.picture());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::string path = WriteImage(s.fileName, bytes);
    pl3::ImageFileInfo info;
    std::string why;
    ASSERT_TRUE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why)) << why;
    const int format = pl3::ImageFileFormat(path.c_str(), &why);  // the library's (a raw PBM is a PBM)
    ASSERT_GE(format, 0) << why;
    const int shown = pl3::ImageFormatBySignature(data, bytes.size());
    const bool isSigned = std::find(signed_.begin(), signed_.end(), format) != signed_.end();
    EXPECT_EQ(shown, isSigned ? format : -1) << "the signature read here";
    const pl3::ImageHeaderFacts facts = pl3::ReadImageHeaderFacts(format, data, bytes.size());
    ASSERT_EQ(facts.kind, pl3::HeaderSizeKind::kFound) << "the header read here";
    EXPECT_EQ(facts.width, static_cast<std::uint64_t>(info.width));
    EXPECT_EQ(facts.height, static_cast<std::uint64_t>(info.height));
    // Exactly, or within the bound where the header settles only that.
    const auto bits = static_cast<std::uint32_t>(info.bitsPerPixel);
    EXPECT_TRUE(bits >= facts.leastBits && bits <= facts.mostBits) << bits;
    if (facts.bitsPerPixel != 0) {
      EXPECT_EQ(facts.bitsPerPixel, bits);
    }
  }
}

// The bits a pixel of a PNG of every colour type and depth, with and without
// a transparency chunk, are those the library gives it.
TEST(ImageDecoder, ThePngBitsAPixelReadHereAreTheLibrarys) {
  const struct {
    int colourType;
    int channels;
    std::vector<int> depths;
  } kinds[] = {{0, 1, {1, 2, 4, 8, 16}}, {2, 3, {8, 16}}, {3, 1, {1, 2, 4, 8}}, {4, 2, {8, 16}}, {6, 4, {8, 16}}};
  for (const auto& kind : kinds)
    for (int depth : kind.depths)
      for (bool transparent : {false, true}) {
        if (transparent && (kind.colourType == 4 || kind.colourType == 6)) continue;
        SCOPED_TRACE("colour type " + std::to_string(kind.colourType) + ", depth " + std::to_string(depth) +
                     (transparent ? ", transparent" : ""));
        pl3test::PngChunks chunks;
        if (kind.colourType == 3) chunks.push_back({"PLTE", std::vector<std::uint8_t>(3u << depth, 0x40)});
        if (transparent) chunks.push_back({"tRNS", std::vector<std::uint8_t>(kind.colourType == 2 ? 6 : kind.colourType == 0 ? 2 : 1, 0)});
        const int rowBytes = (5 * depth * kind.channels + 7) / 8;
        const std::vector<std::uint8_t> png = pl3test::MakePngBytes(
            5, 3, depth, kind.colourType, std::vector<std::uint8_t>(static_cast<std::size_t>(rowBytes) * 3, 0), chunks);
        const std::string path = WriteImage("kind.png", std::string(png.begin(), png.end()));
        pl3::ImageFileInfo info;
        std::string why;
        ASSERT_TRUE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why)) << why;
        EXPECT_EQ(pl3::ReadImageHeaderFacts(kPng, png.data(), png.size()).bitsPerPixel,
                  static_cast<std::uint32_t>(info.bitsPerPixel));
      }
}

// A Koala picture has one size, 320 x 200; one of the background colour
// only is read as that.
TEST(ImageDecoder, AKoalaPictureIsReadAtItsOneSize) {
  const std::string koala = pl3test::MakeKoala({});
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  pl3::DecodeImageBytesEach({{koala.data(), koala.size(), "a.koa"}}, pl3::kAnyImageFormat, decoded, &why);
  ASSERT_EQ(decoded[0].width, 320) << why[0];
  ASSERT_EQ(decoded[0].height, 200);
  const std::vector<std::uint8_t>& bgra = decoded[0].bgra;
  for (std::size_t i = 4; i < bgra.size(); i += 4)
    ASSERT_TRUE(std::equal(bgra.begin() + static_cast<std::ptrdiff_t>(i), bgra.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                           bgra.begin()))
        << "pixel " << i / 4 << " differs from the first";
}

// The formats whose damage the decoder always sees: those walked to their
// end before they are decoded, and the one whose decoder is stopped when it
// reads past the end.
bool AlwaysSeen(int format) { return format == kXbm || format == kXpm || format == kPsd || format == kPict; }

// Every sample cut short at places from the header to its last byte, decoded
// in one run: the decoder stops, loops or reads past the end on some, and
// the next is decoded still. Each is refused with a reason or, where
// nothing tells that its data ends early, decoded to the whole image's size.
TEST(ImageDecoder, ACutImageIsRefusedOrKeepsItsSize) {
  struct Cut {
    const Sample* sample;
    std::string bytes;
  };
  std::vector<Cut> cuts;
  for (const Sample& s : Samples()) {
    const std::string whole = s.make(s.picture());
    for (std::size_t size : {std::size_t{16}, whole.size() / 3, whole.size() / 2, whole.size() * 3 / 4,
                             whole.size() - 9, whole.size() - 3})
      if (size > 0 && size < whole.size()) cuts.push_back({&s, whole.substr(0, size)});
  }
  std::vector<pl3::ImageBytes> images;
  for (const Cut& c : cuts) images.push_back({c.bytes.data(), c.bytes.size(), c.sample->fileName});
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  pl3::DecodeImageBytesEach(images, pl3::kAnyImageFormat, decoded, &why);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const Sample& s = *cuts[i].sample;
    SCOPED_TRACE(std::string(s.name) + " cut to " + std::to_string(cuts[i].bytes.size()) + " bytes");
    const Picture picture = s.picture();
    if (decoded[i].width == 0) {
      EXPECT_FALSE(why[i].empty());
      continue;
    }
    ASSERT_EQ(decoded[i].width, picture.width);
    ASSERT_EQ(decoded[i].height, picture.height);
    // Only a cut that left every pixel (the text's closing brace gone) is decoded.
    if (AlwaysSeen(s.format)) {
      EXPECT_EQ(FirstDifference(decoded[i], picture, 0, 0), "") << "a damaged image was decoded";
    }
  }
}

std::string WriteImage(const std::string& name, const std::string& bytes) {
  const std::string path = pl3test::MakeTempDir("decoder") + "/" + name;
  pl3test::WriteFileBytes(path, bytes);
  return path;
}

std::string Cut(const std::string& bytes, std::size_t keep) { return bytes.substr(0, keep); }

// Damaged images chosen in the bitmap import's "Browse...": each refused
// with the reason its message gives, at once (a cut bitmap would keep the
// library reading for ever, a cut pixmap read past its end, a cut picture
// crash or loop it, and the cut bitmap form and high dynamic range image
// loop it).
TEST(ImageDecoder, DamagedImagesAreRefusedWithTheirReasonAtOnce) {
  const std::string pict = pl3test::MakePict(pl3test::ColourPicture());
  const std::string xpm = pl3test::MakeXpm(pl3test::ColourPicture());
  const std::string xbm = pl3test::MakeXbm(pl3test::MonoPicture());
  const std::string psd = pl3test::MakePsd({}).bytes;
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  const std::string iff = pl3test::MakeIlbm(pl3test::ColourPicture());
  const std::string exr = pl3test::MakeExr(pl3test::ColourPicture());
  // An icon whose image's bit count (at 14 in its info header) is 9760: the
  // library writes its rows past its buffer.
  const std::string ico = pl3test::MakeIco(pl3test::ColourPicture());
  std::string icoDepth = ico;
  icoDepth[static_cast<unsigned char>(ico[18]) + 15] = 0x26;
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"pixels cut.pct", Cut(pict, pict.size() - 20), pl3::kCutShortText},
      {"colour table cut.pct", Cut(pict, 600), pl3::kCutShortText},
      {"header cut.pct", Cut(pict, 300), pl3::kHeaderDamagedText},
      {"row cut.xpm", Cut(xpm, xpm.find("\"", xpm.rfind(",\n\"")) + 4), pl3::kCutShortText},
      {"colours cut.xpm", Cut(xpm, xpm.find(" c #") + 3), pl3::kCutShortText},
      {"bits cut.xbm", Cut(xbm, xbm.size() - 12), pl3::kCutShortText},
      {"bits without their end.xbm", Cut(xbm, xbm.rfind('}')), pl3::kCutShortText},
      {"no size.xbm", Cut(xbm, 20), pl3::kHeaderDamagedText},
      {"one number of its bits.xbm", Cut(xbm, xbm.find(',', xbm.find('{'))) + "\n};\n", pl3::kCutShortText},
      {"runs cut.psd", Cut(psd, psd.size() - 3), pl3::kCutShortText},
      {"data cut.png", Cut(png, png.size() - 20), pl3::kUndecodableText},
      {"header cut.png", Cut(png, 20), pl3::kHeaderDamagedText},
      {"bit count.ico", icoDepth, pl3::kHeaderDamagedText},
      {"text.png", "a PNG by its name alone", pl3::kNotAnImageText},
      // Decoders that would read on at the end for ever.
      {"body cut.iff", Cut(iff, iff.size() / 2), pl3::kCutShortText},
      {"header cut.exr", Cut(exr, 40), pl3::kCutShortText},
  };
  const pl3::ImageDecoderLimits limits = pl3::GetImageDecoderLimits();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteImage(c.name, c.bytes);
    pl3::ImageFileInfo info;
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(why, c.why);
    EXPECT_LT(took, std::chrono::seconds(limits.seconds / 2)) << "waited for the decoder's time limit";
  }
}

// The format's no-op code (128) in a row of runs makes nothing: such a
// document is read as the same one without it.
TEST(ImageDecoder, APhotoshopDocumentWhoseRunsHoldNoOpCodesIsRead) {
  pl3test::PsdShape shape;
  const std::string plain = pl3test::MakePsd(shape).bytes;
  shape.noOpRuns = true;
  const std::string noOps = pl3test::MakePsd(shape).bytes;
  ASSERT_NE(noOps.find('\x80', pl3test::MakePsd(shape).firstRow), std::string::npos);
  EXPECT_EQ(pl3::ReadImageHeaderSize(kPsd, reinterpret_cast<const std::uint8_t*>(noOps.data()), noOps.size()).kind,
            pl3::HeaderSizeKind::kFound);
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  pl3::DecodeImageBytesEach({{plain.data(), plain.size()}, {noOps.data(), noOps.size()}}, pl3::kAnyImageFormat, decoded,
                            &why);
  ASSERT_EQ(decoded[1].width, 6) << why[1];
  EXPECT_EQ(decoded[1].bgra, decoded[0].bgra);
  EXPECT_EQ(FirstDifference(decoded[1], PsdPicture(), 0, 0), "");
}

// A thumbnail resource (1033, 1036) whose JPEG runs past the resource is
// refused by the walk, before the library (which reads the JPEG for itself)
// sees it; a sound one is read.
TEST(ImageDecoder, APhotoshopDocumentWithADamagedThumbnailIsRefusedBeforeTheLibraryReadsIt) {
  pl3test::Picture small = pl3test::FlatPicture();
  const std::string jpeg = pl3test::EncodeWithLibrary(small, kJpeg);
  ASSERT_FALSE(jpeg.empty());
  for (std::uint32_t id : {1033u, 1036u}) {
    SCOPED_TRACE(id);
    pl3test::PsdShape shape;
    shape.thumbnail = id;
    shape.thumbnailJpeg = jpeg;
    const pl3test::PsdBytes sound = pl3test::MakePsd(shape);
    pl3test::PsdBytes damaged = sound;
    // Its packed size 40 bytes past the resource, into the sections after it.
    const std::uint32_t packed = static_cast<std::uint32_t>(jpeg.size() + 40);
    for (int k = 0; k < 4; ++k) damaged.bytes[damaged.thumbnail + 20 + k] = static_cast<char>(packed >> (24 - 8 * k));
    for (const auto& [psd, kind] : {std::pair{sound.bytes, pl3::HeaderSizeKind::kFound},
                                    std::pair{damaged.bytes, pl3::HeaderSizeKind::kDamagedData}})
      EXPECT_EQ(pl3::ReadImageHeaderSize(kPsd, reinterpret_cast<const std::uint8_t*>(psd.data()), psd.size()).kind,
                kind);
    pl3::ImageFileInfo info;
    std::string why;
    EXPECT_TRUE(pl3::ReadImageFileInfo(WriteImage("sound.psd", sound.bytes).c_str(), kPsd, info, &why)) << why;
    EXPECT_FALSE(pl3::ReadImageFileInfo(WriteImage("damaged.psd", damaged.bytes).c_str(), kPsd, info, &why));
    EXPECT_EQ(why, pl3::kCutShortText);
  }
}

// A program in the decoder's place: a shell script.
std::string FakeDecoder(const std::string& name, const std::string& script) {
  const std::string path = pl3test::MakeTempDir("fake-decoder") + "/" + name;
  pl3test::WriteFileBytes(path, "#!/bin/sh\n" + script + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

// Whatever the decoder does, the program goes on: the image is refused with
// what happened, and no decoder is left running.
TEST(ImageDecoder, WhatTheDecoderDoesCostsTheProgramNothing) {
  // An answer whose magic and size are right but whose pixels would be
  // 999999999 bytes for a 1 x 1 image.
  const std::string lie =
      "printf 'PLDA\\0\\0\\0\\0\\15\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0\\30\\0\\0\\0"
      "\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\377\\311\\232\\73\\0\\0\\0\\0' >&3; sleep 30";
  const struct {
    const char* what;
    std::string program;
    std::string why;
  } cases[] = {
      {"crashes", FakeDecoder("crashes", "kill -SEGV $$"),
       "the image decoder ended before it answered: killed by signal 11 (Segmentation fault)"},
      {"loops", FakeDecoder("loops", "exec sleep 600"), "the image decoder took longer than 2 seconds"},
      {"ends", FakeDecoder("ends", "exit 3"), "the image decoder ended before it answered: exited with code 3"},
      {"talks nonsense", FakeDecoder("nonsense", "printf '%048d' 7 >&3; sleep 30"),
       "the image decoder gave an answer that does not hold together"},
      // Named by what it lies about (the size the request takes follows:
      // 4 bytes of pixels, or none for the size alone).
      {"lies about its pixels", FakeDecoder("lies", lie),
       "the image decoder gave an answer that does not hold together: 1 x 1 pixels in 999999999 bytes where that "
       "size takes "},
      {"is not there", "/nonexistent/pl3-image-decoder",
       "the image decoder could not be started: cannot run /nonexistent/pl3-image-decoder: No such file or "
       "directory"},
  };
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  const std::string path = WriteImage("sound.png", png);
  pl3::ImageDecoderLimits limits;
  limits.seconds = 2;
  pl3::SetImageDecoderLimits(limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pl3::SetImageDecoderProgram(c.program);
    std::string why;
    pl3::DecodedPng decoded;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pl3::DecodeImageBytes(png.data(), png.size(), decoded, pl3::kAnyImageFormat, &why));
    // Not much past the time limit, whatever the decoder does (a busy
    // machine may be slow to start it).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(limits.seconds + 6));
    const bool opens = c.why.back() == ' ';  // the text is how the reason starts
    EXPECT_EQ(opens ? why.substr(0, c.why.size()) : why, c.why);
    EXPECT_EQ(decoded.width, 0);
    pl3::ImageFileInfo info;
    why.clear();
    EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why));
    EXPECT_EQ(opens ? why.substr(0, c.why.size()) : why, c.why) << "read from a file";
    EXPECT_EQ(pl3test::ChildProcessesLeft(), std::vector<pid_t>{}) << "a decoder left running";
  }
  // The decoder in its place again.
  pl3::SetImageDecoderProgram("");
  pl3::DecodedPng decoded;
  EXPECT_TRUE(pl3::DecodeImageBytes(png.data(), png.size(), decoded));
}

// A decoder ended for what it did leaves nothing of its own behind, not
// even a zombie: a job it started, whose parent dies with it and which the
// program takes in, is reaped by the time the image is refused, however
// the decoder came to be ended (a time limit, an answer not believed).
TEST(ImageDecoder, ADecoderEndedLeavesNoJobOfItsOwnBehind) {
  const std::string folder = pl3test::MakeTempDir("decoder-job");
  const std::string jobFile = folder + "/job";
  const std::string startJob = "sleep 1000 & echo $! > '" + jobFile + "'; ";
  const struct {
    const char* what;
    std::string program;
  } cases[] = {
      {"loops", FakeDecoder("loops-with-job", startJob + "exec sleep 600")},
      {"talks nonsense", FakeDecoder("nonsense-with-job", startJob + "printf '%048d' 7 >&3; sleep 30")},
  };
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  pl3::ImageDecoderLimits limits;
  limits.seconds = 2;
  pl3::SetImageDecoderLimits(limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(jobFile.c_str());
    pl3::SetImageDecoderProgram(c.program);
    std::string why;
    pl3::DecodedPng decoded;
    EXPECT_FALSE(pl3::DecodeImageBytes(png.data(), png.size(), decoded, pl3::kAnyImageFormat, &why));
    const pid_t job = static_cast<pid_t>(std::atol(pl3test::ReadFileBytes(jobFile).c_str()));
    ASSERT_GT(job, 0) << "the decoder started no job";
    errno = 0;
    EXPECT_EQ(kill(job, 0), -1) << "the decoder's job " << job << " is still there, if only as a zombie";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(pl3test::ChildProcessesLeft(), std::vector<pid_t>{});
  }
  pl3::SetImageDecoderProgram("");
  pl3::SetImageDecoderLimits({});
}

// A decoder killed for its answer is waited for until nothing of its group
// is left, however long its last member takes to go: here one that joined
// the decoder's group from outside and whose parent, a keeper of the
// test's, collects it only half a second after it was killed. The refusal
// comes once it is gone.
TEST(ImageDecoder, AKilledDecodersGroupIsWaitedForUntilItsLastMemberIsGone) {
  const std::string folder = pl3test::MakeTempDir("decoder-group");
  const std::string pidFile = folder + "/decoder", joined = folder + "/joined", keeper = folder + "/keeper.pl";
  // Once the decoder runs, the keeper starts the member, which joins the
  // decoder's group and says so; the decoder then answers nonsense.
  const std::string program = FakeDecoder(
      "nonsense-after-join", "echo $$ > '" + pidFile + "'; while [ ! -e '" + joined +
                                 "' ]; do sleep 0.01; done; printf '%048d' 7 >&3; sleep 30");
  pl3test::WriteFileBytes(keeper, R"(use strict; use POSIX ();
my ($pidFile, $joined) = @ARGV;
my $group = 0;
for (1 .. 6000) {
  if (open(my $f, '<', $pidFile)) { my $l = <$f>; $group = int($l // 0); }
  last if $group > 0;
  select(undef, undef, undef, 0.01);
}
exit 2 unless $group > 0;
my $member = fork();
exit 3 unless defined $member;
if ($member == 0) {
  POSIX::_exit(1) unless setpgrp(0, $group);
  open(my $f, '>', $joined); close($f);
  sleep 1000 while 1;
}
for (;;) {
  open(my $s, '<', "/proc/$member/stat") or last;
  my $state = <$s>;
  last if $state =~ /\) Z /;
  select(undef, undef, undef, 0.01);
}
select(undef, undef, undef, 0.5);
waitpid($member, 0);
exit(-e $joined ? 0 : 1);
)");
  pl3::ImageDecoderLimits limits;
  limits.seconds = 20;
  pl3::SetImageDecoderLimits(limits);
  pl3::SetImageDecoderProgram(program);
  std::string perl = "perl";
  char* keeperArgs[] = {perl.data(), const_cast<char*>(keeper.c_str()), const_cast<char*>(pidFile.c_str()),
                        const_cast<char*>(joined.c_str()), nullptr};
  pid_t keeping = 0;
  ASSERT_EQ(posix_spawnp(&keeping, "perl", nullptr, nullptr, keeperArgs, environ), 0) << "no perl to keep the member";
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  std::string why;
  pl3::DecodedPng decoded;
  EXPECT_FALSE(pl3::DecodeImageBytes(png.data(), png.size(), decoded, pl3::kAnyImageFormat, &why));
  const pid_t group = static_cast<pid_t>(std::atol(pl3test::ReadFileBytes(pidFile).c_str()));
  ASSERT_GT(group, 0) << "the decoder did not run";
  errno = 0;
  EXPECT_EQ(kill(-group, 0), -1) << "something of the decoder's group is left when the image is refused: " << why;
  EXPECT_EQ(errno, ESRCH);
  kill(-group, SIGKILL);  // what a failure left, so that the keeper ends
  int status = -1;
  waitpid(keeping, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the member did not join the decoder's group";
  EXPECT_EQ(pl3test::ChildProcessesLeft(), std::vector<pid_t>{});
  pl3::SetImageDecoderProgram("");
  pl3::SetImageDecoderLimits({});
}

// A decoder that stopped on one image is started again for the next of the
// same run: a damaged tile does not take the sound ones after it along.
TEST(ImageDecoder, ARunGoesOnAfterTheDecoderStopped) {
  const std::string crashes = FakeDecoder("crash", "kill -SEGV $$");
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  const std::string pict = pl3test::MakePict(pl3test::ColourPicture());
  const std::string cut = pict.substr(0, pict.size() - 20);
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  pl3::DecodeImageBytesEach({{cut.data(), cut.size()}, {png.data(), png.size()}, {cut.data(), cut.size()},
                             {png.data(), png.size()}},
                            pl3::kAnyImageFormat, decoded, &why);
  EXPECT_EQ(why, (std::vector<std::string>{pl3::kCutShortText, "", pl3::kCutShortText, ""}));
  EXPECT_EQ(decoded[1].width, 7);
  EXPECT_EQ(decoded[3].width, 7);
  EXPECT_EQ(FirstDifference(decoded[3], pl3test::ColourPicture(), 0, 0), "");
  // Formats outside the set are refused, the rest decoded.
  pl3::DecodeImageBytesEach({{pict.data(), pict.size()}, {png.data(), png.size()}},
                            pl3::ImageFormatBit(pl3::kImageFormatPng), decoded, &why);
  EXPECT_EQ(why, (std::vector<std::string>{pl3::kNotAnImageText, ""}));
  pl3::SetImageDecoderProgram(crashes);
  pl3::DecodeImageBytesEach({{png.data(), png.size()}, {png.data(), png.size()}}, pl3::kAnyImageFormat, decoded, &why);
  EXPECT_EQ(why, (std::vector<std::string>(
                     2, "the image decoder ended before it answered: killed by signal 11 (Segmentation fault)")));
}

// The decoder's address space is bounded: an image whose pixels need more
// than it may have is refused, and read whole with the usual bound. (The
// address checker of the sanitizer build reserves terabytes, so that
// build's decoder is not bound.)
TEST(ImageDecoder, AnImageNeedingMoreMemoryThanTheDecoderMayHaveIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build's decoder has no bound on its address space";
#endif
  // 16384 x 16384 pixels of one bit: 32 MB for the library's bitmap, a few
  // hundred bytes of file.
  const int side = 16384;
  const std::vector<std::uint8_t> rows(static_cast<std::size_t>(side / 8) * side, 0);
  const std::vector<std::uint8_t> png = pl3test::MakePngBytes(side, side, 1, 0, rows);
  const std::string path = WriteImage("large.png", std::string(png.begin(), png.end()));
  pl3::ImageDecoderLimits limits;
  limits.memoryBytes = std::uint64_t{40} << 20;
  pl3::SetImageDecoderLimits(limits);
  pl3::ImageFileInfo info;
  std::string why;
  EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why));
  EXPECT_FALSE(why.empty());
  pl3::SetImageDecoderLimits({});
  ASSERT_TRUE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why)) << why;
  EXPECT_EQ(info.width, side);
  EXPECT_EQ(info.height, side);
}

// The program believes no answer it has not checked against its request.
TEST(ImageDecoder, AnAnswerIsBelievedOnlyWhenItHoldsTogether) {
  pl3::DecodeRequestHeader pixels;
  pixels.op = static_cast<std::uint32_t>(pl3::DecodeOp::kPixels);
  pixels.formats = pl3::ImageFormatBit(kPng) | pl3::ImageFormatBit(kBmp);
  pixels.maxPixels = 100;
  pixels.maxSide = 20;
  pl3::DecodeRequestHeader oneBit = pixels;
  oneBit.op = static_cast<std::uint32_t>(pl3::DecodeOp::kOneBit);
  pl3::DecodeRequestHeader format = pixels;
  format.op = static_cast<std::uint32_t>(pl3::DecodeOp::kFormat);
  auto image = [](int fmt, std::uint32_t w, std::uint32_t h, std::uint64_t bytes, std::uint32_t flags = 0) {
    pl3::DecodeAnswerHeader a;
    a.format = fmt, a.width = w, a.height = h, a.pixelBytes = bytes, a.flags = flags;
    return a;
  };
  auto refusal = [](std::uint32_t reasonBytes, std::uint32_t flags = 0, std::uint64_t bytes = 0) {
    pl3::DecodeAnswerHeader a;
    a.refused = 1, a.reasonBytes = reasonBytes, a.flags = flags, a.pixelBytes = bytes;
    return a;
  };
  pl3::DecodeAnswerHeader wrongMagic = image(kPng, 2, 3, 24);
  wrongMagic.magic = 0;
  pl3::DecodeAnswerHeader twiceRefused = refusal(5);
  twiceRefused.refused = 2;
  const struct {
    const char* what;
    const pl3::DecodeRequestHeader& request;
    pl3::DecodeAnswerHeader answer;
    bool believed;
  } cases[] = {
      {"pixels of 2 x 3", pixels, image(kPng, 2, 3, 24, pl3::kDecodeHasAlpha), true},
      {"one bit of 9 x 2", oneBit, image(kBmp, 9, 2, 4), true},
      {"a format", format, image(kBmp, 0, 0, 0), true},
      {"a refusal", pixels, refusal(40, pl3::kDecodeDecoderEnds), true},
      {"another magic", pixels, wrongMagic, false},
      {"a byte short", pixels, image(kPng, 2, 3, 23), false},
      {"a byte over", oneBit, image(kBmp, 9, 2, 5), false},
      {"past the pixel limit", pixels, image(kPng, 10, 11, 440), false},
      {"past the side limit", pixels, image(kPng, 21, 1, 84), false},
      {"no pixels", pixels, image(kPng, 0, 3, 0), false},
      {"a format not asked for", pixels, image(kJpeg, 2, 3, 24), false},
      {"a format past the set", pixels, image(64, 2, 3, 24), false},
      {"a size with the format", format, image(kBmp, 2, 3, 0), false},
      {"a refusal flag on an image", pixels, image(kPng, 2, 3, 24, pl3::kDecodeDecoderEnds), false},
      {"an unknown flag", pixels, image(kPng, 2, 3, 24, 64), false},
      {"a refusal without its reason", pixels, refusal(0), false},
      {"a reason too long", pixels, refusal(pl3::kMaxDecodeReasonBytes + 1), false},
      {"a refusal with pixels", pixels, refusal(5, 0, 24), false},
      {"a refusal with an image flag", pixels, refusal(5, pl3::kDecodeHasAlpha), false},
      {"refused twice over", pixels, twiceRefused, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pl3::CheckDecodeAnswer(c.request, c.answer), c.believed) << c.what;
    const std::string why = pl3::DecodeAnswerProblem(c.request, c.answer);
    EXPECT_EQ(why.empty(), c.believed) << c.what;
    if (!c.believed) {
      EXPECT_EQ(why.rfind("the image decoder gave an answer that does not hold together", 0), 0u) << c.what;
    }
  }
  // A size past the limits, or pixels other than the size takes, is named.
  pl3::DecodeRequestHeader program = pixels;
  program.maxPixels = 268435456;
  program.maxSide = 0;
  const std::string said = "the image decoder gave an answer that does not hold together: ";
  const struct {
    const pl3::DecodeRequestHeader& request;
    pl3::DecodeAnswerHeader answer;
    std::string why;
  } named[] = {
      {program, image(kPng, 65535, 65535, 4ull * 65535 * 65535),
       said + "65535 x 65535 pixels, more than the 268435456 pixels an image may have"},
      {pixels, image(kPng, 10, 11, 440), said + "10 x 11 pixels, more than the 100 pixels an image may have"},
      {pixels, image(kPng, 21, 1, 84), said + "21 x 1 pixels, more than the 20 pixels a side may have"},
      {pixels, image(kPng, 2, 3, 23), said + "2 x 3 pixels in 23 bytes where that size takes 24"},
      {format, image(kBmp, 2, 3, 0), said + "2 x 3 pixels where only the format was asked for"},
  };
  for (const auto& n : named) EXPECT_EQ(pl3::DecodeAnswerProblem(n.request, n.answer), n.why);
}

}  // namespace
