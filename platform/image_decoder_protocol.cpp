#include "platform/image_decoder_protocol.h"

#include <limits>

namespace pl3 {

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

}  // namespace pl3
