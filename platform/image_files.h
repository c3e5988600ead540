// Image files through FreeImage, kept apart from the drawing headers because
// FreeImage declares its own Windows-style names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pl3 {

// Writes 0x00RRGGBB rows (row 0 at the top, `stride` pixels apart) as a PNG.
bool WritePngFile(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, const char* path);
// How hard a PNG's bytes are compressed: the library's default, or zlib's
// fastest level (the same pixels in somewhat more bytes, several times sooner).
enum class PngCompression { Default, Fastest };
// The same PNG file's bytes in memory; false (out empty) when it cannot be made.
bool EncodePngBytes(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                    std::vector<std::uint8_t>& out, PngCompression compression = PngCompression::Default);

// Image files are read only when they are regular files of at most this
// many bytes (never a device, a FIFO or a folder). Images are decoded by the
// program's image decoder, a program of its own (platform/image_decoder_process.h),
// so that a damaged image that makes the image library crash, loop or read
// past its end costs the program nothing; and only when their header's
// width x height is within the reader's pixel limit: the header is read
// first, by the library's header-only load or, for the formats it cannot
// stop after the header of (or would read cut short as if whole: ICO, BMP,
// GIF and the rarer ones), from the file's own bytes (platform/image_headers.h).
// Paths below are host paths; where a `why` is given it receives the reason
// a file is refused ("it is a FIFO (a named pipe), not a file", "it is 1 x
// 2147483647 pixels, more than the 268435456 pixels an image may have", "its
// header is damaged or cut short", "its image data is damaged or cut short"
// (a walk of its data found it, or the decoder asked for bytes past its
// end), "its image data could not be decoded", "it is not an image this
// program can read", "the image decoder stopped (signal 11)", "the image
// decoder took longer than 20 seconds"),
// for a message that names the file.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26;

// Sets of image formats: bit n for the image library's format n.
inline constexpr std::uint64_t kAnyImageFormat = ~std::uint64_t{0};
inline constexpr std::uint64_t ImageFormatBit(int format) { return std::uint64_t{1} << format; }

// Reads any image the library knows into top-down 0x00RRGGBB pixels; at most
// kMaxImagePixels of them.
bool ReadImageFile(const char* path, std::vector<std::uint32_t>& pixels, int& width, int& height);

// An image decoded from memory: blue, green, red and alpha bytes per pixel,
// rows bottom row first (row 0 is the bottom row). hasAlpha is false when the
// image has neither an alpha channel nor a transparent colour; its alpha
// bytes are then 255.
struct DecodedPng {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<std::uint8_t> bgra;
};
inline constexpr int kMaxDecodedPngSide = 4096;
// False, with `out` emptied, for bytes that are not a PNG, fail to decode or
// give a side larger than kMaxDecodedPngSide (refused from the header,
// before any pixel is decoded).
bool DecodePngBytes(const void* bytes, std::size_t size, DecodedPng& out);
// The same for the image formats of `formats` (every format the library
// reads, or a set of ImageFormatBit), with the reason of a refusal in *why.
bool DecodeImageBytes(const void* bytes, std::size_t size, DecodedPng& out, std::uint64_t formats = kAnyImageFormat,
                      std::string* why = nullptr);
// Several images of the formats in one request to the decoder (the tiles of
// a 3D view): out[i] is image i, emptied (width 0) where it is refused, and
// (*why)[i] the reason.
struct ImageBytes {
  const void* bytes = nullptr;
  std::size_t size = 0;
  const char* name = nullptr;  // a file name whose extension tells a format its bytes do not
};
void DecodeImageBytesEach(const std::vector<ImageBytes>& images, std::uint64_t formats, std::vector<DecodedPng>& out,
                          std::vector<std::string>* why = nullptr);

// ---- Image formats, one-bit images for vectorising, encoding in memory ------

// FreeImage's format numbers as the program stores them.
inline constexpr int kImageFormatUnknown = -1;
inline constexpr int kImageFormatBmp = 0;
inline constexpr int kImageFormatJpeg = 2;
inline constexpr int kImageFormatPng = 13;
// What the previews of the file explorer and the project tree show: the
// thumbnails the program stores in a design.
inline constexpr std::uint64_t kThumbnailImageFormats =
    ImageFormatBit(kImageFormatPng) | ImageFormatBit(kImageFormatJpeg);

// A format that can be read: its number, description and comma-separated extensions.
struct ImageFormatInfo {
  int format = kImageFormatUnknown;
  std::string description;
  std::string extensions;
};
// Every readable format, in FreeImage's order.
std::vector<ImageFormatInfo> ReadableImageFormats();

// The file's format from its contents or, when they are not recognised, from
// its name; kImageFormatUnknown when neither says, the format cannot be read
// or the path is refused.
int ImageFileFormat(const char* path, std::string* why = nullptr);

// What the vectorising dialog shows of a file.
struct ImageFileInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  unsigned dotsPerMetreX = 0;
};
// Loads the file in the format and reads its size, depth and resolution;
// an image past kMaxOneBitPixels is refused, as vectorising would refuse it.
bool ReadImageFileInfo(const char* path, int format, ImageFileInfo& info, std::string* why = nullptr);

// An image reduced to one bit per pixel: the file loaded, thresholded at 128
// unless it has one bit per pixel already. Scan line 0 is the bottom row;
// each scan line is `pitch` bytes, the leftmost pixel in the top bit.
// (The bitmap import reads a chosen file once, ReadOneBitImageFile.)
struct OneBitImage {
  int width = 0;
  int height = 0;
  int pitch = 0;
  bool paletteZeroIsBlack = false;  // palette entry 0 has red, green and blue all 0
  std::vector<std::uint8_t> bits;
  int Index(int x, int y) const {
    return (bits[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
  }
};
// Images whose pixel count passes this are refused (the vectorised size
// cannot hold them in any case).
inline constexpr long long kMaxOneBitPixels = 1LL << 28;
bool LoadOneBitImage(const char* path, int format, OneBitImage& out, std::string* why = nullptr);

// A file read once for vectorising, in one decode: its format (from its
// bytes, else its name, where none is given), what the vectorising dialog
// shows of it and its pixels at one bit a pixel, with what tells whether the
// file still holds the same bytes.
struct OneBitImageFile {
  int format = kImageFormatUnknown;
  ImageFileInfo info;
  OneBitImage image;
  std::uint64_t bytes = 0;   // the file's size when it was read
  std::uint64_t digest = 0;  // and a digest of its bytes
};
bool ReadOneBitImageFile(const char* path, int format, OneBitImageFile& out, std::string* why = nullptr);
// Whether the file at the path holds the bytes it held when `read` was read.
bool ImageFileUnchanged(const char* path, const OneBitImageFile& read);

// While one of these stands, a wait for the image decoder hands out the
// program's messages (platform/helper_wait.h): the windows keep painting,
// Escape ends the wait, and after a second a box names the decoder and what
// it works on (the file's name, else `subject`, "the board's images") with
// a Cancel button. Made on the thread that runs the windows, for work the
// user asked for; the other decodes (the program's own images at its start)
// wait without handing anything out, ending only at the session's end.
class ImageDecodeWaitShown {
 public:
  explicit ImageDecodeWaitShown(std::string subject = {});
  ~ImageDecodeWaitShown();
  ImageDecodeWaitShown(const ImageDecodeWaitShown&) = delete;
  ImageDecodeWaitShown& operator=(const ImageDecodeWaitShown&) = delete;

 private:
  std::string outer_;
  bool outerShown_ = false;
};
// Whether a refusal's reason is that the wait for the decoder was ended by
// the user or by the session's end: nothing to tell the user.
bool IsEndedImageWait(const std::string& why);

// Messages FreeImage reports while it encodes go to this handler (none: dropped).
using ImageMessageHandler = void (*)(int format, const char* message);
// Encodes 24-bit rows (blue, green, red; row 0 is scan line 0, `rowBytes`
// apart) in the format with default flags, into memory. False when FreeImage
// cannot make the image or cannot write the format.
bool EncodeImageRows(const std::uint8_t* rows, int width, int height, std::size_t rowBytes, int format,
                     ImageMessageHandler onMessage, std::vector<std::uint8_t>& out);

// The image library is loaded at the first image written or format listed
// (in this process) and by the decoder at each image read; when it cannot
// be, every function above fails, those with a reason giving "cannot load
// library <name>: <reason>". That reason, or null when it loaded or was not
// needed yet.
const std::string* ImageLibraryFailure();
// The name the image library is loaded by ("libfreeimage.so.3"), here and
// by the decoder; for tests of a missing library, before the first image.
void SetImageLibraryName(const char* name);

}  // namespace pl3
