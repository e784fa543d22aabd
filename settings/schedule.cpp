#include "settings/schedule.h"

#include <array>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "win/utf.h"

namespace ravel {

namespace {

constexpr wchar_t kDescriptionPrefix[] = L"Ravelmoss ";

constexpr std::array<std::wstring_view, 7> kWeekdays = {L"sun", L"mon", L"tue", L"wed", L"thu", L"fri", L"sat"};
// Accepted as well, and never written.
constexpr std::array<std::wstring_view, 7> kWeekdayNames = {L"sunday",   L"monday", L"tuesday", L"wednesday",
                                                            L"thursday", L"friday", L"saturday"};
// The Task Scheduler's element names, in the same order.
constexpr std::array<std::wstring_view, 7> kWeekdayElements = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                                                L"Thursday", L"Friday", L"Saturday"};
constexpr std::array<std::wstring_view, 12> kMonthElements = {L"January", L"February", L"March",     L"April",
                                                               L"May",     L"June",     L"July",      L"August",
                                                               L"September", L"October", L"November", L"December"};

// The low-disk warning Windows writes: System log, source srv, event 2013.
constexpr wchar_t kLowDiskQuery[] =
    L"&lt;QueryList&gt;&lt;Query Id=\"0\" Path=\"System\"&gt;&lt;Select Path=\"System\"&gt;"
    L"*[System[Provider[@Name='srv'] and EventID=2013]]&lt;/Select&gt;&lt;/Query&gt;&lt;/QueryList&gt;";

// A whole number of at most `digits` digits, or -1.
int number(std::wstring_view text, size_t digits) {
  if (text.empty() || text.size() > digits) return -1;
  int n = 0;
  for (wchar_t ch : text) {
    if (ch < L'0' || ch > L'9') return -1;
    n = n * 10 + (ch - L'0');
  }
  return n;
}

std::string quoted(std::wstring_view word) { return narrow(word); }

bool parseTime(std::wstring_view time, Schedule& s) {
  const size_t colon = time.find(L':');
  if (colon == std::wstring_view::npos || colon == 0 || time.size() - colon != 3) return false;
  s.Hour = number(time.substr(0, colon), 2);
  s.Minute = number(time.substr(colon + 1), 2);
  return s.Hour >= 0 && s.Hour <= 23 && s.Minute >= 0 && s.Minute <= 59;
}

std::wstring twoDigits(int n) {
  wchar_t text[8];
  std::swprintf(text, 8, L"%02d", n);
  return text;
}

std::vector<std::wstring_view> words(std::wstring_view text) {
  std::vector<std::wstring_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    size_t end = i;
    while (end < text.size() && text[end] != L' ' && text[end] != L'\t') ++end;
    if (end > i) out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// The text of the first element `name` (without attributes) in `xml`, or
// nothing. The Task Scheduler's XML is simple enough for this: no CDATA, no
// nesting of an element inside one of the same name.
std::optional<std::wstring_view> element(std::wstring_view xml, std::wstring_view name) {
  const std::wstring open = L"<" + std::wstring(name);
  size_t at = 0;
  while ((at = xml.find(open, at)) != std::wstring_view::npos) {
    const size_t after = at + open.size();
    if (after < xml.size() && (xml[after] == L'>' || xml[after] == L' ' || xml[after] == L'/')) {
      const size_t tagEnd = xml.find(L'>', after);
      if (tagEnd == std::wstring_view::npos) return std::nullopt;
      if (xml[tagEnd - 1] == L'/') return std::wstring_view();
      const size_t close = xml.find(L"</" + std::wstring(name) + L">", tagEnd);
      if (close == std::wstring_view::npos) return std::nullopt;
      return xml.substr(tagEnd + 1, close - tagEnd - 1);
    }
    at = after;
  }
  return std::nullopt;
}

std::wstring trimmed(std::wstring_view text) {
  size_t b = 0, e = text.size();
  while (b < e && iswspace(text[b])) ++b;
  while (e > b && iswspace(text[e - 1])) --e;
  return std::wstring(text.substr(b, e - b));
}

std::wstring xmlEscaped(std::wstring_view text) {
  std::wstring out;
  for (wchar_t ch : text) {
    switch (ch) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::wstring calendarTrigger(const Schedule& s) {
  std::wstring xml = L"    <CalendarTrigger>\n      <StartBoundary>2000-01-01T" + twoDigits(s.Hour) + L":" +
                     twoDigits(s.Minute) + L":00</StartBoundary>\n      <Enabled>true</Enabled>\n";
  switch (s.Kind) {
    case ScheduleKind::daily:
      xml += L"      <ScheduleByDay>\n        <DaysInterval>1</DaysInterval>\n      </ScheduleByDay>\n";
      break;
    case ScheduleKind::weekly:
      xml += L"      <ScheduleByWeek>\n        <DaysOfWeek>\n          <" + std::wstring(kWeekdayElements[s.Day]) +
             L" />\n        </DaysOfWeek>\n        <WeeksInterval>1</WeeksInterval>\n      </ScheduleByWeek>\n";
      break;
    case ScheduleKind::monthly: {
      xml += L"      <ScheduleByMonth>\n        <DaysOfMonth>\n          <Day>" + std::to_wstring(s.Day) +
             L"</Day>\n        </DaysOfMonth>\n        <Months>\n";
      for (std::wstring_view month : kMonthElements) xml += L"          <" + std::wstring(month) + L" />\n";
      xml += L"        </Months>\n      </ScheduleByMonth>\n";
      break;
    }
    case ScheduleKind::none:
      break;
  }
  return xml + L"    </CalendarTrigger>\n";
}

}  // namespace

std::wstring_view weekdayWord(int day) { return day >= 0 && day < 7 ? kWeekdays[day] : std::wstring_view(); }

ScheduleParse parseSchedule(std::wstring_view kind, std::wstring_view day, std::wstring_view time, bool lowDisk) {
  Schedule s;
  s.LowDisk = lowDisk;
  if (kind == L"off") {
    if (!day.empty() || !time.empty() || lowDisk) return {std::nullopt, "off takes no day, time or --low-disk"};
    return {};
  }
  if (kind == L"daily") {
    s.Kind = ScheduleKind::daily;
    if (!day.empty()) return {std::nullopt, "daily takes no day (got " + quoted(day) + ")"};
  } else if (kind == L"weekly") {
    s.Kind = ScheduleKind::weekly;
    if (day.empty()) return {std::nullopt, "weekly needs a day (mon…sun)"};
    s.Day = -1;
    for (int i = 0; i < 7; ++i)
      if (day == kWeekdays[i] || day == kWeekdayNames[i]) s.Day = i;
    if (s.Day < 0) return {std::nullopt, "bad day " + quoted(day) + " (mon…sun or monday…sunday)"};
  } else if (kind == L"monthly") {
    s.Kind = ScheduleKind::monthly;
    if (day.empty()) return {std::nullopt, "monthly needs a day of the month (1…31)"};
    s.Day = number(day, 2);
    if (s.Day < 1 || s.Day > 31) return {std::nullopt, "bad day of the month " + quoted(day) + " (1…31)"};
  } else {
    return {std::nullopt, "bad schedule " + quoted(kind) + " (daily, weekly, monthly or off)"};
  }
  if (time.empty()) return {std::nullopt, "missing time (HH:MM)"};
  if (!parseTime(time, s)) return {std::nullopt, "bad time " + quoted(time) + " (HH:MM, 00:00 to 23:59)"};
  return {s, {}};
}

ScheduleParse parseScheduleText(std::wstring_view text) {
  std::vector<std::wstring_view> w = words(text);
  bool lowDisk = false;
  if (!w.empty() && w.back() == L"low-disk") {
    lowDisk = true;
    w.pop_back();
  }
  if (w.empty()) return {std::nullopt, "empty schedule"};
  const bool takesDay = w[0] == L"weekly" || w[0] == L"monthly";
  const size_t expected = w[0] == L"off" ? 1 : takesDay ? 3 : 2;
  if (w.size() != expected) return {std::nullopt, "bad schedule " + narrow(text)};
  if (w[0] == L"off") return parseSchedule(w[0], {}, {}, lowDisk);
  return parseSchedule(w[0], takesDay ? w[1] : std::wstring_view(), w.back(), lowDisk);
}

std::wstring scheduleText(const Schedule& s) {
  std::wstring text;
  switch (s.Kind) {
    case ScheduleKind::none: return L"off";
    case ScheduleKind::daily: text = L"daily "; break;
    case ScheduleKind::weekly: text = L"weekly " + std::wstring(weekdayWord(s.Day)) + L" "; break;
    case ScheduleKind::monthly: text = L"monthly " + std::to_wstring(s.Day) + L" "; break;
  }
  text += twoDigits(s.Hour) + L":" + twoDigits(s.Minute);
  if (s.LowDisk) text += L" low-disk";
  return text;
}

std::wstring taskXml(const Schedule& s, std::wstring_view command, std::wstring_view arguments, TaskRunLevel runLevel) {
  std::wstring xml =
      L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
      L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
      L"  <RegistrationInfo>\n    <Author>Ravelmoss</Author>\n    <Description>" +
      std::wstring(kDescriptionPrefix) + scheduleText(s) + L"</Description>\n  </RegistrationInfo>\n  <Triggers>\n";
  xml += calendarTrigger(s);
  if (s.LowDisk)
    xml += L"    <EventTrigger>\n      <Enabled>true</Enabled>\n      <Subscription>" + std::wstring(kLowDiskQuery) +
           L"</Subscription>\n    </EventTrigger>\n";
  xml +=
      L"  </Triggers>\n"
      L"  <Principals>\n    <Principal id=\"Author\">\n      <LogonType>InteractiveToken</LogonType>\n"
      L"      <RunLevel>" +
      std::wstring(runLevel == TaskRunLevel::highest ? L"HighestAvailable" : L"LeastPrivilege") +
      L"</RunLevel>\n    </Principal>\n  </Principals>\n"
      L"  <Settings>\n"
      L"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
      L"    <DisallowStartIfOnBatteries>true</DisallowStartIfOnBatteries>\n"
      L"    <StopIfGoingOnBatteries>true</StopIfGoingOnBatteries>\n"
      L"    <StartWhenAvailable>true</StartWhenAvailable>\n"
      L"    <ExecutionTimeLimit>PT2H</ExecutionTimeLimit>\n"
      L"    <Enabled>true</Enabled>\n"
      L"  </Settings>\n"
      L"  <Actions Context=\"Author\">\n    <Exec>\n      <Command>" +
      xmlEscaped(command) + L"</Command>\n      <Arguments>" + xmlEscaped(arguments) +
      L"</Arguments>\n    </Exec>\n  </Actions>\n</Task>\n";
  return xml;
}

namespace {

// The schedule this program wrote into the task's description ("Ravelmoss
// weekly sun 03:00"). A Task Scheduler that keeps no triggers it cannot
// model (Wine's keeps none) still keeps the description.
std::optional<Schedule> scheduleFromDescription(std::wstring_view xml) {
  const auto description = element(xml, L"Description");
  if (!description) return std::nullopt;
  const std::wstring text = trimmed(*description);
  if (!text.starts_with(kDescriptionPrefix)) return std::nullopt;
  ScheduleParse parsed = parseScheduleText(std::wstring_view(text).substr(std::size(kDescriptionPrefix) - 1));
  return parsed.schedule;
}

std::optional<Schedule> scheduleFromTriggers(std::wstring_view xml) {
  const auto calendar = element(xml, L"CalendarTrigger");
  if (!calendar) return std::nullopt;
  Schedule s;
  const auto start = element(*calendar, L"StartBoundary");
  if (!start) return std::nullopt;
  const std::wstring boundary = trimmed(*start);
  const size_t t = boundary.find(L'T');
  if (t == std::wstring::npos || !parseTime(std::wstring_view(boundary).substr(t + 1, 5), s)) return std::nullopt;
  if (auto week = element(*calendar, L"ScheduleByWeek")) {
    s.Kind = ScheduleKind::weekly;
    s.Day = -1;
    for (int i = 0; i < 7; ++i)
      if (element(*week, kWeekdayElements[i])) s.Day = i;
    if (s.Day < 0) return std::nullopt;
  } else if (auto month = element(*calendar, L"ScheduleByMonth")) {
    s.Kind = ScheduleKind::monthly;
    const auto day = element(*month, L"Day");
    s.Day = day ? number(trimmed(*day), 2) : -1;
    if (s.Day < 1 || s.Day > 31) return std::nullopt;
  } else if (element(*calendar, L"ScheduleByDay")) {
    s.Kind = ScheduleKind::daily;
  } else {
    return std::nullopt;
  }
  if (auto event = element(xml, L"EventTrigger")) s.LowDisk = event->find(L"2013") != std::wstring_view::npos;
  return s;
}

}  // namespace

std::optional<Schedule> scheduleFromTaskXml(std::wstring_view xml) {
  // The triggers are what runs; the description only where they are lost.
  if (auto fromTriggers = scheduleFromTriggers(xml)) return fromTriggers;
  return scheduleFromDescription(xml);
}

}  // namespace ravel
