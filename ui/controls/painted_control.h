#pragma once
// A child control that paints the whole of itself: it keeps its window
// from WM_CREATE, never has its background erased (the paint covers it,
// and an erase first would flicker), and paints between BeginPaint and
// EndPaint. The control gives its paint and the messages it wants; the
// rest go to DefWindowProcW. Its class is registered through
// owned_window.h like any other.
#include <windows.h>

#include <optional>

namespace ravel {

class PaintedControl {
 public:
  virtual ~PaintedControl() = default;
  LRESULT handle(HWND window, UINT message, WPARAM wp, LPARAM lp);

 protected:
  virtual void paint(HDC dc) = 0;
  // A message besides creation, erasing and painting; nullopt passes it on.
  virtual std::optional<LRESULT> message(UINT message, WPARAM wp, LPARAM lp) = 0;

  HWND window_ = nullptr;
};

}  // namespace ravel
