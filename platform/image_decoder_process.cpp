#include "platform/image_decoder_process.h"

#include <new>
#include <utility>

#include "platform/reset_hooks.h"

namespace pl3 {

namespace {

ImageDecoderLimits gLimits;
std::string gProgram;

void ResetDecoderSettings() {
  gLimits = ImageDecoderLimits{};
  gProgram.clear();
}
const bool kDecoderResetRegistered = RegisterGlobalReset(&ResetDecoderSettings);

DecodeReply Refused(std::string reason) {
  DecodeReply reply;
  reply.header.refused = 1;
  reply.reason = std::move(reason);
  return reply;
}

// How long a decoder that closed its end has to finish before it is killed.
constexpr int kEndingMs = 2000;

}  // namespace

void SetImageDecoderLimits(const ImageDecoderLimits& limits) { gLimits = limits; }
ImageDecoderLimits GetImageDecoderLimits() { return gLimits; }
void SetImageDecoderProgram(const std::string& hostPath) { gProgram = hostPath; }

std::string ImageDecoderPath() {
  if (!gProgram.empty()) return gProgram;
#ifdef PL3_IMAGE_DECODER_BUILT
  return HelperProgramPathOrBuilt(kImageDecoderName, PL3_IMAGE_DECODER_BUILT);
#else
  return HelperProgramPath(kImageDecoderName);
#endif
}

ImageDecoderRun::ImageDecoderRun(std::string library) : library_(std::move(library)) {}

ImageDecoderRun::~ImageDecoderRun() { End(true); }

bool ImageDecoderRun::Start(std::string& why) {
  const ImageDecoderLimits limits = gLimits;
  HelperProcess started;
  if (!StartHelperProcess(ImageDecoderPath(),
                          {library_, std::to_string(limits.memoryBytes), std::to_string(limits.cpuSeconds)},
                          &started, &why)) {
    why = "the image decoder could not be started: " + why;
    return false;
  }
  process_ = started;
  return true;
}

std::string ImageDecoderRun::End(bool kill) {
  if (process_.pid <= 0) return {};
  CloseChannel(process_.channel);
  if (kill) KillHelperGroup(process_.pid);
  const std::string ended = WaitForHelperEnd(process_.pid, kEndingMs);
  process_ = HelperProcess{};
  return "the image decoder ended before it answered: " + ended;
}

DecodeReply ImageDecoderRun::Lost(const std::string& reason) {
  End(true);
  return Refused(reason);
}

DecodeReply ImageDecoderRun::Ask(const DecodeRequestHeader& request, std::string_view name,
                                 const std::uint8_t* bytes) {
  DecodeRequestHeader sent = request;
  sent.magic = kDecodeRequestMagic;
  sent.nameBytes = static_cast<std::uint32_t>(name.size() < kMaxDecodeNameBytes ? name.size() : kMaxDecodeNameBytes);
  if (process_.pid <= 0) {
    std::string why;
    if (!Start(why)) return Refused(why);
  }
  const std::uint32_t seconds = gLimits.seconds;
  const std::int64_t deadline = MonotonicMilliseconds() + std::int64_t{seconds} * 1000;
  const int channel = process_.channel;
  DecodeAnswerHeader answer;
  Transfer moved = SendAll(channel, &sent, sizeof sent, deadline);
  if (moved == Transfer::kDone) moved = SendAll(channel, name.data(), sent.nameBytes, deadline);
  if (moved == Transfer::kDone) moved = SendAll(channel, bytes, static_cast<std::size_t>(sent.imageBytes), deadline);
  if (moved == Transfer::kDone) moved = ReceiveAll(channel, &answer, sizeof answer, deadline);
  if (moved == Transfer::kDone && !CheckDecodeAnswer(sent, answer))
    return Lost("the image decoder gave an answer that does not hold together");
  DecodeReply reply;
  if (moved == Transfer::kDone) {
    try {
      reply.reason.resize(answer.reasonBytes);
      reply.pixels.resize(static_cast<std::size_t>(answer.pixelBytes));
    } catch (const std::bad_alloc&) {
      return Lost("there is not memory enough for its pixels");
    }
    moved = ReceiveAll(channel, reply.reason.data(), reply.reason.size(), deadline);
    if (moved == Transfer::kDone) moved = ReceiveAll(channel, reply.pixels.data(), reply.pixels.size(), deadline);
  }
  if (moved == Transfer::kTimedOut)
    return Lost("the image decoder took longer than " + std::to_string(seconds) + " seconds");
  if (moved != Transfer::kDone) return Refused(End(false));
  if (answer.flags & kDecodeDecoderEnds) End(false);
  reply.header = answer;
  reply.decoded = answer.refused == 0;
  return reply;
}

}  // namespace pl3
