/*
 * Builds a text report of an access violation, writes it to disk and, if the user agrees, posts it
 * over HTTP through libcurl. CrashExceptionFilter is where control enters: it collects the system
 * facts, writes the report and only then opens the dialog. The Send button leads through
 * SendFromDialog to SendCrashReport, which builds the report again with the user's words and
 * overwrites the same file, because gKeptPath remembers its name. Sending needs a fixed order:
 * OpenCrashReportRequest, which loads the library and fills the gCurlCalls table, then
 * PostCrashReport, then CloseCrashReportRequest.
 */
#include "app/crash_report.h"

#include <curl/curl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/about_box.h"
#include "app/core_utilities.h"
#include "app/dialog_fields.h"
#include "app/registry_values.h"
#include "app/settings_block.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/first_use_library.h"
#include "platform/kernel_files.h"
#include "platform/registry.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"

namespace {

constexpr char kExplanation[] =
    "Pelmora3 has performed an exception.\r\n\r\nWould you like to send information about the problem to "
    "Corvane, this information only includes data about where the program was when the problem occured, and "
    "does not include any of your own data files.\r\n\r\nPlease provide brief details of the operation and any "
    "preceeding operations in the space provided.";
constexpr char kServerFailure[] =
    "Error contacting the server.  Ensure that you are connected to the internet and that your connection is "
    "functioning correctly.";
// A reply counts as accepted when it starts with exactly these bytes; IsCrashReplyAccepted
// compares them case by case and ignores what follows.
constexpr char kAcceptedReply[] = "<html><body>OK</body></html>";
// sizeof counts the terminating NUL, which the server does not send, hence the minus one.
constexpr std::size_t kAcceptedReplyLength = sizeof kAcceptedReply - 1;  // 28
constexpr std::size_t kReplyCapacity = 1023;
constexpr char kProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// The buttons that are greyed together while a report is being sent, so a second click cannot
// start another send or close the dialog meanwhile.
constexpr DWORD kButtons[] = {IDOK, IDCANCEL, kCrashShowNormalError};

// The edit box has ES_WANTRETURN so that Enter starts a new line in the description instead of
// pressing the default Send button.
const DialogControl kControls[] = {
    {"BUTTON", -1, "Error Information", 6, 4, 268, 160, BS_GROUPBOX},
    {"STATIC", kCrashExplanation, "", 14, 16, 252, 72, SS_LEFT},
    {"EDIT", kCrashDescription, "", 14, 92, 252, 64,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "Send Information To Corvane", 6, 170, 112, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Don't Send", 124, 170, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kCrashShowNormalError, "Show Normal Error", 200, 170, 74, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kCrashDialog, "Pelmora3 Error", 0, 0, 280, 190,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Runs during static initialisation, so the template is registered before the filter can ask for
// kCrashDialog. It must stay below kTemplate and kControls, since objects in one source file are
// initialised from top to bottom.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The crash file written last, so that a send rewrites the report kept at
// the fault rather than leaving a second file.
std::string gKeptPath;
// Forgets the file name, so the next report gets a name of its own instead of overwriting the last
// one.
void ResetCrashReport() { gKeptPath.clear(); }
const bool kResetRegistered = pl3::RegisterGlobalReset(&ResetCrashReport);

// Appends formatted text of any length. The first pass formats into a 256-byte buffer and also
// yields the full length: 255 characters still fit with their NUL, while 256 or more take a second
// pass straight into the string. A formatting error leaves `out` unchanged.
void AppendV(std::string& out, const char* format, va_list args) {
  va_list again;
  // The first vsnprintf uses up `args`, so the second pass needs its own copy; each path out must
  // end that copy with va_end.
  va_copy(again, args);
  char small[256];
  const int length = std::vsnprintf(small, sizeof small, format, args);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof small) {
    out.append(small, static_cast<std::size_t>(length));
  } else {
    const std::size_t at = out.size();
    // One byte more than the text, because vsnprintf also writes a NUL; the resize after it drops
    // that byte again so the string holds text only.
    out.resize(at + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(length) + 1, format, again);
    out.resize(at + static_cast<std::size_t>(length));
  }
  va_end(again);
}

__attribute__((format(printf, 2, 3))) void Append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
}

// Gives for example "Service Pack 2.0", or an empty string when the major number is 0; the system
// line then simply ends in a space.
std::string ServicePack(const OSVERSIONINFOEXA& os) {
  if (os.wServicePackMajor == 0) return {};
  char text[40];
  std::snprintf(text, sizeof text, "Service Pack %d.%d", os.wServicePackMajor, os.wServicePackMinor);
  return text;
}

// Picks the name by the major and minor version pair; for 5.1 the suite bit 0x0200 decides between
// the Home name and the plain one. A pair not listed is printed as numbers, so 6.1 gives "Unknown
// Windows Version 6.1".
void AppendSystemLine(std::string& out, const OSVERSIONINFOEXA& os) {
  const std::string pack = ServicePack(os);
  const char* sp = pack.c_str();
  if (os.dwMajorVersion == 4 && os.dwMinorVersion == 10) {
    Append(out, "Windows 98 %s\r\n", sp);
  } else if (os.dwMajorVersion == 4 && os.dwMinorVersion == 90) {
    Append(out, "Windows ME %s\r\n", sp);
  } else if (os.dwMajorVersion == 5 && os.dwMinorVersion == 0) {
    Append(out, "Windows 2000 %s\r\n", sp);
  } else if (os.dwMajorVersion == 5 && os.dwMinorVersion == 1) {
    Append(out, (os.wSuiteMask & 0x0200) ? "Windows XP Home %s\r\n" : "Windows XP %s\r\n", sp);
  } else {
    Append(out, "Unknown Windows Version %d.%d %s\r\n", static_cast<int>(os.dwMajorVersion),
           static_cast<int>(os.dwMinorVersion), sp);
  }
}

// Rounds down to whole KB, so 1536 bytes give 1. The fixed return type matches the %llu in the
// report lines whatever the width of SIZE_T.
unsigned long long Kb(SIZE_T bytes) { return static_cast<unsigned long long>(bytes / 1024); }

void AppendRegisters(std::string& out, const CONTEXT& c) {
  Append(out,
         "Registers\r\n\r\nrax\t0x%.16llx\r\nrbx\t0x%.16llx\r\nrcx\t0x%.16llx\r\nrdx\t0x%.16llx\r\nrsi\t0x%.16llx\r\n"
         "rdi\t0x%.16llx\r\nrbp\t0x%.16llx\r\nrsp\t0x%.16llx\r\nrip\t0x%.16llx\r\n\r\n",
         static_cast<unsigned long long>(c.Rax), static_cast<unsigned long long>(c.Rbx),
         static_cast<unsigned long long>(c.Rcx), static_cast<unsigned long long>(c.Rdx),
         static_cast<unsigned long long>(c.Rsi), static_cast<unsigned long long>(c.Rdi),
         static_cast<unsigned long long>(c.Rbp), static_cast<unsigned long long>(c.Rsp),
         static_cast<unsigned long long>(c.Rip));
}

// The stack words upwards from the stack pointer, stopping before the first
// that cannot be read (one read: it copies up to that word).
void AppendStack(std::string& out, const CONTEXT& c) {
  out += "Stack\r\n\r\n";
  std::uint64_t words[pl3::kCapturedStackWords];
  // Starts at 0 so that a read which copies nothing prints no words.
  SIZE_T got = 0;
  const auto at = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c.Rsp));
  ReadProcessMemory(GetCurrentProcess(), at, words, sizeof words, &got);
  // Only complete 8-byte words are printed: 20 bytes read give two lines and the last 4 bytes are
  // dropped.
  for (std::size_t i = 0; i < got / 8; ++i) Append(out, "0x%.16llx\r\n", static_cast<unsigned long long>(words[i]));
}

// 30 bytes before the instruction pointer, the byte at it in brackets and
// 29 after; an unreadable byte shows as "??". One read where all can be
// read, else byte by byte (a readable page may follow an unreadable one).
void AppendCode(std::string& out, const CONTEXT& c) {
  out += "\r\nCode\r\n\r\n";
  // The arithmetic is unsigned and may wrap. With an instruction pointer of 0, as after a call
  // through a null pointer, `first` lies at the top of the address space, yet first +
  // kCapturedCodeBefore is 0 again, so the bracketed byte still stands for the right address.
  const std::uintptr_t first = static_cast<std::uintptr_t>(c.Rip) - pl3::kCapturedCodeBefore;
  std::uint8_t bytes[pl3::kCapturedCodeBytes] = {};
  bool readable[pl3::kCapturedCodeBytes];
  const bool whole = ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(first), bytes,
                                       sizeof bytes, nullptr) != 0;
  // When the single read succeeded, `whole` short-circuits the test and no more reads are made.
  // Otherwise each byte is read afresh, so nothing depends on what the failed read left in the
  // buffer.
  for (std::size_t i = 0; i < pl3::kCapturedCodeBytes; ++i) {
    readable[i] = whole || ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(first + i),
                                             &bytes[i], 1, nullptr) != 0;
  }
  for (std::size_t i = 0; i < pl3::kCapturedCodeBytes; ++i) {
    const bool here = i == pl3::kCapturedCodeBefore;
    if (readable[i]) {
      Append(out, here ? " [%.2x]" : " %.2x", bytes[i]);
    } else {
      out += here ? " [??]" : " ??";
    }
  }
  out += "\r\n\r\n";
}

// CREATE_ALWAYS empties an existing file first, so rewriting with a shorter report leaves no tail
// of the earlier one. The result is false when the file cannot be created or fewer bytes than
// asked were written.
bool WriteWholeFile(const std::string& path, const std::string& text) {
  HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size();
  CloseHandle(file);
  return ok;
}

// Writes the report to the crash file: the one kept at this fault, or a
// new one named for the report's time.
void KeepReport(const std::string& report, const SYSTEMTIME& time) {
  // The name is fixed by the first report and reused until the reset. A fault at 14:05:09 names
  // the file, and a send two minutes later writes to that same name although its own report
  // carries the later time.
  if (gKeptPath.empty()) gKeptPath = CrashReportFileName(time);
  WriteWholeFile(gKeptPath, report);
}

void EnableButtons(HWND dialog, BOOL enable) {
  for (DWORD id : kButtons) EnableWindow(GetDlgItem(dialog, static_cast<int>(id)), enable);
}

// A heap copy of the edit box's whole text.
char* DescriptionCopy(HWND dialog) {
  // A missing edit box counts as empty text, so the result is null only when malloc fails. The
  // caller frees it.
  HWND edit = GetDlgItem(dialog, kCrashDescription);
  const int length = edit ? GetWindowTextLength(edit) : 0;
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
  if (!text) return nullptr;
  text[0] = '\0';
  if (edit) GetWindowText(edit, text, length + 1);
  return text;
}

void SendFromDialog(HWND dialog) {
  // The description is taken before the send starts, which blocks this thread until the server
  // answers or the request times out. Success ends the dialog with 1; on failure it stays open
  // with its buttons enabled again, so the user can retry or choose another way out.
  char* text = DescriptionCopy(dialog);
  EnableButtons(dialog, FALSE);
  // Read back as the pointers that CrashExceptionFilter passed to DialogBoxParam as the dialog's
  // parameter.
  auto* pointers = reinterpret_cast<EXCEPTION_POINTERS*>(GetWindowLongPtr(dialog, DWLP_USER));
  const int sent = SendCrashReport(pointers, text ? text : "");
  std::free(text);
  if (sent) {
    EndDialog(dialog, 1);
    return;
  }
  // The message box has no owner, so it would not disable this dialog by itself; without this line
  // the user could work the dialog behind the box.
  EnableWindow(dialog, FALSE);
  // A libcurl that could not be loaded is told with its own reason. Every other failure, including
  // an unusable server name in the registry, shows the general server message.
  const std::string* noLibrary = CrashReportLibraryFailure();
  MessageBox(nullptr, noLibrary ? noLibrary->c_str() : kServerFailure, "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
  EnableWindow(dialog, TRUE);
  EnableButtons(dialog, TRUE);
}

// "host" or "host:port" as a URL of the report page; empty when the text
// names no usable server.
std::string ReportUrl(const char* server) {
  // The port defaults to 80: "host" becomes host:80, "host:8080" keeps its port, and "host:",
  // "host:0" and "host:70000" all give an empty string, which OpenCrashReportRequest treats as
  // failure.
  if (!server || !*server) return {};
  const std::string text = server;
  const std::size_t colon = text.find(':');
  // Without a colon `colon` is npos, and substr then takes the whole text.
  const std::string host = text.substr(0, colon);
  if (host.empty()) return {};
  // Only letters, digits, '.', '-' and '_' pass, so a slash, a space or an '@' in the setting
  // cannot turn into another part of the URL.
  for (char ch : host) {
    const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                         ch == '.' || ch == '-' || ch == '_';
    if (!allowed) return {};
  }
  unsigned long port = 80;
  if (colon != std::string::npos) {
    const std::string digits = text.substr(colon + 1);
    // At most five digits keeps strtoul far from overflow, leaving only the range up to 65535 to
    // check. A second colon is refused here too, as it is not a digit.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return {};
    port = std::strtoul(digits.c_str(), nullptr, 10);
    if (port == 0 || port > 65535) return {};
  }
  return "http://" + host + ":" + std::to_string(port) + "/crashreporter.php";
}

struct Reply {
  // Not initialised and not NUL-terminated: only the first `length` bytes mean anything, so
  // readers must go by `length`.
  char bytes[kReplyCapacity];
  std::size_t length = 0;
};

// Keeps the first 1,023 bytes of the reply and stops reading there.
std::size_t TakeReply(char* data, std::size_t size, std::size_t count, void* user) {
  auto* reply = static_cast<Reply*>(user);
  const std::size_t total = size * count;
  // `length` never passes kReplyCapacity, so this cannot wrap. With 1,000 bytes held and 100
  // arriving, room is 23: 23 are copied and the function returns 0.
  const std::size_t room = kReplyCapacity - reply->length;
  const std::size_t taken = total < room ? total : room;
  std::memcpy(reply->bytes + reply->length, data, taken);
  reply->length += taken;
  // libcurl takes any count other than the one it offered as an error and ends the transfer with
  // CURLE_WRITE_ERROR, which PostCrashReport expects when the buffer is full.
  return reply->length == kReplyCapacity ? 0 : total;
}

}  // namespace

// ---- libcurl, loaded at the first report sent -----------------------------------------
// It brings TLS, LDAP and Kerberos stacks the program's start should not pay
// for; a crash report is the only network use.

namespace {

// The one list of libcurl functions in use. It is expanded once to declare the pointers and once
// to bind them, so a new name here gets both. decltype takes each type from the curl header
// without calling or linking the function.
#define PL3_CURL_CALLS(X) X(easy_init) X(easy_setopt) X(easy_perform) X(easy_cleanup) X(slist_append) X(slist_free_all)
#define PL3_CURL_SLOT(name) decltype(&::curl_##name) name = nullptr;
struct CurlCalls {
  PL3_CURL_CALLS(PL3_CURL_SLOT)
};
#undef PL3_CURL_SLOT

pl3::LibraryOnFirstUse gCurlLibrary{"libcurl.so.4"};
CurlCalls gCurlCalls;
// A read-only view for the callers; only BindCurl writes the table. The pointers are null until
// LoadCurl has succeeded, so nothing may be called through it before that.
const CurlCalls& curl = gCurlCalls;

// Looks up each name with its "curl_" prefix and stops at the first one missing. The table is then
// cleared as a whole, so it is either complete or all null.
bool BindCurl(void* module) {
  bool bound = true;
#define PL3_BIND(name) bound = bound && pl3::BindSymbol(module, "curl_" #name, &gCurlCalls.name);
  PL3_CURL_CALLS(PL3_BIND)
#undef PL3_BIND
  if (!bound) gCurlCalls = CurlCalls{};
  return bound;
}

bool LoadCurl() { return pl3::LoadOnFirstUse(gCurlLibrary, &BindCurl); }

}  // namespace

void SetCrashReportLibraryName(const char* name) {
  // The name matters only before the first load attempt; later calls change nothing.
  if (!gCurlLibrary.tried) gCurlLibrary.name = name;
}

const std::string* CrashReportLibraryFailure() {
  // Null means either that loading was never tried or that it worked, so null alone does not show
  // that the library is loaded.
  return gCurlLibrary.tried && !gCurlLibrary.loaded ? &gCurlLibrary.why : nullptr;
}

// Owns both the session and the header list. libcurl keeps only a pointer to the list, so it has
// to live as long as transfers are made with the session.
struct CrashReportRequest {
  CURL* session = nullptr;
  curl_slist* headers = nullptr;
};

CrashReportRequest* OpenCrashReportRequest(const char* server) {
  const std::string url = ReportUrl(server);
  // The URL is checked first, so an unusable server name does not cause the library to be loaded.
  if (url.empty() || !LoadCurl()) return nullptr;
  CURL* session = curl.easy_init();
  if (!session) return nullptr;
  auto* request = new CrashReportRequest{session, nullptr};
  // No accept types, no 100-continue wait: the body goes in one write.
  curl_slist* headers = curl.slist_append(nullptr, "Content-Type: CorvanePelmora3DebugReport");
  if (headers) headers = curl.slist_append(headers, "Accept:");
  if (headers) headers = curl.slist_append(headers, "Expect:");
  request->headers = headers;
  // The chain stops at the first option refused, and the half-prepared request is closed. libcurl
  // copies the URL string, so the local `url` may go out of scope. The 10-second limit covers the
  // whole transfer and bounds how long the dialog can hang; NOSIGNAL keeps libcurl from using
  // signals for its timeouts.
  const bool ready = headers && curl.easy_setopt(session, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                     curl.easy_setopt(session, CURLOPT_USERAGENT, "Pelmora3") == CURLE_OK &&
                     curl.easy_setopt(session, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
                     curl.easy_setopt(session, CURLOPT_NOPROXY, "127.0.0.1") == CURLE_OK &&
                     curl.easy_setopt(session, CURLOPT_TIMEOUT, 10L) == CURLE_OK &&
                     curl.easy_setopt(session, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                     curl.easy_setopt(session, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
  if (!ready) {
    CloseCrashReportRequest(request);
    return nullptr;
  }
  return request;
}

void CloseCrashReportRequest(CrashReportRequest* request) {
  // Null is accepted. A request that is not null was made after LoadCurl succeeded, so the table
  // entries used below are bound; a null header list is fine for slist_free_all.
  if (!request) return;
  curl.slist_free_all(request->headers);
  curl.easy_cleanup(request->session);
  delete request;
}

// Formats the body, posts it and returns 1 only when the server sent the accepted reply. Text that
// may contain percent signs must be passed as an argument to "%s", as SendCrashReport does, never
// as the format itself.
int PostCrashReport(CrashReportRequest* request, const char* format, ...) {
  if (!request || !format) return 0;
  std::string body;
  va_list args;
  va_start(args, format);
  AppendV(body, format, args);
  va_end(args);
  Reply reply;
  CURL* session = request->session;
  curl.easy_setopt(session, CURLOPT_POST, 1L);
  // libcurl does not copy the body, so `body` must stay alive and unchanged until easy_perform
  // returns. The size is given separately so that the length does not depend on a NUL.
  curl.easy_setopt(session, CURLOPT_POSTFIELDS, body.data());
  curl.easy_setopt(session, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl.easy_setopt(session, CURLOPT_WRITEFUNCTION, &TakeReply);
  curl.easy_setopt(session, CURLOPT_WRITEDATA, &reply);
  const CURLcode done = curl.easy_perform(session);
  // Stopping at the reply's 1,023rd byte ends the transfer early; what was
  // read still decides.
  if (done != CURLE_OK && !(done == CURLE_WRITE_ERROR && reply.length == kReplyCapacity)) return 0;
  // The reply's text alone decides; the HTTP status is not consulted.
  return IsCrashReplyAccepted(reply.bytes, reply.length);
}

int IsCrashReplyAccepted(const char* reply, std::size_t length) {
  // The length is tested before memcmp, so a reply shorter than 28 bytes is refused without
  // reading past its end.
  return reply && length >= kAcceptedReplyLength && std::memcmp(reply, kAcceptedReply, kAcceptedReplyLength) == 0
             ? 1
             : 0;
}

// Returns a heap copy that the caller frees. A missing key, a missing value, a value that is not a
// string or one too long for the buffer all give "Unknown".
char* GetProcessorValue(const char* valueName) {
  char text[1024];
  HKEY key = nullptr;
  bool found = false;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProcessorKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    // One byte is held back because a registry string need not be stored with its NUL; the code
    // adds one at `size` after a successful read.
    DWORD size = sizeof text - 1;
    found = RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ);
    if (found) text[size < sizeof text ? size : sizeof text - 1] = '\0';
    RegCloseKey(key);
  }
  return strdup(found ? text : "Unknown");
}

CrashSystemFacts ReadCrashSystemFacts() {
  CrashSystemFacts facts{};
  GetLocalTime(&facts.time);
  // GetVersionEx recognises the structure by this size, so it has to be set before the call.
  facts.os.dwOSVersionInfoSize = sizeof facts.os;
  GetVersionEx(&facts.os);
  // The two arrays run in parallel: the value read for names[i] goes to values[i], so their order
  // must match.
  const char* const names[] = {"VendorIdentifier", "ProcessorNameString", "Identifier"};
  std::string* const values[] = {&facts.vendor, &facts.name, &facts.identifier};
  for (std::size_t i = 0; i < 3; ++i) {
    char* value = GetProcessorValue(names[i]);
    *values[i] = value ? value : "Unknown";
    std::free(value);
  }
  GlobalMemoryStatus(&facts.memory);
  return facts;
}

// A null `userText` leaves out the "User message" section, while an empty one still prints its
// heading. Without a complete exception record and context the report ends after the parts above
// them.
std::string BuildCrashReport(const CrashSystemFacts& facts, const EXCEPTION_POINTERS* exceptionPointers,
                             const char* userText) {
  std::string out;
  const SYSTEMTIME& t = facts.time;
  // The precision pads with zeros: version numbers 3, 1 and 7 print as 3.01.0007.
  Append(out, "Pelmora3 Debug Information Generated %.2d:%.2d %.2d/%.2d/%d (Version %.1d.%.2d.%.4d", t.wHour,
         t.wMinute, t.wDay, t.wMonth, t.wYear, kProgramVersion[0], kProgramVersion[1], kProgramVersion[2]);
  out += ")\r\n\r\n";
  out += "\r\nSystem Information\r\n";
  out += "==================\r\n\r\n";
  out += "Operating System        : ";
  AppendSystemLine(out, facts.os);
  Append(out, "Processor Vendor        : %s\r\n", facts.vendor.c_str());
  Append(out, "Processor Name          : %s\r\n", facts.name.c_str());
  Append(out, "Processor Identifier    : %s\r\n", facts.identifier.c_str());
  const MEMORYSTATUS& m = facts.memory;
  Append(out, "Total Physical Memory   : %llu KB\r\n", Kb(m.dwTotalPhys));
  Append(out, "Free Physical Memory    : %llu KB\r\n", Kb(m.dwAvailPhys));
  Append(out, "Total Page File Memory  : %llu KB\r\n", Kb(m.dwTotalPageFile));
  Append(out, "Free Page File Memory   : %llu KB\r\n", Kb(m.dwAvailPageFile));
  Append(out, "Total Virtual Memory    : %llu KB\r\n", Kb(m.dwTotalVirtual));
  Append(out, "Free Virtual Memory     : %llu KB\r\n", Kb(m.dwAvailVirtual));
  out += "\r\nException Information\r\n";
  out += "=====================\r\n\r\n";
  if (userText) {
    out += "User message\r\n\r\n";
    out += userText;
    out += "\r\n\r\n";
  }
  if (!exceptionPointers || !exceptionPointers->ExceptionRecord || !exceptionPointers->ContextRecord) return out;
  const EXCEPTION_RECORD& record = *exceptionPointers->ExceptionRecord;
  // Eight digits is a minimum for the address: 0x401000 prints as 0x00401000, and a longer address
  // is shown in full.
  Append(out, "Exception address 0x%.8llx - code 0x%.8x\r\n\r\n",
         static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress)),
         static_cast<unsigned>(record.ExceptionCode));
  const CONTEXT& context = *exceptionPointers->ContextRecord;
  AppendRegisters(out, context);
  AppendStack(out, context);
  AppendCode(out, context);
  return out;
}

std::string CrashReportFileName(const SYSTEMTIME& time) {
  char name[64];
  // Zero-padded fields from year down to second make names sort by time; 9:05:02 ends the name in
  // "-090502.txt".
  std::snprintf(name, sizeof name, "crash-%.4d%.2d%.2d-%.2d%.2d%.2d.txt", time.wYear, time.wMonth, time.wDay,
                time.wHour, time.wMinute, time.wSecond);
  std::string folder = ConfigurationFolderPath() ? ConfigurationFolderPath() : "";
  // A separator is added only when the folder lacks one. With no folder the bare name is returned,
  // which is relative to the current directory.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + name;
}

const std::string& KeptCrashReportPath() { return gKeptPath; }

// Returns 1 when the server accepted the report, else 0. The file is written before any network
// work, so a failed send still leaves the user's description in the report kept on disk, provided
// the write succeeded.
int SendCrashReport(EXCEPTION_POINTERS* exceptionPointers, const char* userText) {
  const CrashSystemFacts facts = ReadCrashSystemFacts();
  const std::string report = BuildCrashReport(facts, exceptionPointers, userText);
  KeepReport(report, facts.time);
  char* server = GetRegistryString("Initialisation\\CrashReportServer");
  CrashReportRequest* request = OpenCrashReportRequest(server);
  std::free(server);
  if (!request) return 0;
  const int sent = PostCrashReport(request, "%s", report.c_str());
  CloseCrashReportRequest(request);
  return sent;
}

// The value given to EndDialog goes back to CrashExceptionFilter: 0 for not sending or closing, 1
// for a report sent, 2 for the normal error.
INT_PTR CALLBACK CrashDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!AdoptDialogBlock(dialog, lParam, "CrashDlgProc")) return TRUE;
      // The dialog is opened without an owner, so Windows does not disable the frame for it; this
      // keeps the user out of the faulted program.
      if (FrameWindow) EnableWindow(FrameWindow, FALSE);
      SetDlgItemText(dialog, kCrashExplanation, kExplanation);
      // The focus goes to the description, and returning FALSE tells the dialog manager not to
      // move it to the first control.
      SetFocus(GetDlgItem(dialog, kCrashDescription));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          SendFromDialog(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case kCrashShowNormalError:
          EndDialog(dialog, 2);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Handles access violations only; every other exception is passed on with
// EXCEPTION_CONTINUE_SEARCH.
LONG CrashExceptionFilter(EXCEPTION_POINTERS* exceptionPointers) {
  if (!exceptionPointers || !exceptionPointers->ExceptionRecord ||
      exceptionPointers->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
    return EXCEPTION_CONTINUE_SEARCH;
  // The report is kept before anything that could fail on a faulted
  // program: if the dialog cannot be made, the file is the report.
  const CrashSystemFacts facts = ReadCrashSystemFacts();
  KeepReport(BuildCrashReport(facts, exceptionPointers, nullptr), facts.time);
  const INT_PTR result =
      DialogBoxParam(nullptr, MAKEINTRESOURCE(kCrashDialog), nullptr, &CrashDlgProc,
                     reinterpret_cast<LPARAM>(exceptionPointers));
  // Only "Show Normal Error" passes the exception on, so the usual error handling follows. The
  // results 0 and 1, and -1 from a dialog that could not be made, run the caller's handler.
  return result == 2 ? EXCEPTION_CONTINUE_SEARCH : EXCEPTION_EXECUTE_HANDLER;
}
