// The fault trap behind SetUnhandledExceptionFilter (death tests: each
// fault happens in a child), the reads that never fault, the memory status
// and the processor texts of /proc.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/kernel_base.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace {

// Maps a page only to learn an address that is free, then gives it back, so a write there faults
// as long as nothing else is mapped in its place first. Callers therefore use the address at once.
volatile std::uint8_t* UnmappedAddress() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  munmap(page, 4096);
  return static_cast<volatile std::uint8_t*>(page);
}

// movb $0x2a, (%rax) through an unmapped address: c6 00 2a.
void FaultAt(volatile std::uint8_t* address) { asm volatile("movb $0x2a, (%%rax)" : : "a"(address) : "memory"); }

// The address the test is about to write to. A filter gets no argument of its own, so
// CheckingFilter reads the expected address here; it must be set before FaultAt runs.
volatile std::uint8_t* gTarget = nullptr;

// Checks what the trap hands over, then asks for the end with exit code 1
// (or the system's handling when a check fails, so the test sees it).
LONG CheckingFilter(EXCEPTION_POINTERS* p) {
  const EXCEPTION_RECORD& r = *p->ExceptionRecord;
  const CONTEXT& c = *p->ContextRecord;
  if (r.ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
  // The exception address is that of the faulting instruction, so it must equal Rip. The address
  // of the data comes separately, in ExceptionInformation[1].
  if (reinterpret_cast<std::uintptr_t>(r.ExceptionAddress) != c.Rip) return EXCEPTION_CONTINUE_SEARCH;
  // An access violation carries two parameters: the kind of access, where 1 means a write, and the
  // address that was touched.
  if (r.NumberParameters != 2 || r.ExceptionInformation[0] != 1) return EXCEPTION_CONTINUE_SEARCH;
  if (r.ExceptionInformation[1] != reinterpret_cast<std::uintptr_t>(gTarget)) return EXCEPTION_CONTINUE_SEARCH;
  // FaultAt's "a" constraint puts the target in rax, so a correct register there shows that the
  // context was taken at the fault and not later inside the handler.
  if (c.Rax != reinterpret_cast<std::uintptr_t>(gTarget)) return EXCEPTION_CONTINUE_SEARCH;
  // Rip must still point at the start of the instruction that faulted, so the three bytes read
  // there have to be the movb of FaultAt.
  std::uint8_t code[3] = {};
  if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(c.Rip), code, 3, nullptr))
    return EXCEPTION_CONTINUE_SEARCH;
  if (code[0] != 0xc6 || code[1] != 0x00 || code[2] != 0x2a) return EXCEPTION_CONTINUE_SEARCH;
  // The value on the stack doesn't matter; the read only proves that Rsp points into readable
  // memory.
  std::uint64_t word = 0;
  if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(c.Rsp), &word, 8, nullptr))
    return EXCEPTION_CONTINUE_SEARCH;
  return EXCEPTION_EXECUTE_HANDLER;
}

LONG ContinueSearch(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

// Faults again while the first fault is being handled. If the trap let the filter go on, the child
// would exit with code 1, which the test tells apart from death by SIGSEGV.
LONG FaultingFilter(EXCEPTION_POINTERS*) {
  FaultAt(UnmappedAddress());
  return EXCEPTION_EXECUTE_HANDLER;  // never reached: the second fault ends the process
}

TEST(FaultTrapDeathTest, AFaultReachesTheFilterWithItsStateAndEndsWithCodeOne) {
  // Exit code 1 stands for every check in CheckingFilter: one that fails returns
  // EXCEPTION_CONTINUE_SEARCH, and the child then dies by SIGSEGV instead.
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&CheckingFilter);
        gTarget = UnmappedAddress();
        FaultAt(gTarget);
      },
      testing::ExitedWithCode(1), "");
}

TEST(FaultTrapDeathTest, ContinueSearchGivesTheFaultToTheSystem) {
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&ContinueSearch);
        FaultAt(UnmappedAddress());
      },
      testing::KilledBySignal(SIGSEGV), "");
}

TEST(FaultTrapDeathTest, ASecondFaultInsideTheFilterEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&FaultingFilter);
        FaultAt(UnmappedAddress());
      },
      testing::KilledBySignal(SIGSEGV), "");
}

TEST(FaultTrapDeathTest, ABusErrorIsTrappedToo) {
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* p) -> LONG {
          // 1 is EXCEPTION_EXECUTE_HANDLER and 0 is EXCEPTION_CONTINUE_SEARCH. The signal is
          // raised by hand, so there is no faulting instruction or address to check, only the
          // code.
          return p->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION ? 1 : 0;
        });
        raise(SIGBUS);
      },
      testing::ExitedWithCode(1), "");
}

// Runs in the test process itself and not in a child, so the handler found at the start has to be
// back at the end. Handlers are compared by address.
TEST(FaultTrap, ANullFilterGivesTheSignalsBack) {
  struct sigaction before{};
  sigaction(SIGSEGV, nullptr, &before);
  SetUnhandledExceptionFilter(&ContinueSearch);
  struct sigaction during{};
  sigaction(SIGSEGV, nullptr, &during);
  EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
  // Setting a filter returns the one it replaces, so removing it with null hands back
  // ContinueSearch.
  EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), &ContinueSearch);
  struct sigaction after{};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
}

TEST(ReadProcessMemory, StopsAtTheFirstUnreadableByteWithoutFaulting) {
  auto* pages =
      static_cast<std::uint8_t*>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  for (int i = 0; i < 4096; ++i) pages[i] = static_cast<std::uint8_t>(i);
  // The second page becomes unreadable, which puts the border at offset 4096. The first page was
  // filled before this with the low byte of each offset, so bytes copied from a wrong place show
  // up.
  mprotect(pages + 4096, 4096, PROT_NONE);
  struct Row {
    std::size_t offset, size;
    BOOL ok;
    std::size_t read;
  };
  // The third row crosses the border: from 4000 only 4096 - 4000 = 96 of the 200 bytes can be
  // read, so the call fails but still reports 96. The fourth starts on the border and gets 0; the
  // last asks for nothing and succeeds.
  for (const Row row : {Row{0, 4096, TRUE, 4096}, Row{4000, 96, TRUE, 96}, Row{4000, 200, FALSE, 96},
                        Row{4096, 1, FALSE, 0}, Row{100, 0, TRUE, 0}}) {
    std::uint8_t buffer[4096] = {};
    // No row expects 99, so a call that leaves the count unwritten is caught, also where 0 bytes
    // are read.
    SIZE_T read = 99;
    SetLastError(0);
    EXPECT_EQ(ReadProcessMemory(GetCurrentProcess(), pages + row.offset, buffer, row.size, &read), row.ok)
        << row.offset << "+" << row.size;
    EXPECT_EQ(read, row.read);
    // Compares just the bytes reported as read; going further would make the test itself touch the
    // unreadable page.
    EXPECT_EQ(std::memcmp(buffer, pages + row.offset, row.read), 0);
    if (!row.ok) {
      EXPECT_EQ(GetLastError(), ERROR_PARTIAL_COPY);
    }
  }
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), nullptr, pages, 1, nullptr));
  munmap(pages, 8192);
}

TEST(GlobalMemoryStatus, FromProcTextsInBytes) {
  const std::string meminfo =
      "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\n"
      "Buffers:          100 kB\nSwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n";
  // The second argument is the address space already in use, in kB: 1000 takes 1000 * 1024 bytes
  // off the available virtual size.
  const MEMORYSTATUS m = pl3::MemoryStatusFromText(meminfo, 1000);
  EXPECT_EQ(m.dwLength, sizeof(MEMORYSTATUS));
  EXPECT_EQ(m.dwTotalPhys, 16000000ull * 1024);
  // Available memory comes from MemAvailable, not from the smaller MemFree.
  EXPECT_EQ(m.dwAvailPhys, 4000000ull * 1024);
  // The page file figures are memory and swap together: 16000000 + 2000000 kB in total, 4000000 +
  // 1500000 kB available.
  EXPECT_EQ(m.dwTotalPageFile, 18000000ull * 1024);
  EXPECT_EQ(m.dwAvailPageFile, 5500000ull * 1024);
  EXPECT_EQ(m.dwTotalVirtual, 1ull << 47);
  EXPECT_EQ(m.dwAvailVirtual, (1ull << 47) - 1000 * 1024);
  // The load is the share of memory in use, in percent: (16000000 - 4000000) / 16000000 = 75.
  EXPECT_EQ(m.dwMemoryLoad, 75u);
  // Missing fields read as 0, never as garbage.
  const MEMORYSTATUS empty = pl3::MemoryStatusFromText("", 0);
  EXPECT_EQ(empty.dwTotalPhys, 0u);
  // With a total of 0 the load must come out as 0 and not from a division by zero.
  EXPECT_EQ(empty.dwMemoryLoad, 0u);
  // The live figures differ by machine and moment, so only their relations are checked.
  MEMORYSTATUS live{};
  GlobalMemoryStatus(&live);
  EXPECT_GT(live.dwTotalPhys, 0u);
  EXPECT_LE(live.dwAvailPhys, live.dwTotalPhys);
  EXPECT_LT(live.dwAvailVirtual, live.dwTotalVirtual);
}

TEST(ProcessorDescription, FirstProcessorOfCpuInfo) {
  // The second block holds other values for the same keys, so reading past the first processor
  // would change the result. "model" is also the start of "model name", so keys have to match
  // whole.
  const std::string intel =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
      "model name\t: Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz\nstepping\t: 7\n\n"
      "processor\t: 1\nvendor_id\t: Other\nmodel name\t: Second\n";
  const pl3::ProcessorDescription a = pl3::ReadProcessorDescription(intel);
  EXPECT_EQ(a.vendor, "GenuineIntel");
  EXPECT_EQ(a.name, "Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz");
  EXPECT_EQ(a.identifier, "Intel64 Family 6 Model 85 Stepping 7");
  const pl3::ProcessorDescription amd = pl3::ReadProcessorDescription(
      "vendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 49\nmodel name\t: AMD EPYC\nstepping\t: 0\n");
  // The vendor chooses the first word: GenuineIntel gives Intel64, AuthenticAMD gives AMD64.
  EXPECT_EQ(amd.identifier, "AMD64 Family 23 Model 49 Stepping 0");
  // A host that tells no family has no identifier; nothing at all, no texts.
  EXPECT_EQ(pl3::ReadProcessorDescription("vendor_id\t: GenuineIntel\nmodel name\t: X\n").identifier, "");
  const pl3::ProcessorDescription none = pl3::ReadProcessorDescription("");
  EXPECT_EQ(none.vendor + none.name + none.identifier, "");
}

TEST(ProcessorDescription, SeedsTheMachineBranchWhereItHasNoProcessorKey) {
  const pl3::ProcessorDescription host = pl3::ReadProcessorDescription(pl3::ReadCpuInfo());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                         &key),
            ERROR_SUCCESS);
  char text[512] = {};
  DWORD size = sizeof text;
  DWORD type = 0;
  // The key has to open even on a host without a vendor text; in that case only the value is
  // absent.
  const LSTATUS vendor = RegQueryValueEx(key, "VendorIdentifier", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (host.vendor.empty()) {
    EXPECT_EQ(vendor, static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  } else {
    ASSERT_EQ(vendor, ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(text), host.vendor);
  }
}

}  // namespace
