// A program in the image decoder's place for the tests of the program's
// side: it speaks the decoder's protocol (platform/image_decoder_protocol.h)
// and answers as PL3_FAKE_DECODER says:
//
//   hang                        reads each request and answers nothing
//   answer FORMAT W H BITS      answers each image as a FORMAT image of W x H
//                               pixels and BITS bits a pixel, with as many
//                               pixel bytes as the request's op gives that size
//   burn MS                     takes each image's limits as the decoder does,
//                               spends MS milliseconds of processor time on
//                               it, then refuses it ("burnt")
//
// With PL3_FAKE_DECODER_LOG set it appends a line to that file for each
// request: "request N" (its images).
//   usage: fake_image_decoder LIBRARY MEMORY_BYTES CPU_SECONDS
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/helper_process.h"
#include "platform/image_decoder_protocol.h"
#include "platform/image_decoding.h"

namespace {

double ProcessorMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Log(const char* path, std::uint32_t images) {
  if (!path) return;
  if (std::FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "request %u\n", images);
    std::fclose(log);
  }
}

pl3::DecodeAnswerHeader Answer(const pl3::DecodeRequestHeader& request, std::istringstream& words) {
  pl3::DecodeAnswerHeader a;
  std::int64_t format = 0;
  std::uint64_t width = 0, height = 0, bits = 0;
  words >> format >> width >> height >> bits;
  a.format = static_cast<std::int32_t>(format);
  a.width = static_cast<std::uint32_t>(width);
  a.height = static_cast<std::uint32_t>(height);
  a.bitsPerPixel = static_cast<std::uint32_t>(bits);
  pl3::DecodedPixelBytes(static_cast<pl3::DecodeOp>(request.op), width, height, ~std::uint64_t{0}, a.pixelBytes);
  if (static_cast<pl3::DecodeOp>(request.op) == pl3::DecodeOp::kFormat) a.width = a.height = a.bitsPerPixel = 0;
  return a;
}

}  // namespace

int main(int argc, char**) {
  if (argc != 4) return 2;
  const int channel = pl3::HelperChannel();
  const char* mode = std::getenv("PL3_FAKE_DECODER");
  const std::string what = mode ? mode : "hang";
  const std::uint64_t startBytes = pl3::AddressSpaceBytes();
  for (;;) {
    pl3::DecodeRequest request;
    bool nothing = false;
    if (pl3::ReceiveDecodeRequest(channel, request, &nothing) != pl3::Transfer::kDone) return nothing ? 0 : 3;
    Log(std::getenv("PL3_FAKE_DECODER_LOG"), request.header.images);
    for (std::size_t i = 0; i < request.images.size(); ++i) {
      std::istringstream words(what);
      std::string verb;
      words >> verb;
      if (verb == "hang") {
        for (;;) pause();
      }
      if (verb == "answer") {
        // Its pixels sent a piece at a time: the program may not want a gigabyte of them.
        const pl3::DecodeAnswerHeader a = Answer(request.header, words);
        const std::vector<std::uint8_t> zeros(65536);
        if (pl3::SendAll(channel, &a, sizeof a, -1) != pl3::Transfer::kDone) return 0;
        for (std::uint64_t left = a.pixelBytes; left > 0;) {
          const std::size_t piece = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
          if (pl3::SendAll(channel, zeros.data(), piece, -1) != pl3::Transfer::kDone) return 0;
          left -= piece;
        }
        continue;
      }
      double ms = 0;
      words >> ms;
      pl3::LimitDecoderForOneImage(request.header.cpuSeconds, request.header.memoryBytes, startBytes);
      for (const double start = ProcessorMs(); ProcessorMs() - start < ms;) {
      }
      const std::string reason = "burnt";
      pl3::DecodeAnswerHeader refusal;
      refusal.refused = 1;
      refusal.reasonBytes = static_cast<std::uint32_t>(reason.size());
      if (!pl3::SendDecodeAnswer(channel, refusal, reason, {})) return 0;
    }
  }
}
