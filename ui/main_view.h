#pragma once
// The one place that writes the main window's widgets: its three labels,
// its table, its buttons, its progress bar and its menu check marks. The
// flows decide what to show and call these; a widget that does not exist
// (yet, or any more) is skipped, so the flows run the same without a
// window. UI thread only.
#include <windows.h>

#include <string>

namespace ravel {

struct AppState;
struct MenuItemRef;

void setStatusText(AppState& state, const std::wstring& text);   // statusLabel, in the header
void setSummaryText(AppState& state, const std::wstring& text);  // summaryLabel
void setFooterText(AppState& state, const std::wstring& text);   // footerLabel, the status line

// The table reads every row of its model again.
void refreshTable(AppState& state);
// The keyboard focus to the category table.
void focusTable(AppState& state);

// The four buttons, together.
void enableButtons(AppState& state, bool enabled);

// The progress bar: shown as it is, a marquee while the amount of work is
// unknown, steps of a range while it is known, and hidden, stopped and at
// 0 when idle.
void showProgress(AppState& state);
void showProgressMarquee(AppState& state);
void showProgressSteps(AppState& state, int64_t range);
void setProgressRange(AppState& state, int64_t range);
void setProgressPosition(AppState& state, int64_t position);
void hideProgress(AppState& state);

// A check mark of a checkable menu item.
void setMenuCheck(const MenuItemRef& item, bool on);
// Greys the item (off) or enables it.
void setMenuEnabled(const MenuItemRef& item, bool on);
bool menuCheck(const MenuItemRef& item);

}  // namespace ravel
