#include "ui/dialogs/owned_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "desktop/dpi.h"
#include "desktop/icons.h"
#include "desktop/placement.h"
#include "ui/controls/fonts.h"
#include "win/error.h"

namespace ravel {

std::optional<LRESULT> OwnedDialog::notify(const NMHDR& header) {
  if (table_) return table_->notify(header);
  return std::nullopt;
}

void OwnedDialog::relayout() {
  std::vector<PaintedArea> painted;  // the dialogs have no coloured areas
  placeLayout(painted);
}

// The owner comes back before the dialog goes, so that it is the window
// that becomes active.
void OwnedDialog::close() {
  if (owner_) ::EnableWindow(owner_, TRUE);
  ::DestroyWindow(window_);
}

HWND OwnedDialog::button(const wchar_t* text, UINT id, std::function<void()> pressed) {
  HWND b = ::CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                             window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr),
                             nullptr);
  if (b) buttons_.push_back({b, id, std::move(pressed)});
  return b;
}

void OwnedDialog::layOutListDialog(HWND summary, HWND list, std::initializer_list<HWND> buttons) {
  auto row = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
  for (HWND b : buttons)
    if (b) row->add(b, [](unsigned) { return SIZE{0, 0}; }, {.stretch = 1, .minHeight = 36});
  layout_ = std::make_unique<Box>(Box::vertical, Margins{9, 9, 9, 9}, 6);
  layout_->add(summary, [summary](unsigned) { return labelTextSize(summary); });
  layout_->add(list, [](unsigned dpi) { return SIZE{dip(400, dpi), dip(120, dpi)}; }, {.stretch = 1000, .maxHeight = 10000});
  layout_->add(std::move(row), {.maxHeight = 44});
  applyDpi();
}

void OwnedDialog::control(UINT, UINT) {}

std::optional<LRESULT> OwnedDialog::message(UINT, WPARAM, LPARAM) { return std::nullopt; }

bool OwnedDialog::command(UINT id) {
  // Enter: the dialog has no default button, so Enter presses the button
  // that has the focus, if any.
  if (id == IDOK) {
    HWND focus = ::GetFocus();
    auto it = std::find_if(buttons_.begin(), buttons_.end(), [focus](const Button& b) { return b.window == focus; });
    return it != buttons_.end() && command(it->id);
  }
  auto it = std::find_if(buttons_.begin(), buttons_.end(), [id](const Button& b) { return b.id == id; });
  if (it == buttons_.end()) return false;
  // The step may close the dialog: it runs from a copy.
  std::function<void()>(it->pressed)();
  return true;
}

void OwnedDialog::useWindowFontFor(std::vector<HWND> widgets) { fonted_ = std::move(widgets); }

void OwnedDialog::applyDpi() {
  readDpi();
  for (HWND w : fonted_) useWindowFont({w});
  for (const Button& b : buttons_) useWindowFont({b.window});
  relayout();
}

LRESULT OwnedDialog::handle(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_CREATE:
      window_ = window;
      return create() ? 0 : -1;
    case WM_GETMINMAXINFO: {
      // At a high DPI on a small display the least size in pixels could
      // exceed the screen; it stops at the work area.
      const unsigned dpi = windowDpi(window);
      const winBounds area = monitorWorkArea(window);
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {
          static_cast<LONG>(std::min<int64_t>(dip(minimum_.cx, dpi), area.W)),
          static_cast<LONG>(std::min<int64_t>(dip(minimum_.cy, dpi), area.H))};
      return 0;
    }
    case WM_SIZE:
      relayout();
      return 0;
    case WM_COMMAND:
      if ((lp == 0 || HIWORD(wp) == BN_CLICKED) && command(LOWORD(wp))) return 0;
      control(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_NOTIFY:
      if (auto result = notify(*reinterpret_cast<const NMHDR*>(lp))) return *result;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !::IsChild(window, ::GetFocus())) {
        if (HWND widget = mainWidget()) ::SetFocus(widget);
      }
      return 0;
    case WM_DPICHANGED:
      moveToSuggestedRect(window, lp);
      applyDpi();
      return 0;
    case WM_CLOSE:
      close();
      return 0;
    case WM_DESTROY:
      table_.reset();
      break;
    default:
      if (auto result = this->message(message, wp, lp)) return *result;
      break;
  }
  return ::DefWindowProcW(window, message, wp, lp);
}

void showOver(HWND dialog, HWND owner, SIZE size) {
  centerDialog(dialog, owner, size.cx, size.cy);
  if (owner) ::EnableWindow(owner, FALSE);
  ::ShowWindow(dialog, SW_SHOW);
}

void showWithinWorkArea(HWND dialog, HWND owner, SIZE size) {
  placeWithinWorkArea(dialog, owner, size.cx, size.cy);
  if (owner) ::EnableWindow(owner, FALSE);
  ::ShowWindow(dialog, SW_SHOW);
}

std::wstring creationFailure() {
  const DWORD code = ::GetLastError();
  return systemMessage(code ? code : ERROR_CAN_NOT_COMPLETE);
}

namespace owned_dialog_detail {

void giveIcon(HWND dialog) { setWindowIcon(dialog, appIcon()); }

}  // namespace owned_dialog_detail

}  // namespace ravel
