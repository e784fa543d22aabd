#include "ui/controls/drive_band.h"

#include <algorithm>
#include <memory>

#include "desktop/dpi.h"
#include "ui/controls/colours.h"
#include "ui/controls/owned_window.h"
#include "ui/controls/painted_control.h"
#include "ui/controls/painting.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/texts/glance_texts.h"
#include "win/gdi_guard.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossDriveBand";

// 96-dpi units.
constexpr int kMarginX = 12, kMarginY = 5, kGap = 16, kBarHeight = 7, kTextGap = 3;
constexpr int kMaxBarWidth = 300, kLegendWidth = 170;

// The part's share of `width`; a part above nothing keeps at least
// `least` pixels, so that it can be seen at all.
int scaledPart(int64_t part, int64_t whole, int width, int least = 1) {
  if (whole <= 0 || part <= 0) return 0;
  const double share = std::min(1.0, static_cast<double>(part) / static_cast<double>(whole));
  return std::max(least, static_cast<int>(share * width + 0.5));
}

class DriveBand : public PaintedControl {
 public:
  explicit DriveBand(std::function<void(const std::wstring&)> clicked) : clicked_(std::move(clicked)) {}
  void set(std::vector<DriveBar> bars) {
    bars_ = std::move(bars);
    ::ShowWindow(window_, bars_.empty() ? SW_HIDE : SW_SHOWNA);
    ::InvalidateRect(window_, nullptr, TRUE);
  }

 private:
  void paint(HDC dc) override;
  std::optional<LRESULT> message(UINT message, WPARAM wp, LPARAM lp) override;

  HFONT font_ = nullptr;
  std::vector<DriveBar> bars_;
  std::function<void(const std::wstring&)> clicked_;
  std::vector<std::pair<int, int>> spans_;  // each bar's left and right edge, as last painted
};

void DriveBand::paint(HDC dc) {
  RECT client{};
  ::GetClientRect(window_, &client);
  fillColour(dc, client, colours::bandBack);
  const unsigned dpi = windowDpi(window_);
  SelectedObject font(dc, font_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colours::bandText);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);

  const int legend = dip(kLegendWidth, dpi);
  const int left = dip(kMarginX, dpi), right = client.right - dip(kMarginX, dpi) - legend;
  const int n = static_cast<int>(bars_.size());
  const int gap = dip(kGap, dpi);
  const int width = n ? std::min(dip(kMaxBarWidth, dpi), (right - left - gap * (n - 1)) / n) : 0;
  const int textTop = dip(kMarginY, dpi);
  const int barTop = textTop + tm.tmHeight + dip(kTextGap, dpi);
  const int barBottom = barTop + dip(kBarHeight, dpi);
  int x = left;
  spans_.clear();
  for (const DriveBar& bar : bars_) {
    if (width <= 0) break;
    spans_.emplace_back(x, x + width);
    const std::wstring text = driveBarText(bar.Drive, bar.Free, bar.Total);
    RECT textRect{x, textTop, x + width, barTop};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    fillColour(dc, RECT{x, barTop, x + width, barBottom}, colours::barTrack);
    const int used = scaledPart(bar.Total - bar.Free, bar.Total, width);
    fillColour(dc, RECT{x, barTop, x + used, barBottom}, colours::usedSpace);
    // What can be cleaned is part of what is used: the end of the used part.
    const int cleanable = std::min(used, scaledPart(bar.Cleanable, bar.Total, width, dip(3, dpi)));
    fillColour(dc, RECT{x + used - cleanable, barTop, x + used, barBottom}, colours::cleanable);
    x += width + gap;
  }
  // The key to the two colours, after the last bar, on the text's line.
  if (n) {
    const RECT line{x + gap, textTop, client.right, textTop + tm.tmHeight};
    const int side = tm.tmHeight * 2 / 3;
    if (const auto end = paintKey(dc, line, x + gap, side, side / 2, colours::usedSpace, kUsedKeyText))
      (void)paintKey(dc, line, *end + side, side, side / 2, colours::cleanable, kCleanableKeyText);
  }
}

std::optional<LRESULT> DriveBand::message(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) ::InvalidateRect(window_, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
      ::InvalidateRect(window_, nullptr, TRUE);
      return 0;
    case WM_SETCURSOR:
    case WM_LBUTTONUP: {
      POINT at{};
      ::GetCursorPos(&at);
      ::ScreenToClient(window_, &at);
      size_t hit = spans_.size();
      for (size_t i = 0; i < spans_.size() && i < bars_.size(); ++i) {
        if (at.x >= spans_[i].first && at.x < spans_[i].second) hit = i;
      }
      if (message == WM_SETCURSOR) {
        if (hit == spans_.size() || !clicked_) return std::nullopt;
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      if (hit < spans_.size() && clicked_) clicked_(bars_[hit].Drive);
      return 0;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<DriveBar> driveBars(const std::vector<MeasuredDrive>& measured, const CategoryList& cats) {
  std::vector<DriveBar> bars;
  for (const MeasuredDrive& m : measured) {
    DriveBar bar{m.Drive, m.Space.Free, m.Space.Total, 0};
    const size_t slot = static_cast<size_t>(m.Drive[0] - L'A');
    if (slot < 26)
      for (const auto& c : cats) bar.Cleanable += c->DriveBytes[slot].load(std::memory_order_relaxed);
    bars.push_back(std::move(bar));
  }
  return bars;
}

HWND createDriveBand(HWND parent, std::function<void(const std::wstring&)> clicked) {
  if (!registerOwnedClass<DriveBand>(kClassName)) return nullptr;
  return createOwnedWindow(std::make_unique<DriveBand>(std::move(clicked)), 0, kClassName, L"", WS_CHILD, 0, 0, 0, 0, parent);
}

void setDriveBars(HWND band, std::vector<DriveBar> bars) {
  if (DriveBand* b = ownedObject<DriveBand>(band, kClassName)) b->set(std::move(bars));
}

int driveBandHeight(unsigned dpi) {
  // Two lines' worth: the text and the bar under it, with the margins.
  return dip(kMarginY * 2 + kTextGap + kBarHeight + 17, dpi);
}

void refreshDriveBand(AppState& state) {
  if (!state.driveBand) return;
  std::vector<const Category*> cats;
  for (const auto& c : state.cats) cats.push_back(c.get());
  startTask(
      state.queue,
      [&state, cats = std::move(cats)] {
        std::vector<MeasuredDrive> measured = measureDrives(drivesTouched(cats));
        state.queue.post([&state, measured = std::move(measured)] {
          if (!state.driveBand) return;
          const bool wasShown = (::GetWindowLongPtrW(state.driveBand, GWL_STYLE) & WS_VISIBLE) != 0;
          setDriveBars(state.driveBand, driveBars(measured, state.cats));
          if (wasShown != !measured.empty() && state.mainWindow) ::PostMessageW(state.mainWindow, kRelayoutMessage, 0, 0);
        });
      },
      [](const std::wstring&) {});  // a band that cannot be measured is simply not shown
}

}  // namespace ravel
