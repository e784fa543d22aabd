#include "staging/batch_paths.h"

#include <windows.h>

#include <string>

#include "common/path_text.h"
#include "data/data_folder.h"

namespace ravel {

namespace {

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (and the superscript digits), before
// any extension and trailing spaces: Windows opens the device instead.
bool isDeviceName(std::wstring_view name) {
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
    if (samePathText(name, device)) return true;
  if (name.size() == 4 && (samePathText(name.substr(0, 3), L"COM") || samePathText(name.substr(0, 3), L"LPT"))) {
    const wchar_t d = name[3];
    return (d >= L'0' && d <= L'9') || d == L'\u00B9' || d == L'\u00B2' || d == L'\u00B3';
  }
  return false;
}

}  // namespace

bool isPlainBatchId(std::wstring_view id) {
  if (id.empty() || id.size() > 200) return false;
  for (wchar_t c : id) {
    if (c < 0x20 || c == 0x7F || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
  }
  if (id.find(L"..") != std::wstring_view::npos) return false;
  if (id.front() == L' ' || id.back() == L' ' || id.back() == L'.') return false;
  return !isDeviceName(id);
}

bool isOwnStagedPath(std::wstring_view id, std::wstring_view staged) {
  const std::wstring folder = batchStagingDir(id);
  const std::optional<std::wstring_view> below = folder.empty() ? std::nullopt : relativeBelow(staged, folder);
  if (!below) return false;
  const std::wstring_view name = *below;
  if (name.size() < 8 || name.size() > 19) return false;
  for (wchar_t c : name)
    if (c < L'0' || c > L'9') return false;
  return name.size() == 8 || name[0] != L'0';  // exactly as stagedPathFor pads
}

bool isRestorablePath(std::wstring_view orig) {
  const size_t volume = volumeLength(orig);
  if (volume == 0 || volume >= orig.size() || !isPathSeparator(orig[volume])) return false;
  if (volume > 2) {
    // Not a device path (\\?\..., \\.\...) nor a share named "." or "..".
    const size_t server = orig.find_first_of(L"\\/", 2);
    const std::wstring_view serverName = orig.substr(2, server - 2);
    const std::wstring_view shareName = orig.substr(server + 1, volume - server - 1);
    if (serverName == L"?" || serverName == L"." || shareName == L"." || shareName == L"..") return false;
  }
  size_t at = volume + 1;
  if (at >= orig.size()) return false;  // the volume itself
  while (at <= orig.size()) {
    size_t end = at;
    while (end < orig.size() && !isPathSeparator(orig[end])) ++end;
    const std::wstring_view part = orig.substr(at, end - at);
    if (part.empty() || part == L"." || part == L".." || part.find(L':') != std::wstring_view::npos) return false;
    for (wchar_t c : part)
      if (c < 0x20) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace ravel
