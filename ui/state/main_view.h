#pragma once
// The one place that writes the main window's widgets: its three labels,
// its table, its buttons, its progress bar and its menu check marks. The
// flows decide what to show and call these; a widget that does not exist
// (yet, or any more) is skipped, so the flows run the same without a
// window. UI thread only.
#include <windows.h>

#include <string>

namespace ravel {

// Sent to the main window when a widget shows or hides and the layout has
// to make or give back its room.
constexpr UINT kRelayoutMessage = WM_APP + 2;

struct AppState;
struct MainView;
struct MenuItemRef;

void setStatusText(MainView& view, const std::wstring& text);   // statusLabel, in the header
void setSummaryText(MainView& view, const std::wstring& text);  // summaryLabel
void setFooterText(MainView& view, const std::wstring& text);   // footerLabel, the status line

// The table reads every row of its model again.
void refreshTable(AppState& state);
// The keyboard focus to the category table.
void focusTable(MainView& view);

// The four buttons, together.
void enableButtons(MainView& view, bool enabled);

// The progress bar: shown as it is, a marquee while the amount of work is
// unknown, steps of a range while it is known, and hidden, stopped and at
// 0 when idle.
void showProgress(MainView& view);
void showProgressMarquee(MainView& view);
void showProgressSteps(MainView& view, int64_t range);
void setProgressRange(MainView& view, int64_t range);
void setProgressPosition(MainView& view, int64_t position);
void hideProgress(MainView& view);

// A check mark of a checkable menu item.
void setMenuCheck(const MenuItemRef& item, bool on);
// Greys the item (off) or enables it.
void setMenuEnabled(const MenuItemRef& item, bool on);
bool menuCheck(const MenuItemRef& item);

}  // namespace ravel
