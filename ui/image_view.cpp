#include "ui/image_view.h"

#include <algorithm>
#include <optional>

#include "desktop/picture.h"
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
};

void paint(HWND window, ImageView& view) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  RECT client;
  ::GetClientRect(window, &client);
  UniqueBrush fill(::CreateSolidBrush(view.background));
  ::FillRect(dc, &client, fill.get());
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
    if (view.scaled) {
      HDC memory = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory, view.scaled.get());
      BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      ::GdiAlphaBlend(dc, (boxW - w) / 2, (boxH - h) / 2, w, h, memory, 0, 0, w, h, blend);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
    }
  }
  ::EndPaint(window, &ps);
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  auto* view = reinterpret_cast<ImageView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (view) {
        paint(window, *view);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      delete view;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return ::DefWindowProcW(window, message, wp, lp);
}

}  // namespace

HWND createImageView(HWND parent, HICON icon, COLORREF background) {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = viewProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return ::RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  HWND window = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  // The window owns its state from here on and frees it in WM_NCDESTROY.
  if (window) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ImageView{icon, background}));
  return window;
}

}  // namespace ravel
