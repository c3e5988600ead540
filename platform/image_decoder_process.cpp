#include "platform/image_decoder_process.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"

extern char** environ;

namespace pl3 {

namespace {

ImageDecoderLimits gLimits;
std::string gProgram;

void ResetDecoderSettings() {
  gLimits = ImageDecoderLimits{};
  gProgram.clear();
}
const bool kDecoderResetRegistered = RegisterGlobalReset(&ResetDecoderSettings);

bool IsProgram(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

DecodeReply Refused(std::string reason) {
  DecodeReply reply;
  reply.header.refused = 1;
  reply.reason = std::move(reason);
  return reply;
}

// Signals the program may ignore, which a started program would inherit.
void DefaultSignals(posix_spawnattr_t& attributes) {
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1,
                     SIGUSR2, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

void Pause(long milliseconds) {
  const timespec pause{0, milliseconds * 1000000};
  nanosleep(&pause, nullptr);
}

}  // namespace

void SetImageDecoderLimits(const ImageDecoderLimits& limits) { gLimits = limits; }
ImageDecoderLimits GetImageDecoderLimits() { return gLimits; }
void SetImageDecoderProgram(const std::string& hostPath) { gProgram = hostPath; }

std::string ImageDecoderPath() {
  if (!gProgram.empty()) return gProgram;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string beside = error ? std::string(kImageDecoderName) : (program.parent_path() / kImageDecoderName).string();
  if (IsProgram(beside)) return beside;
#ifdef PL3_IMAGE_DECODER_BUILT
  if (IsProgram(PL3_IMAGE_DECODER_BUILT)) return PL3_IMAGE_DECODER_BUILT;
#endif
  return beside;
}

ImageDecoderRun::ImageDecoderRun(std::string library) : library_(std::move(library)) {}

ImageDecoderRun::~ImageDecoderRun() { End(true); }

bool ImageDecoderRun::Start(std::string& why) {
  std::string path = ImageDecoderPath();
  const std::string refused = "the image decoder " + DisplayPath(path) + " could not be started: ";
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    why = refused + std::strerror(errno);
    return false;
  }
  // The decoder reads its requests on its standard input and answers on
  // its standard output, both the one socket; it holds nothing else of ours.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  DefaultSignals(attributes);
  const ImageDecoderLimits limits = gLimits;
  std::string library = library_, memory = std::to_string(limits.memoryBytes), cpu = std::to_string(limits.cpuSeconds);
  char* argv[] = {path.data(), library.data(), memory.data(), cpu.data(), nullptr};
  pid_t child = -1;
  const int failed = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(sockets[1]);
  if (failed != 0) {
    close(sockets[0]);
    why = refused + std::strerror(failed);
    return false;
  }
  socket_ = sockets[0];
  pid_ = child;
  return true;
}

std::string ImageDecoderRun::End(bool kill) {
  if (pid_ < 0) return {};
  close(socket_);
  socket_ = -1;
  // A decoder that closed its end is ending: it is given a moment before
  // it is killed.
  int status = 0;
  pid_t ended = 0;
  for (int wait = 0; !kill && wait < 200 && ended == 0; ++wait) {
    ended = waitpid(pid_, &status, WNOHANG);
    if (ended == 0) Pause(10);
  }
  if (ended == 0) {
    ::kill(pid_, SIGKILL);
    while ((ended = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    kill = true;
  }
  pid_ = -1;
  if (kill || ended < 0) return "the image decoder ended before it answered";
  if (WIFSIGNALED(status)) return "the image decoder stopped (signal " + std::to_string(WTERMSIG(status)) + ")";
  return "the image decoder ended before it answered (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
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
  if (pid_ < 0) {
    std::string why;
    if (!Start(why)) return Refused(why);
  }
  const std::uint32_t seconds = gLimits.seconds;
  const std::int64_t deadline = MonotonicMilliseconds() + std::int64_t{seconds} * 1000;
  DecodeAnswerHeader answer;
  Transfer moved = SendAll(socket_, &sent, sizeof sent, deadline);
  if (moved == Transfer::kDone) moved = SendAll(socket_, name.data(), sent.nameBytes, deadline);
  if (moved == Transfer::kDone) moved = SendAll(socket_, bytes, static_cast<std::size_t>(sent.imageBytes), deadline);
  if (moved == Transfer::kDone) moved = ReceiveAll(socket_, &answer, sizeof answer, deadline);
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
    moved = ReceiveAll(socket_, reply.reason.data(), reply.reason.size(), deadline);
    if (moved == Transfer::kDone) moved = ReceiveAll(socket_, reply.pixels.data(), reply.pixels.size(), deadline);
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
