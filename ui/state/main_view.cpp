#include "ui/state/main_view.h"

#include <commctrl.h>

#include "ui/state/app_state.h"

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
  // The bar's own style, not IsWindowVisible: in the tray the window is
  // hidden, which hides the bar too, and a bar hidden then would keep its
  // room as a blank band when the window comes back.
  bool shown = (::GetWindowLongPtrW(bar, GWL_STYLE) & WS_VISIBLE) != 0;
  ::ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
  if (shown == show) return;
  if (HWND parent = ::GetParent(bar)) ::SendMessageW(parent, kRelayoutMessage, 0, 0);
}

}  // namespace

void setStatusText(MainView& view, const std::wstring& text) { setText(view.statusLabel, text); }
void setSummaryText(MainView& view, const std::wstring& text) { setText(view.summaryLabel, text); }

void setFooterText(MainView& view, const std::wstring& text) {
  ++view.footerWrites;
  setText(view.footerLabel, text);
}

void refreshTable(AppState& state) {
  if (state.reloadCatTable) state.reloadCatTable();
}

void focusTable(MainView& view) {
  if (view.catTable) ::SetFocus(view.catTable);
}

void enableButtons(MainView& view, bool enabled) {
  for (HWND button : {view.scanButton, view.smartButton, view.cleanButton, view.stagingButton}) {
    if (button) ::EnableWindow(button, enabled);
  }
}

void showProgress(MainView& view) {
  if (HWND bar = view.progressBar) showBar(bar, true);
}

void showProgressMarquee(MainView& view) {
  if (HWND bar = view.progressBar) {
    setMarquee(bar, true);
    showBar(bar, true);
  }
}

void showProgressSteps(MainView& view, int64_t range) {
  if (HWND bar = view.progressBar) {
    setMarquee(bar, false);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(range));
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
    showBar(bar, true);
  }
}

void setProgressRange(MainView& view, int64_t range) {
  if (HWND bar = view.progressBar) ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(range));
}

void setProgressPosition(MainView& view, int64_t position) {
  if (HWND bar = view.progressBar) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void hideProgress(MainView& view) {
  if (HWND bar = view.progressBar) {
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
