#include "ui/controls/fonts.h"

#include <algorithm>
#include <string>

#include "win/gdi_guard.h"

namespace ravel {

UniqueFont makeUiFont(int points, bool bold, unsigned dpi) {
  return UniqueFont(::CreateFontW(-::MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
                                  FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Microsoft YaHei"));
}

SIZE labelTextSize(HWND label) {
  std::wstring text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthW(label))) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextW(label, text.data(), static_cast<int>(text.size())))));
  WindowDc dc(label);
  if (!dc) return SIZE{0, 0};
  SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc.get(), &tm);
  RECT r{0, 0, 0, 0};
  if (!text.empty()) ::DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  return SIZE{text.empty() ? 0 : r.right + 2, std::max<LONG>(r.bottom, tm.tmHeight)};
}

}  // namespace ravel
