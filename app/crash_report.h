// The crash report. When the program faults, the platform's trap calls
// CrashExceptionFilter with the exception pointers; an access violation
// keeps a plain-text report of the fault in "crash-<yyyymmdd-hhmmss>.txt"
// of the configuration folder and opens the crash dialog (1205), where the
// user may describe what they did and send the report to the server named
// by "Initialisation\CrashReportServer" ("host" or "host:port"), end the
// program, or hand the fault to the system's own handling.
#pragma once
#include <cstddef>
#include <string>

#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/user.h"
#include "platform/win_types.h"

constexpr int kCrashDialog = 1205;
constexpr int kCrashExplanation = 3470;
constexpr int kCrashDescription = 3471;
constexpr int kCrashShowNormalError = 3472;

// The unhandled-exception filter: for an access violation the crash dialog
// runs without an owner; 0 (the system's handling follows) when it ended
// with 2, else 1 (the process ends). Every other code: 0 with no dialog.
LONG CrashExceptionFilter(EXCEPTION_POINTERS* exceptionPointers);
// The crash dialog: its parameter is the exception pointers. Ends with 1
// after a send the server accepted, 0 for "Don't Send" or closing, 2 for
// "Show Normal Error".
INT_PTR CALLBACK CrashDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the report (with the user's text, when given), keeps it in the
// crash file and posts it to the server: 1 when the server accepted it.
int SendCrashReport(EXCEPTION_POINTERS* exceptionPointers, const char* userText);

// A report request opened on the server ("host" or "host:port", port 80 by
// default): null when the text names no usable server or the session cannot
// be made.
struct CrashReportRequest;
CrashReportRequest* OpenCrashReportRequest(const char* server);
void CloseCrashReportRequest(CrashReportRequest* request);
// Formats the body and posts it in one write: 1 when the reply begins with
// the expected page.
int PostCrashReport(CrashReportRequest* request, const char* format, ...) __attribute__((format(printf, 2, 3)));
// libcurl is loaded when the first request is opened. When it could not be:
// "cannot load library <name>: <reason>", shown in place of the server
// failure; null when it loaded or was not needed yet.
const std::string* CrashReportLibraryFailure();
// The name libcurl is loaded by ("libcurl.so.4"); for tests of a missing
// library, before the first request.
void SetCrashReportLibraryName(const char* name);
// 1 when a reply (read at most 1,023 bytes of it) begins with the 28
// characters "<html><body>OK</body></html>".
int IsCrashReplyAccepted(const char* reply, std::size_t length);

// A processor text of the machine branch's first processor, as a new heap
// string; "Unknown" when the key or value cannot be read.
char* GetProcessorValue(const char* valueName);

// What the report tells of the machine, read when it is built.
struct CrashSystemFacts {
  SYSTEMTIME time;
  OSVERSIONINFOEXA os;
  std::string vendor;
  std::string name;
  std::string identifier;
  MEMORYSTATUS memory;
};
CrashSystemFacts ReadCrashSystemFacts();
// The whole report text, CR LF line ends. The stack and code dumps read the
// process's memory without faulting (ReadProcessMemory).
std::string BuildCrashReport(const CrashSystemFacts& facts, const EXCEPTION_POINTERS* exceptionPointers,
                             const char* userText);
// The crash file's path in the configuration folder for that time.
std::string CrashReportFileName(const SYSTEMTIME& time);
// The path of the crash file this process wrote last, empty before any.
const std::string& KeptCrashReportPath();
