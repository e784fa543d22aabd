#include "ui/dialogs/schedule_dialog.h"

#include <commctrl.h>

#include <array>

#include "common/fmt_size.h"
#include "desktop/placement.h"
#include "engine/err_text.h"
#include "settings/process_policy.h"
#include "settings/schedule_task.h"
#include "settings/scheduled_reports.h"
#include "ui/controls/fonts.h"
#include "ui/controls/message_box.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/state/app_state.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

enum : UINT { kNoneId = 200, kDailyId, kWeeklyId, kMonthlyId, kWeekdayId, kMonthDayId, kTimeId, kLowDiskId };

constexpr std::array<UINT, 4> kChoiceIds = {kNoneId, kDailyId, kWeeklyId, kMonthlyId};

// The weekday list runs Monday to Sunday, as a Chinese calendar does.
int weekdayFromRow(int row) { return (row + 1) % 7; }
int rowFromWeekday(int day) { return (day + 6) % 7; }

class ScheduleDialog : public ModalDialog {
 public:
  ScheduleDialog(AppState& state, const ScheduleState& now, bool byPolicy, std::wstring runText)
      : state_(state), now_(now), byPolicy_(byPolicy), runText_(std::move(runText)) {}

 private:
  std::unique_ptr<Box> build() override {
    INITCOMMONCONTROLSEX dates{sizeof dates, ICC_DATE_CLASSES};
    ::InitCommonControlsEx(&dates);
    auto fits = [](HWND label) { return [label](unsigned) { return labelTextSize(label); }; };
    const std::array<const wchar_t*, 4> choiceTexts = {kScheduleNoneText, kScheduleDailyText, kScheduleWeeklyText,
                                                       kScheduleMonthlyText};
    std::array<HWND, 4> choices{};
    for (size_t i = 0; i < choices.size(); ++i)
      choices[i] = addControl(WC_BUTTONW, choiceTexts[i], WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                              kChoiceIds[i]);
    weekday_ = addControl(WC_COMBOBOXW, L"", WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST | WS_VSCROLL, kWeekdayId);
    monthDay_ = addControl(WC_COMBOBOXW, L"", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, kMonthDayId);
    HWND timeLabel = addLabel(kScheduleTimeText);
    time_ = addControl(DATETIMEPICK_CLASSW, L"", WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN, kTimeId);
    lowDisk_ = addControl(WC_BUTTONW, kScheduleLowDiskText, WS_TABSTOP | BS_AUTOCHECKBOX, kLowDiskId);
    HWND runLabel = addLabel(runText_.c_str());
    HWND policyLabel = byPolicy_ ? addLabel(kScheduleByPolicyText) : nullptr;
    HWND ok = addControl(WC_BUTTONW, kOkButton, WS_TABSTOP | BS_PUSHBUTTON, IDOK);
    HWND cancel = addControl(WC_BUTTONW, kCancelButton, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    for (HWND h : choices)
      if (!h) return nullptr;
    if (!weekday_ || !monthDay_ || !timeLabel || !time_ || !lowDisk_ || !runLabel || !ok || !cancel ||
        (byPolicy_ && !policyLabel))
      return nullptr;
    ::SetWindowTextW(dialog(), kScheduleTitle);

    for (int row = 0; row < 7; ++row)
      ::SendMessageW(weekday_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(weekdayText(weekdayFromRow(row)).c_str()));
    for (int day = 1; day <= 31; ++day)
      ::SendMessageW(monthDay_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(monthDayText(day).c_str()));
    // The lists open to this many rows, whatever height the layout gives the box.
    ::SendMessageW(weekday_, CB_SETMINVISIBLE, 7, 0);
    ::SendMessageW(monthDay_, CB_SETMINVISIBLE, 10, 0);
    ::SendMessageW(time_, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"HH:mm"));
    show(now_.schedule.value_or(Schedule{ScheduleKind::none, 0, 3, 0, false}));

    const int rowHeight = 26;
    auto comboHint = [](unsigned) { return SIZE{0, 0}; };
    auto layout = std::make_unique<Box>(Box::vertical, Margins{12, 12, 12, 12}, 6);
    if (policyLabel) layout->add(policyLabel, fits(policyLabel));
    layout->add(choices[0], fits(choices[0]), {.minHeight = 22});
    layout->add(choices[1], fits(choices[1]), {.minHeight = 22});
    auto weekly = std::make_unique<Box>(Box::horizontal, Margins{}, 8);
    weekly->add(choices[2], fits(choices[2]), {.minWidth = 70, .minHeight = 22});
    weekly->add(weekday_, comboHint, {.minWidth = 110, .minHeight = 24, .maxWidth = 110, .maxHeight = 24});
    weekly->addSpacer();
    layout->add(std::move(weekly), {.minHeight = rowHeight, .maxHeight = rowHeight});
    auto monthly = std::make_unique<Box>(Box::horizontal, Margins{}, 8);
    monthly->add(choices[3], fits(choices[3]), {.minWidth = 70, .minHeight = 22});
    monthly->add(monthDay_, comboHint, {.minWidth = 110, .minHeight = 24, .maxWidth = 110, .maxHeight = 24});
    monthly->addSpacer();
    layout->add(std::move(monthly), {.minHeight = rowHeight, .maxHeight = rowHeight});
    auto time = std::make_unique<Box>(Box::horizontal, Margins{}, 8);
    time->add(timeLabel, fits(timeLabel), {.minWidth = 70});
    time->add(time_, nullptr, {.minWidth = 110, .minHeight = 24, .maxWidth = 110});
    time->addSpacer();
    layout->add(std::move(time), {.minHeight = rowHeight, .maxHeight = rowHeight});
    layout->add(lowDisk_, fits(lowDisk_), {.minHeight = 22});
    layout->add(runLabel, fits(runLabel));
    layout->addSpacer();
    auto buttons = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
    buttons->addSpacer();
    buttons->add(ok, nullptr, {.minWidth = 90, .minHeight = 32});
    buttons->add(cancel, nullptr, {.minWidth = 90, .minHeight = 32});
    layout->add(std::move(buttons));
    if (byPolicy_) {
      for (HWND h : {choices[0], choices[1], choices[2], choices[3], weekday_, monthDay_, time_, lowDisk_, ok})
        ::EnableWindow(h, FALSE);
    }
    return layout;
  }

  SIZE minimumSize() const override { return {340, byPolicy_ ? 360 : 330}; }
  void place(HWND owner) override { centerDialog(dialog(), owner, 380, byPolicy_ ? 380 : 350); }
  void opened() override { ::SetFocus(::GetDlgItem(dialog(), byPolicy_ ? IDCANCEL : IDOK)); }

  bool command(UINT id, UINT code) override {
    if (id >= kNoneId && id <= kMonthlyId && code == BN_CLICKED) {
      followChoice();
      return true;
    }
    if (id != IDOK || byPolicy_) return false;
    const Schedule chosen = chosenSchedule();
    if (auto error = applySchedule(windowsTaskService(), chosen)) {
      showMessage(static_cast<TestSeams&>(state_), dialog(), scheduleFailedText(errorText(*error)), kScheduleTitle, MB_OK | MB_ICONERROR);
      return true;
    }
    ::EndDialog(dialog(), IDOK);
    return true;
  }

  void show(const Schedule& s) {
    const UINT choice = kChoiceIds[static_cast<size_t>(s.Kind)];
    ::CheckRadioButton(dialog(), kNoneId, kMonthlyId, choice);
    ::SendMessageW(weekday_, CB_SETCURSEL, s.Kind == ScheduleKind::weekly ? rowFromWeekday(s.Day) : 6, 0);
    ::SendMessageW(monthDay_, CB_SETCURSEL, s.Kind == ScheduleKind::monthly ? s.Day - 1 : 0, 0);
    SYSTEMTIME time{};
    ::GetLocalTime(&time);
    time.wHour = static_cast<WORD>(s.Hour);
    time.wMinute = static_cast<WORD>(s.Minute);
    time.wSecond = 0;
    ::SendMessageW(time_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    ::SendMessageW(lowDisk_, BM_SETCHECK, s.LowDisk ? BST_CHECKED : BST_UNCHECKED, 0);
    followChoice();
  }

  ScheduleKind kind() const {
    for (size_t i = 0; i < kChoiceIds.size(); ++i)
      if (::IsDlgButtonChecked(dialog(), kChoiceIds[i]) == BST_CHECKED) return static_cast<ScheduleKind>(i);
    return ScheduleKind::none;
  }

  // Only what the chosen kind uses can be changed.
  void followChoice() {
    if (byPolicy_) return;
    const ScheduleKind k = kind();
    ::EnableWindow(weekday_, k == ScheduleKind::weekly);
    ::EnableWindow(monthDay_, k == ScheduleKind::monthly);
    ::EnableWindow(time_, k != ScheduleKind::none);
    ::EnableWindow(lowDisk_, k != ScheduleKind::none);
  }

  Schedule chosenSchedule() const {
    Schedule s;
    s.Kind = kind();
    if (s.Kind == ScheduleKind::none) return s;
    if (s.Kind == ScheduleKind::weekly)
      s.Day = weekdayFromRow(static_cast<int>(::SendMessageW(weekday_, CB_GETCURSEL, 0, 0)));
    if (s.Kind == ScheduleKind::monthly) s.Day = static_cast<int>(::SendMessageW(monthDay_, CB_GETCURSEL, 0, 0)) + 1;
    SYSTEMTIME time{};
    if (::SendMessageW(time_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID) {
      s.Hour = time.wHour;
      s.Minute = time.wMinute;
    }
    s.LowDisk = ::SendMessageW(lowDisk_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return s;
  }

  AppState& state_;
  ScheduleState now_;
  bool byPolicy_;
  std::wstring runText_;
  HWND weekday_ = nullptr, monthDay_ = nullptr, time_ = nullptr, lowDisk_ = nullptr;
};

}  // namespace

void showSchedule(AppState& state, HWND owner) {
  ScheduleState now;
  if (auto error = readSchedule(windowsTaskService(), now)) {
    showMessage(state, scheduleReadFailedText(errorText(*error)), kScheduleTitle, MB_OK | MB_ICONERROR);
    return;
  }
  const std::optional<LatestReport> latest = latestScheduledReport();
  ScheduleDialog dialog(state, now, processPolicy().ForcedSchedule.has_value(),
                        scheduleRunText(now.lastRun, now.lastResult, latest ? fmtSize(latest->Freed) : L""));
  (void)dialog.run(owner);  // a dialog that cannot be built shows nothing and says nothing
}

}  // namespace ravel
