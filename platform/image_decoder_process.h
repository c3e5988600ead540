// The program's side of its image decoder: images are decoded by a program
// of their own, "pl3-image-decoder" (platform/image_decoder_main.cpp), which
// loads the image library, decodes to a fixed pixel layout and hands the
// pixels back over its channel (platform/image_decoder_protocol.h), a helper
// program (platform/helper_process.h). One decoder serves the images of the
// session: it starts at the first image and again only after it ended or
// failed. Each image keeps its limits: the time the program gives it from
// its request (or from the answer before it) to its answer, after which the
// decoder is killed, and the processor time and address space the decoder
// sets itself for each image. So a decoder that crashes, loops or reads past
// the end of a damaged file costs the program nothing: the image is refused
// with the reason ("the image decoder ended before it answered: killed by
// signal 11 (Segmentation fault)", "the image decoder took longer than 20
// seconds"), and the next image starts a fresh decoder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/helper_process.h"
#include "platform/image_decoder_protocol.h"

namespace pl3 {

class HelperWait;

inline constexpr const char* kImageDecoderName = "pl3-image-decoder";
// What its waits name ("Waiting for the image decoder: bar.png").
inline constexpr const char* kImageDecoderTitle = "the image decoder";

struct ImageDecoderLimits {
  std::uint32_t seconds = 20;                         // one image, from its request to its answer
  std::uint64_t memoryBytes = std::uint64_t{3} << 30;  // the decoder's address space for one image
  std::uint32_t cpuSeconds = 120;                      // the decoder's processor time for one image
};
// Tests shorten them; they are put back before every test.
void SetImageDecoderLimits(const ImageDecoderLimits& limits);
ImageDecoderLimits GetImageDecoderLimits();

// The decoder program: a host path set here (tests put another program in
// its place; empty goes back to the usual one), else beside the running
// program (bin/pl3-image-decoder, app/ in a build tree), else, for a
// program of the build tree only (the test programs), where the build made
// it (HelperProgramPathOrBuilt, platform/helper_process.h).
// A change reaches the next decoder started (EndImageDecoder ends the one
// running).
std::string ImageDecoderPath();
void SetImageDecoderProgram(const std::string& hostPath);

struct DecodeReply {
  bool decoded = false;
  DecodeAnswerHeader header;
  std::string reason;  // why it was refused
  std::vector<std::uint8_t> pixels;
};

// One image of a request: its file's name (or none) and its bytes.
struct ImageToDecode {
  std::string_view name;
  const std::uint8_t* bytes = nullptr;
  std::uint64_t size = 0;
};

// A decoder process, started at the first request and ended (killed, and
// reaped) with this record; one that stopped is started again for the next
// request. `library` is the image library's name it loads.
class ImageDecoderRun {
 public:
  explicit ImageDecoderRun(std::string library);
  ~ImageDecoderRun();
  ImageDecoderRun(const ImageDecoderRun&) = delete;
  ImageDecoderRun& operator=(const ImageDecoderRun&) = delete;

  const std::string& Library() const { return library_; }
  // The answers to one request for the images (its op, format, formats and
  // size limits; the run adds the images and the decoder's limits), one
  // each, in one request to the decoder as far as the protocol's bounds
  // allow. Every answer is checked against the request and the image's own
  // bytes before it is believed. A decoder that ends, or is killed (past
  // its time, or for an answer not believed), refuses the image it was on
  // for that reason, and a fresh one takes the images after it. Once the
  // wait ends (the user, the session's end) the decoder is killed and the
  // images not yet answered are refused with the wait's reason.
  std::vector<DecodeReply> AskEach(const DecodeRequestHeader& request, const std::vector<ImageToDecode>& images,
                                   HelperWait& wait);
  DecodeReply Ask(const DecodeRequestHeader& request, const ImageToDecode& image, HelperWait& wait);
  // Ends the decoder, killed at once, and reaps it.
  void End() { End(true); }

 private:
  bool Start(std::string& why);
  // Ends the decoder (killed at once, else given a moment to finish), reaps
  // it and says how it ended.
  std::string End(bool kill);
  DecodeReply Lost(const std::string& reason);
  std::size_t AskFrom(const DecodeRequestHeader& request, const std::vector<ImageToDecode>& images, std::size_t from,
                      std::vector<DecodeReply>& replies, HelperWait& wait);
  DecodeReply Failed(Transfer moved, HelperWait& wait);

  std::string library_;
  HelperProcess process_;
};

// The session's decoder, lent to one caller at a time: a caller that comes
// while it is lent (a paint that needs an image during another's wait) gets
// a run of its own, ended when it is done. A decoder of another library
// than the one asked for is ended first.
class LentImageDecoder {
 public:
  explicit LentImageDecoder(const std::string& library);
  ~LentImageDecoder();
  LentImageDecoder(const LentImageDecoder&) = delete;
  LentImageDecoder& operator=(const LentImageDecoder&) = delete;
  ImageDecoderRun& Run() { return *run_; }

 private:
  std::unique_ptr<ImageDecoderRun> own_;
  ImageDecoderRun* run_ = nullptr;
};

// Ends the session's decoder (before each test; the program's own end kills
// it with its other children).
void EndImageDecoder();

// The answers of the session's decoder (lent as above) for the images, the
// image library of the name loaded; the wait names `subject` and hands out
// messages when `handsOut` (platform/helper_wait.h).
std::vector<DecodeReply> AskImageDecoder(const std::string& library, const DecodeRequestHeader& request,
                                         const std::vector<ImageToDecode>& images, const std::string& subject,
                                         bool handsOut);

}  // namespace pl3
