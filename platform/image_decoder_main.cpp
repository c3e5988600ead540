// The image decoder, "pl3-image-decoder": a program of its own that the
// program starts to decode images (platform/image_decoder_process.h), so that
// an image library that crashes, loops or reads past the end of a damaged
// file costs the program nothing.
//
//   usage: pl3-image-decoder LIBRARY MEMORY_BYTES CPU_SECONDS
//
// A helper program (platform/helper_process.h): it loads the image library
// LIBRARY, then limits itself (address space, processor time, no core file)
// and answers the requests that come on its channel, on that same channel
// (platform/image_decoder_protocol.h), until the program closes it.
#include <dlfcn.h>
#include <sys/resource.h>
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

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

void Limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  setrlimit(resource, &limit);
}

// Set once the library is loaded, which takes more address space than an
// image may. The address sanitizer of a test build reserves terabytes of
// address space at the start, so that build's decoder is not bound there.
void LimitThisProcess(std::uint64_t memoryBytes, std::uint64_t cpuSeconds) {
  Limit(RLIMIT_CORE, 0, 0);
  if (!kAddressSanitizer && memoryBytes > 0) Limit(RLIMIT_AS, memoryBytes, memoryBytes);
  if (cpuSeconds > 0) Limit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1);
}

int gChannel = -1;

bool SendAnswer(const pl3::DecodeOutcome& outcome) {
  return pl3::SendAll(gChannel, &outcome.header, sizeof outcome.header, -1) == pl3::Transfer::kDone &&
         pl3::SendAll(gChannel, outcome.reason.data(), outcome.reason.size(), -1) == pl3::Transfer::kDone &&
         pl3::SendAll(gChannel, outcome.pixels.data(), outcome.pixels.size(), -1) == pl3::Transfer::kDone;
}

// A decoder that reads past the end of a cut file is stopped there: the
// refusal goes out and the process ends, the library's state left behind.
[[noreturn]] void AnswerAndEnd(const pl3::DecodeOutcome& refusal) {
  SendAnswer(refusal);
  _exit(0);
}

pl3::DecodeOutcome Answer(const pl3::DecodeRequestHeader& request, const std::string& name,
                          const std::vector<std::uint8_t>& bytes, const std::string& libraryFailure) {
  if (!libraryFailure.empty()) return pl3::RefusedDecode(libraryFailure, pl3::kDecodeLibraryMissing);
  try {
    return pl3::DecodeImageRequest(request, name, bytes.data(), bytes.size());
  } catch (const std::bad_alloc&) {
    return pl3::RefusedDecode("it needs more memory than the image decoder may have");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  // Nothing to decode for once the program is gone: the channel sees to it.
  gChannel = pl3::HelperChannel();
  const std::string libraryFailure = LoadLibrary(argv[1]);
  LimitThisProcess(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
  pl3::SetCutShortHandler(&AnswerAndEnd);
  for (;;) {
    pl3::DecodeRequestHeader request;
    bool nothing = false;
    if (pl3::ReceiveAll(gChannel, &request, sizeof request, -1, &nothing) != pl3::Transfer::kDone)
      return nothing ? 0 : 3;
    if (request.magic != pl3::kDecodeRequestMagic || request.nameBytes > pl3::kMaxDecodeNameBytes ||
        request.imageBytes > pl3::kMaxImageFileBytes)
      return 3;
    std::string name(request.nameBytes, '\0');
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(request.imageBytes));
    if (pl3::ReceiveAll(gChannel, name.data(), name.size(), -1) != pl3::Transfer::kDone ||
        pl3::ReceiveAll(gChannel, bytes.data(), bytes.size(), -1) != pl3::Transfer::kDone)
      return 3;
    if (!SendAnswer(Answer(request, name, bytes, libraryFailure))) return 0;
  }
}
