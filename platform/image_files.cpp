#include "platform/image_files.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/file_checks.h"
#include "platform/first_use_library.h"
#include "platform/freeimage_calls.h"
#include "platform/image_decoder_process.h"
#include "platform/image_decoding.h"

namespace pl3 {

namespace {

// ---- FreeImage in this process: encoding and the list of formats -------------------------------
// The program encodes only its own pixels and lists the formats here; every
// image it reads is decoded by its image decoder, a program of its own.

LibraryOnFirstUse gFreeImageLibrary{"libfreeimage.so.3"};

bool BindFreeImage(void* module) { return BindFreeImageCalls(module, &FindLibrarySymbol, nullptr); }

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

// A bitmap unloaded with its scope.
struct LoadedImage {
  FIBITMAP* image = nullptr;
  ~LoadedImage() {
    if (image) fi.Unload(image);
  }
};

void Say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// ---- Images read through the decoder -----------------------------------------------------------

// True, with the reason in *why, when the library is known not to load (a
// try here or the decoder's found it so): nothing is sent to the decoder.
bool LibraryKnownMissing(std::string* why) {
  if (!gFreeImageLibrary.tried || gFreeImageLibrary.loaded) return false;
  Say(why, gFreeImageLibrary.why);
  return true;
}

// Whether the waits for the decoder hand out messages now, and what the
// innermost ImageDecodeWaitShown names.
bool gWaitShown = false;
std::string gWaitSubject;

// What a request asks, besides the images.
struct DecodeAsk {
  DecodeOp op = DecodeOp::kFormat;
  int format = kImageFormatUnknown;
  std::uint64_t formats = kAnyImageFormat;
  std::uint64_t maxPixels = 0;
  std::uint32_t maxSide = 0;
};

// The answers for the images from the session's decoder, in one request;
// `subject` names them in the wait's box (else the ImageDecodeWaitShown's).
std::vector<DecodeReply> AskDecoder(const DecodeAsk& ask, const std::vector<ImageToDecode>& images,
                                    const std::string& subject) {
  std::vector<DecodeReply> replies(images.size());
  std::string missing;
  if (LibraryKnownMissing(&missing)) {
    for (DecodeReply& reply : replies) reply.reason = missing;
    return replies;
  }
  DecodeRequestHeader request;
  request.op = static_cast<std::uint32_t>(ask.op);
  request.format = ask.format;
  request.formats = ask.formats;
  request.maxPixels = ask.maxPixels;
  request.maxSide = ask.maxSide;
  replies = AskImageDecoder(gFreeImageLibrary.name, request, images, subject.empty() ? gWaitSubject : subject,
                            gWaitShown);
  // The library's failure is the program's: it is not tried again, and the
  // encoding here fails for the same reason.
  for (const DecodeReply& reply : replies)
    if (!reply.decoded && (reply.header.flags & kDecodeLibraryMissing) && !gFreeImageLibrary.tried) {
      gFreeImageLibrary.tried = true;
      gFreeImageLibrary.why = reply.reason;
    }
  return replies;
}

DecodeReply AskDecoderOnce(const DecodeAsk& ask, std::string_view name, const void* bytes, std::size_t size) {
  const std::string subject(name);
  return std::move(
      AskDecoder(ask, {{name, static_cast<const std::uint8_t*>(bytes), bytes ? size : 0}}, subject).front());
}

// The file's bytes, read only when it is a regular file within the bound
// (never a device, a FIFO or a folder); empty, with the reason, when not.
bool ReadImageBytes(const char* path, std::string& file, std::string& why) {
  const FileCheck check = ReadRegularFile(path ? path : "", kMaxImageFileBytes, file);
  if (!check) why = FileProblemText(check);
  return static_cast<bool>(check);
}

// The file's name only, which is what its extension may tell a format by.
std::string_view NameOf(const char* path) {
  const std::string_view name(path);
  return name.substr(name.find_last_of('/') + 1);
}

std::uint64_t DigestOf(const std::string& bytes) { return std::hash<std::string>{}(bytes); }

// The file's bytes, then decoded as asked.
DecodeReply DecodeFile(const char* path, const DecodeAsk& ask) {
  DecodeReply reply;
  if (LibraryKnownMissing(&reply.reason)) return reply;
  std::string file;
  if (!ReadImageBytes(path, file, reply.reason)) return reply;
  return AskDecoderOnce(ask, NameOf(path), file.data(), file.size());
}

// The decoder's pixels (blue, green, red, alpha; bottom row first) as a
// decoded image.
void TakePixels(DecodeReply& reply, DecodedPng& out) {
  out.width = static_cast<int>(reply.header.width);
  out.height = static_cast<int>(reply.header.height);
  out.hasAlpha = (reply.header.flags & kDecodeHasAlpha) != 0;
  out.bgra = std::move(reply.pixels);
}

DecodeAsk PixelsWithin(std::uint64_t formats, std::uint32_t maxSide) {
  return {DecodeOp::kPixels, kImageFormatUnknown, formats, std::uint64_t{maxSide} * maxSide, maxSide};
}

// What the vectorising dialog shows of a decoded image.
void TakeInfo(const DecodeReply& reply, ImageFileInfo& info) {
  info.width = static_cast<int>(reply.header.width);
  info.height = static_cast<int>(reply.header.height);
  info.bitsPerPixel = static_cast<int>(reply.header.bitsPerPixel);
  info.dotsPerMetreX = reply.header.dotsPerMetreX;
}

// A one-bit answer's image.
void TakeOneBit(DecodeReply& reply, OneBitImage& out) {
  out.width = static_cast<int>(reply.header.width);
  out.height = static_cast<int>(reply.header.height);
  out.pitch = (out.width + 7) / 8;
  out.paletteZeroIsBlack = (reply.header.flags & kDecodePaletteZeroIsBlack) != 0;
  out.bits = std::move(reply.pixels);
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
  DecodeReply reply = DecodeFile(path, {DecodeOp::kPixels, kImageFormatUnknown, kAnyImageFormat, kMaxImagePixels, 0});
  if (!reply.decoded) return false;
  width = static_cast<int>(reply.header.width);
  height = static_cast<int>(reply.header.height);
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  const std::uint8_t* from = reply.pixels.data();
  for (int y = height - 1; y >= 0; --y)  // the decoder's rows run bottom-up
    for (int x = 0; x < width; ++x, from += 4)
      pixels[static_cast<std::size_t>(y) * width + x] = (std::uint32_t{from[2]} << 16) | (from[1] << 8) | from[0];
  return true;
}

bool DecodePngBytes(const void* bytes, std::size_t size, DecodedPng& out) {
  return DecodeImageBytes(bytes, size, out, ImageFormatBit(kImageFormatPng));
}

bool DecodeImageBytes(const void* bytes, std::size_t size, DecodedPng& out, std::uint64_t formats, std::string* why) {
  out = DecodedPng{};
  if (!bytes || size == 0 || size > kMaxImageFileBytes) {
    Say(why, kNotAnImageText);
    return false;
  }
  DecodeReply reply = AskDecoderOnce(PixelsWithin(formats, kMaxDecodedPngSide), {}, bytes, size);
  if (!reply.decoded) {
    Say(why, reply.reason);
    return false;
  }
  TakePixels(reply, out);
  return true;
}

void DecodeImageBytesEach(const std::vector<ImageBytes>& images, std::uint64_t formats, std::vector<DecodedPng>& out,
                          std::vector<std::string>* why) {
  out.assign(images.size(), DecodedPng{});
  if (why) why->assign(images.size(), std::string());
  std::vector<ImageToDecode> sent;
  std::vector<std::size_t> index;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ImageBytes& image = images[i];
    if (!image.bytes || image.size == 0 || image.size > kMaxImageFileBytes) {
      if (why) (*why)[i] = kNotAnImageText;
      continue;
    }
    sent.push_back({image.name ? image.name : "", static_cast<const std::uint8_t*>(image.bytes), image.size});
    index.push_back(i);
  }
  if (sent.empty()) return;
  std::vector<DecodeReply> replies = AskDecoder(PixelsWithin(formats, kMaxDecodedPngSide), sent, {});
  for (std::size_t k = 0; k < replies.size(); ++k) {
    if (replies[k].decoded) TakePixels(replies[k], out[index[k]]);
    if (why) (*why)[index[k]] = std::move(replies[k].reason);
  }
}

ImageDecodeWaitShown::ImageDecodeWaitShown(std::string subject) : outer_(gWaitSubject), outerShown_(gWaitShown) {
  gWaitShown = true;
  gWaitSubject = std::move(subject);
}

ImageDecodeWaitShown::~ImageDecodeWaitShown() {
  gWaitShown = outerShown_;
  gWaitSubject = std::move(outer_);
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
  const DecodeReply reply = DecodeFile(path, {});
  if (!reply.decoded) {
    Say(why, reply.reason);
    return kImageFormatUnknown;
  }
  return reply.header.format;
}

bool ReadImageFileInfo(const char* path, int format, ImageFileInfo& info, std::string* why) {
  const DecodeReply reply = DecodeFile(path, {DecodeOp::kInfo, format, kAnyImageFormat, kMaxOneBitPixels, 0});
  if (!reply.decoded) {
    Say(why, reply.reason);
    return false;
  }
  TakeInfo(reply, info);
  return true;
}

bool LoadOneBitImage(const char* path, int format, OneBitImage& out, std::string* why) {
  out = OneBitImage{};
  DecodeReply reply = DecodeFile(path, {DecodeOp::kOneBit, format, kAnyImageFormat, kMaxOneBitPixels, 0});
  if (!reply.decoded) {
    Say(why, reply.reason);
    return false;
  }
  TakeOneBit(reply, out);
  return true;
}

bool ReadOneBitImageFile(const char* path, int format, OneBitImageFile& out, std::string* why) {
  out = OneBitImageFile{};
  std::string reason, file;
  if (LibraryKnownMissing(&reason) || !ReadImageBytes(path, file, reason)) {
    Say(why, reason);
    return false;
  }
  DecodeReply reply = AskDecoderOnce({DecodeOp::kOneBit, format, kAnyImageFormat, kMaxOneBitPixels, 0},
                                     NameOf(path), file.data(), file.size());
  if (!reply.decoded) {
    Say(why, reply.reason);
    return false;
  }
  out.format = reply.header.format;
  TakeInfo(reply, out.info);
  TakeOneBit(reply, out.image);
  out.bytes = file.size();
  out.digest = DigestOf(file);
  return true;
}

bool ImageFileUnchanged(const char* path, const OneBitImageFile& read) {
  std::string file, why;
  return ReadImageBytes(path, file, why) && file.size() == read.bytes && DigestOf(file) == read.digest;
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
