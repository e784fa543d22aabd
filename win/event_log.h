#pragma once
// The Application event log, where administrators (and whatever collects
// their logs) see what the program did on each machine. Source
// "Ravelmoss"; the texts come from the message table compiled into
// ravelmoss-cli.exe, each message being its one insertion string.
//
// Writing an event is a courtesy, never part of the operation: a failure
// to write is swallowed here, so no caller can fail because of it.
#include <string>
#include <string_view>

namespace ravel {

enum EventId : unsigned {
  eventClean = 1000,
  eventRestore = 1001,
  eventPurge = 1002,
  eventScheduledClean = 1003,
  eventPolicyIgnored = 1100,
  eventFailure = 1200,
};

enum class EventLevel { information, warning, error };

class EventWriter {
 public:
  virtual ~EventWriter() = default;
  // True when the event was written.
  virtual bool write(EventId id, EventLevel level, std::wstring_view text) = 0;
};

// The writer to the real Application log.
EventWriter& applicationEventLog();
// Routes logEvent to `writer` (null: events go nowhere). Tests put their
// own writer here; start-up puts the Application log.
void installEventWriter(EventWriter* writer);
// The text with every "%%" that a digit follows broken by a zero-width
// space after its first '%': the whole text is the event's insertion
// string, and the Event Viewer would show "%%n" inside one as the text of
// message n. File and rule names come from anyone who can write a folder.
std::wstring eventSafeText(std::wstring_view text);
// Writes eventSafeText(text) through the installed writer; never fails,
// never throws.
void logEvent(EventId id, EventLevel level, std::wstring_view text) noexcept;

}  // namespace ravel
