// Small system services the program's start-up calls: the version query,
// path compaction for menus, the help viewer, the unhandled-exception
// filter, and COM's start and end (nothing here uses COM: both are no-ops).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// ---- Version -----------------------------------------------------------------------------
// The extended version record (156 bytes). This platform answers a fixed
// record: version 6.1 build 7601, platform 2, no service pack text, a
// workstation.
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "the extended version record is 156 bytes");
using OSVERSIONINFOEX = OSVERSIONINFOEXA;
// FALSE (ERROR_INVALID_PARAMETER) unless the size field is 148 or 156; the
// shorter record leaves the extended fields alone.
BOOL GetVersionExA(OSVERSIONINFOEXA* info);
#define GetVersionEx GetVersionExA

// ---- Path compaction ---------------------------------------------------------------------
// Fits a path into `max` characters (NUL included): the file name after the
// last "\" or "/" is kept whole where it fits, the folders before it are cut and
// replaced by "..."; a name longer than the room keeps its start and ends in
// "...". FALSE when `max` is 0 or an argument is null.
BOOL PathCompactPathExA(char* out, const char* path, UINT max, DWORD flags);
#define PathCompactPathEx PathCompactPathExA

// ---- HTML Help ------------------------------------------------------------------------------
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
// Shows a topic "file.chm::/topic.html". With a display, an existing file is
// handed to the desktop's opener and a non-null handle returned; a missing
// file, or the headless backend, gives null. Every call is recorded.
HWND HtmlHelpA(HWND caller, const char* file, UINT command, DWORD_PTR data);
#define HtmlHelp HtmlHelpA

// ---- Unhandled exceptions ------------------------------------------------------------------
// A fault (SIGSEGV or SIGBUS) becomes an access violation: the record's
// address is the faulting instruction, its two parameters say whether the
// access was a write (1) or a read (0) and which address it touched.
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  void* ExceptionAddress;
  DWORD NumberParameters;
  ULONGLONG ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
// The integer registers of the faulting thread (the host is x86-64).
struct CONTEXT {
  ULONGLONG Rax, Rbx, Rcx, Rdx, Rsi, Rdi, Rbp, Rsp, Rip;
  ULONGLONG R8, R9, R10, R11, R12, R13, R14, R15;
  ULONGLONG EFlags;
};
struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  CONTEXT* ContextRecord;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* exceptionPointers);
// Keeps the filter and returns the previous one. A filter traps the faults
// of the process: SIGSEGV and SIGBUS are handled on an alternate stack, the
// faulting state (registers, the stack words above the stack pointer and
// the code bytes around the instruction pointer) is captured there into
// memory set aside beforehand, and the filter runs with the exception
// pointers. EXCEPTION_CONTINUE_SEARCH gives the fault back to the system
// (the default action: the process dies by the signal, with a core dump
// where enabled); any other result ends the process with exit code 1. A
// second fault while the filter runs ends the process at once. A null
// filter gives the signals back to what handled them before.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// ---- Memory of the own process -----------------------------------------------------------
// The pseudo handle of the own process.
HANDLE GetCurrentProcess();
// Copies `size` bytes from `address` of the own process without ever
// faulting. While a trapped fault is handled, the captured stack words and
// code bytes answer for their ranges. FALSE (ERROR_PARTIAL_COPY) when a
// byte cannot be read; *read counts the bytes copied before it.
BOOL ReadProcessMemory(HANDLE process, LPCVOID address, LPVOID buffer, SIZE_T size, SIZE_T* read);

// ---- Memory status ------------------------------------------------------------------------
// From /proc/meminfo: physical memory is MemTotal and MemAvailable, the page
// file the commit room (memory and swap: MemTotal + SwapTotal, MemAvailable
// + SwapFree), virtual memory the user address space and what of it the
// process has not mapped (VmSize of /proc/self/status). Values in bytes.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;
void GlobalMemoryStatus(LPMEMORYSTATUS status);

// ---- COM ------------------------------------------------------------------------------------
HRESULT CoInitializeEx(void* reserved, DWORD model);
void CoUninitialize();

namespace pl3 {

struct HtmlHelpCall {
  std::string file;
  UINT command;
};
std::vector<HtmlHelpCall>& HtmlHelpRecords();
// The filter SetUnhandledExceptionFilter keeps, or null.
LPTOP_LEVEL_EXCEPTION_FILTER UnhandledExceptionFilter();

// What the crash capture keeps beside the registers.
constexpr std::size_t kCapturedStackWords = 81;
constexpr std::size_t kCapturedCodeBefore = 30;
constexpr std::size_t kCapturedCodeBytes = 60;  // 30 before the instruction pointer, it and 29 after

// The memory status of a /proc/meminfo text, with the process's mapped size
// in kB (VmSize); fields missing from the text count as 0.
MEMORYSTATUS MemoryStatusFromText(const std::string& meminfo, ULONGLONG mappedKb);

// The processor texts the registry's machine branch describes: vendor
// ("GenuineIntel"), name ("Intel(R) Xeon(R) ...") and identifier ("Intel64
// Family 6 Model 85 Stepping 7"), from the first processor of a
// /proc/cpuinfo text; a text the host does not tell is empty.
struct ProcessorDescription {
  std::string vendor;
  std::string name;
  std::string identifier;
};
ProcessorDescription ReadProcessorDescription(const std::string& cpuinfo);
// The host's /proc/cpuinfo, empty when it cannot be read.
std::string ReadCpuInfo();

}  // namespace pl3
