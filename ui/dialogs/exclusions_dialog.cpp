#include "ui/dialogs/exclusions_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/placement.h"
#include "engine/exclusions.h"
#include "settings/process_settings.h"
#include "ui/controls/fonts.h"
#include "ui/controls/message_box.h"
#include "ui/controls/pickers.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/state/app_state.h"
#include "ui/state/status.h"
#include "ui/texts/rules_texts.h"
#include "ui/texts/texts.h"
#include "win/gdi_guard.h"

namespace ravel {

namespace {

std::wstring windowText(HWND w) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

SizeHint fits(HWND label) {
  return [label](unsigned) { return labelTextSize(label); };
}

// Both dialogs end with "确定" and "取消" at the bottom right.
std::unique_ptr<Box> okCancelRow(HWND ok, HWND cancel) {
  auto buttons = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
  buttons->addSpacer();
  buttons->add(ok, nullptr, {.minWidth = 90, .minHeight = 32});
  buttons->add(cancel, nullptr, {.minWidth = 90, .minHeight = 32});
  return buttons;
}

// "添加文件类型…": a folder (typed, or chosen with "浏览…") and a file-name
// pattern, checked before the dialog closes.
class FileTypeDialog : public ModalDialog {
 public:
  explicit FileTypeDialog(TestSeams& seams) : seams_(seams) {}
  // "folder|pattern", once the dialog closed with "确定".
  const std::wstring& chosen() const { return chosen_; }

 private:
  std::unique_ptr<Box> build() override {
    HWND folderLabel = addLabel(kFileTypeFolderLabel);
    folder_ = addControl(WC_EDITW, L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kFileTypeFolderId);
    HWND browse = addControl(WC_BUTTONW, kBrowseButton, WS_TABSTOP | BS_PUSHBUTTON, kFileTypeBrowseId);
    HWND patternLabel = addLabel(kFileTypePatternLabel);
    pattern_ = addControl(WC_EDITW, L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kFileTypePatternId);
    HWND ok = addControl(WC_BUTTONW, kOkButton, WS_TABSTOP | BS_PUSHBUTTON, IDOK);
    HWND cancel = addControl(WC_BUTTONW, kCancelButton, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    if (!folderLabel || !folder_ || !browse || !patternLabel || !pattern_ || !ok || !cancel) return nullptr;
    ::SetWindowTextW(dialog(), kFileTypeTitle);

    auto layout = std::make_unique<Box>(Box::vertical, Margins{12, 12, 12, 12}, 6);
    layout->add(folderLabel, fits(folderLabel));
    auto folderRow = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
    folderRow->add(folder_, nullptr, {.stretch = 1, .minHeight = 24, .maxHeight = 24});
    folderRow->add(browse, nullptr, {.minWidth = 80, .minHeight = 26, .maxHeight = 26});
    layout->add(std::move(folderRow), {.minHeight = 26, .maxHeight = 26});
    layout->add(patternLabel, fits(patternLabel));
    layout->add(pattern_, nullptr, {.minHeight = 24, .maxHeight = 24});
    layout->addSpacer();
    layout->add(okCancelRow(ok, cancel));
    return layout;
  }
  SIZE minimumSize() const override { return {360, 210}; }
  void place(HWND owner) override { centerDialog(dialog(), owner, 440, 220); }
  void opened() override { ::SetFocus(folder_); }

  bool command(UINT id, UINT code) override {
    if (id == kFileTypeBrowseId && code == BN_CLICKED) {
      const std::wstring folder = chooseFolder(seams_, dialog(), kFolderPickerTitle);
      if (!folder.empty()) ::SetWindowTextW(folder_, folder.c_str());
      return true;
    }
    if (id != IDOK) return false;
    const std::wstring text = windowText(folder_) + L"|" + windowText(pattern_);
    const ExclusionFault fault = exclusionFault(text);
    if (fault != ExclusionFault::none) {
      showMessage(seams_, dialog(), fault == ExclusionFault::folder ? kExclusionFolderFault : kExclusionPatternFault,
                  kFileTypeTitle, MB_OK | MB_ICONWARNING);
      ::SetFocus(fault == ExclusionFault::folder ? folder_ : pattern_);
      return true;
    }
    chosen_ = text;
    ::EndDialog(dialog(), IDOK);
    return true;
  }

  TestSeams& seams_;
  HWND folder_ = nullptr, pattern_ = nullptr;
  std::wstring chosen_;
};

class ExclusionsDialog : public ModalDialog {
 public:
  explicit ExclusionsDialog(AppState& state) : state_(state), items_(state.settings->Exclusions) {}

 private:
  std::unique_ptr<Box> build() override {
    HWND hint = addLabel(kExclusionsHint);
    list_ = addControl(WC_LISTBOXW, L"",
                       WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                       kExclusionListId);
    HWND addFolder = addControl(WC_BUTTONW, kAddFolderButton, WS_TABSTOP | BS_PUSHBUTTON, kAddFolderId);
    HWND addType = addControl(WC_BUTTONW, kAddFileTypeButton, WS_TABSTOP | BS_PUSHBUTTON, kAddFileTypeId);
    remove_ = addControl(WC_BUTTONW, kRemoveButton, WS_TABSTOP | BS_PUSHBUTTON, kRemoveExclusionId);
    HWND ok = addControl(WC_BUTTONW, kOkButton, WS_TABSTOP | BS_PUSHBUTTON, IDOK);
    HWND cancel = addControl(WC_BUTTONW, kCancelButton, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    if (!hint || !list_ || !addFolder || !addType || !remove_ || !ok || !cancel) return nullptr;
    ::SetWindowTextW(dialog(), kExclusionsTitle);
    fill(0);

    auto layout = std::make_unique<Box>(Box::vertical, Margins{12, 12, 12, 12}, 8);
    layout->add(hint, fits(hint));
    auto middle = std::make_unique<Box>(Box::horizontal, Margins{}, 8);
    middle->add(list_, nullptr, {.stretch = 1, .minHeight = 120, .maxHeight = 10000});
    auto side = std::make_unique<Box>(Box::vertical, Margins{}, 6);
    for (HWND b : {addFolder, addType, remove_}) side->add(b, nullptr, {.minWidth = 120, .minHeight = 30, .maxHeight = 30});
    side->addSpacer();
    middle->add(std::move(side), {.minWidth = 120, .maxWidth = 120, .maxHeight = 10000});
    layout->add(std::move(middle), {.stretch = 1, .maxHeight = 10000});
    layout->add(okCancelRow(ok, cancel));
    return layout;
  }
  SIZE minimumSize() const override { return {460, 300}; }
  void place(HWND owner) override { centerDialog(dialog(), owner, 560, 380); }
  void opened() override { ::SetFocus(list_); }

  bool command(UINT id, UINT code) override {
    switch (id) {
      case kExclusionListId:
        if (code == LBN_SELCHANGE) followSelection();
        return true;
      case kAddFolderId:
        if (code == BN_CLICKED) add(chooseFolder(state_, dialog(), kFolderPickerTitle));
        return true;
      case kAddFileTypeId:
        if (code == BN_CLICKED) {
          FileTypeDialog type(state_);
          if (type.run(dialog())) add(type.chosen());
        }
        return true;
      case kRemoveExclusionId:
        if (code == BN_CLICKED) removeSelected();
        return true;
      case IDOK:
        save();
        ::EndDialog(dialog(), IDOK);
        return true;
    }
    return false;
  }

  // Shows the list with row `selected` (clamped) chosen.
  void fill(int selected) {
    ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items_)
      ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    // A horizontal scroll bar for places wider than the list.
    LONG widest = 0;
    {
      WindowDc dc(list_);
      SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(list_, WM_GETFONT, 0, 0)));
      for (const std::wstring& item : items_) {
        SIZE size{};
        if (dc) ::GetTextExtentPoint32W(dc.get(), item.c_str(), static_cast<int>(item.size()), &size);
        widest = std::max(widest, size.cx);
      }
    }
    ::SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 8), 0);
    if (!items_.empty())
      ::SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(selected, 0, int(items_.size()) - 1)), 0);
    followSelection();
  }

  void followSelection() { ::EnableWindow(remove_, ::SendMessageW(list_, LB_GETCURSEL, 0, 0) != LB_ERR); }

  // A place already listed (as Windows compares paths) is chosen again,
  // not added twice.
  void add(const std::wstring& text) {
    if (text.empty()) return;
    auto found = std::find_if(items_.begin(), items_.end(), [&](const std::wstring& e) { return sameExclusion(e, text); });
    if (found == items_.end()) found = items_.insert(items_.end(), text);
    fill(static_cast<int>(found - items_.begin()));
  }

  void removeSelected() {
    const LRESULT row = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR || static_cast<size_t>(row) >= items_.size()) return;
    items_.erase(items_.begin() + row);
    fill(static_cast<int>(row));
    ::SetFocus(items_.empty() ? ::GetDlgItem(dialog(), kAddFolderId) : list_);
  }

  void save() {
    Settings& settings = *state_.settings;
    if (settings.Exclusions == items_) return;
    settings.Exclusions = items_;
    saveSettings(settings);
    installExclusions(settings);
    markRowsStale(state_);
  }

  AppState& state_;
  std::vector<std::wstring> items_;
  HWND list_ = nullptr, remove_ = nullptr;
};

}  // namespace

void showExclusions(AppState& state, HWND owner) {
  if (!state.settings) return;
  ExclusionsDialog dialog(state);
  (void)dialog.run(owner);  // a dialog that cannot be built shows nothing and says nothing
}

}  // namespace ravel
