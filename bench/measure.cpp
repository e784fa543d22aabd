#include "bench/measure.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace ravel::bench {

namespace {

int64_t ticks() {
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return t.QuadPart;
}

PROCESS_MEMORY_COUNTERS counters() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c);
  return c;
}

uint64_t above(uint64_t peak, uint64_t base) { return peak > base ? peak - base : 0; }

}  // namespace

Stopwatch::Stopwatch() : start_(ticks()) {}

double Stopwatch::seconds() const {
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  return static_cast<double>(ticks() - start_) / static_cast<double>(f.QuadPart);
}

int64_t threadCpuMicroseconds() {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  const auto hundredNs = [](const FILETIME& t) { return (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (hundredNs(kernel) + hundredNs(user)) / 10;
}

MemoryMark memoryNow() {
  PROCESS_MEMORY_COUNTERS c = counters();
  return {c.WorkingSetSize, c.PagefileUsage};
}

void print(const Report& report) {
  const MemoryMark& base = report.base;
  PROCESS_MEMORY_COUNTERS c = counters();
  std::printf("seconds=%.6f files=%lld peak_ws=%llu peak_commit=%llu", report.seconds,
              static_cast<long long>(report.files),
              static_cast<unsigned long long>(above(c.PeakWorkingSetSize, base.workingSet)),
              static_cast<unsigned long long>(above(c.PeakPagefileUsage, base.commit)));
  for (const auto& [key, value] : report.extra) std::printf(" %s=%lld", key.c_str(), static_cast<long long>(value));
  std::printf("\n");
}

}  // namespace ravel::bench
