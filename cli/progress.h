#pragma once
// Progress of long work on the console: one line that the work rewrites as
// it goes ("\r", the new text, spaces over what is left of the old), ended
// by a line break when that part of the work is done. The lines go to a
// sink: the console's error stream while a person watches it, nowhere for a
// pipe, a file or --json, so scripts see nothing extra.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ravel::cli {

class ProgressLine {
 public:
  using Sink = std::function<void(std::string_view)>;
  using Clock = std::function<uint64_t()>;  // milliseconds

  // An empty sink shows nothing.
  explicit ProgressLine(Sink sink, Clock clock = {});
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return static_cast<bool>(sink_); }
  // Rewrites the line; a rewrite within 100 ms of the last one is left out,
  // so a fast loop does not spend its time on the console.
  void update(std::string_view text);
  // Writes the final text and ends the line.
  void finish(std::string_view text);

 private:
  void draw(std::string_view text);

  Sink sink_;
  Clock clock_;
  size_t width_ = 0;  // characters on the line now
  uint64_t lastDraw_ = 0;
  bool drawn_ = false;  // the line has been drawn at least once
};

// Where progress goes: stderr when it is a console and the output is not
// JSON, else nowhere.
ProgressLine::Sink progressSink(bool json);

// Runs `work` on a thread of its own while this thread calls `tick` every
// 100 ms, and once more at the end. An exception from `work` comes out here.
void runTicking(const std::function<void()>& work, const std::function<void()>& tick);

}  // namespace ravel::cli
