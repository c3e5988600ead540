// The image decoder, "pl3-image-decoder": a program of its own that the
// program starts to decode images (platform/image_decoder_process.h), so that
// an image library that crashes, loops or reads past the end of a damaged
// file costs the program nothing.
//
//   usage: pl3-image-decoder LIBRARY MEMORY_BYTES CPU_SECONDS
//
// A helper program (platform/helper_process.h): it loads the image library
// LIBRARY under the limits given (address space, processor time, no core
// file), then answers the requests that come on its channel, on that same
// channel (platform/image_decoder_protocol.h), each image under the limits
// of its request (platform/image_decoding.h), until the program closes it.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/freeimage_calls.h"
#include "platform/helper_process.h"
#include "platform/image_decoder_protocol.h"
#include "platform/image_decoding.h"
#include "platform/image_files.h"

namespace {

void* FindSymbol(void* library, const char* symbol) { return dlsym(library, symbol); }

// Empty when the library loaded with every call; else why not, as the
// program words a library it cannot load.
std::string LoadLibrary(const std::string& name) {
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    return "cannot load library " + name + ": " + (reason ? reason : "unknown reason");
  }
  const char* missing = nullptr;
  if (pl3::BindFreeImageCalls(library, &FindSymbol, &missing)) return {};
  return "cannot load library " + name + ": symbol " + missing + " not found in " + name;
}

int gChannel = -1;

// Blocks up to this size come from the heap, which keeps this much free.
constexpr int kKeptBlockBytes = 64 << 20;
constexpr int kKeptHeapBytes = 256 << 20;

bool SendAnswer(const pl3::DecodeOutcome& outcome) {
  return pl3::SendDecodeAnswer(gChannel, outcome.header, outcome.reason, outcome.pixels);
}

// A decoder that reads past the end of a cut file is stopped there: the
// refusal goes out and the process ends, the library's state left behind
// (the program sends the request's images after this one to a fresh one).
[[noreturn]] void AnswerAndEnd(const pl3::DecodeOutcome& refusal) {
  SendAnswer(refusal);
  _exit(0);
}

pl3::DecodeOutcome Answer(const pl3::DecodeRequestHeader& request, const pl3::DecodeImage& image,
                          const std::string& libraryFailure) {
  if (!libraryFailure.empty()) return pl3::RefusedDecode(libraryFailure, pl3::kDecodeLibraryMissing);
  try {
    return pl3::DecodeImageRequest(request, image.name, image.bytes.data(), image.bytes.size());
  } catch (const std::bad_alloc&) {
    return pl3::RefusedDecode("it needs more memory than the image decoder may have");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  // Nothing to decode for once the program is gone: the channel sees to it.
  gChannel = pl3::HelperChannel();
  // The memory of one image is the next one's: kept (up to tiles of a few
  // megabytes, the blocks of most images) rather than handed back and
  // faulted in afresh, which costs more than the decoding itself.
  mallopt(M_MMAP_THRESHOLD, kKeptBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
  // Set once the library is loaded, which takes more address space than an
  // image may.
  const std::string libraryFailure = LoadLibrary(argv[1]);
  pl3::LimitDecoderStart(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                         std::strtoull(argv[2], nullptr, 10));
  const std::uint64_t startBytes = pl3::AddressSpaceBytes();
  pl3::SetCutShortHandler(&AnswerAndEnd);
  for (;;) {
    pl3::DecodeRequest request;
    bool nothing = false;
    pl3::Transfer got = pl3::Transfer::kFailed;
    try {
      got = pl3::ReceiveDecodeRequest(gChannel, request, &nothing);
    } catch (const std::bad_alloc&) {
      return 3;
    }
    if (got != pl3::Transfer::kDone) return got == pl3::Transfer::kClosed && nothing ? 0 : 3;
    for (const pl3::DecodeImage& image : request.images) {
      pl3::LimitDecoderForOneImage(request.header.cpuSeconds, request.header.memoryBytes, startBytes);
      if (!SendAnswer(Answer(request.header, image, libraryFailure))) return 0;
    }
    // Between requests no image's limits hold: the next request is read whole first.
    pl3::LimitDecoderForOneImage(0, 0, startBytes);
  }
}
