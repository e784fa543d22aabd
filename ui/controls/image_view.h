#pragma once
// A child window that shows an icon scaled to fit its box, aspect ratio
// kept and centred, over a solid background.
#include <windows.h>

namespace ravel {

// The icon is not owned and must outlive the view.
HWND createImageView(HWND parent, HICON icon, COLORREF background);

}  // namespace ravel
