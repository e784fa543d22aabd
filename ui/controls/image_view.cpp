#include "ui/controls/image_view.h"

#include <algorithm>
#include <optional>

#include "desktop/picture.h"
#include "ui/controls/owned_window.h"
#include "ui/controls/painting.h"
#include "win/gdi_guard.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelImageView";

struct ImageView {
  HICON icon = nullptr;
  COLORREF background = 0;
  std::optional<Picture> source;  // the icon's pixels, read once
  UniqueBitmap scaled;            // the picture at `scaledSide`, premultiplied
  int scaledSide = 0;

  LRESULT handle(HWND window, UINT message, WPARAM wp, LPARAM lp);
};

void paint(HWND window, ImageView& view) {
  PaintDc paint(window);
  const HDC dc = paint.get();
  RECT client;
  ::GetClientRect(window, &client);
  fillColour(dc, client, view.background);
  if (!view.source && view.icon) view.source = pictureFromIcon(view.icon);
  if (view.source && view.source->Width > 0 && view.source->Height > 0) {
    int boxW = client.right, boxH = client.bottom;
    // Fit the picture's longer side; square pictures take the smaller side.
    double fit = std::min(double(boxW) / view.source->Width, double(boxH) / view.source->Height);
    int w = std::max(1, int(view.source->Width * fit)), h = std::max(1, int(view.source->Height * fit));
    if (w != view.scaledSide || !view.scaled) {
      view.scaled = premultipliedBitmap(resizePicture(*view.source, w, h));
      view.scaledSide = w;
    }
    drawBitmap(dc, (boxW - w) / 2, (boxH - h) / 2, w, h, view.scaled.get(), true);
  }
}

LRESULT ImageView::handle(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paint(window, *this);
      return 0;
  }
  return ::DefWindowProcW(window, message, wp, lp);
}

}  // namespace

HWND createImageView(HWND parent, HICON icon, COLORREF background) {
  if (!registerOwnedClass<ImageView>(kClassName)) return nullptr;
  auto view = std::make_unique<ImageView>();
  view->icon = icon;
  view->background = background;
  return createOwnedWindow(std::move(view), 0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent);
}

}  // namespace ravel
