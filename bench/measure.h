#pragma once
// What one benchmark run reports: elapsed time, files handled, the memory
// the work added, and any figure-specific numbers, printed as one line of
// key=value pairs for scripts/bench to collect.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ravel::bench {

class Stopwatch {
 public:
  Stopwatch();
  double seconds() const;

 private:
  int64_t start_;
};

// The CPU time the calling thread has used so far (kernel and user), in
// microseconds, at the system's tick. On a machine others load, the clock
// counts their time too; this counts only the thread's own.
int64_t threadCpuMicroseconds();

// The process's memory now, to subtract from the peaks at the end.
struct MemoryMark {
  uint64_t workingSet = 0;
  uint64_t commit = 0;
};
MemoryMark memoryNow();

// The manifest saves made so far in this process and the bytes they wrote.
struct SaveCount {
  int64_t saves = 0;
  int64_t bytes = 0;         // written by manifest saves
  int64_t journalBytes = 0;  // written to the batch journal
};
SaveCount manifestSaves();

struct Report {
  double seconds = 0;
  int64_t files = 0;
  MemoryMark base;  // the memory before the measured work began
  std::vector<std::pair<std::string, int64_t>> extra;
};

// Started just before the measured work: its clock and the memory to
// subtract from the peaks.
class Measurement {
 public:
  Measurement() : base_(memoryNow()) {}
  Report report(int64_t files) const { return Report{watch_.seconds(), files, base_, {}}; }

 private:
  MemoryMark base_;
  Stopwatch watch_;
};

// Prints the report with the peak working set and peak commit above its base.
void print(const Report& report);

}  // namespace ravel::bench
