// The crash report: the filter and its dialog answered by each button, the
// report text from a fixed time and machine, its stack and code dumps over
// memory with unmapped pages, the kept file, and the POST to a server the
// test runs on 127.0.0.1.
#include "app/crash_report.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry_values.h"
#include "app/start_values.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/registry.h"
#include "platform/responder.h"
#include "tests/app/local_http_server.h"
#include "tests/support/test_paths.h"

namespace {

// 28 characters. A send counts as successful only when the reply begins with exactly these,
// whatever comes after them.
constexpr char kOk[] = "<html><body>OK</body></html>";
// Compared in full with the box text, including the two blanks after the first full stop.
constexpr char kServerText[] =
    "Error contacting the server.  Ensure that you are connected to the internet and that your connection is "
    "functioning correctly.";
constexpr std::size_t kPage = 4096;

// Two (or more) pages of known bytes, the last one unmapped.
class PagesWithHole {
 public:
  // The total is one more than the readable pages, and holeIndex says which of them is closed. (1,
  // 1) puts the hole after the readable page, (1, 0) before it.
  explicit PagesWithHole(std::size_t readablePages, std::size_t holeIndex)
      : total_(readablePages + 1), hole_(holeIndex) {
    base_ = static_cast<std::uint8_t*>(
        mmap(nullptr, total_ * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    // Filled before the hole is closed, as writing there afterwards would fault. The bytes run 3,
    // 10, 17 and so on and repeat only every 256, so a dump that is off by one byte shows up.
    for (std::size_t i = 0; i < total_ * kPage; ++i) base_[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // The page stays mapped but cannot be read, so no other allocation can land there and make it
    // readable.
    mprotect(base_ + hole_ * kPage, kPage, PROT_NONE);
  }
  ~PagesWithHole() { munmap(base_, total_ * kPage); }
  // The address of a closed page may be taken but not read; page(1) of a (1, 1) object is the
  // first address past the readable bytes.
  std::uint8_t* page(std::size_t i) const { return base_ + i * kPage; }

 private:
  std::size_t total_;
  std::size_t hole_;
  std::uint8_t* base_;
};

// Builds the exception data the system would hand to a filter, without any real fault. The
// pointers member refers to the record and context of the same object, so use it in place: a copy
// would still point at the original.
struct Fault {
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  EXCEPTION_POINTERS pointers{&record, &context};
  explicit Fault(DWORD code = EXCEPTION_ACCESS_VIOLATION) {
    record.ExceptionCode = code;
    // Registers and dumps over memory of this test: its own stack words and
    // this function's code.
    static std::uint64_t stack[4] = {};
    // Static storage keeps these words readable for as long as the program runs.
    context.Rsp = reinterpret_cast<std::uintptr_t>(stack);
    // The code dump covers 30 bytes before the instruction pointer and 29 after it. An offset of
    // 40 makes it begin 10 bytes into the function rather than in front of it.
    context.Rip = reinterpret_cast<std::uintptr_t>(&IsCrashReplyAccepted) + 40;
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
  }
};

// Fixed values let the report be compared as literal text. Day, month, hour and minute have one
// digit each, so missing zero padding would be noticed.
CrashSystemFacts FixedFacts() {
  CrashSystemFacts f{};
  f.time.wYear = 2026;
  f.time.wMonth = 7;
  f.time.wDay = 3;
  f.time.wHour = 9;
  f.time.wMinute = 5;
  f.time.wSecond = 8;
  f.os.dwMajorVersion = 6;
  f.os.dwMinorVersion = 1;
  f.vendor = "GenuineIntel";
  f.name = "Test CPU";
  f.identifier = "Intel64 Family 6 Model 85 Stepping 7";
  f.memory.dwTotalPhys = 16384ull * 1024 + 1023;  // truncated to whole KB
  f.memory.dwAvailPhys = 8192ull * 1024;
  f.memory.dwTotalPageFile = 20480ull * 1024;
  f.memory.dwAvailPageFile = 10240ull * 1024;
  // 2^47 bytes are 137438953472 KB, a number that does not fit in 32 bits. The free amount is 4096
  // bytes less and so ends in 468.
  f.memory.dwTotalVirtual = 1ull << 47;
  f.memory.dwAvailVirtual = (1ull << 47) - 4096;
  return f;
}

std::string ReadHostFile(const std::string& programPath) {
  // Binary mode, so that CR LF pairs arrive unchanged. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(pl3::HostPath(programPath), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The part of the report between two markers.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  // The end marker is searched for only behind the start marker. A missing start gives a visible
  // "<missing ...>" text, and a missing end gives everything up to the end of the report.
  const std::size_t a = text.find(from);
  if (a == std::string::npos) return "<missing " + from + ">";
  const std::size_t b = text.find(to, a + from.size());
  return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

// Gives each test its own configuration folder, where the kept reports go, and a way to set the
// server name. The folder buffer is global, so it is filled before the test and cleared after it.
class CrashReportTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = pl3test::MakeTempDir("crash");
    std::snprintf(DirectoryBuffer(ConfigurationFolder), kDirectoryBufferSize, "%s",
                  pl3::ProgramPath(folder_).c_str());
  }
  void TearDown() override { DirectoryBuffer(ConfigurationFolder)[0] = '\0'; }
  // Makes sure the key exists before storing the value in it. The name is read again at each send,
  // so a test may change it while the dialog is open.
  void UseServer(const std::string& server) {
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Pelmora3\\Initialisation", 0, nullptr, 0, KEY_ALL_ACCESS,
                   nullptr, &key, nullptr);
    RegCloseKey(key);
    SetRegistryString("Initialisation\\CrashReportServer", server.c_str());
  }
  std::string folder_;
};

TEST_F(CrashReportTest, OtherExceptionCodesGoStraightToTheSystem) {
  int dialogs = 0;
  // The hook also closes the dialog, so an unexpected one fails the count below and does not leave
  // the test waiting.
  pl3::SetDialogHook(kCrashDialog, [&](HWND dialog) {
    ++dialogs;
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // Breakpoint, integer division by zero, stack overflow and zero: the filter takes up none of
  // them.
  for (DWORD code : {0x80000003u, 0xC0000094u, 0xC00000FDu, 0u}) {
    Fault fault(code);
    EXPECT_EQ(CrashExceptionFilter(&fault.pointers), EXCEPTION_CONTINUE_SEARCH) << std::hex << code;
  }
  EXPECT_EQ(CrashExceptionFilter(nullptr), EXCEPTION_CONTINUE_SEARCH);
  EXPECT_EQ(dialogs, 0);
  // An empty path shows that such exceptions leave no report file either.
  EXPECT_TRUE(KeptCrashReportPath().empty());
}

TEST_F(CrashReportTest, EachButtonEndsTheDialogAndDecidesTheFilter) {
  pl3test::LocalHttpServer server(kOk);
  UseServer(server.server());
  // What each way of closing the dialog returns from the dialog itself, and what the filter makes
  // of that result.
  struct Row {
    const char* what;
    std::function<void(HWND)> act;
    INT_PTR dialogResult;
    LONG filterResult;
  };
  // Results 1 (sent) and 0 (not sent) both end in EXCEPTION_EXECUTE_HANDLER; only 2 hands the
  // fault on to the system. Closing the window counts as not sending.
  const Row rows[] = {
      {"send", [](HWND d) { pl3::ClickDialogButton(d, IDOK); }, 1, EXCEPTION_EXECUTE_HANDLER},
      {"don't send", [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); }, 0, EXCEPTION_EXECUTE_HANDLER},
      {"close", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }, 0, EXCEPTION_EXECUTE_HANDLER},
      {"show normal error", [](HWND d) { pl3::ClickDialogButton(d, kCrashShowNormalError); }, 2,
       EXCEPTION_CONTINUE_SEARCH},
  };
  for (const Row& row : rows) {
    Fault fault;
    std::string explanation;
    // The hook stays in place for both calls below, so each row is acted out twice: on the dialog
    // alone and through the filter.
    pl3::SetDialogHook(kCrashDialog, [&](HWND dialog) {
      char text[1024];
      GetDlgItemTextA(dialog, kCrashExplanation, text, sizeof text);
      explanation = text;
      row.act(dialog);
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kCrashDialog), nullptr, &CrashDlgProc,
                              reinterpret_cast<LPARAM>(&fault.pointers)),
              row.dialogResult)
        << row.what;
    EXPECT_EQ(CrashExceptionFilter(&fault.pointers), row.filterResult) << row.what;
    EXPECT_EQ(explanation.rfind("Pelmora3 has performed an exception.\r\n\r\nWould you like to send", 0), 0u);
    // The spelling must match the dialog's text letter for letter, so a change to either has to be
    // made in both.
    EXPECT_NE(explanation.find("occured, and does not include any of your own data files.\r\n\r\nPlease provide "
                               "brief details of the operation and any preceeding operations in the space "
                               "provided."),
              std::string::npos);
  }
  // Two sends, one from each run of the send row.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CrashReportTest, ReportHeaderSectionsAndMachineLines) {
  Fault fault;
  // Six hex digits, to show that the address is padded to eight: 0x00401a2b.
  fault.record.ExceptionAddress = reinterpret_cast<void*>(0x401a2bull);
  const std::string report = BuildCrashReport(FixedFacts(), &fault.pointers, nullptr);
  const std::string expected =
      "Pelmora3 Debug Information Generated 09:05 03/07/2026 (Version 3.00.0001)\r\n\r\n"
      "\r\nSystem Information\r\n==================\r\n\r\n"
      "Operating System        : Unknown Windows Version 6.1 \r\n"
      "Processor Vendor        : GenuineIntel\r\n"
      "Processor Name          : Test CPU\r\n"
      "Processor Identifier    : Intel64 Family 6 Model 85 Stepping 7\r\n"
      "Total Physical Memory   : 16384 KB\r\n"
      "Free Physical Memory    : 8192 KB\r\n"
      "Total Page File Memory  : 20480 KB\r\n"
      "Free Page File Memory   : 10240 KB\r\n"
      "Total Virtual Memory    : 137438953472 KB\r\n"
      "Free Virtual Memory     : 137438953468 KB\r\n"
      "\r\nException Information\r\n=====================\r\n\r\n"
      "Exception address 0x00401a2b - code 0xc0000005\r\n\r\n"
      "Registers\r\n\r\nrax\t0x0000000000000000\r\n";
  // Only the beginning is compared, because rsp, rip and the dumps depend on where this program
  // was loaded. rax is zero as the context starts out cleared.
  EXPECT_EQ(report.substr(0, expected.size()), expected);
  EXPECT_EQ(report.find("User message"), std::string::npos);
  // Every line ends in CR LF.
  for (std::size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at + 1))
    ASSERT_EQ(report[at - 1], '\r') << at;
}

TEST_F(CrashReportTest, OperatingSystemLines) {
  struct Row {
    DWORD major, minor;
    WORD spMajor, spMinor, suite;
    const char* line;
  };
  // Suite bit 0x0200 marks the Home edition, while 0x0100 does not. The service pack is printed
  // only when its major number is not zero, so 0.3 leaves just the trailing blank. Version 4.0 is
  // not in the table of names and still gets its service pack.
  const Row rows[] = {
      {4, 10, 0, 0, 0, "Windows 98 \r\n"},
      {4, 90, 1, 0, 0, "Windows ME Service Pack 1.0\r\n"},
      {5, 0, 4, 2, 0, "Windows 2000 Service Pack 4.2\r\n"},
      {5, 1, 2, 0, 0x0200, "Windows XP Home Service Pack 2.0\r\n"},
      {5, 1, 0, 3, 0x0100, "Windows XP \r\n"},
      {6, 1, 0, 0, 0, "Unknown Windows Version 6.1 \r\n"},
      {4, 0, 6, 0, 0, "Unknown Windows Version 4.0 Service Pack 6.0\r\n"},
  };
  for (const Row& row : rows) {
    CrashSystemFacts facts = FixedFacts();
    facts.os.dwMajorVersion = row.major;
    facts.os.dwMinorVersion = row.minor;
    facts.os.wServicePackMajor = row.spMajor;
    facts.os.wServicePackMinor = row.spMinor;
    facts.os.wSuiteMask = row.suite;
    // Null exception pointers are allowed here; the system section is written all the same.
    const std::string report = BuildCrashReport(facts, nullptr, nullptr);
    EXPECT_EQ(Between(report, "Operating System        : ", "Processor"), row.line) << row.major << "." << row.minor;
  }
}

TEST_F(CrashReportTest, UserMessageSectionOnlyWithAText) {
  Fault fault;
  // Null and empty differ: null leaves the whole section out, whereas an empty text still gets its
  // heading, followed by blank lines.
  const std::string none = BuildCrashReport(FixedFacts(), &fault.pointers, nullptr);
  const std::string empty = BuildCrashReport(FixedFacts(), &fault.pointers, "");
  const std::string some = BuildCrashReport(FixedFacts(), &fault.pointers, "Placed a via\r\nthen undo");
  EXPECT_EQ(none.find("User message"), std::string::npos);
  // Also fixes the place of the section, between the exception heading and the address line.
  EXPECT_NE(empty.find("=====================\r\n\r\nUser message\r\n\r\n\r\n\r\nException address"),
            std::string::npos);
  EXPECT_NE(some.find("User message\r\n\r\nPlaced a via\r\nthen undo\r\n\r\nException address"), std::string::npos);
}

TEST_F(CrashReportTest, AVeryLongDescriptionIsKeptWhole) {
  std::string text(200000, 'x');
  // A different letter at every 97th place, and the Z at the end, make a lost, repeated or cut
  // piece visible that a run of equal characters would hide.
  for (std::size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
  text.back() = 'Z';
  Fault fault;
  UseServer("");
  // The send fails, yet the report is kept, so the text can be read back from the file.
  EXPECT_EQ(SendCrashReport(&fault.pointers, text.c_str()), 0);
  const std::string kept = ReadHostFile(KeptCrashReportPath());
  EXPECT_GT(kept.size(), 200000u);
  EXPECT_EQ(Between(kept, "User message\r\n\r\n", "\r\n\r\nException address"), text);
}

// The code dump next to an unmapped page: exactly the bytes there are "??".
TEST_F(CrashReportTest, CodeBytesOnAnUnmappedPageShowAsQuestionMarks) {
  PagesWithHole after(1, 1);   // page 0 readable, page 1 unmapped
  PagesWithHole before(1, 0);  // page 0 unmapped, page 1 readable
  struct Row {
    const std::uint8_t* rip;
    int readableBefore;  // of the 30 before the instruction pointer
    bool readableAt;
    int readableAfter;   // of the 29 after it
  };
  // In the first row the instruction pointer is 5 bytes short of the hole: its own byte and the
  // next 4 can be read, which leaves 29 - 4 = 25. In the third it is 3 bytes past the hole,
  // leaving 30 - 3 = 27 before it.
  const Row rows[] = {
      {after.page(1) - 5, 30, true, 4},     // 25 "??" after
      {after.page(1), 30, false, 0},        // the instruction pointer itself unmapped
      {before.page(1) + 3, 3, true, 29},    // 27 "??" before
      {after.page(0) + 100, 30, true, 29},  // nothing unmapped
  };
  for (const Row& row : rows) {
    Fault fault;
    fault.context.Rip = reinterpret_cast<std::uintptr_t>(row.rip);
    std::string expected;
    char piece[8];
    // 60 bytes in all, from -30 to 29, with the byte at the instruction pointer in brackets.
    for (int i = -30; i < 30; ++i) {
      // Before the pointer, the bytes nearest to it are the readable ones: with readableBefore 3
      // these are -3, -2 and -1.
      const bool readable = i < 0 ? i >= -row.readableBefore : i == 0 ? row.readableAt : i <= row.readableAfter;
      if (!readable) {
        expected += i == 0 ? " [??]" : " ??";
      } else {
        // Reads the memory itself, and so may run only for readable bytes; touching the hole would
        // end this test program.
        std::snprintf(piece, sizeof piece, i == 0 ? " [%.2x]" : " %.2x", row.rip[i]);
        expected += piece;
      }
    }
    const std::string report = BuildCrashReport(FixedFacts(), &fault.pointers, nullptr);
    EXPECT_EQ(Between(report, "\r\nCode\r\n\r\n", "\r\n\r\n"), expected) << row.readableBefore << row.readableAfter;
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");
  }
}

// The stack dump stops before the first unreadable word and never passes 81.
TEST_F(CrashReportTest, StackDumpStopsAtTheFirstUnreadableWordAndAt81) {
  PagesWithHole pages(1, 1);
  struct Row {
    std::size_t wordsBeforeHole;
    std::size_t lines;
  };
  // The rows cover a stop at the hole, a first word that is already unreadable (an empty section),
  // a hole exactly at the limit of 81 words, and 200 readable words cut to 81.
  for (const Row row : {Row{10, 10}, Row{1, 1}, Row{0, 0}, Row{81, 81}, Row{200, 81}}) {
    Fault fault;
    // Each word has 8 bytes, so the last of the counted words ends just where the hole begins.
    // Even 200 words, 1600 bytes, fit in the readable page.
    const std::uint8_t* sp = pages.page(1) - 8 * row.wordsBeforeHole;
    fault.context.Rsp = reinterpret_cast<std::uintptr_t>(sp);
    const std::string stack = Between(BuildCrashReport(FixedFacts(), &fault.pointers, nullptr), "Stack\r\n\r\n",
                                      "\r\nCode\r\n");
    std::string expected;
    for (std::size_t i = 0; i < row.lines; ++i) {
      std::uint64_t word;
      // Copied as one 64-bit number, as the dump prints words by value and not byte by byte in
      // memory order.
      std::memcpy(&word, sp + 8 * i, 8);
      char line[32];
      std::snprintf(line, sizeof line, "0x%.16llx\r\n", static_cast<unsigned long long>(word));
      expected += line;
    }
    EXPECT_EQ(stack, expected) << row.wordsBeforeHole;
  }
}

TEST_F(CrashReportTest, RegistersInTheirOrder) {
  Fault fault;
  // Every register has its own value, so two swapped ones would be noticed. rbp fills all 16
  // digits, which shows that the upper half is not lost.
  fault.context.Rax = 0x1111;
  fault.context.Rbx = 0x2222;
  fault.context.Rcx = 0x3333;
  fault.context.Rdx = 0x4444;
  fault.context.Rsi = 0x5555;
  fault.context.Rdi = 0x6666;
  fault.context.Rbp = 0xfedcba9876543210ull;
  const std::string report = BuildCrashReport(FixedFacts(), &fault.pointers, nullptr);
  char tail[200];
  // These two hold addresses that change from run to run, so their lines are built from the
  // context.
  std::snprintf(tail, sizeof tail, "rsp\t0x%.16llx\r\nrip\t0x%.16llx\r\n\r\nStack\r\n",
                static_cast<unsigned long long>(fault.context.Rsp), static_cast<unsigned long long>(fault.context.Rip));
  EXPECT_NE(report.find(std::string("Registers\r\n\r\nrax\t0x0000000000001111\r\nrbx\t0x0000000000002222\r\n"
                                    "rcx\t0x0000000000003333\r\nrdx\t0x0000000000004444\r\n"
                                    "rsi\t0x0000000000005555\r\nrdi\t0x0000000000006666\r\n"
                                    "rbp\t0xfedcba9876543210\r\n") +
                        tail),
            std::string::npos);
}

TEST_F(CrashReportTest, ProcessorValuesAndUnknown) {
  const char* key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  HKEY cpu = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &cpu, nullptr),
            ERROR_SUCCESS);
  // The values may already be there, so all three are removed before the test sets up its own
  // state.
  RegDeleteValue(cpu, "VendorIdentifier");
  RegDeleteValue(cpu, "ProcessorNameString");
  RegDeleteValue(cpu, "Identifier");
  const char name[] = "Pelmora Test Processor";
  RegSetValueEx(cpu, "ProcessorNameString", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
  const DWORD number = 7;
  // Stored as a number on purpose: a value that exists but is not a string must read as "Unknown",
  // just like a missing one.
  RegSetValueEx(cpu, "Identifier", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(cpu);
  struct Row {
    const char* value;
    const char* expected;
  };
  for (const Row row : {Row{"ProcessorNameString", name}, Row{"VendorIdentifier", "Unknown"},
                        Row{"Identifier", "Unknown"}, Row{"NoSuchValue", "Unknown"}}) {
    // The caller owns the returned text and frees it, also when it is the "Unknown" fallback.
    char* text = GetProcessorValue(row.value);
    EXPECT_STREQ(text, row.expected) << row.value;
    std::free(text);
  }
  // Follows the same values through the collected facts into the report, to show that the fallback
  // gets that far.
  const CrashSystemFacts facts = ReadCrashSystemFacts();
  const std::string report = BuildCrashReport(facts, nullptr, nullptr);
  EXPECT_NE(report.find("Processor Vendor        : Unknown\r\nProcessor Name          : Pelmora Test Processor\r\n"
                        "Processor Identifier    : Unknown\r\n"),
            std::string::npos);
}

TEST_F(CrashReportTest, PostCarriesPathAgentHeaderAndTheKeptReport) {
  // The extra text behind the page must not turn the reply into a failure.
  pl3test::LocalHttpServer server(std::string(kOk) + " and more after the page");
  UseServer(server.server());
  Fault fault;
  ASSERT_EQ(SendCrashReport(&fault.pointers, "what I did"), 1);
  const std::vector<pl3test::HttpRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  pl3test::HttpRequest r = requests[0];
  // The searches below look for a line end on both sides of a header; without this, the last
  // header would not be found.
  r.head += "\r\n";  // every header line ends the same way
  EXPECT_EQ(r.head.rfind("POST /crashreporter.php HTTP/1.1\r\n", 0), 0u) << r.head;
  EXPECT_NE(r.head.find("\r\nUser-Agent: Pelmora3\r\n"), std::string::npos) << r.head;
  EXPECT_NE(r.head.find("\r\nContent-Type: CorvanePelmora3DebugReport\r\n"), std::string::npos) << r.head;
  EXPECT_NE(r.head.find("\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n"), std::string::npos);
  // libcurl can add an Expect header to a POST on its own; the request must go out without one.
  EXPECT_EQ(r.head.find("Expect:"), std::string::npos);
  const std::string kept = ReadHostFile(KeptCrashReportPath());
  // The server gets byte for byte what was written to disk, so the file can stand in for a report
  // that never arrived.
  EXPECT_EQ(r.body, kept);
  EXPECT_NE(kept.find("User message\r\n\r\nwhat I did\r\n\r\n"), std::string::npos);
  // The kept file lies in the configuration folder under the report's time.
  const std::string name = KeptCrashReportPath().substr(KeptCrashReportPath().find_last_of("\\/") + 1);
  // Only the shape of the name is checked, since the time in it comes from the real clock: 6
  // characters of prefix, 8 of date, a hyphen at index 14, 6 of time and 4 of extension make 25.
  ASSERT_EQ(name.size(), std::strlen("crash-20260703-090508.txt")) << name;
  EXPECT_EQ(name.rfind("crash-", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  EXPECT_EQ(name[14], '-');
  EXPECT_EQ(pl3::HostPath(KeptCrashReportPath()), folder_ + "/" + name);
}

TEST_F(CrashReportTest, RepliesAreReadWithinBoundsAndOnlyThePageCounts) {
  pl3test::LocalHttpServer server("");
  UseServer(server.server());
  struct Row {
    std::string reply;
    int sent;
  };
  // The page must stand at the very start, complete and in the same letter case. Text behind it is
  // ignored, even 100000 characters. A reply one character short, one with a blank in front and
  // one whose page comes only after 1023 other characters all fail. The row with the zero byte
  // gives its length, 28, because the string would otherwise end there.
  const Row rows[] = {
      {kOk, 1},
      {std::string(kOk) + std::string(100000, 'x'), 1},
      {std::string(kOk).substr(0, 27), 0},
      {"", 0},
      {" " + std::string(kOk), 0},
      {std::string("<html><body>OK\0/body></html>", 28), 0},
      {std::string(1023, 'x') + kOk, 0},
      {"<HTML><BODY>OK</BODY></HTML>", 0},
      {"<html><body>OK</body></html!", 0},  // only the 28th character differs
  };
  for (const Row& row : rows) {
    server.SetReply(row.reply);
    Fault fault;
    EXPECT_EQ(SendCrashReport(&fault.pointers, nullptr), row.sent) << row.reply.substr(0, 40);
  }
  // A peer that answers no HTTP at all.
  server.SetRawReply("garbage");
  Fault fault;
  // A reply that is not HTTP counts as a failed send, like a wrong page.
  EXPECT_EQ(SendCrashReport(&fault.pointers, nullptr), 0);
}

TEST_F(CrashReportTest, ServerNamesThatAreNotUsed) {
  // Refused are a missing host, an empty port, ports outside 1 to 65535, a letter among the digits
  // ("8o"), and a slash, an @ or a blank in the name.
  for (const char* name : {"", ":80", "host:", "host:0", "host:65536", "host:8o", "a/b", "user@host", "h st"}) {
    CrashReportRequest* request = OpenCrashReportRequest(name);
    EXPECT_EQ(request, nullptr) << name;
    // The pointer is null here, so closing has to accept the result of a refused open.
    CloseCrashReportRequest(request);
  }
  // Dots, hyphens and a port are accepted. The request is only opened and closed, so the host need
  // not exist.
  CrashReportRequest* request = OpenCrashReportRequest("reports.example-host.test:8080");
  EXPECT_NE(request, nullptr);
  CloseCrashReportRequest(request);
}

// A failed send shows the server text and leaves the dialog usable: the
// buttons come back and a second Send may succeed.
TEST_F(CrashReportTest, AFailedSendKeepsTheDialogOpenForAnotherTry) {
  pl3test::LocalHttpServer good(kOk);
  pl3test::LocalHttpServer wrong("<html><body>Busy</body></html>");
  struct Row {
    const char* what;
    std::string server;
  };
  // Three different causes, a wrong page, a refused connection and no server name, must all lead
  // to the same message.
  const Row rows[] = {{"wrong reply", wrong.server()},
                      {"refused", pl3test::RefusingServer()},
                      {"no server", ""}};
  for (const Row& row : rows) {
    Fault fault;
    UseServer(row.server);
    // Each row expects exactly one box, so those of the row before have to go.
    pl3::ClearResponderRecords();
    bool enabledAfterFailure = false;
    bool secondSend = false;
    pl3::SetDialogHook(kCrashDialog, [&](HWND dialog) {
      // Typed once, before the first try. The dialog must still hold it for the second one, which
      // the check of the received body shows.
      pl3::TypeDialogText(dialog, kCrashDescription, "Moved a symbol");
      pl3::ClickDialogButton(dialog, IDOK);
      // Measured after the failed send has returned; the window itself and all three buttons must
      // accept input again.
      enabledAfterFailure = IsWindowEnabled(dialog) && IsWindowEnabled(GetDlgItem(dialog, IDOK)) &&
                            IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) &&
                            IsWindowEnabled(GetDlgItem(dialog, kCrashShowNormalError));
      // Switches to the good server with the dialog still open, so only a name read anew lets the
      // second try succeed.
      UseServer(good.server());
      secondSend = pl3::ClickDialogButton(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kCrashDialog), nullptr, &CrashDlgProc,
                              reinterpret_cast<LPARAM>(&fault.pointers)),
              1)
        << row.what;
    EXPECT_TRUE(enabledAfterFailure) << row.what;
    EXPECT_TRUE(secondSend) << row.what;
    const auto& boxes = pl3::ResponderRecords();
    // One box for two sends: the failure is reported and the success is silent.
    ASSERT_EQ(boxes.size(), 1u) << row.what;
    EXPECT_EQ(boxes[0].text, kServerText);
    EXPECT_EQ(boxes[0].caption, "Pelmora3");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
  }
  const std::vector<pl3test::HttpRequest> sent = good.requests();
  // One request per row, each from the second try. The failed tries never reached this server.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_NE(sent[0].body.find("User message\r\n\r\nMoved a symbol\r\n"), std::string::npos);
}

// libcurl is loaded at the first send: when it cannot be, the box names the
// library and the reason in place of the server text, the dialog stays
// usable and the report is kept. In a process of its own: the library is
// tried once per process.
TEST_F(CrashReportTest, ASendWithoutTheNetworkLibrarySaysWhichAndWhy) {
  const auto child = [&] {
    // Must come before the first send, because the library is loaded only once per process.
    SetCrashReportLibraryName("/nonexistent/libcurl.so.4");
    pl3test::LocalHttpServer good(kOk);
    UseServer(good.server());
    pl3::ClearResponderRecords();
    Fault fault;
    bool enabledAfterFailure = false;
    pl3::SetDialogHook(kCrashDialog, [&](HWND dialog) {
      pl3::ClickDialogButton(dialog, IDOK);
      enabledAfterFailure = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
      // Ends the dialog after the failed send, which is why the result expected below is 0.
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    const INT_PTR ended = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kCrashDialog), nullptr, &CrashDlgProc,
                                          reinterpret_cast<LPARAM>(&fault.pointers));
    const auto& boxes = pl3::ResponderRecords();
    const bool kept = !KeptCrashReportPath().empty() && std::filesystem::exists(pl3::HostPath(KeptCrashReportPath()));
    // The parent process sees just an exit status and stderr, so all conditions are folded into
    // one value. The failure text is tested for presence before it is dereferenced.
    const bool ok = ended == 0 && enabledAfterFailure && boxes.size() == 1 && good.requests().empty() && kept &&
                    CrashReportLibraryFailure() && boxes[0].text == *CrashReportLibraryFailure();
    // Puts the box text on stderr, where the parent's pattern can check it.
    std::fprintf(stderr, "%s\n", boxes.empty() ? "no box" : boxes[0].text.c_str());
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0),
              "cannot load library /nonexistent/libcurl.so.4: .*No such file or directory");
}

TEST_F(CrashReportTest, TheDialogWithoutItsParameterSaysSo) {
  // No hook is set, so the dialog has to end by itself, with result 0 and one box naming the
  // cause.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kCrashDialog), nullptr, &CrashDlgProc, 0), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "CrashDlgProc called without LParam");
}

TEST_F(CrashReportTest, TheFilterKeepsTheReportBeforeTheDialog) {
  Fault fault;
  std::string keptWhileOpen;
  pl3::SetDialogHook(kCrashDialog, [&](HWND dialog) {
    // Read while the dialog is still open, which proves that the file was written first. The
    // report therefore exists even if the program ends before a button is pressed.
    keptWhileOpen = ReadHostFile(KeptCrashReportPath());
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(CrashExceptionFilter(&fault.pointers), EXCEPTION_EXECUTE_HANDLER);
  EXPECT_EQ(keptWhileOpen.rfind("Pelmora3 Debug Information Generated ", 0), 0u);
  EXPECT_NE(keptWhileOpen.find("code 0xc0000005"), std::string::npos);
  // Nobody has typed a description at this point, so the early report has no such section.
  EXPECT_EQ(keptWhileOpen.find("User message"), std::string::npos);
}

}  // namespace
