#include "platform/image_decoder_protocol.h"

#include <limits>
#include <string_view>

#include "platform/image_decoding.h"
#include "platform/image_headers.h"

namespace pl3 {

Transfer ReceiveDecodeRequest(int channel, DecodeRequest& out, bool* nothing) {
  out.images.clear();
  const Transfer got = ReceiveAll(channel, &out.header, sizeof out.header, -1, nothing);
  if (got != Transfer::kDone) return got;
  if (out.header.magic != kDecodeRequestMagic || out.header.images == 0 || out.header.images > kMaxDecodeImages)
    return Transfer::kFailed;
  std::uint64_t total = 0;
  out.images.resize(out.header.images);
  for (DecodeImage& image : out.images) {
    DecodeImageHeader header;
    if (const Transfer t = ReceiveAll(channel, &header, sizeof header, -1); t != Transfer::kDone) return t;
    if (header.nameBytes > kMaxDecodeNameBytes || header.imageBytes > kMaxDecodeRequestBytes - total)
      return Transfer::kFailed;
    total += header.imageBytes;
    image.name.resize(header.nameBytes);
    image.bytes.resize(static_cast<std::size_t>(header.imageBytes));
    if (const Transfer t = ReceiveAll(channel, image.name.data(), image.name.size(), -1); t != Transfer::kDone) return t;
    if (const Transfer t = ReceiveAll(channel, image.bytes.data(), image.bytes.size(), -1); t != Transfer::kDone)
      return t;
  }
  return Transfer::kDone;
}

bool SendDecodeAnswer(int channel, const DecodeAnswerHeader& header, const std::string& reason,
                      const std::vector<std::uint8_t>& pixels) {
  return SendAll(channel, &header, sizeof header, -1) == Transfer::kDone &&
         SendAll(channel, reason.data(), reason.size(), -1) == Transfer::kDone &&
         SendAll(channel, pixels.data(), pixels.size(), -1) == Transfer::kDone;
}

bool DecodedPixelBytes(DecodeOp op, std::uint64_t width, std::uint64_t height, std::uint64_t limit,
                       std::uint64_t& bytes) {
  bytes = 0;
  std::uint64_t row = 0;
  switch (op) {
    case DecodeOp::kFormat:
    case DecodeOp::kInfo: return true;
    case DecodeOp::kPixels:
      if (width > limit / 4) return false;
      row = width * 4;
      break;
    case DecodeOp::kOneBit: row = width / 8 + (width % 8 != 0); break;
    default: return false;
  }
  if (row != 0 && height > limit / row) return false;
  bytes = row * height;
  return true;
}

namespace {

std::string Size(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string DecodeAnswerProblem(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer) {
  constexpr std::uint32_t kRefusalFlags = kDecodeLibraryMissing | kDecodeDecoderEnds;
  constexpr std::uint32_t kImageFlags = kDecodeHasAlpha | kDecodePaletteZeroIsBlack;
  const std::string said = "the image decoder gave an answer that does not hold together";
  if (answer.magic != kDecodeAnswerMagic || answer.refused > 1) return said;
  if (answer.refused) {
    if (answer.reasonBytes >= 1 && answer.reasonBytes <= kMaxDecodeReasonBytes && answer.pixelBytes == 0 &&
        (answer.flags & ~kRefusalFlags) == 0)
      return {};
    return said;
  }
  if (answer.reasonBytes != 0 || (answer.flags & ~kImageFlags) != 0) return said;
  if (answer.format < 0 || answer.format >= 64 || ((request.formats >> answer.format) & 1) == 0)
    return said + ": format " + std::to_string(answer.format) + ", which was not asked for";
  const auto op = static_cast<DecodeOp>(request.op);
  const std::uint64_t width = answer.width, height = answer.height;
  if (op == DecodeOp::kFormat) {
    if (width == 0 && height == 0 && answer.pixelBytes == 0) return {};
    return said + ": " + Size(width, height) + " pixels where only the format was asked for";
  }
  // The sizes are named: a size past the limits is the likeliest lie.
  if (height != 0 && width > request.maxPixels / height)
    return said + ": " + Size(width, height) + " pixels, more than the " + std::to_string(request.maxPixels) +
           " pixels an image may have";
  if (request.maxSide != 0 && (width > request.maxSide || height > request.maxSide))
    return said + ": " + Size(width, height) + " pixels, more than the " + std::to_string(request.maxSide) +
           " pixels a side may have";
  if (op != DecodeOp::kInfo && (width == 0 || height == 0)) return said + ": " + Size(width, height) + " pixels";
  std::uint64_t bytes = 0;
  if (!DecodedPixelBytes(op, width, height, std::numeric_limits<std::uint64_t>::max(), bytes))
    return said + ": " + Size(width, height) + " pixels";
  if (bytes != answer.pixelBytes)
    return said + ": " + Size(width, height) + " pixels in " + std::to_string(answer.pixelBytes) +
           " bytes where that size takes " + std::to_string(bytes);
  return {};
}

bool CheckDecodeAnswer(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer) {
  return DecodeAnswerProblem(request, answer).empty();
}

namespace {

// The bits a pixel of the image types the library loads.
bool IsLibraryBitCount(std::uint32_t bits) {
  switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: case 64: case 96: case 128: return true;
    default: return false;
  }
}

std::string ReadAs(int format) { return "a " + ImageFormatName(format) + " image"; }

// What an image whose bytes show no format by their signature gives the
// answer's format: its header, read from the bytes (or, for a format with
// none of its own, the name or a Koala picture's load address), and the
// name, whose format the library reads such bytes as unless they hold a
// header of another format. Empty when the answer's format is one of them.
std::string FormatAgainstUnsignedBytes(int format, const ImageHeaderFacts& facts, const std::uint8_t* bytes,
                                       std::size_t size, std::string_view name) {
  const int named = ImageFormatByName(name);
  const bool asNamed = named >= 0 && SameImageFormatFamily(format, named);
  // A header of the format holds, whatever the data after it.
  bool held = facts.kind == HeaderSizeKind::kFound || facts.kind == HeaderSizeKind::kDamagedData ||
              facts.kind == HeaderSizeKind::kPastItsData;
  if (ImageFormatTakenByName(format)) held = asNamed || ShowsKoalaLoadAddress(format, bytes, size);
  if (held && (named < 0 || asNamed)) return {};
  // A header of the answer's format where the name gives another: bytes
  // that are no image of the name's format are read by their own.
  if (held && ReadImageHeaderFacts(named, bytes, size).kind != HeaderSizeKind::kFound) return {};
  if (named >= 0 && !asNamed)
    return "the image decoder read it as " + ReadAs(format) + " where its name gives " + ReadAs(named);
  // The name and the answer agree on a header begun but cut short or not
  // holding together: that is what the user is told.
  if (asNamed && facts.kind == HeaderSizeKind::kDamaged)
    return HeaderRefusalText(facts.kind, facts.width, facts.height);
  return "the image decoder read it as " + ReadAs(format) + " where its bytes hold no " + ImageFormatName(format) +
         " image";
}

}  // namespace

std::string AnswerAgainstImage(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer,
                               const std::uint8_t* bytes, std::size_t size, std::string_view name) {
  if (answer.refused) return {};
  const int format = answer.format;
  if (format < 0 || format >= kImageFormatCount)
    return "the image decoder answered " + ImageFormatName(format) + ", which the image library does not have";
  if (request.format >= 0 && format != request.format)
    return "the image decoder read it as " + ReadAs(format) + " where " + ReadAs(request.format) + " was asked for";
  const int shown = ImageFormatBySignature(bytes, size);
  if (request.format < 0 && shown >= 0 && format != shown)
    return "the image decoder read it as " + ReadAs(format) + " where its bytes show " + ReadAs(shown);
  const ImageHeaderFacts facts = ReadImageHeaderFacts(format, bytes, size);
  const bool formatOnly = static_cast<DecodeOp>(request.op) == DecodeOp::kFormat;
  const bool damaged = facts.walked && facts.kind != HeaderSizeKind::kFound;
  const bool unsigned_ = request.format < 0 && shown < 0;
  if (unsigned_) {
    // A format the name does not give is named first; the name's own, or
    // none, is refused for the damage it was found to hold.
    const int named = ImageFormatByName(name);
    if (!damaged || formatOnly || (named >= 0 && !SameImageFormatFamily(format, named)))
      if (std::string why = FormatAgainstUnsignedBytes(format, facts, bytes, size, name); !why.empty()) return why;
  }
  // The format alone was asked: the signature or the asking settled it.
  if (formatOnly) return {};
  // A header the decoder reads itself is its refusal too, whatever it said.
  if (damaged) return HeaderRefusalText(facts.kind, facts.width, facts.height);
  if (!unsigned_ && facts.kind != HeaderSizeKind::kFound && !ImageFormatTakenByName(format)) {
    // Asked for, or shown by the signature: the header must be there all the
    // same. One begun but cut short or not holding together is said as such.
    if (facts.kind == HeaderSizeKind::kDamaged) return HeaderRefusalText(facts.kind, facts.width, facts.height);
    return "the image decoder read it as " + ReadAs(format) + " where its bytes hold no " + ImageFormatName(format) +
           " image";
  }
  if (!IsLibraryBitCount(answer.bitsPerPixel))
    return "the image decoder answered " + std::to_string(answer.bitsPerPixel) + " bits a pixel, which no image has";
  if (facts.kind != HeaderSizeKind::kFound) return {};  // a camera's raw file, a JPEG XR file: no header read here
  if (answer.width != facts.width || answer.height != facts.height)
    return "the image decoder answered " + Size(answer.width, answer.height) + " pixels where its header says " +
           Size(facts.width, facts.height);
  if (facts.mostBits != 0 && (answer.bitsPerPixel < facts.leastBits || answer.bitsPerPixel > facts.mostBits))
    return "the image decoder answered " + std::to_string(answer.bitsPerPixel) + " bits a pixel where its header says " +
           (facts.leastBits == facts.mostBits
                ? std::to_string(facts.leastBits)
                : std::to_string(facts.leastBits) + " to " + std::to_string(facts.mostBits));
  return {};
}

}  // namespace pl3
