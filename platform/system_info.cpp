/*
 * Answers small system queries (version, memory, processor, path shortening, help topics) and
 * traps memory faults for the program's exception filter. Setting a filter installs signal
 * handlers; on a fault the handler first copies registers, stack words and code bytes into a
 * static capture, then calls the filter with pointers into it. While the filter runs,
 * ReadProcessMemory answers from that capture where it covers the range, and otherwise probes live
 * memory through the kernel. The memory and processor queries parse /proc texts, with the parsing
 * kept apart from the reading.
 */
#include "platform/system_info.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/kernel_base.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/shell_execute.h"
#include "platform/user.h"

namespace pl3 {
namespace {

std::vector<HtmlHelpCall> gHelpCalls;
LPTOP_LEVEL_EXCEPTION_FILTER gFilter = nullptr;

// ---- The fault trap ---------------------------------------------------------------------
// Everything the handler writes lives here, set aside before any fault: a
// faulting program's heap may be what broke.
struct FaultCapture {
  EXCEPTION_RECORD record;
  CONTEXT context;
  EXCEPTION_POINTERS pointers;
  std::uintptr_t stackBase;  // the stack pointer: the first word captured
  std::uint64_t stack[kCapturedStackWords];
  std::size_t stackWords;    // words read before the first unreadable one
  std::uintptr_t codeBase;   // the instruction pointer - kCapturedCodeBefore
  std::uint8_t code[kCapturedCodeBytes];
  // Code bytes are flagged one by one, as the range may cross a page boundary: readable bytes can
  // follow unreadable ones, which a single count as for the stack could not express.
  bool codeReadable[kCapturedCodeBytes];
};
FaultCapture gCapture;
// Raised only while the filter runs; it tells ReadProcessMemory that the capture is current. The
// type is one a signal handler may write.
volatile sig_atomic_t gCaptureActive = 0;

constexpr int kTrappedSignals[] = {SIGSEGV, SIGBUS};
constexpr std::size_t kAltStackSize = 16u << 20;  // room for the crash dialog's drawing
struct TrapState {
  bool installed = false;
  // Same order as kTrappedSignals: entry i is what handled signal i before the trap.
  struct sigaction previous[2];
  stack_t previousAltStack{};
  // Kept mapped when the trap is removed and used again by the next installation; the probe pipe
  // likewise stays open.
  void* altStack = nullptr;
  int probePipe[2] = {-1, -1};
};
TrapState gTrap;

// Copies one piece that lies within a page, never faulting: the kernel
// reads the memory for us (process_vm_readv) or, where that call is not
// allowed, a pipe write does, failing with EFAULT on an unmapped address.
bool ProbePiece(std::uintptr_t address, void* out, std::size_t size) {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (got == static_cast<ssize_t>(size)) return true;
  // Other errors, such as EFAULT, mean the memory itself is unreadable. Only a missing or
  // forbidden call is worth trying again through the pipe.
  if (got >= 0 || (errno != ENOSYS && errno != EPERM)) return false;
  if (gTrap.probePipe[1] < 0) return false;
  // A piece is at most one page, 4096 bytes, which an empty pipe takes whole. Reading it straight
  // back leaves the pipe empty for the next piece.
  if (write(gTrap.probePipe[1], reinterpret_cast<const void*>(address), size) != static_cast<ssize_t>(size)) return false;
  return read(gTrap.probePipe[0], out, size) == static_cast<ssize_t>(size);
}

// The bytes copied from `address` before the first unreadable one.
std::size_t Probe(std::uintptr_t address, void* out, std::size_t size) {
  constexpr std::uintptr_t kPage = 4096;
  std::size_t done = 0;
  while (done < size) {
    const std::uintptr_t at = address + done;
    if (at < address) break;  // the range wraps past the top of the address space
    // Cuts at page boundaries, since a page is readable or not as a whole. For 32 bytes at 0x1FF8
    // the pieces are 8 and 24, so an unmapped page at 0x2000 still yields the first 8.
    const std::size_t piece = std::min<std::size_t>(size - done, kPage - at % kPage);
    if (!ProbePiece(at, static_cast<std::uint8_t*>(out) + done, piece)) break;
    done += piece;
  }
  return done;
}

// Does nothing when the pipe is already open. It is non-blocking so that a probe inside the fault
// handler cannot hang; on failure both ends are -1, which makes ProbePiece skip the fallback.
void OpenProbePipe() {
  if (gTrap.probePipe[0] < 0 && pipe2(gTrap.probePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gTrap.probePipe[0] = gTrap.probePipe[1] = -1;
  }
}

void CaptureFault(const siginfo_t* info, const ucontext_t* uc) {
  FaultCapture& c = gCapture;
  const greg_t* r = uc->uc_mcontext.gregs;
  c.context = {};
  c.context.Rax = static_cast<ULONGLONG>(r[REG_RAX]);
  c.context.Rbx = static_cast<ULONGLONG>(r[REG_RBX]);
  c.context.Rcx = static_cast<ULONGLONG>(r[REG_RCX]);
  c.context.Rdx = static_cast<ULONGLONG>(r[REG_RDX]);
  c.context.Rsi = static_cast<ULONGLONG>(r[REG_RSI]);
  c.context.Rdi = static_cast<ULONGLONG>(r[REG_RDI]);
  c.context.Rbp = static_cast<ULONGLONG>(r[REG_RBP]);
  c.context.Rsp = static_cast<ULONGLONG>(r[REG_RSP]);
  c.context.Rip = static_cast<ULONGLONG>(r[REG_RIP]);
  c.context.R8 = static_cast<ULONGLONG>(r[REG_R8]);
  c.context.R9 = static_cast<ULONGLONG>(r[REG_R9]);
  c.context.R10 = static_cast<ULONGLONG>(r[REG_R10]);
  c.context.R11 = static_cast<ULONGLONG>(r[REG_R11]);
  c.context.R12 = static_cast<ULONGLONG>(r[REG_R12]);
  c.context.R13 = static_cast<ULONGLONG>(r[REG_R13]);
  c.context.R14 = static_cast<ULONGLONG>(r[REG_R14]);
  c.context.R15 = static_cast<ULONGLONG>(r[REG_R15]);
  c.context.EFlags = static_cast<ULONGLONG>(r[REG_EFL]);

  c.record = {};
  c.record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  c.record.ExceptionAddress = reinterpret_cast<void*>(c.context.Rip);
  c.record.NumberParameters = 2;
  c.record.ExceptionInformation[0] = (r[REG_ERR] & 2) ? 1 : 0;  // the page fault's write bit
  c.record.ExceptionInformation[1] = reinterpret_cast<std::uintptr_t>(info->si_addr);
  c.pointers = {&c.record, &c.context};

  c.stackBase = c.context.Rsp;
  c.stackWords = 0;
  // Word by word upwards from the stack pointer, ending at the first word that cannot be read
  // whole. `stackWords` then bounds what is valid; entries past it may be left from an earlier
  // capture.
  while (c.stackWords < kCapturedStackWords &&
         Probe(c.stackBase + 8 * c.stackWords, &c.stack[c.stackWords], 8) == 8) {
    ++c.stackWords;
  }
  // With the instruction pointer at 0x401000 this is 0x400FE2, and code[30] is the first byte of
  // the faulting instruction.
  c.codeBase = c.context.Rip - kCapturedCodeBefore;
  // Probed singly, so that an unmapped page before the instruction does not hide the bytes after
  // it. After a jump to a bad address the flags are simply false and the bytes 0.
  for (std::size_t i = 0; i < kCapturedCodeBytes; ++i) {
    c.code[i] = 0;
    c.codeReadable[i] = Probe(c.codeBase + i, &c.code[i], 1) == 1;
  }
}

// Restores the default action, not the handler saved in gTrap.previous: the process is meant to
// end here. RemoveTrap is the one that restores the saved handlers.
void GiveBackSignal(int signal) {
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
}

// Both trapped signals stay blocked while this runs, so a second fault
// inside the filter is not caught again: the kernel ends the process.
void OnFault(int signal, siginfo_t* info, void* context) {
  // Must come before the filter, which receives pointers into the capture and may read memory
  // through it.
  CaptureFault(info, static_cast<const ucontext_t*>(context));
  gCaptureActive = 1;
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter;
  const LONG result = filter ? filter(&gCapture.pointers) : EXCEPTION_CONTINUE_SEARCH;
  gCaptureActive = 0;
  // _exit skips exit handlers and static destructors, which would otherwise run on the state that
  // has just faulted.
  if (result != EXCEPTION_CONTINUE_SEARCH) _exit(1);
  // The system's own handling: the default action of the signal, raised
  // again (it arrives when the handler returns, as the faulting
  // instruction would fault once more).
  GiveBackSignal(signal);
  // The signal is blocked inside its own handler, so it stays pending until the return and then
  // meets the default action.
  raise(signal);
}

void InstallTrap() {
  // Replacing one filter by another comes here with the trap in place. Installing twice would save
  // OnFault as the previous handler, and RemoveTrap could no longer restore the real one.
  if (gTrap.installed) return;
  OpenProbePipe();
  if (!gTrap.altStack) {
    // An alternate stack lets the handler run even when the fault is an overflow of the normal
    // one. MAP_NORESERVE sets no swap aside for the 16 MiB, and pages take memory only once
    // touched.
    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (stack == MAP_FAILED) return;
    gTrap.altStack = stack;
  }
  stack_t alt{};
  alt.ss_sp = gTrap.altStack;
  alt.ss_size = kAltStackSize;
  // The kernel keeps an alternate stack per thread; this sets the calling thread's.
  if (sigaltstack(&alt, &gTrap.previousAltStack) != 0) return;
  struct sigaction action{};
  action.sa_sigaction = &OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kTrappedSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < 2; ++i) sigaction(kTrappedSignals[i], &action, &gTrap.previous[i]);
  // Set last, so that after an early return above a later call tries again.
  gTrap.installed = true;
}

void RemoveTrap() {
  if (!gTrap.installed) return;
  // The handlers go first, so that OnFault is no longer installed when its stack is withdrawn.
  for (std::size_t i = 0; i < 2; ++i) sigaction(kTrappedSignals[i], &gTrap.previous[i], nullptr);
  sigaltstack(&gTrap.previousAltStack, nullptr);
  gTrap.installed = false;
}

// A read within the captured stack or code answers from the capture.
bool ReadCaptured(std::uintptr_t address, std::uint8_t* out, std::size_t size, std::size_t& copied) {
  const FaultCapture& c = gCapture;
  const std::uintptr_t stackEnd = c.stackBase + 8 * kCapturedStackWords;
  // Comparing `size` with the space left avoids `address + size`, which could wrap.
  if (address >= c.stackBase && address < stackEnd && size <= stackEnd - address) {
    const std::size_t offset = address - c.stackBase;
    // With 10 words captured, a 16-byte read at offset 72 has 8 readable bytes and copies 8; at
    // offset 80 or beyond it copies none.
    const std::size_t readable = 8 * c.stackWords > offset ? 8 * c.stackWords - offset : 0;
    copied = std::min(size, readable);
    std::memcpy(out, reinterpret_cast<const std::uint8_t*>(c.stack) + offset, copied);
    return true;
  }
  const std::uintptr_t codeEnd = c.codeBase + kCapturedCodeBytes;
  if (address >= c.codeBase && address < codeEnd && size <= codeEnd - address) {
    copied = 0;
    for (std::size_t i = address - c.codeBase; copied < size && c.codeReadable[i]; ++i) out[copied++] = c.code[i];
    return true;
  }
  return false;
}

void ResetSystemInfo() {
  gHelpCalls.clear();
  gFilter = nullptr;
  RemoveTrap();
}
const bool gRegistered = RegisterGlobalReset(&ResetSystemInfo);

// Reads to the end of the stream without asking for a size, as /proc files report 0. A file that
// cannot be opened gives an empty text.
std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after "Name:" on a line of a /proc text ("MemTotal:  16 kB"), or 0.
ULONGLONG FieldOf(const std::string& text, const char* name) {
  // The leading newline ties the name to the start of a line, so it cannot match the tail of a
  // longer name; the newline put before the text lets the first line match too.
  const std::string key = std::string("\n") + name + ":";
  const std::string framed = "\n" + text;
  const std::size_t at = framed.find(key);
  if (at == std::string::npos) return 0;
  return std::strtoull(framed.c_str() + at + key.size(), nullptr, 10);
}

// The value after "key<tabs>: " on a line of the first processor's block.
std::string CpuField(const std::string& cpuinfo, const char* key) {
  std::istringstream lines(cpuinfo);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) break;  // the first processor's block ends
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    // The whole name must match, so "model" does not pick up the "model name" line.
    if (name != key) continue;
    std::size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    return line.substr(start);
  }
  return {};
}

}  // namespace

std::vector<HtmlHelpCall>& HtmlHelpRecords() { return gHelpCalls; }
LPTOP_LEVEL_EXCEPTION_FILTER UnhandledExceptionFilter() { return gFilter; }

MEMORYSTATUS MemoryStatusFromText(const std::string& meminfo, ULONGLONG mappedKb) {
  // The user half of the x86-64 address space: 128 TiB.
  constexpr ULONGLONG kUserAddressSpace = 1ull << 47;
  const ULONGLONG total = FieldOf(meminfo, "MemTotal") * 1024;
  // Held to the total so that the subtraction for the load cannot wrap. With 16000 kB in total and
  // 4000 available the load is 75; a text without MemTotal gives 0.
  const ULONGLONG available = std::min(FieldOf(meminfo, "MemAvailable") * 1024, total);
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  status.dwMemoryLoad = total ? static_cast<DWORD>((total - available) * 100 / total) : 0;
  status.dwTotalPhys = total;
  status.dwAvailPhys = available;
  status.dwTotalPageFile = total + FieldOf(meminfo, "SwapTotal") * 1024;
  status.dwAvailPageFile = available + FieldOf(meminfo, "SwapFree") * 1024;
  status.dwTotalVirtual = kUserAddressSpace;
  status.dwAvailVirtual = kUserAddressSpace - std::min(mappedKb * 1024, kUserAddressSpace);
  return status;
}

ProcessorDescription ReadProcessorDescription(const std::string& cpuinfo) {
  ProcessorDescription cpu;
  cpu.vendor = CpuField(cpuinfo, "vendor_id");
  cpu.name = CpuField(cpuinfo, "model name");
  const std::string family = CpuField(cpuinfo, "cpu family");
  const std::string model = CpuField(cpuinfo, "model");
  const std::string stepping = CpuField(cpuinfo, "stepping");
  // The identifier is built from all four fields or left empty, never in part.
  if (!cpu.vendor.empty() && !family.empty() && !model.empty() && !stepping.empty()) {
    const std::string architecture = cpu.vendor == "GenuineIntel"   ? "Intel64"
                                     : cpu.vendor == "AuthenticAMD" ? "AMD64"
                                                                    : cpu.vendor;
    cpu.identifier = architecture + " Family " + family + " Model " + model + " Stepping " + stepping;
  }
  return cpu;
}

std::string ReadCpuInfo() { return ReadWholeFile("/proc/cpuinfo"); }

}  // namespace pl3

BOOL GetVersionExA(OSVERSIONINFOEXA* info) {
  // 148 is the record up to the end of szCSDVersion: five 4-byte fields and 128 characters.
  if (!info || (info->dwOSVersionInfoSize != 148 && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = info->dwOSVersionInfoSize;
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = 2;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  // A caller with the shorter record may own only 148 bytes, so the fields beyond them must not be
  // written.
  if (size == sizeof(OSVERSIONINFOEXA)) {
    info->wServicePackMajor = 0;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = 1;
    info->wReserved = 0;
  }
  return TRUE;
}

BOOL PathCompactPathExA(char* out, const char* path, UINT max, DWORD) {
  if (!out || !path || max == 0) return FALSE;
  const std::size_t room = max - 1;
  const std::size_t length = std::strlen(path);
  if (length <= room) {
    std::memcpy(out, path, length + 1);
    return TRUE;
  }
  const char* slash = std::strrchr(path, '\\');
  if (const char* forward = std::strrchr(path, '/'); forward && (!slash || forward > slash)) slash = forward;
  const char* name = slash ? slash : path;  // the name keeps its separator
  const std::size_t nameLength = std::strlen(name);
  // For C:\data\projects\map.txt and max 16, room is 15 and the name \map.txt takes 8, which
  // leaves 4 for the start: C:\d...\map.txt, 15 characters and the NUL.
  if (slash && nameLength + 3 <= room) {
    // As much of the start as fits, "...", then the separator and name.
    const std::size_t head = room - 3 - nameLength;
    std::memcpy(out, path, head);
    std::memcpy(out + head, "...", 3);
    std::memcpy(out + head + 3, name, nameLength + 1);
    return TRUE;
  }
  const char* tail = slash ? slash + 1 : path;
  // No room for a character of the name and the dots: max 3 gives "..", max 1 an empty string.
  if (room <= 3) {
    std::memset(out, '.', room);
    out[room] = '\0';
    return TRUE;
  }
  // The tail has at least room - 3 characters here, or an earlier branch would have returned. For
  // longname.txt and max 9 the result is "longn..."; the copy of 4 brings the NUL.
  std::memcpy(out, tail, room - 3);
  std::memcpy(out + room - 3, "...", 4);
  return TRUE;
}

HWND HtmlHelpA(HWND, const char* file, UINT command, DWORD_PTR) {
  const std::string topic = file ? file : "";
  // Recorded before any check, so calls that show nothing are listed as well.
  pl3::gHelpCalls.push_back({topic, command});
  if (!pl3::HasRealDisplay() || command != HH_DISPLAY_TOPIC) return nullptr;
  // "help.chm::/intro.html" is cut to "help.chm"; without "::" the whole text is the file. The
  // topic part is not passed to the opener.
  const std::size_t cut = topic.find("::");
  const std::string host = pl3::HostPath(topic.substr(0, cut).c_str());
  struct stat st{};
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return pl3::OpenWithDesktop(host) ? GetDesktopWindow() : nullptr;
}

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  LPTOP_LEVEL_EXCEPTION_FILTER previous = pl3::gFilter;
  // Stored before the trap goes in, so a fault caught straight away already finds the filter. If a
  // fault meets a null filter, OnFault treats it as EXCEPTION_CONTINUE_SEARCH.
  pl3::gFilter = filter;
  if (filter) {
    pl3::InstallTrap();
  } else {
    pl3::RemoveTrap();
  }
  return previous;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

BOOL ReadProcessMemory(HANDLE process, LPCVOID address, LPVOID buffer, SIZE_T size, SIZE_T* read) {
  if (read) *read = 0;
  if (process != GetCurrentProcess() || (!buffer && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t copied = 0;
  // During a fault the capture shows the memory as it was when the signal arrived, so it is asked
  // before live memory.
  if (!(pl3::gCaptureActive && pl3::ReadCaptured(at, out, size, copied))) {
    // Opened here too, since a read may come without a filter ever having been set.
    pl3::OpenProbePipe();
    copied = pl3::Probe(at, out, size);
  }
  if (read) *read = copied;
  if (copied == size) return TRUE;
  SetLastError(ERROR_PARTIAL_COPY);
  return FALSE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  const std::string self = pl3::ReadWholeFile("/proc/self/status");
  *status = pl3::MemoryStatusFromText(pl3::ReadWholeFile("/proc/meminfo"), pl3::FieldOf(self, "VmSize"));
}

HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }
void CoUninitialize() {}
