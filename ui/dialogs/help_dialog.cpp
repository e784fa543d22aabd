#include "ui/dialogs/help_dialog.h"

#include <algorithm>

#include "desktop/dpi.h"
#include "desktop/picture.h"
#include "desktop/placement.h"
#include "resources/resource_ids.h"
#include "ui/controls/fonts.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/state/start_program.h"
#include "ui/texts/texts.h"
#include "win/env.h"
#include "win/utf.h"

namespace ravel {

namespace {

constexpr UINT kTextId = 100;

class HelpDialog : public ModalDialog {
 private:
  std::unique_ptr<Box> build() override {
    const std::wstring text = builtinHelpText();
    HWND box = addControl(WC_EDITW, text.c_str(), WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                          kTextId);
    HWND close = addCloseButton();
    if (!box || !close) return nullptr;
    ::SetWindowLongPtrW(box, GWL_EXSTYLE, ::GetWindowLongPtrW(box, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    ::SetWindowTextW(dialog(), kHelpTitle);

    auto buttons = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
    buttons->addSpacer();
    buttons->add(close, [close](unsigned dpi) {
      SIZE natural = labelTextSize(close);
      return SIZE{natural.cx + dip(24, dpi), natural.cy + dip(10, dpi)};
    });
    auto layout = std::make_unique<Box>(Box::vertical, Margins{9, 9, 9, 9}, 6);
    layout->add(box, nullptr, {.stretch = 1});
    layout->add(std::move(buttons));
    return layout;
  }

  SIZE minimumSize() const override { return {620, 460}; }

  // Centred over the owner, then moved into its monitor's work area.
  void place(HWND owner) override {
    centerDialog(dialog(), owner, 620, 460);
    RECT r{};
    ::GetWindowRect(dialog(), &r);
    MONITORINFO monitor{sizeof monitor};
    if (!::GetMonitorInfoW(::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    LONG x = std::max(work.left, std::min(r.left, work.right - (r.right - r.left)));
    LONG y = std::max(work.top, std::min(r.top, work.bottom - (r.bottom - r.top)));
    if (x != r.left || y != r.top) ::SetWindowPos(dialog(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void opened() override {
    HWND box = ::GetDlgItem(dialog(), kTextId);
    ::SetFocus(box);
    ::SendMessageW(box, EM_SETSEL, 0, 0);  // the dialog manager would select it all
  }
};

}  // namespace

std::wstring helpFilePath() {
  std::wstring exe = exePath();
  size_t slash = exe.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1)) + kHelpFileName;
}

std::wstring builtinHelpText() {
  std::span<const uint8_t> data = builtinData(RAVEL_HELP_TEXT);
  // The built-in text names the staging period as the policy sets it; a
  // help file beside the program is shown as it is.
  return withStagingDays(withCrLf(widen(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))));
}

void showHelp(TestSeams& seams, HWND owner) {
  const std::wstring path = helpFilePath();
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES && startProgram(seams, L"notepad.exe", {path}, false)) {
    return;
  }
  HelpDialog dialog;
  (void)dialog.run(owner);  // a dialog that cannot be built shows nothing and says nothing
}

}  // namespace ravel
