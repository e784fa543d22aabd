#include "cli/progress.h"

#include <windows.h>

#include <chrono>
#include <future>

#include "cli/console.h"

namespace ravel::cli {

namespace {

constexpr uint64_t kRedrawMs = 100;

}  // namespace

ProgressLine::ProgressLine(Sink sink, Clock clock) : sink_(std::move(sink)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return static_cast<uint64_t>(::GetTickCount64()); };
}

void ProgressLine::update(std::string_view text) {
  if (!sink_) return;
  const uint64_t now = clock_();
  if (drawn_ && now - lastDraw_ < kRedrawMs) return;
  lastDraw_ = now;
  draw(text);
}

void ProgressLine::finish(std::string_view text) {
  if (!sink_) return;
  draw(text);
  sink_("\n");
  width_ = 0;
  drawn_ = false;
}

void ProgressLine::draw(std::string_view text) {
  std::string line = "\r";
  line += text;
  const size_t width = characters(text);
  if (width < width_) line.append(width_ - width, ' ');
  width_ = width;
  drawn_ = true;
  sink_(line);
}

ProgressLine::Sink progressSink(bool json) {
  if (json || !stderrIsConsole()) return {};
  return [](std::string_view text) { err(text); };
}

void runTicking(const std::function<void()>& work, const std::function<void()>& tick) {
  std::future<void> done = std::async(std::launch::async, work);
  while (done.wait_for(std::chrono::milliseconds(kRedrawMs)) != std::future_status::ready) tick();
  tick();
  done.get();
}

}  // namespace ravel::cli
