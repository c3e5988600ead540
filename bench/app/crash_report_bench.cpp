// The crash report's two costs, each against a bare peer doing the same work:
//  - the report text of a captured fault (the stack words and code bytes
//    read through the never-faulting probe) against the same lines formatted
//    with snprintf into a std::string straight from memory;
//  - the POST of a 64 KB report to a server on 127.0.0.1 against the same
//    request made with plain libcurl calls (goal: a ratio under 1.2).
// Both sides give the same text and the same request, checked once before
// the timing; the ratios are printed.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/crash_report.h"
#include "tests/app/local_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;
// The page the local server is constructed with, sent back as its answer to a post.
constexpr char kOk[] = "<html><body>OK</body></html>";

// The memory that stands for the faulting stack. It is static, so the address put in Rsp stays
// valid while a report is built, and its 128 words are more than the 81 that a report lists.
std::uint64_t gStack[128];

// A made-up fault in the form BuildCrashReport takes. The pointers member holds the addresses of
// this object's own record and context, so a copy would still point into the original; it is built
// in place and passed by address.
struct CapturedFault {
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  EXCEPTION_POINTERS pointers{&record, &context};
  CapturedFault() {
    // Each word differs from its neighbours, so a skipped or shifted stack line shows up in the
    // comparison: word 2 is 0x7ffc0000a030.
    for (std::size_t i = 0; i < 128; ++i) gStack[i] = 0x7ffc0000a000ull + i * 0x18;
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    context.Rsp = reinterpret_cast<std::uintptr_t>(gStack);
    // Points 40 bytes past the start of a real function. The code dump begins 30 bytes before Rip,
    // so it covers offsets 10 to 69 from that start and reads mapped code.
    context.Rip = reinterpret_cast<std::uintptr_t>(&IsCrashReplyAccepted) + 40;
    context.Rax = 0x1234;
    // BareReport prints Rip as the exception address, so the record has to name the same place as
    // the context.
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
  }
};

CrashSystemFacts Facts() {
  CrashSystemFacts f{};
  // The fields run year, month, day of week, day, hour, minute, second, millisecond: the first 5
  // is the weekday and the 3 after it the day of the month. Fixed facts keep both reports the same
  // on every run.
  f.time = {2026, 7, 5, 3, 9, 5, 8, 0};
  f.os.dwMajorVersion = 6;
  f.os.dwMinorVersion = 1;
  f.vendor = "GenuineIntel";
  f.name = "Bench CPU";
  f.identifier = "Intel64 Family 6 Model 85 Stepping 7";
  // Sizes are in bytes here and printed in KB: 16 << 30 comes out as 16777216 KB.
  f.memory.dwTotalPhys = 16ull << 30;
  f.memory.dwAvailPhys = 8ull << 30;
  f.memory.dwTotalPageFile = 20ull << 30;
  f.memory.dwAvailPageFile = 10ull << 30;
  f.memory.dwTotalVirtual = 1ull << 47;
  f.memory.dwAvailVirtual = (1ull << 47) - (1ull << 30);
  return f;
}

// Appends one formatted piece. snprintf returns the length of the whole text, even when it was
// cut, and that count is appended, so a piece must stay under 512 characters. The user's text has
// no such bound and is therefore appended directly.
void Line(std::string& out, const char* format, auto... values) {
  char piece[512];
  const int n = std::snprintf(piece, sizeof piece, format, values...);
  out.append(piece, static_cast<std::size_t>(n));
}

// The same report, formatted line by line from memory read directly.
std::string BareReport(const CrashSystemFacts& f, const CapturedFault& fault, const char* user) {
  std::string out;
  // The precisions pad with zeros: 3, 0, 1 gives version 3.00.0001, and 9 and 5 give 09:05. The
  // day goes before the month.
  Line(out, "Pelmora3 Debug Information Generated %.2d:%.2d %.2d/%.2d/%d (Version %.1d.%.2d.%.4d)\r\n\r\n",
       f.time.wHour, f.time.wMinute, f.time.wDay, f.time.wMonth, f.time.wYear, 3, 0, 1);
  out += "\r\nSystem Information\r\n==================\r\n\r\n";
  // The numbers are written out here and must match the major and minor version set in Facts.
  Line(out, "Operating System        : Unknown Windows Version %d.%d %s\r\n", 6, 1, "");
  Line(out, "Processor Vendor        : %s\r\nProcessor Name          : %s\r\nProcessor Identifier    : %s\r\n",
       f.vendor.c_str(), f.name.c_str(), f.identifier.c_str());
  const MEMORYSTATUS& m = f.memory;
  Line(out,
       "Total Physical Memory   : %llu KB\r\nFree Physical Memory    : %llu KB\r\nTotal Page File Memory  : %llu KB\r\n"
       "Free Page File Memory   : %llu KB\r\nTotal Virtual Memory    : %llu KB\r\nFree Virtual Memory     : %llu KB\r\n",
       static_cast<unsigned long long>(m.dwTotalPhys / 1024), static_cast<unsigned long long>(m.dwAvailPhys / 1024),
       static_cast<unsigned long long>(m.dwTotalPageFile / 1024),
       static_cast<unsigned long long>(m.dwAvailPageFile / 1024),
       static_cast<unsigned long long>(m.dwTotalVirtual / 1024),
       static_cast<unsigned long long>(m.dwAvailVirtual / 1024));
  out += "\r\nException Information\r\n=====================\r\n\r\n";
  out += "User message\r\n\r\n";
  out += user;
  out += "\r\n\r\n";
  const CONTEXT& c = fault.context;
  Line(out, "Exception address 0x%.8llx - code 0x%.8x\r\n\r\n", static_cast<unsigned long long>(c.Rip),
       static_cast<unsigned>(fault.record.ExceptionCode));
  Line(out,
       "Registers\r\n\r\nrax\t0x%.16llx\r\nrbx\t0x%.16llx\r\nrcx\t0x%.16llx\r\nrdx\t0x%.16llx\r\nrsi\t0x%.16llx\r\n"
       "rdi\t0x%.16llx\r\nrbp\t0x%.16llx\r\nrsp\t0x%.16llx\r\nrip\t0x%.16llx\r\n\r\n",
       static_cast<unsigned long long>(c.Rax), static_cast<unsigned long long>(c.Rbx),
       static_cast<unsigned long long>(c.Rcx), static_cast<unsigned long long>(c.Rdx),
       static_cast<unsigned long long>(c.Rsi), static_cast<unsigned long long>(c.Rdi),
       static_cast<unsigned long long>(c.Rbp), static_cast<unsigned long long>(c.Rsp),
       static_cast<unsigned long long>(c.Rip));
  out += "Stack\r\n\r\n";
  // Word 0 is the one Rsp points at. The last line is word 80, 0x00007ffc0000a780.
  for (std::size_t i = 0; i < 81; ++i) Line(out, "0x%.16llx\r\n", static_cast<unsigned long long>(gStack[i]));
  out += "\r\nCode\r\n\r\n";
  // Index 30 is thus the byte at Rip itself, with 30 bytes before it and 29 after.
  const auto* code = reinterpret_cast<const std::uint8_t*>(c.Rip) - 30;
  // Only the byte at Rip is put in brackets.
  for (int i = 0; i < 60; ++i) Line(out, i == 30 ? " [%.2x]" : " %.2x", code[i]);
  out += "\r\n\r\n";
  return out;
}

// Compares the two texts once, then builds both in every iteration and times each side by its own
// clock readings, because the library's own figure covers the two together.
void ReportText(benchmark::State& state) {
  const CapturedFault fault;
  const CrashSystemFacts facts = Facts();
  const char* user = "Moved a symbol and pressed Undo twice";
  if (BuildCrashReport(facts, &fault.pointers, user) != BareReport(facts, fault, user)) {
    state.SkipWithError("the two reports differ");
    return;
  }
  Clock::duration full{}, bare{};
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Three readings split the iteration: the middle one ends the program's part and starts the
    // bare one. Both strings are freed after the last reading, so their release counts for neither
    // side.
    const auto a = Clock::now();
    const std::string report = BuildCrashReport(facts, &fault.pointers, user);
    const auto b = Clock::now();
    const std::string plain = BareReport(facts, fault, user);
    const auto c = Clock::now();
    full += b - a;
    bare += c - b;
    bytes += report.size() + plain.size();
    benchmark::DoNotOptimize(bytes);
  }
  const double ratio = std::chrono::duration<double>(full) / std::chrono::duration<double>(bare);
  state.counters["ratio"] = ratio;
  std::printf("report text: the program's builder takes %.2f times the plain formatting\n", ratio);
}
// A fixed count keeps the library from making trial runs to choose one, each of which would print
// its own ratio.
BENCHMARK(ReportText)->Iterations(2000);

// Claims the whole block as consumed; libcurl takes any other count as a write error and fails the
// transfer. Without a callback the reply would go to standard output.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// The same request by hand: the same address, headers and body, the reply read.
bool PlainPost(const std::string& url, const std::string& body) {
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: CorvanePelmora3DebugReport");
  // A header name with nothing after the colon makes libcurl leave out the header it would add
  // itself.
  headers = curl_slist_append(headers, "Accept:");
  // Without this, libcurl may announce a large body with Expect: 100-continue and wait for the
  // server's answer before sending it, which would distort the timing.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Pelmora3");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Keeps a proxy set in the environment out of the loopback request.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl keeps this pointer and does not copy the body, so body must outlive the perform call.
  // The size is given separately below.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  const bool ok = curl_easy_perform(curl) == CURLE_OK;
  // The handle refers to the header list during the transfer, so the list is freed only after
  // perform has returned.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return ok;
}

// Sends one post from each side and compares what the server received, then times pairs of posts
// against the same server.
void Post64K(benchmark::State& state) {
  pl3test::LocalHttpServer server(kOk);
  const std::string url = "http://" + server.server() + "/crashreporter.php";
  std::string body(64 * 1024, ' ');
  // Repeats A to Z, so byte 26 is A again. There is no zero byte, which matters because the
  // program's side receives the body as a C string.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + i % 26);
  CrashReportRequest* request = OpenCrashReportRequest(server.server().c_str());
  // The body is passed as an argument to "%s" and not as the format itself.
  const int sent = PostCrashReport(request, "%s", body.c_str());
  CloseCrashReportRequest(request);
  if (!sent || !PlainPost(url, body)) {
    state.SkipWithError("a post failed");
    return;
  }
  const auto requests = server.requests();
  // Request 0 is the program's and request 1 the plain one, in the order sent. The heads are
  // compared from the first line break on, so the headers must match in order and text while the
  // request line is left out.
  if (requests.size() != 2 || requests[0].body != requests[1].body || requests[0].body != body ||
      requests[0].head.substr(requests[0].head.find("\r\n")) != requests[1].head.substr(requests[1].head.find("\r\n"))) {
    state.SkipWithError("the two requests differ");
    return;
  }
  Clock::duration full{}, bare{};
  int done = 0;
  // The server answers one connection at a time: whichever post goes first
  // may wait for it to finish with the last one, so the two take turns.
  bool programFirst = true;
  // Opening and closing the request are inside the timing, since PlainPost also creates and cleans
  // up its handle each time.
  const auto programPost = [&] {
    const auto a = Clock::now();
    CrashReportRequest* r = OpenCrashReportRequest(server.server().c_str());
    done += PostCrashReport(r, "%s", body.c_str());
    CloseCrashReportRequest(r);
    full += Clock::now() - a;
  };
  const auto plainPost = [&] {
    const auto a = Clock::now();
    done += PlainPost(url, body) ? 1 : 0;
    bare += Clock::now() - a;
  };
  for (auto _ : state) {
    if (programFirst) {
      programPost();
      plainPost();
    } else {
      plainPost();
      programPost();
    }
    programFirst = !programFirst;
  }
  benchmark::DoNotOptimize(done);
  const double ratio = std::chrono::duration<double>(full) / std::chrono::duration<double>(bare);
  state.counters["ratio"] = ratio;
  std::printf("64 KB post: the program's post takes %.2f times the plain libcurl calls (goal under 1.2)\n", ratio);
}
// The order flips after each pass, so with 200 iterations each side goes first 100 times.
BENCHMARK(Post64K)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
