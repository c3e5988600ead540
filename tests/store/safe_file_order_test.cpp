// The order in which a safe save reaches the disk, recorded at the kernel's
// file calls: a process killed part-way cannot show a missing flush (the
// kernel still writes its cache out), a power loss can, so the calls
// themselves are watched. This program replaces write, fsync and rename of
// the C library with recorders that pass each call on: it shares its
// program with no other test.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel_files.h"
#include "store/safe_file.h"
#include "tests/support/test_paths.h"

namespace {

// The calls on files under the watched folder, in order: "write NAME",
// "fsync NAME" (NAME "." for the folder itself), "rename FROM TO".
std::mutex gLock;
std::string gWatched;
std::vector<std::string> gCalls;

// The name of the file an open descriptor stands for, relative to the
// watched folder; empty when it lies elsewhere (or nothing is watched).
std::string WatchedName(const std::string& path) {
  if (gWatched.empty()) return {};
  if (path == gWatched) return ".";
  if (path.rfind(gWatched + "/", 0) != 0) return {};
  return path.substr(gWatched.size() + 1);
}

std::string NameOfDescriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return {};
  return WatchedName(std::string(target, static_cast<std::size_t>(n)));
}

void Record(const std::string& call, const std::string& name) {
  if (name.empty()) return;
  const std::lock_guard<std::mutex> hold(gLock);
  gCalls.push_back(call + " " + name);
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (!gWatched.empty() && fd > 2) Record("write", NameOfDescriptor(fd));
  return real(fd, bytes, count);
}

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  Record("fsync", NameOfDescriptor(fd));
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  Record("fsync", NameOfDescriptor(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  const std::string a = WatchedName(from), b = WatchedName(to);
  if (!a.empty()) Record("rename", a + " " + b);
  return real(from, to);
}

namespace {

// Where `call` first stands in the record after position `from`; -1 when not.
int Find(const std::vector<std::string>& calls, const std::string& call, int from = 0) {
  for (int i = from; i < static_cast<int>(calls.size()); ++i)
    if (calls[static_cast<std::size_t>(i)] == call) return i;
  return -1;
}
int FindLast(const std::vector<std::string>& calls, const std::string& call) {
  for (int i = static_cast<int>(calls.size()) - 1; i >= 0; --i)
    if (calls[static_cast<std::size_t>(i)] == call) return i;
  return -1;
}

// A file saved over an older one: every byte of the new content is written to
// the temporary file and flushed to the disk before the rename puts it in the
// old one's place, and the folder is flushed after the rename, so that after
// a power loss at any moment the file holds the old content or the new, never
// an empty or partial one, and the new name survives.
TEST(SafeFileOrder, TheContentIsFlushedBeforeTheRenameAndTheFolderAfter) {
  char real[PATH_MAX];
  const std::string dir = pl3test::MakeTempDir("safeorder");
  ASSERT_NE(realpath(dir.c_str(), real), nullptr);
  const std::string file = pl3::ProgramPath(dir) + "\\design.p3p";
  std::string error;
  ASSERT_TRUE(WriteBytesSafely(file, std::vector<std::uint8_t>(100, 1), &error)) << error;

  const std::vector<std::uint8_t> content(3 << 20, 7);
  {
    const std::lock_guard<std::mutex> hold(gLock);
    gCalls.clear();
    gWatched = real;
  }
  const bool saved = WriteBytesSafely(file, content, &error);
  std::vector<std::string> calls;
  {
    const std::lock_guard<std::mutex> hold(gLock);
    gWatched.clear();
    calls.swap(gCalls);
  }
  ASSERT_TRUE(saved) << error;
  std::string seen;
  for (const std::string& c : calls) seen += "\n  " + c;
  SCOPED_TRACE("the calls:" + seen);

  const int lastWrite = FindLast(calls, "write design.p3p.saving");
  const int flush = Find(calls, "fsync design.p3p.saving", lastWrite < 0 ? 0 : lastWrite);
  const int renamed = Find(calls, "rename design.p3p.saving design.p3p");
  const int folder = Find(calls, "fsync .", renamed < 0 ? 0 : renamed);
  ASSERT_GE(lastWrite, 0) << "the content goes to the temporary file";
  EXPECT_EQ(Find(calls, "write design.p3p"), -1) << "the saved file itself is never written in place";
  ASSERT_GE(renamed, 0) << "the temporary file takes the saved one's place";
  EXPECT_GT(flush, lastWrite) << "the temporary file is flushed after its last write";
  EXPECT_LT(flush, renamed) << "the content is on the disk before the rename";
  EXPECT_GT(folder, renamed) << "the folder is flushed after the rename";

  FILE* in = std::fopen((std::string(real) + "/design.p3p").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::fseek(in, 0, SEEK_END);
  EXPECT_EQ(std::ftell(in), static_cast<long>(content.size()));
  std::fclose(in);
}

}  // namespace
