#pragma once
// What the main window and the staging dialog share: a window whose
// widgets a box layout places at the window's DPI, in the program's font,
// with a check table whose columns follow the window's width, and the
// program's icon in its title bar.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "ui/controls/box_layout.h"
#include "ui/controls/check_table.h"
#include "win/unique_handle.h"

namespace ravel {

// The icon of the window's title bar and of the task switcher; nothing
// without an icon.
void setWindowIcon(HWND window, HICON icon);

class LaidOutWindow {
 protected:
  // Reads the window's DPI afresh and makes the window font at it.
  void readDpi();
  // Gives each widget the window font.
  void useWindowFont(std::initializer_list<HWND> widgets) const;
  // Places the layout in the client area and fits the table's columns to
  // it; the coloured areas the layout asks for go to `painted`.
  void placeLayout(std::vector<PaintedArea>& painted);

  HWND window_ = nullptr;
  unsigned dpi_ = USER_DEFAULT_SCREEN_DPI;
  UniqueFont windowFont_;  // "Microsoft YaHei" 9 pt
  std::unique_ptr<Box> layout_;
  std::unique_ptr<CheckTable> table_;
};

}  // namespace ravel
