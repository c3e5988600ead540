#include "platform/image_decoding.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/freeimage_calls.h"
#include "platform/image_headers.h"

namespace pl3 {

namespace {

CutShortHandler gCutShortHandler = nullptr;

// ---- The image's bytes as the library reads them --------------------------------------------------
// The library reads through these calls rather than its own memory stream,
// so that reads past the end are seen. For a format whose decoder never
// makes one on a whole file, the first means the file is cut short; a
// decoder of any format that keeps reading past the end is going round on a
// cut file (some would for ever). Either way the decoder is stopped there
// and the file refused as cut short.

// Reads at the end a decoder may try on a whole file (a look for more
// pages, a reader's buffer filled in blocks).
constexpr int kReadsPastTheEndAllowed = 64;

struct ByteSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  bool watchEnd = false;  // a decode is running
  bool exact = false;     // its decoder reads a whole file exactly
  int readsPastTheEnd = 0;
};

void ReadPastTheEnd(ByteSource& source, bool nothingLeft) {
  if (!source.watchEnd) return;
  if (!source.exact && (!nothingLeft || ++source.readsPastTheEnd <= kReadsPastTheEndAllowed)) return;
  if (gCutShortHandler) gCutShortHandler(RefusedDecode(kCutShortText, kDecodeDecoderEnds));
}

unsigned DLL_CALLCONV ReadSource(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  auto* source = static_cast<ByteSource*>(handle);
  if (size == 0 || count == 0) return 0;
  if (source->at >= source->size) {
    ReadPastTheEnd(*source, true);
    return 0;
  }
  const std::uint64_t wanted = std::uint64_t{size} * count;
  const std::size_t left = source->size - source->at;
  if (wanted > left) ReadPastTheEnd(*source, false);
  const std::size_t taken = wanted < left ? static_cast<std::size_t>(wanted) : left;
  std::memcpy(buffer, source->data + source->at, taken);
  source->at += taken;
  return static_cast<unsigned>(taken / size);
}

unsigned DLL_CALLCONV WriteNothing(void*, unsigned, unsigned, fi_handle) { return 0; }

int DLL_CALLCONV SeekSource(fi_handle handle, long offset, int origin) {
  auto* source = static_cast<ByteSource*>(handle);
  const long long base = origin == SEEK_SET   ? 0
                         : origin == SEEK_CUR ? static_cast<long long>(source->at)
                         : origin == SEEK_END ? static_cast<long long>(source->size)
                                              : -1;
  if (base < 0 || (offset < 0 && -static_cast<long long>(offset) > base)) return -1;
  source->at = static_cast<std::size_t>(base + offset);
  return 0;
}

long DLL_CALLCONV TellSource(fi_handle handle) { return static_cast<long>(static_cast<ByteSource*>(handle)->at); }

FreeImageIO gSourceCalls{&ReadSource, &WriteNothing, &SeekSource, &TellSource};

// A loaded bitmap unloaded with its scope.
struct LoadedImage {
  FIBITMAP* image = nullptr;
  LoadedImage() = default;
  explicit LoadedImage(FIBITMAP* loaded) : image(loaded) {}
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;
  ~LoadedImage() {
    if (image) fi.Unload(image);
  }
};

bool Readable(int format) {
  return format >= 0 && format < fi.GetFIFCount() && fi.FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(format));
}

// The format the bytes are read as: `format` when one is given (none when
// it cannot be read), else the one the bytes show, else the one the name's
// extension suggests. *shown tells whether the bytes showed it.
FREE_IMAGE_FORMAT FormatOf(ByteSource& source, int format, std::string_view name, bool* shown) {
  *shown = false;
  if (format != FIF_UNKNOWN) return Readable(format) ? static_cast<FREE_IMAGE_FORMAT>(format) : FIF_UNKNOWN;
  source.at = 0;
  FREE_IMAGE_FORMAT found = fi.GetFileTypeFromHandle(&gSourceCalls, &source, 0);
  source.at = 0;
  *shown = found != FIF_UNKNOWN;
  if (found == FIF_UNKNOWN && !name.empty()) found = fi.GetFIFFromFilename(std::string(name).c_str());
  return Readable(found) ? found : FIF_UNKNOWN;
}

// Whether width x height is within the request's pixel and side limits.
bool SizeFits(std::uint64_t width, std::uint64_t height, const DecodeRequestHeader& request, std::string& why) {
  const std::string size = "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, ";
  if (width != 0 && height > request.maxPixels / width) {
    why = size + "more than the " + std::to_string(request.maxPixels) + " pixels an image may have";
    return false;
  }
  if (request.maxSide != 0 && (width > request.maxSide || height > request.maxSide)) {
    why = size + "more than the " + std::to_string(request.maxSide) + " pixels a side may have";
    return false;
  }
  return true;
}

// The image's size as its header gives it, before any pixel is decoded:
// read here for the formats whose header the library cannot stop after (or
// reads cut short as if whole, or whose damaged data it trusts), else by the
// library's header-only load (which refuses a header of bytes that showed
// their format as damaged, and one of bytes that only their name gave a
// format as no image). A size past the request's limits is refused as such
// before one past the image's data. False on a refusal, with its reason.
bool HeaderSize(ByteSource& source, FREE_IMAGE_FORMAT format, bool shown, const DecodeRequestHeader& request,
                std::uint64_t& width, std::uint64_t& height, std::string& why) {
  ImageHeaderSize size = ReadImageHeaderSize(format, source.data, source.size);
  if (size.kind == HeaderSizeKind::kNotRead && fi.FIFSupportsNoPixels(format)) {
    source.at = 0;
    LoadedImage header{fi.LoadFromHandle(format, &gSourceCalls, &source, FIF_LOAD_NOPIXELS)};
    source.at = 0;
    if (!header.image) {
      why = shown ? kHeaderDamagedText : kNotAnImageText;
      return false;
    }
    size = {HeaderSizeKind::kFound, fi.GetWidth(header.image), fi.GetHeight(header.image)};
  }
  width = size.width;
  height = size.height;
  if (size.kind == HeaderSizeKind::kPastItsData && !SizeFits(width, height, request, why)) return false;
  if (size.kind != HeaderSizeKind::kFound) why = HeaderRefusalText(size.kind, size.width, size.height);
  return why.empty() && SizeFits(width, height, request, why);
}

DecodeOutcome Decoded(FREE_IMAGE_FORMAT format, FIBITMAP* image) {
  DecodeOutcome out;
  out.header.format = format;
  if (image) {
    out.header.width = fi.GetWidth(image);
    out.header.height = fi.GetHeight(image);
    out.header.bitsPerPixel = fi.GetBPP(image);
    out.header.dotsPerMetreX = fi.GetDotsPerMeterX(image);
  }
  return out;
}

// Floating point colours (high dynamic range images) clamped to 0..1 and
// scaled to bytes: 24 bits, or 32 with alpha.
FIBITMAP* ClampedCopy(FIBITMAP* image, FREE_IMAGE_TYPE type, bool alpha) {
  const unsigned width = fi.GetWidth(image), height = fi.GetHeight(image);
  const unsigned channels = type == FIT_RGBAF ? 4 : type == FIT_RGBF ? 3 : 1, step = alpha ? 4 : 3;
  FIBITMAP* copy = fi.Allocate(static_cast<int>(width), static_cast<int>(height), alpha ? 32 : 24, 0, 0, 0);
  if (!copy) return nullptr;
  auto byte = [](float v) { return static_cast<BYTE>(!(v > 0.0f) ? 0 : v >= 1.0f ? 255 : v * 255.0f + 0.5f); };
  for (unsigned y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const float*>(fi.GetScanLine(image, static_cast<int>(y)));
    BYTE* to = fi.GetScanLine(copy, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x, from += channels, to += step) {
      to[FI_RGBA_RED] = byte(from[0]);
      to[FI_RGBA_GREEN] = byte(from[channels == 1 ? 0 : 1]);
      to[FI_RGBA_BLUE] = byte(from[channels == 1 ? 0 : 2]);
      if (alpha) to[FI_RGBA_ALPHA] = channels == 4 ? byte(from[3]) : 255;
    }
  }
  return copy;
}

// A standard 24-bit copy of any image the library loads (32 bits with
// alpha): floating point colours clamped, other types (16-bit channels,
// integer greys) through the library's conversions. Null when it has none.
FIBITMAP* EightBitCopy(FIBITMAP* image, bool alpha) {
  const FREE_IMAGE_TYPE type = fi.GetImageType(image);
  if (type == FIT_RGBF || type == FIT_RGBAF || type == FIT_FLOAT) return ClampedCopy(image, type, alpha);
  if (FIBITMAP* copy = alpha ? fi.ConvertTo32Bits(image) : fi.ConvertTo24Bits(image)) return copy;
  if (type == FIT_BITMAP) return nullptr;
  LoadedImage standard{fi.ConvertToStandardType(image, TRUE)};
  if (!standard.image) return nullptr;
  return alpha ? fi.ConvertTo32Bits(standard.image) : fi.ConvertTo24Bits(standard.image);
}

bool HasAlpha(FIBITMAP* image) {
  return fi.GetBPP(image) == 32 || fi.GetColorType(image) == FIC_RGBALPHA || fi.IsTransparent(image);
}

// Blue, green, red and alpha bytes, bottom row first; alpha 255 when the
// image has neither an alpha channel nor a transparent colour.
DecodeOutcome Pixels(FREE_IMAGE_FORMAT format, FIBITMAP* image) {
  DecodeOutcome out = Decoded(format, image);
  const bool alpha = HasAlpha(image);
  LoadedImage converted{EightBitCopy(image, alpha)};
  if (!converted.image) return RefusedDecode(kNotAnImageText);
  const unsigned width = out.header.width, height = out.header.height, step = alpha ? 4 : 3;
  out.header.flags = alpha ? kDecodeHasAlpha : 0;
  out.pixels.resize(std::size_t{width} * height * 4);
  std::uint8_t* to = out.pixels.data();
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = fi.GetScanLine(converted.image, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x, to += 4) {
      const BYTE* p = line + step * x;
      to[0] = p[FI_RGBA_BLUE];
      to[1] = p[FI_RGBA_GREEN];
      to[2] = p[FI_RGBA_RED];
      to[3] = alpha ? p[FI_RGBA_ALPHA] : 255;
    }
  }
  out.header.pixelBytes = out.pixels.size();
  return out;
}

// One bit per pixel, thresholded at 128 unless the image has one bit already;
// scan line 0 is the bottom row, the leftmost pixel in each byte's top bit.
DecodeOutcome OneBit(FREE_IMAGE_FORMAT format, FIBITMAP* loaded) {
  DecodeOutcome out = Decoded(format, loaded);
  LoadedImage standard, thresholded;
  FIBITMAP* image = loaded;
  if (fi.GetImageType(image) != FIT_BITMAP) {
    standard.image = EightBitCopy(image, false);
    image = standard.image;
    if (!image) return RefusedDecode(kNotAnImageText);
  }
  if (fi.GetBPP(image) != 1) {
    thresholded.image = fi.Threshold(image, 128);
    image = thresholded.image;
    if (!image) return RefusedDecode(kNotAnImageText);
  }
  const RGBQUAD* palette = fi.GetPalette(image);
  if (palette && palette[0].rgbRed == 0 && palette[0].rgbGreen == 0 && palette[0].rgbBlue == 0)
    out.header.flags = kDecodePaletteZeroIsBlack;
  const std::size_t pitch = (out.header.width + 7) / 8;
  out.pixels.assign(pitch * out.header.height, 0);
  for (unsigned y = 0; y < out.header.height; ++y) {
    const BYTE* line = fi.GetScanLine(image, static_cast<int>(y));
    if (line) std::memcpy(out.pixels.data() + y * pitch, line, pitch);
  }
  out.header.pixelBytes = out.pixels.size();
  return out;
}

}  // namespace

DecodeOutcome RefusedDecode(std::string reason, std::uint32_t flags) {
  DecodeOutcome out;
  if (reason.size() > kMaxDecodeReasonBytes) reason.resize(kMaxDecodeReasonBytes);
  if (reason.empty()) reason = kNotAnImageText;
  out.header.refused = 1;
  out.header.flags = flags;
  out.header.reasonBytes = static_cast<std::uint32_t>(reason.size());
  out.reason = std::move(reason);
  return out;
}

void SetCutShortHandler(CutShortHandler handler) { gCutShortHandler = handler; }

bool FormatIsReadExactly(int format) { return format == FIF_PICT; }

std::string HeaderRefusalText(HeaderSizeKind kind, std::uint64_t width, std::uint64_t height) {
  switch (kind) {
    case HeaderSizeKind::kDamagedData: return kCutShortText;
    case HeaderSizeKind::kPastItsData:
      return "its header says " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than its image data holds";
    default: return kHeaderDamagedText;
  }
}

// ---- The decoder's limits ---------------------------------------------------------------------

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Sets the soft limit, within the hard one (which a process may lower but
// never raise again: so each image's limit is a soft one).
void SoftLimit(int resource, rlim_t soft) {
  rlimit limit{};
  getrlimit(resource, &limit);
  limit.rlim_cur = limit.rlim_max != RLIM_INFINITY && soft > limit.rlim_max ? limit.rlim_max : soft;
  setrlimit(resource, &limit);
}

std::uint64_t ProcessorSecondsUsed() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  const std::uint64_t micros = static_cast<std::uint64_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000000 +
                               static_cast<std::uint64_t>(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
  return (micros + 999999) / 1000000;
}

}  // namespace

std::uint64_t AddressSpaceBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long long pages = 0;
  if (statm) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void LimitDecoderStart(std::uint32_t cpuSeconds, std::uint64_t memoryBytes) {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  if (cpuSeconds > 0) SoftLimit(RLIMIT_CPU, cpuSeconds);
  if (!kAddressSanitizer && memoryBytes > 0) SoftLimit(RLIMIT_AS, memoryBytes);
}

void LimitDecoderForOneImage(std::uint32_t cpuSeconds, std::uint64_t memoryBytes, std::uint64_t startBytes) {
  SoftLimit(RLIMIT_CPU, cpuSeconds > 0 ? ProcessorSecondsUsed() + cpuSeconds : RLIM_INFINITY);
  if (kAddressSanitizer) return;
  if (memoryBytes == 0) {
    SoftLimit(RLIMIT_AS, RLIM_INFINITY);
    return;
  }
  const std::uint64_t now = AddressSpaceBytes();
  const std::uint64_t room = memoryBytes > startBytes ? memoryBytes - startBytes : 0;
  SoftLimit(RLIMIT_AS, static_cast<rlim_t>(now + room));
}

DecodeOutcome DecodeImageRequest(const DecodeRequestHeader& request, std::string_view name,
                                 const std::uint8_t* bytes, std::size_t size) {
  if (!bytes || size == 0) return RefusedDecode(kNotAnImageText);
  ByteSource source{bytes, size};
  bool shown = false;
  const FREE_IMAGE_FORMAT format = FormatOf(source, request.format, name, &shown);
  if (format == FIF_UNKNOWN || format >= 64 || ((request.formats >> format) & 1) == 0)
    return RefusedDecode(kNotAnImageText);
  const auto op = static_cast<DecodeOp>(request.op);
  if (op == DecodeOp::kFormat) return Decoded(format, nullptr);
  source.watchEnd = true;
  source.exact = FormatIsReadExactly(format);
  std::string why;
  std::uint64_t width = 0, height = 0;
  if (!HeaderSize(source, format, shown, request, width, height, why)) return RefusedDecode(why);
  source.at = 0;
  LoadedImage loaded{fi.LoadFromHandle(format, &gSourceCalls, &source, 0)};
  if (!loaded.image) return RefusedDecode(kUndecodableText);
  // The decoded size, which some formats give otherwise than their header.
  if (!SizeFits(fi.GetWidth(loaded.image), fi.GetHeight(loaded.image), request, why)) return RefusedDecode(why);
  if (op != DecodeOp::kInfo && (fi.GetWidth(loaded.image) == 0 || fi.GetHeight(loaded.image) == 0))
    return RefusedDecode("it holds no pixels");
  // A portable float map's rows run from the bottom up, as its published
  // description has it and its other writers write them; the library takes
  // the first row read for the top one.
  if (format == FIF_PFM) fi.FlipVertical(loaded.image);
  switch (op) {
    case DecodeOp::kInfo: return Decoded(format, loaded.image);
    case DecodeOp::kPixels: return Pixels(format, loaded.image);
    case DecodeOp::kOneBit: return OneBit(format, loaded.image);
    default: return RefusedDecode(kNotAnImageText);
  }
}

}  // namespace pl3
