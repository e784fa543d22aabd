#include "desktop/icons.h"

#include <shellapi.h>

#include "desktop/picture.h"
#include "resources/resource_ids.h"
#include "win/env.h"

namespace ravel {

namespace {

// The two caches, filled at the first successful request and never
// emptied; a failed attempt leaves them empty so that the next one tries
// again.
HICON g_appIcon = nullptr;
HICON g_tileIcon = nullptr;

UniqueIcon iconFromPng(std::span<const uint8_t> png) {
  auto picture = decodePng(png);
  return picture ? iconFromPicture(*picture) : UniqueIcon();
}

}  // namespace

HICON appIcon() {
  if (g_appIcon) return g_appIcon;
  std::wstring exe = exePath();
  HICON fromFile = nullptr;
  if (!exe.empty() && ::ExtractIconExW(exe.c_str(), 0, &fromFile, nullptr, 1) == 1 && fromFile) {
    g_appIcon = fromFile;
    return g_appIcon;
  }
  g_appIcon = iconFromPng(builtinData(RAVEL_PNG_APP)).release();
  return g_appIcon;
}

HICON tileIcon() {
  if (!g_tileIcon) g_tileIcon = iconFromPng(builtinData(RAVEL_PNG_TILE)).release();
  return g_tileIcon ? g_tileIcon : appIcon();
}

UniqueIcon menuIcon(std::span<const uint8_t> png) { return iconFromPng(png); }

}  // namespace ravel
