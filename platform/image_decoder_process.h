// The program's side of its image decoder: images are decoded by a program
// of their own, "pl3-image-decoder" (platform/image_decoder_main.cpp), which
// loads the image library, decodes to a fixed pixel layout and hands the
// pixels back over its channel (platform/image_decoder_protocol.h), a helper
// program (platform/helper_process.h). It runs under a time limit the
// program keeps and the memory and processor limits it sets itself, so a
// decoder that crashes, loops or reads past the end of a damaged file costs
// the program nothing: the image is refused with the reason ("the image
// decoder ended before it answered: killed by signal 11 (Segmentation
// fault)", "the image decoder took longer than 20 seconds").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/helper_process.h"
#include "platform/image_decoder_protocol.h"

namespace pl3 {

inline constexpr const char* kImageDecoderName = "pl3-image-decoder";

struct ImageDecoderLimits {
  std::uint32_t seconds = 20;                         // one image, from its request to its answer
  std::uint64_t memoryBytes = std::uint64_t{3} << 30;  // the decoder's address space
  std::uint32_t cpuSeconds = 120;                      // the decoder's processor time over its run
};
// Tests shorten them; they are put back before every test.
void SetImageDecoderLimits(const ImageDecoderLimits& limits);
ImageDecoderLimits GetImageDecoderLimits();

// The decoder program: a host path set here (tests put another program in
// its place; empty goes back to the usual one), else beside the running
// program (bin/pl3-image-decoder, app/ in a build tree), else, for a
// program of the build tree only (the test programs), where the build made
// it (HelperProgramPathOrBuilt, platform/helper_process.h).
std::string ImageDecoderPath();
void SetImageDecoderProgram(const std::string& hostPath);

struct DecodeReply {
  bool decoded = false;
  DecodeAnswerHeader header;
  std::string reason;  // why it was refused
  std::vector<std::uint8_t> pixels;
};

// One run of the decoder, started at the first request and ended (killed,
// and reaped) with this record; a run that stopped is started again for the
// next request. `library` is the image library's name it loads.
class ImageDecoderRun {
 public:
  explicit ImageDecoderRun(std::string library);
  ~ImageDecoderRun();
  ImageDecoderRun(const ImageDecoderRun&) = delete;
  ImageDecoderRun& operator=(const ImageDecoderRun&) = delete;

  // The answer to the request for the image's name and bytes (whose size
  // the request gives); every answer is checked before it is believed.
  DecodeReply Ask(const DecodeRequestHeader& request, std::string_view name, const std::uint8_t* bytes);

 private:
  bool Start(std::string& why);
  // Ends the decoder (killed at once, else given a moment to finish), reaps
  // it and says how it ended.
  std::string End(bool kill);
  DecodeReply Lost(const std::string& reason);

  std::string library_;
  HelperProcess process_;
};

}  // namespace pl3
