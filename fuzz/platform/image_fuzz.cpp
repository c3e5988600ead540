// Feeds arbitrary bytes, as an image of one of the formats the program reads
// (the first byte chooses which), to the image decoding: the file's own walk
// and the reading of what its bytes say (its signature, its header's facts,
// which the program holds the decoder's answers to) first, in this process
// where the fuzzer sees its paths, then the image decoder, a program of its
// own, which must give either a refusal with its reason or pixels of a size
// within the request's limits, whatever the image library did with the
// bytes (crashed, looped, read past the end). One run of the decoder serves
// input after input; it is started again when it stopped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/helper_wait.h"
#include "platform/image_decoder_process.h"
#include "platform/image_files.h"
#include "platform/image_headers.h"

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr std::uint32_t kMaxSide = 1024;

struct Target {
  std::vector<pl3::ImageFormatInfo> formats = pl3::ReadableImageFormats();
  pl3::ImageDecoderRun decoder{"libfreeimage.so.3"};
  Target() {
    // An input that loops the library is stopped sooner than a user's image.
    pl3::ImageDecoderLimits limits;
    limits.seconds = 5;
    pl3::SetImageDecoderLimits(limits);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Target target;
  if (size < 1 || size > kMaxInput || target.formats.empty()) return 0;
  const pl3::ImageFormatInfo& format = target.formats[data[0] % target.formats.size()];
  const std::uint8_t* bytes = data + 1;
  const std::size_t length = size - 1;
  pl3::ReadImageHeaderSize(format.format, bytes, length);
  pl3::ReadImageHeaderFacts(format.format, bytes, length);
  pl3::ImageFormatBySignature(bytes, length);
  if (length == 0) return 0;
  pl3::DecodeRequestHeader request;
  request.op = static_cast<std::uint32_t>(pl3::DecodeOp::kPixels);
  request.format = format.format;
  request.maxPixels = std::uint64_t{kMaxSide} * kMaxSide;
  request.maxSide = kMaxSide;
  const std::string name = "image." + format.extensions.substr(0, format.extensions.find(','));
  pl3::HelperWait wait(pl3::kImageDecoderTitle, name, false);
  const pl3::DecodeReply reply = target.decoder.Ask(request, {name, bytes, length}, wait);
  const std::uint64_t pixels = std::uint64_t{reply.header.width} * reply.header.height;
  if (reply.decoded && (pixels == 0 || reply.header.width > kMaxSide || reply.header.height > kMaxSide ||
                        reply.pixels.size() != 4 * pixels))
    std::abort();
  if (!reply.decoded && reply.reason.empty()) std::abort();
  return 0;
}
