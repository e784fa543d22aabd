#include "ui/dialogs/laid_out_window.h"

#include "desktop/dpi.h"
#include "ui/controls/fonts.h"

namespace ravel {

void setWindowIcon(HWND window, HICON icon) {
  if (!icon) return;
  ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void LaidOutWindow::readDpi() {
  dpi_ = windowDpi(window_);
  windowFont_ = makeUiFont(9, false, dpi_);
}

void LaidOutWindow::useWindowFont(std::initializer_list<HWND> widgets) const {
  for (HWND w : widgets) {
    if (w) ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.get()), TRUE);
  }
}

void LaidOutWindow::placeLayout(std::vector<PaintedArea>& painted) {
  painted.clear();
  if (!layout_) return;
  RECT client;
  ::GetClientRect(window_, &client);
  HDWP positions = ::BeginDeferWindowPos(16);
  layout_->place(client, dpi_, positions, painted);
  if (positions) ::EndDeferWindowPos(positions);
  if (table_) table_->fitColumns(dpi_);
}

}  // namespace ravel
