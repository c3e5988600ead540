/*
 * Runs the decoder program for callers and turns whatever happens to it into one reply per image.
 * A call borrows the session's run, or gets a private one while that is lent, and AskEach then
 * starts the process when there is none and sends the images in batches. An answer is checked
 * before its pixels are read. A failure ends the process and is charged to a single image, so the
 * next batch begins after it with a new process. The lock covers only the lending, never the
 * decoding.
 */
#include "platform/image_decoder_process.h"

#include <unistd.h>

#include <mutex>
#include <new>
#include <utility>

#include "platform/child_processes.h"
#include "platform/helper_wait.h"
#include "platform/image_decoding.h"
#include "platform/reset_hooks.h"

namespace pl3 {

namespace {

ImageDecoderLimits gLimits;
std::string gProgram;

// The session's decoder (made at its first use), and whether it is lent;
// the lock guards both.
std::mutex gSessionLock;
ImageDecoderRun* gSessionRun = nullptr;
// While this is true the borrower uses the run without holding the lock, so nobody else may delete
// it.
bool gSessionLent = false;

void ResetDecoderSettings() {
  gLimits = ImageDecoderLimits{};
  gProgram.clear();
  EndImageDecoder();
}
// Exists for its initialisation, which registers the reset before any test or decoding begins.
const bool kDecoderResetRegistered = RegisterGlobalReset(&ResetDecoderSettings);

DecodeReply Refused(std::string reason) {
  DecodeReply reply;
  reply.header.refused = 1;
  reply.reason = std::move(reason);
  return reply;
}

// How long a decoder that closed its end has to finish before it is killed.
constexpr int kEndingMs = 2000;

// Widened before multiplying: in 32 bits, anything over 4294967 seconds would wrap.
std::int64_t DeadlineIn(std::uint32_t seconds) { return MonotonicMilliseconds() + std::int64_t{seconds} * 1000; }

}  // namespace

void SetImageDecoderLimits(const ImageDecoderLimits& limits) { gLimits = limits; }
ImageDecoderLimits GetImageDecoderLimits() { return gLimits; }
void SetImageDecoderProgram(const std::string& hostPath) {
  // A decoder lent at this moment is left running and keeps the old program until it ends.
  if (hostPath != gProgram) EndImageDecoder();
  gProgram = hostPath;
}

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
  // The arguments stand in the order the decoder's main reads them: library, memory, processor
  // time. process_ is set only on success, so a failed start leaves no process recorded.
  if (!StartHelperProcess(ImageDecoderPath(),
                          {library_, std::to_string(limits.memoryBytes), std::to_string(limits.cpuSeconds)},
                          &started, &why)) {
    why = "the image decoder could not be started: " + why;
    return false;
  }
  process_ = started;
  return true;
}

// Closing the channel comes first, since a decoder waiting for its next request takes that as its
// cue to exit. Clearing process_ at the end makes a second call do nothing and lets AskEach start
// afresh.
std::string ImageDecoderRun::End(bool kill) {
  if (process_.pid <= 0) return {};
  CloseChannel(process_.channel);
  if (kill) KillHelperGroup(process_.pid);
  const std::string ended = WaitForHelperEnd(process_.pid, kEndingMs);
  // What the decoder had started is ended with it, not left to linger as a
  // zombie until the next helper starts.
  if (kill) ReapKilledGroup(process_.pid, kEndingMs);
  process_ = HelperProcess{};
  return "the image decoder ended before it answered: " + ended;
}

DecodeReply ImageDecoderRun::Lost(const std::string& reason) {
  End(true);
  return Refused(reason);
}

// The refusal of an image whose transfer did not end in an answer; the
// decoder is ended either way.
DecodeReply ImageDecoderRun::Failed(Transfer moved, HelperWait& wait) {
  if (moved == Transfer::kTimedOut)
    return Lost("the image decoder took longer than " + std::to_string(gLimits.seconds) + " seconds");
  if (moved == Transfer::kCancelled) return Lost(wait.EndText());
  // The channel broke without our doing, so the decoder is not killed at once: its own exit status
  // or signal then becomes the reason given.
  return Refused(End(false));
}

std::vector<DecodeReply> ImageDecoderRun::AskEach(const DecodeRequestHeader& request,
                                                  const std::vector<ImageToDecode>& images, HelperWait& wait) {
  std::vector<DecodeReply> replies(images.size());
  std::size_t next = 0;
  // Ends because AskFrom moves on by at least one image each time, even when it fails.
  while (next < images.size()) {
    std::string why;
    if (process_.pid <= 0 && !Start(why)) {
      // A decoder that will not start is not tried again for each image; the rest all get the same
      // reason.
      for (; next < images.size(); ++next) replies[next] = Refused(why);
      break;
    }
    next = AskFrom(request, images, next, replies, wait);
    if (wait.Ended() != HelperWaitEnd::kWaiting)
      for (; next < images.size(); ++next) replies[next] = Refused(wait.EndText());
  }
  return replies;
}

DecodeReply ImageDecoderRun::Ask(const DecodeRequestHeader& request, const ImageToDecode& image, HelperWait& wait) {
  return std::move(AskEach(request, {image}, wait).front());
}

// Sends the images from `from` on, as many as one request takes, and reads
// their answers: the index of the first image not answered (the decoder
// ended at the one before it).
std::size_t ImageDecoderRun::AskFrom(const DecodeRequestHeader& request, const std::vector<ImageToDecode>& images,
                                     std::size_t from, std::vector<DecodeReply>& replies, HelperWait& wait) {
  const ImageDecoderLimits limits = gLimits;
  std::size_t to = from;
  // The subtraction cannot wrap, as total never passes the bound. With a bound of 10 and sizes 6,
  // 3 and 2, the third finds 1 left and waits for the next request.
  for (std::uint64_t total = 0; to < images.size() && to - from < kMaxDecodeImages &&
                                images[to].size <= kMaxDecodeRequestBytes - total;
       ++to)
    total += images[to].size;
  // Not even the first image fits a request, so it is refused without troubling the decoder.
  if (to == from) {
    replies[from] = Refused(kNotAnImageText);
    return from + 1;
  }
  DecodeRequestHeader sent = request;
  sent.magic = kDecodeRequestMagic;
  sent.images = static_cast<std::uint32_t>(to - from);
  sent.cpuSeconds = limits.cpuSeconds;
  sent.memoryBytes = limits.memoryBytes;
  const int channel = process_.channel;
  const ChannelWait waiting = wait.Channel();
  // This first deadline covers sending the whole batch and receiving the first answer; each later
  // answer gets a fresh one.
  std::int64_t deadline = DeadlineIn(limits.seconds);
  Transfer moved = SendAll(channel, &sent, sizeof sent, deadline, waiting);
  for (std::size_t i = from; i < to && moved == Transfer::kDone; ++i) {
    const ImageToDecode& image = images[i];
    DecodeImageHeader header;
    // A longer name is cut, because the receiver fails the whole request over one past the bound.
    header.nameBytes = static_cast<std::uint32_t>(image.name.size() < kMaxDecodeNameBytes ? image.name.size()
                                                                                            : kMaxDecodeNameBytes);
    // The count must match the bytes that follow, or the receiver would read the next header from
    // the wrong place.
    header.imageBytes = image.bytes ? image.size : 0;
    moved = SendAll(channel, &header, sizeof header, deadline, waiting);
    if (moved == Transfer::kDone) moved = SendAll(channel, image.name.data(), header.nameBytes, deadline, waiting);
    if (moved == Transfer::kDone)
      moved = SendAll(channel, image.bytes, static_cast<std::size_t>(header.imageBytes), deadline, waiting);
  }
  if (moved != Transfer::kDone) {
    // The decoder reads a request whole before answering, so no image has a reply yet. Only the
    // first is blamed, and the others are sent again.
    replies[from] = Failed(moved, wait);
    return from + 1;
  }
  for (std::size_t i = from; i < to; ++i, deadline = DeadlineIn(limits.seconds)) {
    DecodeReply& reply = replies[i];
    DecodeAnswerHeader answer;
    moved = ReceiveAll(channel, &answer, sizeof answer, deadline, nullptr, waiting);
    if (moved != Transfer::kDone) {
      reply = Failed(moved, wait);
      return i + 1;
    }
    // Believed only once it holds together and agrees with the image: a
    // decoder that says otherwise is not asked again.
    if (const std::string lie = DecodeAnswerProblem(sent, answer); !lie.empty()) {
      reply = Lost(lie);
      return i + 1;
    }
    // Both checks come before the buffers are sized, so a false pixel count never decides an
    // allocation.
    if (const std::string lie = AnswerAgainstImage(sent, answer, images[i].bytes, images[i].size, images[i].name);
        !lie.empty()) {
      reply = Lost(lie);
      return i + 1;
    }
    try {
      reply.reason.resize(answer.reasonBytes);
      reply.pixels.resize(static_cast<std::size_t>(answer.pixelBytes));
    } catch (const std::bad_alloc&) {
      // The pixels are still unread in the channel, so this decoder cannot be used for another
      // answer.
      reply = Lost("there is not memory enough for its pixels");
      return i + 1;
    }
    moved = ReceiveAll(channel, reply.reason.data(), reply.reason.size(), deadline, nullptr, waiting);
    if (moved == Transfer::kDone)
      moved = ReceiveAll(channel, reply.pixels.data(), reply.pixels.size(), deadline, nullptr, waiting);
    if (moved != Transfer::kDone) {
      reply = Failed(moved, wait);
      return i + 1;
    }
    // Set only once reason and pixels are in. A refusal by the decoder arrives here too, with
    // decoded left false.
    reply.header = answer;
    reply.decoded = answer.refused == 0;
    // The decoder exits after such an answer. The reply stands; the process is reaped and the
    // images after it go to a new one.
    if (answer.flags & kDecodeDecoderEnds) {
      End(false);
      return i + 1;
    }
  }
  return to;
}

LentImageDecoder::LentImageDecoder(const std::string& library) {
  const std::lock_guard<std::mutex> guard(gSessionLock);
  // Waiting for the loan to end could hang, since the borrower may be further up this same
  // thread's stack.
  if (gSessionLent) {
    own_ = std::make_unique<ImageDecoderRun>(library);
    run_ = own_.get();
    return;
  }
  if (gSessionRun && gSessionRun->Library() != library) {
    delete gSessionRun;
    gSessionRun = nullptr;
  }
  if (!gSessionRun) gSessionRun = new ImageDecoderRun(library);
  gSessionLent = true;
  run_ = gSessionRun;
}

LentImageDecoder::~LentImageDecoder() {
  // The private run ends with own_; the session's is only given back and keeps its process for the
  // next caller.
  if (own_) return;
  const std::lock_guard<std::mutex> guard(gSessionLock);
  gSessionLent = false;
}

std::vector<DecodeReply> AskImageDecoder(const std::string& library, const DecodeRequestHeader& request,
                                         const std::vector<ImageToDecode>& images, const std::string& subject,
                                         bool handsOut) {
  HelperWait wait(kImageDecoderTitle, subject, handsOut);
  // Declared after the wait, so the decoder is given back before the wait is torn down.
  LentImageDecoder decoder(library);
  return decoder.Run().AskEach(request, images, wait);
}

// Compares whole texts, so it holds only for a reason passed on exactly as EndText worded it.
bool IsEndedImageWait(const std::string& why) {
  return why == HelperWait::EndText(HelperWaitEnd::kCancelled, kImageDecoderTitle) ||
         why == HelperWait::EndText(HelperWaitEnd::kSessionEnded, kImageDecoderTitle);
}

void EndImageDecoder() {
  const std::lock_guard<std::mutex> guard(gSessionLock);
  // A lent run is left alone, as its borrower still points to it.
  if (gSessionLent || !gSessionRun) return;
  delete gSessionRun;
  gSessionRun = nullptr;
}

}  // namespace pl3
