#include "ui/dialogs/old_days_dialog.h"

#include <commctrl.h>

#include <array>

#include "desktop/placement.h"
#include "engine/old_files.h"
#include "ui/controls/fonts.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/state/app_state.h"
#include "ui/state/main_view.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

constexpr std::array<int, 4> kDayChoices = {14, 30, 60, 90};
constexpr UINT kFirstChoiceId = kOldDaysFirstChoiceId;

class OldDaysDialog : public ModalDialog {
 public:
  explicit OldDaysDialog(int days) : days_(days) {}
  int chosen() const { return chosen_; }

 private:
  std::unique_ptr<Box> build() override {
    auto fits = [](HWND label) { return [label](unsigned) { return labelTextSize(label); }; };
    HWND intro = addLabel(kOldDaysIntroText);
    std::array<HWND, kDayChoices.size()> choices{};
    for (size_t i = 0; i < choices.size(); ++i)
      choices[i] = addControl(WC_BUTTONW, oldDaysChoiceText(kDayChoices[i]).c_str(),
                              WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                              kFirstChoiceId + static_cast<UINT>(i));
    HWND ok = addControl(WC_BUTTONW, kOkButton, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, IDOK);
    HWND cancel = addControl(WC_BUTTONW, kCancelButton, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    if (!intro || !ok || !cancel) return nullptr;
    for (HWND h : choices)
      if (!h) return nullptr;
    ::SetWindowTextW(dialog(), kOldDaysTitle);
    for (size_t i = 0; i < choices.size(); ++i)
      if (kDayChoices[i] == days_) ::CheckDlgButton(dialog(), kFirstChoiceId + static_cast<UINT>(i), BST_CHECKED);

    auto layout = std::make_unique<Box>(Box::vertical, Margins{12, 12, 12, 12}, 6);
    layout->add(intro, fits(intro));
    for (HWND h : choices) layout->add(h, fits(h), {.minHeight = 22});
    layout->addSpacer();
    auto buttons = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
    buttons->addSpacer();
    buttons->add(ok, nullptr, {.minWidth = 90, .minHeight = 32});
    buttons->add(cancel, nullptr, {.minWidth = 90, .minHeight = 32});
    layout->add(std::move(buttons));
    return layout;
  }

  SIZE minimumSize() const override { return {320, 250}; }
  void place(HWND owner) override { centerDialog(dialog(), owner, 360, 270); }
  void opened() override { ::SetFocus(::GetDlgItem(dialog(), IDOK)); }

  bool command(UINT id, UINT code) override {
    if (id != IDOK || code != BN_CLICKED) return false;
    for (size_t i = 0; i < kDayChoices.size(); ++i)
      if (::IsDlgButtonChecked(dialog(), kFirstChoiceId + static_cast<UINT>(i)) == BST_CHECKED) chosen_ = kDayChoices[i];
    ::EndDialog(dialog(), IDOK);
    return true;
  }

  int days_;
  int chosen_ = 0;  // none chosen
};

}  // namespace

void showOldFileDays(AppState& state, HWND owner) {
  if (!state.settings || state.busy) return;
  OldDaysDialog dialog(state.settings->OldFileDays.load());
  if (!dialog.run(owner) || dialog.chosen() == 0 || dialog.chosen() == state.settings->OldFileDays.load()) return;
  state.settings->OldFileDays = dialog.chosen();
  saveSettings(*state.settings);
  retitleOldFileCategories(state.cats);
  // What the rows weighed was for the old number: they wait for the next scan.
  for (const auto& c : state.cats) {
    if (oldFileCategoryName(c->ID, 1).empty()) continue;
    c->Size = 0;
    c->Count = 0;
    c->Exists = false;
    c->Checked = false;
  }
  refreshTable(state);
}

}  // namespace ravel
