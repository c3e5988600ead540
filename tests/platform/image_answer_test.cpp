// The program holds every answer of its image decoder to the image's own
// header: the size it gives, and the bits a pixel the library gives such an
// image (exactly, or within the bound the header settles). Every format the
// decoder reads is tried with real files: the test's own writers' and, where
// ImageMagick is on the machine, its files of the kinds each format has. The
// real decoder's answer to each must be taken; answers that differ from it
// on either side must be refused, naming both.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image_decoder_protocol.h"
#include "platform/image_files.h"
#include "platform/image_headers.h"
#include "tests/support/image_bytes.h"
#include "tests/support/psd_bytes.h"
#include "tests/support/test_paths.h"

// Named: the folder's tests are built as one unit, whose unnamed namespaces
// are one.
namespace image_answer {

enum Format { kIco = 1, kJpeg = 2, kJng = 3, kMng = 6, kPcd = 9, kRaw = 34, kWebp = 35, kJxr = 36, kJ2k = 30, kJp2 = 31 };

// The bits a pixel of the image types the library loads, in order.
constexpr std::uint32_t kLibraryBits[] = {1, 4, 8, 16, 24, 32, 48, 64, 96, 128};

struct File {
  std::string name;
  std::string path;
};


// ImageMagick's files of each format: each kind of pixel the format has
// (bits, palettes, grey, alpha, CMYK, compression), "in" being a noisy
// 80 x 60 colour picture and "grey" its grey copy. Empty when the machine
// has no ImageMagick.
const char* const kMagickFiles[][2] = {
    {"bmp1.bmp", "in -type bilevel BMP3:"},       {"bmp4.bmp", "in -colors 16 BMP3:"},
    {"bmp24.bmp", "in BMP3:"},                    {"bmp32.bmp", "in -alpha set -define bmp3:alpha=true BMP3:"},
    {"gif2.gif", "in -colors 2"},                 {"gif4.gif", "in -colors 4"},
    {"gif16.gif", "in -colors 16"},               {"gif256.gif", "in"},
    {"gif80.gif", "-size 80x80 xc:white -fill red -draw 'rectangle 10,10 60,60'"},
    {"gifframe.gif", "-size 40x40 xc:red -page 80x80+20+20"},
    {"ico32.ico", "in -alpha set"},               {"ico4.ico", "in -resize 16x16! -colors 16 -type palette"},
    {"icosizes.ico", "in -define icon:auto-resize=64,32,16"},
    {"jpeg.jpg", "in"},                           {"jpeggrey.jpg", "grey"},
    {"jpegcmyk.jpg", "in -colorspace cmyk"},
    {"jng.jng", "in"},                            {"jnggrey.jng", "grey"},
    {"jngalpha.jng", "in -alpha set"},
    {"mng.mng", "in"},                            {"mngalpha.mng", "in -alpha set"},
    {"pbm.pbm", "in -type bilevel"},              {"pbmplain.pbm", "in -type bilevel -compress none"},
    {"pgm.pgm", "grey"},                          {"pgmplain.pgm", "grey -compress none"},
    {"pgm16.pgm", "grey -depth 16"},              {"ppm.ppm", "in"},
    {"ppmplain.ppm", "in -compress none"},        {"ppm16.ppm", "in -depth 16"},
    {"pfm.pfm", "in"},                            {"pfmgrey.pfm", "grey -endian lsb"},
    {"pcx8.pcx", "in -colors 200 -type palette"}, {"pcx24.pcx", "in"},
    {"pcd.pcd", "in -resize 768x512!"},           {"pcdupright.pcd", "in -resize 512x768!"},
    {"png.png", "in"},                            {"pngalpha.png", "in -alpha set"},
    {"ras8.ras", "in -colors 200 -type palette"}, {"ras24.ras", "in"},
    {"ras32.ras", "in -alpha set"},
    {"tga8.tga", "in -colors 200 -type palette"}, {"tgagrey.tga", "grey"},
    {"tga24.tga", "in"},                          {"tga32.tga", "in -alpha set"},
    {"tgaruns.tga", "in -compress rle"},
    {"tiff1.tif", "in -type bilevel"},            {"tiff4.tif", "in -colors 16 -type palette"},
    {"tiff8.tif", "in -colors 200 -type palette"}, {"tiffgrey.tif", "grey"},
    {"tiffgrey16.tif", "grey -depth 16"},         {"tiff24.tif", "in"},
    {"tiff32.tif", "in -alpha set"},              {"tiff48.tif", "in -depth 16"},
    {"tiff64.tif", "in -alpha set -depth 16"},    {"tiffcmyk.tif", "in -colorspace cmyk"},
    {"tifffloat.tif", "in -define quantum:format=floating-point -depth 32"},
    {"tiffjpeg.tif", "in -compress jpeg"},
    {"wbmp.wbmp", "in -type bilevel"},
    {"psd.psd", "in"},                            {"psdalpha.psd", "in -alpha set"},
    {"psdgrey.psd", "grey"},                      {"psdgrey16.psd", "grey -depth 16"},
    {"psdcmyk.psd", "in -colorspace cmyk"},       {"psdcmykalpha.psd", "in -colorspace cmyk -alpha set"},
    {"psdpalette.psd", "in -colors 100 -type palette"},
    {"psd48.psd", "in -depth 16"},                {"psd64.psd", "in -alpha set -depth 16"},
    {"xbm.xbm", "in"},                            {"xpm.xpm", "in -colors 16"},
    {"dds24.dds", "in -define dds:compression=none"},
    {"dds32.dds", "in -alpha set -define dds:compression=none"},
    {"dxt1.dds", "in -define dds:compression=dxt1"},
    {"dxt5.dds", "in -alpha set -define dds:compression=dxt5"},
    // Sides that are no multiples of the 4-pixel blocks: the library gives
    // the whole blocks only.
    {"dxt1odd.dds", "in -resize 60x30! -define dds:compression=dxt1"},
    {"dxt1small.dds", "in -resize 17x9! -define dds:compression=dxt1"},
    {"dxt3odd.dds", "in -resize 63x64! -define dds:compression=dxt3"},
    {"dxt5odd.dds", "in -alpha set -resize 17x9! -define dds:compression=dxt5"},
    {"hdr.hdr", "in"},
    {"sgi.sgi", "in"},                            {"sgialpha.sgi", "in -alpha set"},
    {"sgigrey.sgi", "grey"},                      {"sgigreyalpha.sgi", "grey -alpha set"},
    {"j2k.j2k", "in"},                            {"jp2.jp2", "in"},
    {"jp2grey.jp2", "grey"},                      {"jp2alpha.jp2", "in -alpha set"},
    {"jp2deep.jp2", "in -depth 16"},
    {"webp.webp", "in"},                          {"webpalpha.webp", "in -alpha set -channel A -evaluate set 50% +channel"},
    {"webplossless.webp", "in -define webp:lossless=true"},
    {"webplosslessalpha.webp", "in -alpha set -channel A -evaluate set 50% +channel -define webp:lossless=true"},
    {"pict.pict", "in"},                          {"pict8.pict", "in -colors 200 -type palette"},
};

bool HaveMagick() { return std::system("convert -version > /dev/null 2>&1") == 0; }

std::vector<File> MagickFiles(const std::string& folder) {
  std::vector<File> files;
  if (!HaveMagick()) return files;
  const std::string in = folder + "/in.png", grey = folder + "/grey.png";
  if (std::system(("convert -size 80x60 xc: +noise Random -depth 8 '" + in + "' && convert '" + in +
                   "' -colorspace Gray '" + grey + "'")
                      .c_str()) != 0)
    return files;
  for (const auto& [name, how] : kMagickFiles) {
    std::string arguments = how;
    if (arguments.rfind("in", 0) == 0) arguments = "'" + in + "'" + arguments.substr(2);
    if (arguments.rfind("grey", 0) == 0) arguments = "'" + grey + "'" + arguments.substr(4);
    std::string target = std::string(name);
    const std::size_t colon = arguments.rfind(':');
    std::string prefix;
    if (colon != std::string::npos && colon + 1 == arguments.size()) {  // a writer named before the file
      const std::size_t space = arguments.rfind(' ', colon);
      prefix = arguments.substr(space + 1);
      arguments = arguments.substr(0, space);
    }
    const std::string path = folder + "/" + target;
    if (std::system(("convert " + arguments + " " + prefix + "'" + path + "' 2> /dev/null").c_str()) == 0)
      files.push_back({name, path});
    else
      ADD_FAILURE() << "ImageMagick did not write " << name;
  }
  return files;
}

// The test's own writers' files, one of every format, and the real SGI
// files of other programs.
std::vector<File> OwnFiles(const std::string& folder) {
  const struct {
    const char* name;
    pl3test::Picture (*picture)();
    std::string (*make)(const pl3test::Picture&);
  } makers[] = {
      {"a.bmp", pl3test::ColourPicture, pl3test::MakeBmp},      {"runs.bmp", pl3test::ColourPicture, pl3test::MakeRle8Bmp},
      {"a.ico", pl3test::ColourPicture, pl3test::MakeIco},      {"a.jng", pl3test::FlatPicture, pl3test::MakeJng},
      {"a.iff", pl3test::ColourPicture, pl3test::MakeIlbm},     {"a.mng", pl3test::ColourPicture, pl3test::MakeMng},
      {"a.pbm", pl3test::MonoPicture, pl3test::MakeRawPbm},     {"a.pcx", pl3test::ColourPicture, pl3test::MakePcx},
      {"a.pgm", pl3test::GreyPicture, pl3test::MakePlainPgm},   {"a.ppm", pl3test::ColourPicture, pl3test::MakeRawPpm},
      {"a.ras", pl3test::ColourPicture, pl3test::MakeSunRaster}, {"a.tga", pl3test::ColourPicture, pl3test::MakeTga},
      {"runs.tga", pl3test::ColourPicture, pl3test::MakeRleTga}, {"a.tif", pl3test::ColourPicture, pl3test::MakeTiff},
      {"a.wbmp", pl3test::MonoPicture, pl3test::MakeWbmp},      {"a.cut", pl3test::GreyPicture, pl3test::MakeCut},
      {"a.xbm", pl3test::MonoPicture, pl3test::MakeXbm},        {"a.xpm", pl3test::ColourPicture, pl3test::MakeXpm},
      {"a.dds", pl3test::ColourPicture, pl3test::MakeDds},      {"a.gif", pl3test::ColourPicture, pl3test::MakeGif},
      {"a.hdr", pl3test::ColourPicture, pl3test::MakeHdr},      {"a.rgb", pl3test::ColourPicture, pl3test::MakeSgi},
      {"a.exr", pl3test::ColourPicture, pl3test::MakeExr},      {"a.pfm", pl3test::ColourPicture, pl3test::MakePfm},
      {"a.pct", pl3test::ColourPicture, pl3test::MakePict},     {"a.png", pl3test::ColourPicture, pl3test::MakePng},
      {"a.koa", pl3test::ColourPicture, pl3test::MakeKoala},
  };
  std::vector<File> files;
  for (const auto& m : makers) {
    const std::string bytes = m.make(m.picture());
    if (bytes.empty()) continue;  // the library has no writer of it here
    files.push_back({m.name, folder + "/" + m.name});
    pl3test::WriteFileBytes(files.back().path, bytes);
  }
  files.push_back({"a.psd", folder + "/a.psd"});
  pl3test::WriteFileBytes(files.back().path, pl3test::MakePsd(pl3test::PsdShape{}).bytes);
  if (const std::string shared = pl3test::SharedTestDataDir(); !shared.empty())
    for (const auto& entry : std::filesystem::directory_iterator(shared + "/sgi"))
      files.push_back({"shared " + entry.path().filename().string(), entry.path().string()});
  return files;
}

// What the real decoder answered for a file, and its bytes.
struct Answered {
  File file;
  std::string bytes;
  int format = -1;
  pl3::ImageFileInfo info;
};

// Every file, read through the real decoder. A refusal must be the
// decoder's own (the library cannot read that kind), never the program's
// refusal of the decoder's true answer.
const std::vector<Answered>& AnsweredFiles() {
  static const std::vector<Answered> answered = [] {
    const std::string folder = pl3test::MakeTempDir("image-answers");
    std::vector<File> files = OwnFiles(folder);
    for (File& f : MagickFiles(folder)) files.push_back(f);
    std::vector<Answered> out;
    for (const File& f : files) {
      Answered a{f, pl3test::ReadFileBytes(f.path), -1, {}};
      std::string why;
      a.format = pl3::ImageFileFormat(f.path.c_str(), &why);
      const bool read = pl3::ReadImageFileInfo(f.path.c_str(), pl3::kImageFormatUnknown, a.info, &why);
      EXPECT_EQ(why.rfind("the image decoder", 0), std::string::npos) << f.name << ": its true answer refused: " << why;
      if (read) out.push_back(a);
    }
    return out;
  }();
  return answered;
}

pl3::ImageHeaderFacts FactsOf(const Answered& a) {
  return pl3::ReadImageHeaderFacts(a.format, reinterpret_cast<const std::uint8_t*>(a.bytes.data()), a.bytes.size());
}

std::string Check(const Answered& a, std::uint64_t width, std::uint64_t height, std::uint32_t bits) {
  pl3::DecodeRequestHeader request;
  request.op = static_cast<std::uint32_t>(pl3::DecodeOp::kInfo);
  pl3::DecodeAnswerHeader answer;
  answer.format = a.format;
  answer.width = static_cast<std::uint32_t>(width);
  answer.height = static_cast<std::uint32_t>(height);
  answer.bitsPerPixel = bits;
  return pl3::AnswerAgainstImage(request, answer, reinterpret_cast<const std::uint8_t*>(a.bytes.data()),
                                 a.bytes.size(), a.file.path);
}

std::string Size(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Every format the decoder reads has a file here, and each file's header,
// as read here, gives the real decoder's answer: its size, and its bits a
// pixel exactly or within the bound read. Only a camera's raw file (its
// layout is the camera's) and a JPEG XR file are not read here.
TEST(ImageAnswer, EachHeaderReadHereHoldsTheRealDecodersAnswer) {
  // By name, the portable maps by one: the library takes any of them for a
  // PBM (its reader tells the kind from the bytes), raw or plain.
  auto known = [](int format) {
    const std::string name = pl3::ImageFormatName(format);
    return name == "PGM" || name == "PPM" ? std::string("PBM") : name;
  };
  std::vector<std::string> formats;
  for (const Answered& a : AnsweredFiles()) {
    SCOPED_TRACE(a.file.name);
    formats.push_back(known(a.format));
    const pl3::ImageHeaderFacts facts = FactsOf(a);
    ASSERT_EQ(facts.kind, pl3::HeaderSizeKind::kFound);
    EXPECT_EQ(Size(facts.width, facts.height), Size(a.info.width, a.info.height));
    ASSERT_NE(facts.mostBits, 0u) << "the bits a pixel are told";
    const auto bits = static_cast<std::uint32_t>(a.info.bitsPerPixel);
    EXPECT_TRUE(bits >= facts.leastBits && bits <= facts.mostBits)
        << bits << " bits, the header read as " << facts.leastBits << " to " << facts.mostBits;
  }
  for (const pl3::ImageFormatInfo& f : pl3::ReadableImageFormats()) {
    if (f.format == kRaw || f.format == kJxr) continue;
    const bool magickOnly = f.format == kPcd;
    if (magickOnly && !HaveMagick()) continue;
    EXPECT_NE(std::find(formats.begin(), formats.end(), known(f.format)), formats.end())
        << "no file of " << pl3::ImageFormatName(f.format) << " was read";
  }
}

// The bits a pixel each sample file's header settles, as a fixed table: the
// readers are held to what each kind of file is (a 24-bit RGB TIFF gives 24,
// a 32-bit bitmap 32), not to the header facts the code itself reads. Every
// file read has its row, and every row of ImageMagick's files its file.
TEST(ImageAnswer, EachSampleFilesHeaderSettlesTheBitsItsKindHas) {
  const struct {
    const char* file;
    std::uint32_t least, most;
  } kinds[] = {
      {"a.bmp", 24, 24}, {"runs.bmp", 8, 8}, {"a.ico", 32, 32},
      {"a.jng", 24, 24}, {"a.iff", 8, 8}, {"a.mng", 24, 24},
      {"a.pbm", 1, 1}, {"a.pcx", 24, 24}, {"a.pgm", 8, 8},
      {"a.ppm", 24, 24}, {"a.ras", 24, 24}, {"a.tga", 24, 24},
      {"runs.tga", 24, 24}, {"a.tif", 24, 24}, {"a.wbmp", 1, 1},
      {"a.cut", 8, 8}, {"a.xbm", 1, 1}, {"a.xpm", 8, 8},
      {"a.dds", 32, 32}, {"a.gif", 4, 4}, {"a.hdr", 96, 96},
      {"a.rgb", 24, 24}, {"a.exr", 96, 96}, {"a.pfm", 96, 96},
      {"a.pct", 1, 32}, {"a.png", 24, 24}, {"a.koa", 4, 4},
      {"a.psd", 24, 24}, {"bmp1.bmp", 1, 1}, {"bmp4.bmp", 4, 4},
      {"bmp24.bmp", 24, 24}, {"bmp32.bmp", 32, 32}, {"gif2.gif", 1, 1},
      {"gif4.gif", 4, 4}, {"gif16.gif", 4, 4}, {"gif256.gif", 8, 8},
      {"gif80.gif", 1, 1}, {"gifframe.gif", 1, 1}, {"ico32.ico", 32, 32},
      {"ico4.ico", 4, 4}, {"icosizes.ico", 32, 32}, {"jpeg.jpg", 24, 24},
      {"jpeggrey.jpg", 8, 8}, {"jpegcmyk.jpg", 24, 24}, {"jng.jng", 24, 24},
      {"jnggrey.jng", 8, 8}, {"jngalpha.jng", 32, 32}, {"mng.mng", 24, 24},
      {"mngalpha.mng", 32, 32}, {"pbm.pbm", 1, 1}, {"pbmplain.pbm", 1, 1},
      {"pgm.pgm", 8, 8}, {"pgmplain.pgm", 8, 8}, {"pgm16.pgm", 16, 16},
      {"ppm.ppm", 24, 24}, {"ppmplain.ppm", 24, 24}, {"ppm16.ppm", 48, 48},
      {"pfm.pfm", 96, 96}, {"pfmgrey.pfm", 32, 32}, {"pcx8.pcx", 8, 8},
      {"pcx24.pcx", 24, 24}, {"pcd.pcd", 24, 24}, {"pcdupright.pcd", 24, 24},
      {"png.png", 24, 24}, {"pngalpha.png", 32, 32}, {"ras8.ras", 8, 8},
      {"ras24.ras", 24, 24}, {"ras32.ras", 32, 32}, {"tga8.tga", 8, 8},
      {"tgagrey.tga", 8, 8}, {"tga24.tga", 24, 24}, {"tga32.tga", 32, 32},
      {"tgaruns.tga", 24, 24}, {"tiff1.tif", 8, 8}, {"tiff4.tif", 4, 4},
      {"tiff8.tif", 8, 8}, {"tiffgrey.tif", 8, 8}, {"tiffgrey16.tif", 16, 16},
      {"tiff24.tif", 24, 24}, {"tiff32.tif", 32, 32}, {"tiff48.tif", 48, 48},
      {"tiff64.tif", 64, 64}, {"tiffcmyk.tif", 24, 32}, {"tifffloat.tif", 96, 96},
      {"tiffjpeg.tif", 24, 24}, {"wbmp.wbmp", 1, 1}, {"psd.psd", 24, 24},
      {"psdalpha.psd", 32, 32}, {"psdgrey.psd", 8, 8}, {"psdgrey16.psd", 16, 16},
      {"psdcmyk.psd", 24, 24}, {"psdcmykalpha.psd", 32, 32}, {"psdpalette.psd", 8, 8},
      {"psd48.psd", 48, 48}, {"psd64.psd", 64, 64}, {"xbm.xbm", 1, 1},
      {"xpm.xpm", 8, 8}, {"dds24.dds", 24, 24}, {"dds32.dds", 32, 32},
      {"dxt1.dds", 32, 32}, {"dxt5.dds", 32, 32}, {"dxt1odd.dds", 32, 32},
      {"dxt1small.dds", 32, 32}, {"dxt3odd.dds", 32, 32}, {"dxt5odd.dds", 32, 32}, {"hdr.hdr", 96, 96},
      {"sgi.sgi", 24, 24}, {"sgialpha.sgi", 32, 32}, {"sgigrey.sgi", 8, 8},
      {"sgigreyalpha.sgi", 32, 32}, {"j2k.j2k", 24, 24}, {"jp2.jp2", 24, 24},
      {"jp2grey.jp2", 8, 8}, {"jp2alpha.jp2", 32, 32}, {"jp2deep.jp2", 48, 48},
      {"webp.webp", 24, 24}, {"webpalpha.webp", 32, 32}, {"webplossless.webp", 24, 24},
      {"webplosslessalpha.webp", 32, 32}, {"pict.pict", 1, 32}, {"pict8.pict", 1, 32},
  };
  std::vector<std::string> listed;
  for (const auto& k : kinds) listed.push_back(k.file);
  std::vector<std::string> read;
  for (const Answered& a : AnsweredFiles()) {
    SCOPED_TRACE(a.file.name);
    read.push_back(a.file.name);
    const pl3::ImageHeaderFacts facts = FactsOf(a);
    const auto row = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return a.file.name == k.file; });
    if (row == std::end(kinds)) {
      if (a.file.name.rfind("shared ", 0) == 0) continue;  // the real SGI files of other programs, which vary
      ADD_FAILURE() << "no row for the file: {\"" << a.file.name << "\", " << facts.leastBits << ", " << facts.mostBits
                    << "},";
      continue;
    }
    EXPECT_EQ(std::to_string(facts.leastBits) + " to " + std::to_string(facts.mostBits),
              std::to_string(row->least) + " to " + std::to_string(row->most));
  }
  // Every row of ImageMagick's files has its file, where ImageMagick is there
  // (the test's own writers leave out a format the library cannot write).
  for (const std::string& name : listed) {
    const bool magick = std::any_of(std::begin(kMagickFiles), std::end(kMagickFiles),
                                    [&](const auto& m) { return name == m[0]; });
    if (!magick || !HaveMagick()) continue;
    EXPECT_NE(std::find(read.begin(), read.end(), name), read.end()) << name << " was not read";
  }
}

// For each file: its true answer is taken; a size one pixel off on any
// side, half or twice the size, and every other bits a pixel (beyond the
// bound, on either side, where the header settles only a bound) are
// refused, the refusal naming what the decoder said and what the header
// says.
TEST(ImageAnswer, AnAnswerOtherThanTheHeadersIsRefusedNamingBoth) {
  ASSERT_FALSE(AnsweredFiles().empty());
  for (const Answered& a : AnsweredFiles()) {
    SCOPED_TRACE(a.file.name);
    const pl3::ImageHeaderFacts facts = FactsOf(a);
    if (facts.kind != pl3::HeaderSizeKind::kFound) continue;
    const std::uint64_t w = facts.width, h = facts.height;
    const auto bits = static_cast<std::uint32_t>(a.info.bitsPerPixel);
    EXPECT_EQ(Check(a, w, h, bits), "") << "its true answer";
    const std::uint64_t sizes[][2] = {{w - 1, h}, {w + 1, h}, {w, h - 1}, {w, h + 1}, {w / 2, h / 2}, {w * 2, h * 2}};
    for (const auto& size : sizes) {
      if (size[0] == 0 || size[1] == 0) continue;
      EXPECT_EQ(Check(a, size[0], size[1], bits), "the image decoder answered " + Size(size[0], size[1]) +
                                                       " pixels where its header says " + Size(w, h));
    }
    if (facts.mostBits == 0) continue;
    const std::string says = facts.leastBits == facts.mostBits
                                 ? std::to_string(facts.leastBits)
                                 : std::to_string(facts.leastBits) + " to " + std::to_string(facts.mostBits);
    for (std::uint32_t lie : kLibraryBits) {
      const bool within = lie >= facts.leastBits && lie <= facts.mostBits;
      EXPECT_EQ(Check(a, w, h, lie), within ? "" : "the image decoder answered " + std::to_string(lie) +
                                                        " bits a pixel where its header says " + says)
          << lie << " bits";
    }
  }
}

// The decoder in its place answering what the lies were, through
// the header as each is read: an 80 x 80 GIF as 40 x 40, a photo CD at half
// its base size, 32 bits for a 24-bit bitmap and for a 1-bit X bitmap, 24
// for a 32-bit image.
TEST(ImageAnswer, PlausibleLiesOfEachKindAreRefused) {
  if (!HaveMagick()) GTEST_SKIP() << "ImageMagick writes these files";
  const struct {
    const char* file;
    std::uint64_t width, height;
    std::uint32_t bits;
    const char* why;
  } lies[] = {
      {"gif80.gif", 40, 40, 1, "the image decoder answered 40 x 40 pixels where its header says 80 x 80"},
      {"pcd.pcd", 384, 256, 24, "the image decoder answered 384 x 256 pixels where its header says 768 x 512"},
      {"bmp24.bmp", 80, 60, 32, "the image decoder answered 32 bits a pixel where its header says 24"},
      {"xbm.xbm", 80, 60, 32, "the image decoder answered 32 bits a pixel where its header says 1"},
      {"tga32.tga", 80, 60, 24, "the image decoder answered 24 bits a pixel where its header says 32"},
      {"psdalpha.psd", 80, 60, 24, "the image decoder answered 24 bits a pixel where its header says 32"},
      {"webp.webp", 80, 60, 32, "the image decoder answered 32 bits a pixel where its header says 24"},
  };
  for (const auto& lie : lies) {
    SCOPED_TRACE(lie.file);
    const auto found = std::find_if(AnsweredFiles().begin(), AnsweredFiles().end(),
                                    [&lie](const Answered& a) { return a.file.name == lie.file; });
    ASSERT_NE(found, AnsweredFiles().end());
    EXPECT_EQ(Check(*found, lie.width, lie.height, lie.bits), lie.why);
  }
}

// ---- The format answered, held to the bytes and the name -----------------------------------------

std::string Answer(const std::string& bytes, const std::string& name, int format, std::uint64_t width,
                   std::uint64_t height, std::uint32_t bits, pl3::DecodeOp op = pl3::DecodeOp::kInfo) {
  pl3::DecodeRequestHeader request;
  request.op = static_cast<std::uint32_t>(op);
  pl3::DecodeAnswerHeader answer;
  answer.format = format;
  answer.width = static_cast<std::uint32_t>(width);
  answer.height = static_cast<std::uint32_t>(height);
  answer.bitsPerPixel = bits;
  return pl3::AnswerAgainstImage(request, answer, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                 name);
}

std::string ReadAs(int format) { return "a " + pl3::ImageFormatName(format) + " image"; }

// Every file's true size and bits answered as every other format the
// library has: refused, naming the format answered and the one the bytes'
// signature shows or, for bytes of none, the one the name gives.
TEST(ImageAnswer, AnAnswerNamingAnotherFormatIsRefusedNamingBoth) {
  ASSERT_FALSE(AnsweredFiles().empty());
  for (const Answered& a : AnsweredFiles()) {
    SCOPED_TRACE(a.file.name);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(a.bytes.data());
    const int shown = pl3::ImageFormatBySignature(bytes, a.bytes.size());
    const int named = pl3::ImageFormatByName(a.file.path);
    ASSERT_TRUE(shown >= 0 || pl3::SameImageFormatFamily(named, a.format)) << "the file is named for its format";
    const auto bits = static_cast<std::uint32_t>(a.info.bitsPerPixel);
    for (int other = 0; other < pl3::kImageFormatCount; ++other) {
      if (pl3::SameImageFormatFamily(other, a.format)) continue;
      const std::string why = "the image decoder read it as " + ReadAs(other) + " where " +
                              (shown >= 0 ? "its bytes show " + ReadAs(shown) : "its name gives " + ReadAs(named));
      EXPECT_EQ(Answer(a.bytes, a.file.path, other, a.info.width, a.info.height, bits), why)
          << pl3::ImageFormatName(other);
      EXPECT_EQ(Answer(a.bytes, a.file.path, other, 0, 0, 0, pl3::DecodeOp::kFormat), why)
          << pl3::ImageFormatName(other) << ", the format alone asked";
    }
  }
}

// The lies of the issue: a 60 x 30 Targa answered as a Koala picture of
// 320 x 200 and as a PNG of 30 x 15. Under a name of no format, the bytes
// alone refuse them: they hold no header of either.
TEST(ImageAnswer, ATargaAnsweredAsAKoalaPictureOrAPngIsRefused) {
  if (!HaveMagick()) GTEST_SKIP() << "ImageMagick writes the file";
  const std::string folder = pl3test::MakeTempDir("image-answer-targa");
  ASSERT_EQ(std::system(("convert -size 60x30 xc:white -fill black -draw 'rectangle 10,5 49,24' '" + folder +
                         "/bar.tga'").c_str()),
            0);
  const std::string tga = pl3test::ReadFileBytes(folder + "/bar.tga");
  constexpr int kKoala = 4, kPng = 13, kTarga = 17;
  const std::uint32_t bits =
      pl3::ReadImageHeaderFacts(kTarga, reinterpret_cast<const std::uint8_t*>(tga.data()), tga.size()).bitsPerPixel;
  ASSERT_NE(bits, 0u);
  EXPECT_EQ(Answer(tga, folder + "/bar.tga", kTarga, 60, 30, bits), "");
  EXPECT_EQ(Answer(tga, folder + "/bar.tga", kKoala, 320, 200, 4),
            "the image decoder read it as a Koala image where its name gives a Targa image");
  EXPECT_EQ(Answer(tga, folder + "/bar.tga", kPng, 30, 15, 24),
            "the image decoder read it as a PNG image where its name gives a Targa image");
  EXPECT_EQ(Answer(tga, folder + "/bar", kTarga, 60, 30, bits), "");
  EXPECT_EQ(Answer(tga, folder + "/bar", kKoala, 320, 200, 4),
            "the image decoder read it as a Koala image where its bytes hold no Koala image");
  EXPECT_EQ(Answer(tga, folder + "/bar", kPng, 30, 15, 24),
            "the image decoder read it as a PNG image where its bytes hold no PNG image");
  EXPECT_EQ(Answer(tga, folder + "/bar.tga", kTarga, 30, 15, bits),
            "the image decoder answered 30 x 15 pixels where its header says 60 x 30");
  // A Koala picture is known by its name or its load address.
  const std::string koala = pl3test::MakeKoala(pl3test::ColourPicture());
  EXPECT_EQ(Answer(koala, "picture.koa", kKoala, 320, 200, 4), "");
  EXPECT_EQ(Answer(koala, "picture", kKoala, 320, 200, 4), "");
  EXPECT_EQ(Answer(std::string(10003, '\0'), "picture.koa", kKoala, 320, 200, 4), "");
  EXPECT_EQ(Answer(std::string(10003, '\0'), "picture", kKoala, 320, 200, 4),
            "the image decoder read it as a Koala image where its bytes hold no Koala image");
}

// Bytes of no signature under a name of no format (or of another): the real
// decoder knows many formats by their bytes, and its answer is taken, or it
// refuses them itself; the program never refuses its true answer.
TEST(ImageAnswer, TheRealDecodersAnswerForBytesNamedForNoFormatIsTaken) {
  ASSERT_FALSE(AnsweredFiles().empty());
  const std::string folder = pl3test::MakeTempDir("image-answer-unnamed");
  for (const Answered& a : AnsweredFiles()) {
    SCOPED_TRACE(a.file.name);
    if (pl3::ImageFormatBySignature(reinterpret_cast<const std::uint8_t*>(a.bytes.data()), a.bytes.size()) >= 0)
      continue;
    for (const char* name : {"/unnamed", "/misnamed.pcx"}) {
      const std::string path = folder + name;
      pl3test::WriteFileBytes(path, a.bytes);
      pl3::ImageFileInfo info;
      std::string why;
      if (pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why)) {
        EXPECT_EQ(Size(info.width, info.height), Size(a.info.width, a.info.height)) << name;
      } else {
        EXPECT_EQ(why.rfind("the image decoder", 0), std::string::npos) << name << ": its true answer refused: " << why;
      }
    }
  }
}

// The format a name gives is the library's own: for every extension of
// every format the library lists (and its name as an extension), in any
// case, the one its own look-up gives.
TEST(ImageAnswer, TheNameGivesTheFormatTheLibraryTakesByIt) {
  void* library = dlopen("libfreeimage.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) GTEST_SKIP() << "the image library cannot be loaded here";
  using FromName = int (*)(const char*);
  using FormatName = const char* (*)(int);
  using Initialise = void (*)(int);
  const auto initialise = reinterpret_cast<Initialise>(dlsym(library, "FreeImage_Initialise"));
  const auto fromName = reinterpret_cast<FromName>(dlsym(library, "FreeImage_GetFIFFromFilename"));
  const auto formatName = reinterpret_cast<FormatName>(dlsym(library, "FreeImage_GetFormatFromFIF"));
  ASSERT_TRUE(initialise && fromName && formatName);
  initialise(0);
  std::vector<std::string> extensions = {"noext", "x.", "x.unknown", "a.b"};
  for (const pl3::ImageFormatInfo& f : pl3::ReadableImageFormats()) {
    std::string list = f.extensions + ",";
    for (std::size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
      if (comma > at) extensions.push_back("picture." + list.substr(at, comma - at));
    if (const char* name = formatName(f.format)) extensions.push_back(std::string("picture.") + name);
  }
  ASSERT_GT(extensions.size(), 40u);
  for (const std::string& name : extensions) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& asked : {name, upper}) {
      const int library = fromName(asked.c_str());
      EXPECT_EQ(pl3::ImageFormatByName("/some.folder/" + asked), library < 0 ? -1 : library) << asked;
    }
  }
  EXPECT_EQ(pl3::ImageFormatByName("C:\\pictures.tga\\scan"), -1);
}

// ---- Bounds, held on both sides ----------------------------------------------------------------
// Where a header settles only a bound of the bits a pixel (a kind the
// library widens as it sees fit), the answers just outside it, on either
// side, are refused naming the bound, and its ends are taken.

std::string Patched(std::string bytes, std::size_t at, std::initializer_list<std::uint8_t> with) {
  for (std::uint8_t byte : with) bytes[at++] = static_cast<char>(byte);
  return bytes;
}

std::size_t Find(const std::string& bytes, const char* what) { return bytes.find(what); }

// A little-endian TIFF of one directory of short values.
std::string Tiff(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> tags) {
  std::string t = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
  auto put16 = [&t](std::uint32_t v) { t += static_cast<char>(v & 0xFF), t += static_cast<char>(v >> 8); };
  put16(static_cast<std::uint32_t>(tags.size()));
  for (const auto& [tag, value] : tags) {
    put16(tag), put16(3), put16(1), put16(0), put16(value), put16(0);
  }
  return t + std::string(4, '\0');
}

// A pixmap of 300 colours, two characters a pixel, one pixel.
std::string XpmOfManyColours() {
  std::string x = "/* XPM */\nstatic char *x[] = {\n\"1 1 300 2\",\n";
  for (int i = 0; i < 300; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "\"%c%c c #%06X\",\n", 'A' + i / 26, 'a' + i % 26, i);
    x += line;
  }
  return x + "\"Aa\"\n};\n";
}

std::string GifWithoutColours() {
  std::string gif = pl3test::MakeGif(pl3test::ColourPicture());
  const std::size_t table = std::size_t{3} << ((static_cast<std::uint8_t>(gif[10]) & 7) + 1);
  gif.erase(13, table);
  gif[10] = static_cast<char>(gif[10] & 0x7F);
  return gif;
}

TEST(ImageAnswer, ABoundOfTheBitsIsHeldOnBothSides) {
  const std::string pcx = pl3test::MakePcx(pl3test::ColourPicture());
  const std::string dds = pl3test::MakeDds(pl3test::ColourPicture());
  const std::string ico = pl3test::MakeIco(pl3test::ColourPicture());
  const std::string sgi = pl3test::MakeSgi(pl3test::ColourPicture());
  const std::string jng = pl3test::MakeJng(pl3test::FlatPicture());
  const std::string jp2 = pl3test::EncodeWithLibrary(pl3test::FlatPicture(), kJp2);
  const std::string ras = pl3test::MakeSunRaster(pl3test::ColourPicture());
  const std::string tga = pl3test::MakeTga(pl3test::ColourPicture());
  pl3test::PsdShape cmyk16;
  cmyk16.mode = 4, cmyk16.channels = 4, cmyk16.depth = 16;
  const std::size_t icoImage = static_cast<std::uint8_t>(ico[18]) | (static_cast<std::uint8_t>(ico[19]) << 8);
  const struct {
    const char* what;
    int format;
    std::string bytes;
    std::uint32_t least, most;
  } bounds[] = {
      {"a PICT, whose pixel maps lie among its opcodes", 33, pl3test::MakePict(pl3test::ColourPicture()), 1, 32},
      {"a TIFF of CMYK, with or without alpha", 18, Tiff({{256, 7}, {257, 5}, {258, 8}, {262, 5}, {277, 4}}), 24, 32},
      {"a TIFF of grey with an extra sample", 18, Tiff({{256, 7}, {257, 5}, {258, 8}, {262, 1}, {277, 2}}), 1, 64},
      {"a Photoshop CMYK document of 16 bits", 20, pl3test::MakePsd(cmyk16).bytes, 48, 64},
      {"a GIF without a colour table", 25, GifWithoutColours(), 1, 8},
      {"an X pixmap of more than 256 colours", 23, XpmOfManyColours(), 24, 32},
      {"a PCX of four planes of a bit", 10, Patched(pcx, 3, {1}).replace(65, 1, 1, '\4'), 1, 32},
      {"a DDS of 16-bit pixels", 24, Patched(dds, 88, {16, 0}), 8, 32},
      {"an icon of 16-bit pixels", kIco, Patched(ico, icoImage + 14, {16, 0}), 16, 32},
      {"an SGI image of two bytes a channel", 28, Patched(sgi, 3, {2}), 8, 64},
      {"an SGI image of a storage of no known kind", 28, Patched(sgi, 2, {2}), 8, 64},
      {"a JNG of grey and alpha", kJng, Patched(jng, 24, {12}), 8, 32},
      {"a JP2 whose components differ in depth", kJp2, Patched(jp2, Find(jp2, "ihdr") + 14, {0xFF}), 8, 64},
      {"a JP2 of two components", kJp2, Patched(jp2, Find(jp2, "ihdr") + 12, {0, 2}), 8, 32},
      {"a Sun raster of one bit", 16, Patched(ras, 12, {0, 0, 0, 1}), 1, 32},
      {"a colour-mapped Targa of 16-bit indices", 17, Patched(tga, 2, {1}).replace(16, 1, 1, '\x10'), 8, 32},
  };
  for (const auto& bound : bounds) {
    SCOPED_TRACE(bound.what);
    Answered a{{bound.what, ""}, bound.bytes, bound.format, {}};
    const pl3::ImageHeaderFacts facts = FactsOf(a);
    ASSERT_EQ(facts.kind, pl3::HeaderSizeKind::kFound);
    EXPECT_EQ(facts.bitsPerPixel, 0u) << "no count exactly";
    ASSERT_EQ(std::to_string(facts.leastBits) + " to " + std::to_string(facts.mostBits),
              std::to_string(bound.least) + " to " + std::to_string(bound.most));
    const std::string says = " bits a pixel where its header says " + std::to_string(bound.least) + " to " +
                             std::to_string(bound.most);
    EXPECT_EQ(Check(a, facts.width, facts.height, bound.least), "");
    EXPECT_EQ(Check(a, facts.width, facts.height, bound.most), "");
    const auto* below = std::find(std::begin(kLibraryBits), std::end(kLibraryBits), bound.least);
    const auto* above = std::find(std::begin(kLibraryBits), std::end(kLibraryBits), bound.most) + 1;
    if (below != std::begin(kLibraryBits)) {
      EXPECT_EQ(Check(a, facts.width, facts.height, below[-1]),
                "the image decoder answered " + std::to_string(below[-1]) + says);
    }
    if (above != std::end(kLibraryBits)) {
      EXPECT_EQ(Check(a, facts.width, facts.height, *above), "the image decoder answered " + std::to_string(*above) + says);
    }
  }
}

// An SGI image's rows stored verbatim hold the same pixels as rows stored in
// runs: its header settles the bits as exactly, and a decoder answering 32
// bits for three channels of a byte is refused either way. The shared
// files of other programs, verbatim and in runs, are held to their kinds.
TEST(ImageAnswer, AVerbatimSgiSettlesItsBitsAsOneInRunsDoes) {
  const std::string sgi = pl3test::MakeSgi(pl3test::ColourPicture());
  const struct {
    const char* what;
    std::uint8_t dimension, channels;
    std::uint32_t bits;
  } kinds[] = {{"grey", 2, 1, 8}, {"colour", 3, 3, 24}, {"colour and alpha", 3, 4, 32}, {"grey and alpha", 3, 2, 32}};
  for (std::uint8_t storage : {0, 1}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(kind.what) + (storage ? " in runs" : " verbatim"));
      Answered a{{"a.rgb", "a.rgb"},
                 Patched(Patched(Patched(sgi, 2, {storage}), 5, {kind.dimension}), 11, {kind.channels}),
                 28,
                 {}};
      const pl3::ImageHeaderFacts facts = FactsOf(a);
      ASSERT_EQ(facts.kind, pl3::HeaderSizeKind::kFound);
      EXPECT_EQ(facts.bitsPerPixel, kind.bits);
      const std::uint32_t lie = kind.bits == 32 ? 24 : 32;
      EXPECT_EQ(Check(a, facts.width, facts.height, lie),
                "the image decoder answered " + std::to_string(lie) + " bits a pixel where its header says " +
                    std::to_string(kind.bits));
    }
  }
  const std::string shared = pl3test::SharedTestDataDir();
  if (shared.empty()) return;
  const struct {
    const char* file;
    std::uint32_t bits;
  } files[] = {{"hopper.rgb", 24}, {"hopper.bw", 8}, {"transparent.sgi", 32}, {"hopper.sgi", 24},
               {"knob.rgb", 24},   {"airspeed-160-kmh.rgb", 32}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string path = shared + "/sgi/" + f.file;
    if (!std::filesystem::exists(path)) continue;
    Answered a{{f.file, path}, pl3test::ReadFileBytes(path), 28, {}};
    EXPECT_EQ(FactsOf(a).bitsPerPixel, f.bits);
    EXPECT_EQ(Check(a, FactsOf(a).width, FactsOf(a).height, 32),
              f.bits == 32 ? "" : "the image decoder answered 32 bits a pixel where its header says " + std::to_string(f.bits));
  }
}

}  // namespace image_answer
