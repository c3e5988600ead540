#include "platform/image_decoder_protocol.h"

#include <limits>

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

bool CheckDecodeAnswer(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer) {
  constexpr std::uint32_t kRefusalFlags = kDecodeLibraryMissing | kDecodeDecoderEnds;
  constexpr std::uint32_t kImageFlags = kDecodeHasAlpha | kDecodePaletteZeroIsBlack;
  if (answer.magic != kDecodeAnswerMagic || answer.refused > 1) return false;
  if (answer.refused)
    return answer.reasonBytes >= 1 && answer.reasonBytes <= kMaxDecodeReasonBytes && answer.pixelBytes == 0 &&
           (answer.flags & ~kRefusalFlags) == 0;
  if (answer.reasonBytes != 0 || (answer.flags & ~kImageFlags) != 0) return false;
  if (answer.format < 0 || answer.format >= 64 || ((request.formats >> answer.format) & 1) == 0) return false;
  const auto op = static_cast<DecodeOp>(request.op);
  if (op == DecodeOp::kFormat) return answer.width == 0 && answer.height == 0 && answer.pixelBytes == 0;
  const std::uint64_t width = answer.width, height = answer.height;
  if (height != 0 && width > request.maxPixels / height) return false;
  if (request.maxSide != 0 && (width > request.maxSide || height > request.maxSide)) return false;
  if (op != DecodeOp::kInfo && (width == 0 || height == 0)) return false;
  std::uint64_t bytes = 0;
  return DecodedPixelBytes(op, width, height, std::numeric_limits<std::uint64_t>::max(), bytes) &&
         bytes == answer.pixelBytes;
}

namespace {

// The bits a pixel of the image types the library loads.
bool IsLibraryBitCount(std::uint32_t bits) {
  switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: case 64: case 96: case 128: return true;
    default: return false;
  }
}

std::string Size(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string ReadAs(int format) { return "a " + ImageFormatName(format) + " image"; }

}  // namespace

std::string AnswerAgainstImage(const DecodeRequestHeader& request, const DecodeAnswerHeader& answer,
                               const std::uint8_t* bytes, std::size_t size) {
  if (answer.refused) return {};
  const int format = answer.format;
  if (format < 0 || format >= kImageFormatCount)
    return "the image decoder answered " + ImageFormatName(format) + ", which the image library does not have";
  if (request.format >= 0 && format != request.format)
    return "the image decoder read it as " + ReadAs(format) + " where " + ReadAs(request.format) + " was asked for";
  const int shown = ImageFormatBySignature(bytes, size);
  if (request.format < 0 && shown >= 0 && format != shown)
    return "the image decoder read it as " + ReadAs(format) + " where its bytes show " + ReadAs(shown);
  if (static_cast<DecodeOp>(request.op) == DecodeOp::kFormat) return {};
  if (!IsLibraryBitCount(answer.bitsPerPixel))
    return "the image decoder answered " + std::to_string(answer.bitsPerPixel) + " bits a pixel, which no image has";
  const ImageHeaderFacts facts = ReadImageHeaderFacts(format, bytes, size);
  // A header the decoder reads itself is its refusal too, whatever it said.
  if (facts.walked && facts.kind != HeaderSizeKind::kFound)
    return HeaderRefusalText(facts.kind, facts.width, facts.height);
  if (facts.kind != HeaderSizeKind::kFound) return {};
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
