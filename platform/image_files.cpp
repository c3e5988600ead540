#include "platform/image_files.h"

#include <FreeImage.h>

#include <algorithm>

#include "platform/file_checks.h"
#include "platform/first_use_library.h"
#include "platform/image_headers.h"

namespace pl3 {

namespace {

// ---- FreeImage, loaded at the first image read or written ---------------------------
// With its codecs (OpenEXR, JPEG XR, raw camera files, TIFF, WebP ...) it
// costs the start much and is used only where images are.

#define PL3_FREEIMAGE_CALLS(X)                                                                                  \
  X(AcquireMemory) X(Allocate) X(CloseMemory) X(ConvertTo24Bits) X(ConvertTo32Bits) X(FIFSupportsNoPixels)    \
  X(FIFSupportsReading) X(FIFSupportsWriting) X(GetBPP) X(GetColorType) X(GetDotsPerMeterX) X(GetFIFCount)     \
  X(GetFIFDescription) X(GetFIFExtensionList) X(GetFIFFromFilename) X(GetFileTypeFromMemory) X(GetHeight)      \
  X(GetPalette) X(GetScanLine) X(GetWidth) X(IsTransparent) X(LoadFromMemory) X(OpenMemory) X(Save)            \
  X(SaveToMemory) X(SeekMemory) X(SetOutputMessage) X(Threshold) X(Unload)
#define PL3_FREEIMAGE_SLOT(name) decltype(&::FreeImage_##name) name = nullptr;
struct FreeImageCalls {
  PL3_FREEIMAGE_CALLS(PL3_FREEIMAGE_SLOT)
};
#undef PL3_FREEIMAGE_SLOT

LibraryOnFirstUse gFreeImageLibrary{"libfreeimage.so.3"};
FreeImageCalls gFreeImageCalls;
const FreeImageCalls& fi = gFreeImageCalls;

bool BindFreeImage(void* module) {
  bool bound = true;
#define PL3_BIND(name) bound = bound && BindSymbol(module, "FreeImage_" #name, &gFreeImageCalls.name);
  PL3_FREEIMAGE_CALLS(PL3_BIND)
#undef PL3_BIND
  if (!bound) gFreeImageCalls = FreeImageCalls{};
  return bound;
}

// False, with the reason in *why, when it did not load.
bool LoadFreeImage(std::string* why = nullptr) {
  if (LoadOnFirstUse(gFreeImageLibrary, &BindFreeImage)) return true;
  if (why) *why = gFreeImageLibrary.why;
  return false;
}

// A 24-bit FreeImage bitmap of 0x00RRGGBB rows (row 0 at the top), or null.
FIBITMAP* BitmapOfPixels(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  FIBITMAP* image = fi.Allocate(width, height, 24, 0, 0, 0);
  if (!image) return nullptr;
  for (int y = 0; y < height; ++y) {
    BYTE* line = fi.GetScanLine(image, height - 1 - y);  // FreeImage rows run bottom-up
    const std::uint32_t* row = pixels + y * stride;
    for (int x = 0; x < width; ++x) {
      line[3 * x + FI_RGBA_RED] = static_cast<BYTE>(row[x] >> 16);
      line[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(row[x] >> 8);
      line[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(row[x]);
    }
  }
  return image;
}

// A loaded bitmap unloaded with its scope.
struct LoadedImage {
  FIBITMAP* image = nullptr;
  ~LoadedImage() {
    if (image) fi.Unload(image);
  }
};

bool Readable(int format) {
  return format >= 0 && format < fi.GetFIFCount() &&
         fi.FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(format));
}

void Say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

constexpr const char* kNotAnImage = "it is not an image this program can read";

// An image's bytes under the library's memory stream, which reads them
// without owning them, and the format they are read as.
struct HeldImage {
  std::string file;  // the bytes of a file read here
  const void* bytes = nullptr;
  std::size_t size = 0;
  FIMEMORY* memory = nullptr;
  FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
  HeldImage() = default;
  HeldImage(const HeldImage&) = delete;
  HeldImage& operator=(const HeldImage&) = delete;
  ~HeldImage() {
    if (memory) fi.CloseMemory(memory);
  }
};

// Opens the stream over the bytes; the format is `format` when it can be
// read, else the one the bytes show, else the one `name` suggests.
bool HoldBytes(HeldImage& held, const void* bytes, std::size_t size, int format, const char* name, std::string* why) {
  if (!bytes || size == 0 || size > 0x7FFFFFFF) {
    Say(why, kNotAnImage);
    return false;
  }
  held.bytes = bytes;
  held.size = size;
  held.memory = fi.OpenMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), static_cast<DWORD>(size));
  if (!held.memory) {
    Say(why, kNotAnImage);
    return false;
  }
  held.format = static_cast<FREE_IMAGE_FORMAT>(format);
  if (!Readable(format)) held.format = fi.GetFileTypeFromMemory(held.memory, 0);
  if (held.format == FIF_UNKNOWN && name) held.format = fi.GetFIFFromFilename(name);
  if (!Readable(held.format)) {
    Say(why, kNotAnImage);
    return false;
  }
  return true;
}

// The file's bytes, read only when it is a regular file within the bound
// (never a device, a FIFO or a folder), then held as above.
bool HoldImageFile(const char* path, int format, HeldImage& held, std::string* why) {
  const FileCheck check = ReadRegularFile(path ? path : "", kMaxImageFileBytes, held.file);
  if (!check) {
    Say(why, FileProblemText(check));
    return false;
  }
  return HoldBytes(held, held.file.data(), held.file.size(), format, path, why);
}

// The image's size as its header gives it, before any pixel is decoded: read
// here for the formats the library cannot stop after the header of (or
// reads a cut header of as if whole, or whose damaged data it trusts), else
// by the library's header-only load.
bool HeaderSize(HeldImage& held, std::uint64_t& width, std::uint64_t& height, std::string* why) {
  ImageHeaderSize size = ReadImageHeaderSize(held.format, static_cast<const std::uint8_t*>(held.bytes), held.size);
  if (size.kind == HeaderSizeKind::kNotRead && fi.FIFSupportsNoPixels(held.format)) {
    FIBITMAP* header = fi.LoadFromMemory(held.format, held.memory, FIF_LOAD_NOPIXELS);
    fi.SeekMemory(held.memory, 0, SEEK_SET);
    if (!header) {
      Say(why, kNotAnImage);
      return false;
    }
    size = {HeaderSizeKind::kFound, fi.GetWidth(header), fi.GetHeight(header)};
    fi.Unload(header);
  }
  if (size.kind == HeaderSizeKind::kDamaged) {
    Say(why, "its header is damaged or cut short");
    return false;
  }
  if (size.kind == HeaderSizeKind::kDamagedData) {
    Say(why, "its image data is damaged or cut short");
    return false;
  }
  width = size.width;
  height = size.height;
  return true;
}

bool PixelsFit(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels, std::string* why) {
  if (width == 0 || height <= maxPixels / width) return true;
  Say(why, "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
               std::to_string(maxPixels) + " pixels an image may have");
  return false;
}

// The whole image, once its header's size is within maxPixels.
FIBITMAP* LoadHeld(HeldImage& held, std::uint64_t maxPixels, std::string* why) {
  std::uint64_t width = 0, height = 0;
  if (!HeaderSize(held, width, height, why) || !PixelsFit(width, height, maxPixels, why)) return nullptr;
  FIBITMAP* image = fi.LoadFromMemory(held.format, held.memory, 0);
  if (!image) Say(why, kNotAnImage);
  return image;
}

// The file loaded in the format (kImageFormatUnknown: the one it shows),
// within maxPixels; null when refused.
FIBITMAP* LoadFileAs(const char* path, int format, std::uint64_t maxPixels, std::string* why) {
  if (format != kImageFormatUnknown && !Readable(format)) {
    Say(why, kNotAnImage);
    return nullptr;
  }
  HeldImage held;
  return HoldImageFile(path, format, held, why) ? LoadHeld(held, maxPixels, why) : nullptr;
}

}  // namespace

bool WritePngFile(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, const char* path) {
  if (!path || !LoadFreeImage()) return false;
  FIBITMAP* image = BitmapOfPixels(pixels, width, height, stride);
  if (!image) return false;
  const bool ok = fi.Save(FIF_PNG, image, path, PNG_DEFAULT) != 0;
  fi.Unload(image);
  return ok;
}

bool EncodePngBytes(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                    std::vector<std::uint8_t>& out, PngCompression compression) {
  out.clear();
  if (!LoadFreeImage()) return false;
  FIBITMAP* image = BitmapOfPixels(pixels, width, height, stride);
  if (!image) return false;
  FIMEMORY* stream = fi.OpenMemory(nullptr, 0);
  const int flags = compression == PngCompression::Fastest ? PNG_Z_BEST_SPEED : PNG_DEFAULT;
  bool ok = stream && fi.SaveToMemory(FIF_PNG, image, stream, flags);
  BYTE* data = nullptr;
  DWORD size = 0;
  if (ok && fi.AcquireMemory(stream, &data, &size) && data && size)
    out.assign(data, data + size);
  else
    ok = false;
  if (stream) fi.CloseMemory(stream);
  fi.Unload(image);
  return ok;
}

bool ReadImageFile(const char* path, std::vector<std::uint32_t>& pixels, int& width, int& height) {
  if (!LoadFreeImage()) return false;
  LoadedImage loaded{LoadFileAs(path, kImageFormatUnknown, kMaxImagePixels, nullptr)};
  if (!loaded.image) return false;
  FIBITMAP* image = fi.ConvertTo32Bits(loaded.image);
  if (!image) return false;
  width = static_cast<int>(fi.GetWidth(image));
  height = static_cast<int>(fi.GetHeight(image));
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const BYTE* line = fi.GetScanLine(image, height - 1 - y);
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] =
          (line[4 * x + FI_RGBA_RED] << 16) | (line[4 * x + FI_RGBA_GREEN] << 8) | line[4 * x + FI_RGBA_BLUE];
    }
  }
  fi.Unload(image);
  return true;
}

namespace {

// Decodes bytes of any format FreeImage knows, or of PNG only; the header's
// size is checked against the side limit before any pixel is decoded.
bool DecodeBytes(const void* bytes, std::size_t size, DecodedPng& out, bool pngOnly) {
  out = DecodedPng{};
  if (!LoadFreeImage()) return false;
  HeldImage held;
  if (!HoldBytes(held, bytes, size, kImageFormatUnknown, nullptr, nullptr)) return false;
  if (pngOnly && held.format != FIF_PNG) return false;
  std::uint64_t headerWidth = 0, headerHeight = 0;
  if (!HeaderSize(held, headerWidth, headerHeight, nullptr) || headerWidth > kMaxDecodedPngSide ||
      headerHeight > kMaxDecodedPngSide)
    return false;
  LoadedImage m{fi.LoadFromMemory(held.format, held.memory, 0)};
  if (!m.image) return false;
  const unsigned width = fi.GetWidth(m.image);
  const unsigned height = fi.GetHeight(m.image);
  if (width == 0 || height == 0 || width > kMaxDecodedPngSide || height > kMaxDecodedPngSide) return false;
  const bool alpha = fi.GetBPP(m.image) == 32 || fi.GetColorType(m.image) == FIC_RGBALPHA ||
                     fi.IsTransparent(m.image);
  FIBITMAP* converted = alpha ? fi.ConvertTo32Bits(m.image) : fi.ConvertTo24Bits(m.image);
  if (!converted) return false;
  const unsigned step = alpha ? 4 : 3;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.hasAlpha = alpha;
  out.bgra.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint8_t* to = out.bgra.data();
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = fi.GetScanLine(converted, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x, to += 4) {
      const BYTE* p = line + step * x;
      to[0] = p[FI_RGBA_BLUE];
      to[1] = p[FI_RGBA_GREEN];
      to[2] = p[FI_RGBA_RED];
      to[3] = alpha ? p[FI_RGBA_ALPHA] : 255;
    }
  }
  fi.Unload(converted);
  return true;
}

}  // namespace

bool DecodePngBytes(const void* bytes, std::size_t size, DecodedPng& out) { return DecodeBytes(bytes, size, out, true); }

bool DecodeImageBytes(const void* bytes, std::size_t size, DecodedPng& out) {
  return DecodeBytes(bytes, size, out, false);
}

// ---- Image formats, one-bit images for vectorising, encoding in memory ------

namespace {

ImageMessageHandler g_messageHandler = nullptr;
void ForwardMessage(FREE_IMAGE_FORMAT format, const char* message) {
  if (g_messageHandler) g_messageHandler(static_cast<int>(format), message ? message : "");
}

}  // namespace

std::vector<ImageFormatInfo> ReadableImageFormats() {
  std::vector<ImageFormatInfo> formats;
  if (!LoadFreeImage()) return formats;
  const int count = fi.GetFIFCount();
  for (int i = 0; i < count; ++i) {
    const auto format = static_cast<FREE_IMAGE_FORMAT>(i);
    if (!fi.FIFSupportsReading(format)) continue;
    const char* description = fi.GetFIFDescription(format);
    const char* extensions = fi.GetFIFExtensionList(format);
    formats.push_back({i, description ? description : "", extensions ? extensions : ""});
  }
  return formats;
}

int ImageFileFormat(const char* path, std::string* why) {
  if (!LoadFreeImage(why)) return kImageFormatUnknown;
  HeldImage held;
  return HoldImageFile(path, kImageFormatUnknown, held, why) ? static_cast<int>(held.format) : kImageFormatUnknown;
}

bool ReadImageFileInfo(const char* path, int format, ImageFileInfo& info, std::string* why) {
  if (!LoadFreeImage(why)) return false;
  LoadedImage loaded{LoadFileAs(path, format, kMaxOneBitPixels, why)};
  if (!loaded.image) return false;
  info.width = static_cast<int>(fi.GetWidth(loaded.image));
  info.height = static_cast<int>(fi.GetHeight(loaded.image));
  info.bitsPerPixel = static_cast<int>(fi.GetBPP(loaded.image));
  info.dotsPerMetreX = fi.GetDotsPerMeterX(loaded.image);
  return true;
}

bool LoadOneBitImage(const char* path, int format, OneBitImage& out, std::string* why) {
  out = OneBitImage{};
  if (!LoadFreeImage(why)) return false;
  LoadedImage loaded{LoadFileAs(path, format, kMaxOneBitPixels, why)};
  if (!loaded.image) return false;
  if (fi.GetBPP(loaded.image) != 1) {
    FIBITMAP* threshold = fi.Threshold(loaded.image, 128);
    fi.Unload(loaded.image);
    loaded.image = threshold;
    if (!loaded.image) return false;
  }
  const int width = static_cast<int>(fi.GetWidth(loaded.image));
  const int height = static_cast<int>(fi.GetHeight(loaded.image));
  if (width < 0 || height < 0 || static_cast<long long>(width) * height > kMaxOneBitPixels) return false;
  const RGBQUAD* palette = fi.GetPalette(loaded.image);
  out.paletteZeroIsBlack = palette && palette[0].rgbRed == 0 && palette[0].rgbGreen == 0 && palette[0].rgbBlue == 0;
  out.width = width;
  out.height = height;
  out.pitch = (width + 7) / 8;
  out.bits.assign(static_cast<std::size_t>(out.pitch) * height, 0);
  for (int y = 0; y < height; ++y) {
    const BYTE* line = fi.GetScanLine(loaded.image, y);
    if (line) std::copy(line, line + out.pitch, out.bits.begin() + static_cast<std::ptrdiff_t>(y) * out.pitch);
  }
  return true;
}

bool EncodeImageRows(const std::uint8_t* rows, int width, int height, std::size_t rowBytes, int format,
                     ImageMessageHandler onMessage, std::vector<std::uint8_t>& out) {
  out.clear();
  if (width < 0 || height < 0 || (!rows && width > 0 && height > 0) || !LoadFreeImage()) return false;
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
  if (format < 0 || format >= fi.GetFIFCount() || !fi.FIFSupportsWriting(fif)) return false;
  g_messageHandler = onMessage;
  fi.SetOutputMessage(&ForwardMessage);
  LoadedImage image{fi.Allocate(width, height, 24, 0, 0, 0)};
  bool ok = false;
  if (image.image) {
    for (int y = 0; y < height; ++y) {
      BYTE* line = fi.GetScanLine(image.image, y);
      const std::uint8_t* from = rows + static_cast<std::size_t>(y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        line[3 * x + FI_RGBA_BLUE] = from[3 * x];
        line[3 * x + FI_RGBA_GREEN] = from[3 * x + 1];
        line[3 * x + FI_RGBA_RED] = from[3 * x + 2];
      }
    }
    FIMEMORY* memory = fi.OpenMemory(nullptr, 0);
    if (memory) {
      if (fi.SaveToMemory(fif, image.image, memory, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (fi.AcquireMemory(memory, &data, &size)) {
          out.assign(data, data + size);
          ok = true;
        }
      }
      fi.CloseMemory(memory);
    }
  }
  fi.SetOutputMessage(nullptr);
  g_messageHandler = nullptr;
  return ok;
}

const std::string* ImageLibraryFailure() {
  return gFreeImageLibrary.tried && !gFreeImageLibrary.loaded ? &gFreeImageLibrary.why : nullptr;
}

void SetImageLibraryName(const char* name) {
  if (!gFreeImageLibrary.tried) gFreeImageLibrary.name = name;
}

}  // namespace pl3
