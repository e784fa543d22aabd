#include "win/event_log.h"

#include <windows.h>

#include <atomic>
#include <cwctype>
#include <string>

namespace ravel {

namespace {

std::atomic<EventWriter*> g_writer{nullptr};

WORD eventType(EventLevel level) {
  switch (level) {
    case EventLevel::warning: return EVENTLOG_WARNING_TYPE;
    case EventLevel::error: return EVENTLOG_ERROR_TYPE;
    default: return EVENTLOG_INFORMATION_TYPE;
  }
}

class ApplicationEventLog final : public EventWriter {
 public:
  bool write(EventId id, EventLevel level, std::wstring_view text) override {
    // The source is opened per event: events are few, and a handle held for
    // the whole run would outlive an uninstall of the source.
    HANDLE source = ::RegisterEventSourceW(nullptr, L"Ravelmoss");
    if (!source) return false;
    const std::wstring insertion(text);
    const wchar_t* strings[] = {insertion.c_str()};
    const BOOL written = ::ReportEventW(source, eventType(level), 0, id, nullptr, 1, 0, strings, nullptr);
    ::DeregisterEventSource(source);
    return written != FALSE;
  }
};

}  // namespace

EventWriter& applicationEventLog() {
  static ApplicationEventLog log;
  return log;
}

void installEventWriter(EventWriter* writer) { g_writer.store(writer); }

std::wstring eventSafeText(std::wstring_view text) {
  std::wstring safe;
  safe.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    safe += text[i];
    if (text[i] == L'%' && i + 2 < text.size() && text[i + 1] == L'%' && iswdigit(text[i + 2])) safe += L'\u200B';
  }
  return safe;
}

void logEvent(EventId id, EventLevel level, std::wstring_view text) noexcept {
  EventWriter* writer = g_writer.load();
  if (!writer) return;
  try {
    (void)writer->write(id, level, eventSafeText(text));  // a lost event fails nothing
  } catch (...) {
  }
}

}  // namespace ravel
