#include "ui/controls/drive_band.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "desktop/dpi.h"
#include "ui/controls/owned_window.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/texts/glance_texts.h"
#include "win/gdi_guard.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossDriveBand";

constexpr COLORREF kBandBack = RGB(246, 248, 251);
constexpr COLORREF kTrack = RGB(221, 226, 233);
constexpr COLORREF kUsed = RGB(118, 145, 186);
constexpr COLORREF kCleanable = RGB(255, 150, 30);
constexpr COLORREF kText = RGB(51, 51, 51);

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

class DriveBand {
 public:
  LRESULT handle(HWND window, UINT message, WPARAM wp, LPARAM lp);
  void set(std::vector<DriveBar> bars) {
    bars_ = std::move(bars);
    ::ShowWindow(window_, bars_.empty() ? SW_HIDE : SW_SHOWNA);
    ::InvalidateRect(window_, nullptr, TRUE);
  }

 private:
  void paint();
  void fill(HDC dc, RECT r, COLORREF colour);
  int swatch(HDC dc, int x, int top, int lineHeight, COLORREF colour, const wchar_t* text);

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<DriveBar> bars_;
};

void DriveBand::fill(HDC dc, RECT r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  UniqueBrush brush(::CreateSolidBrush(colour));
  if (brush) ::FillRect(dc, &r, brush.get());
}

// A square of the colour and its meaning after it, on the line at `top`;
// returns where the next may start.
int DriveBand::swatch(HDC dc, int x, int top, int lineHeight, COLORREF colour, const wchar_t* text) {
  const int side = lineHeight * 2 / 3;
  const int y = top + (lineHeight - side) / 2;
  fill(dc, RECT{x, y, x + side, y + side}, colour);
  const int length = static_cast<int>(std::wcslen(text));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, length, &extent);
  ::TextOutW(dc, x + side + side / 2, top, text, length);
  return x + side + side / 2 + extent.cx + side;
}

void DriveBand::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window_, &ps);
  RECT client{};
  ::GetClientRect(window_, &client);
  fill(dc, client, kBandBack);
  const unsigned dpi = windowDpi(window_);
  SelectedObject font(dc, font_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kText);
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
  for (const DriveBar& bar : bars_) {
    if (width <= 0) break;
    const std::wstring text = driveBarText(bar.Drive, bar.Free, bar.Total);
    RECT textRect{x, textTop, x + width, barTop};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    fill(dc, RECT{x, barTop, x + width, barBottom}, kTrack);
    const int used = scaledPart(bar.Total - bar.Free, bar.Total, width);
    fill(dc, RECT{x, barTop, x + used, barBottom}, kUsed);
    // What can be cleaned is part of what is used: the end of the used part.
    const int cleanable = std::min(used, scaledPart(bar.Cleanable, bar.Total, width, dip(3, dpi)));
    fill(dc, RECT{x + used - cleanable, barTop, x + used, barBottom}, kCleanable);
    x += width + gap;
  }
  // The key to the two colours, after the last bar.
  if (n) {
    const int keyX = swatch(dc, x + gap, textTop, tm.tmHeight, kUsed, kUsedKeyText);
    (void)swatch(dc, keyX, textTop, tm.tmHeight, kCleanable, kCleanableKeyText);
  }
  ::EndPaint(window_, &ps);
}

LRESULT DriveBand::handle(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_CREATE:
      window_ = window;
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) ::InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_ERASEBKGND:
      return 1;  // the paint fills all of it
    case WM_SIZE:
      ::InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      paint();
      return 0;
  }
  return ::DefWindowProcW(window, message, wp, lp);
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

HWND createDriveBand(HWND parent) {
  if (!registerOwnedClass<DriveBand>(kClassName)) return nullptr;
  return createOwnedWindow(std::make_unique<DriveBand>(), 0, kClassName, L"", WS_CHILD, 0, 0, 0, 0, parent);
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
