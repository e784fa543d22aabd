#include "ui/controls/painted_control.h"

#include "win/gdi_guard.h"

namespace ravel {

LRESULT PaintedControl::handle(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_CREATE:
      window_ = window;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintDc painting(window);
      paint(painting.get());
      return 0;
    }
    default:
      if (auto result = this->message(message, wp, lp)) return *result;
      return ::DefWindowProcW(window, message, wp, lp);
  }
}

}  // namespace ravel
