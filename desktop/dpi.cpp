#include "desktop/dpi.h"

#include <cwchar>

#include "win/env.h"

namespace ravel {

namespace {

unsigned dpiOverride() {
  std::wstring text = envVar(L"RAVEL_DPI");
  if (text.empty()) return 0;
  wchar_t* end = nullptr;
  unsigned long value = std::wcstoul(text.c_str(), &end, 10);
  if (*end != L'\0' || value < 48 || value > 960) return 0;
  return static_cast<unsigned>(value);
}

}  // namespace

unsigned windowDpi(HWND window) {
  if (unsigned forced = dpiOverride()) return forced;
  unsigned dpi = window ? ::GetDpiForWindow(window) : 0;
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int dip(int units, unsigned dpi) { return ::MulDiv(units, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

void moveToSuggestedRect(HWND window, LPARAM suggested) {
  const RECT& r = *reinterpret_cast<const RECT*>(suggested);
  ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ravel
