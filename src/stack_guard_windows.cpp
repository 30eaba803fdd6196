#include <windows.h>

#include <cstdint>

// The stack protector's guard and its report, in place of gcc's libssp,
// whose seed loads a cryptographic provider (and the DLLs under it) at
// every start. The guard is seeded as the system's own compiler runtime
// seeds its stack cookie: from the time, the process and thread ids, the
// tick count and the performance counter, and here the stack's address,
// which the system randomizes. This file is built without the protector:
// the seed changes the guard under its own frame.

// What this file asks of the compiler: a table entry kept in a section of
// its own, though nothing refers to it, and a stop that never returns.
#if defined(__GNUC__)
#define RECECHO_TLS_CALLBACK __attribute__((section(".CRT$XLB"), used))
#define RECECHO_TRAP() __builtin_trap()
#else
#error "the stack protector's guard is gcc's"
#endif

extern "C" {

// The names are the ones gcc's checks use.
// NOLINTBEGIN(bugprone-reserved-identifier)

// Not 0, so that a frame checked against the guard before the seed and
// after it fails, rather than passing on a guard no seed ever set.
std::uintptr_t __stack_chk_guard = 0xBB40E64E;

[[noreturn]] void __stack_chk_fail() {
  static const char message[] = "rececho: *** stack smashing detected ***\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, sizeof message - 1,
            &written, nullptr);
  // Ended at once, as the system's runtime ends a program whose cookie was
  // overwritten: no exit handler runs on a stack that is not to be trusted.
  TerminateProcess(GetCurrentProcess(), 0xC0000409);  // stack buffer overrun
  RECECHO_TRAP();
}

// NOLINTEND(bugprone-reserved-identifier)

}  // extern "C"

namespace {

// Called by the loader when the process starts, before the entry point,
// as the first code of the image to run: the first callback of its
// thread-local storage directory.
void NTAPI seed_guard(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_PROCESS_ATTACH) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  std::uintptr_t g = now.dwHighDateTime ^ now.dwLowDateTime;
  g ^= GetCurrentProcessId() ^ GetCurrentThreadId() ^ GetTickCount();
  g ^= count.LowPart ^ static_cast<DWORD>(count.HighPart);
  g ^= reinterpret_cast<std::uintptr_t>(&g);
  // Never the value it starts with, and never 0.
  if (g == __stack_chk_guard || g == 0) g = __stack_chk_guard + 1;
  __stack_chk_guard = g;
}

}  // namespace

// The C runtime's thread-local storage support lists the callbacks from
// .CRT$XLA to .CRT$XLZ, in the order of the section names; its own is
// .CRT$XLC.
extern "C" RECECHO_TLS_CALLBACK const PIMAGE_TLS_CALLBACK rececho_seed_guard =
    seed_guard;
