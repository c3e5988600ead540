// The crash report's untrusted inputs: a server's reply (any bytes, empty,
// NUL inside, far longer than the 1,023 read) through the reply check, and
// a user's description (any text, however long) through the report builder.
// No crash, no sanitizer report; the check reads only the bytes it is given
// and the description is kept whole in the report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/crash_report.h"

namespace {

constexpr char kOk[] = "<html><body>OK</body></html>";
std::uint64_t gStack[96];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;
  if (data[0] & 1) {
    // A reply, read no further than its own length (a copy of just those
    // bytes lets the sanitizer see any read past them).
    char* reply = static_cast<char*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(reply, bytes, length);
    const int accepted = IsCrashReplyAccepted(reply, length);
    const bool expected = length >= 28 && std::memcmp(reply, kOk, 28) == 0;
    std::free(reply);
    if (accepted != (expected ? 1 : 0)) std::abort();
    return 0;
  }
  // A description up to its first NUL, in a report of a fault over this
  // target's own memory.
  const std::string text(bytes, strnlen(bytes, length));
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  CONTEXT context{};
  context.Rsp = reinterpret_cast<std::uintptr_t>(gStack);
  context.Rip = reinterpret_cast<std::uintptr_t>(&IsCrashReplyAccepted);
  EXCEPTION_POINTERS pointers{&record, &context};
  CrashSystemFacts facts{};
  facts.vendor = facts.name = facts.identifier = "Unknown";
  const std::string report = BuildCrashReport(facts, &pointers, text.c_str());
  const std::string section = "User message\r\n\r\n" + text + "\r\n\r\nException address 0x";
  if (report.find(section) == std::string::npos) std::abort();
  if (report.size() < 4 || report.compare(report.size() - 4, 4, "\r\n\r\n") != 0) std::abort();
  return 0;
}
