#include "ui/main_view.h"

#include <commctrl.h>

#include "ui/app_state.h"
#include "ui/main_window.h"

namespace ravel {

namespace {

void setText(HWND label, const std::wstring& text) {
  if (label) ::SetWindowTextW(label, text.c_str());
}

void setMarquee(HWND bar, bool on) {
  ::SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
  LONG_PTR style = ::GetWindowLongPtrW(bar, GWL_STYLE);
  LONG_PTR wanted = on ? (style | PBS_MARQUEE) : (style & ~LONG_PTR(PBS_MARQUEE));
  if (wanted != style) ::SetWindowLongPtrW(bar, GWL_STYLE, wanted);
  if (on) ::SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
}

// The bar takes room in the layout only while it shows.
void showBar(HWND bar, bool show) {
  bool shown = ::IsWindowVisible(bar);
  ::ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
  if (shown == show) return;
  if (HWND parent = ::GetParent(bar)) ::SendMessageW(parent, kRelayoutMessage, 0, 0);
}

}  // namespace

void setStatusText(AppState& state, const std::wstring& text) { setText(state.statusLabel, text); }
void setSummaryText(AppState& state, const std::wstring& text) { setText(state.summaryLabel, text); }

void setFooterText(AppState& state, const std::wstring& text) {
  ++state.footerWrites;
  setText(state.footerLabel, text);
}

void refreshTable(AppState& state) { state.catModel.PublishRowsReset(); }

void focusTable(AppState& state) {
  if (state.catTable) ::SetFocus(state.catTable);
}

void enableButtons(AppState& state, bool enabled) {
  for (HWND button : {state.scanButton, state.smartButton, state.cleanButton, state.stagingButton}) {
    if (button) ::EnableWindow(button, enabled);
  }
}

void showProgress(AppState& state) {
  if (HWND bar = state.progressBar) showBar(bar, true);
}

void showProgressMarquee(AppState& state) {
  if (HWND bar = state.progressBar) {
    setMarquee(bar, true);
    showBar(bar, true);
  }
}

void showProgressSteps(AppState& state, int64_t range) {
  if (HWND bar = state.progressBar) {
    setMarquee(bar, false);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(range));
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
    showBar(bar, true);
  }
}

void setProgressRange(AppState& state, int64_t range) {
  if (HWND bar = state.progressBar) ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(range));
}

void setProgressPosition(AppState& state, int64_t position) {
  if (HWND bar = state.progressBar) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void hideProgress(AppState& state) {
  if (HWND bar = state.progressBar) {
    setMarquee(bar, false);
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
    showBar(bar, false);
  }
}

void setMenuCheck(const MenuItemRef& item, bool on) {
  if (item) ::CheckMenuItem(item.menu, item.id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void setMenuEnabled(const MenuItemRef& item, bool on) {
  if (item) ::EnableMenuItem(item.menu, item.id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

bool menuCheck(const MenuItemRef& item) {
  return item && (::GetMenuState(item.menu, item.id, MF_BYCOMMAND) & MF_CHECKED);
}

}  // namespace ravel
