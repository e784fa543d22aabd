#pragma once
// The Disk Cleanup handlers registered on this machine: each subkey of
// VolumeCaches names one by the CLSID in its default value. Only the
// system drive's handlers are listed, as Windows' own Disk Cleanup does.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/unique_handle.h"

namespace ravel {

inline constexpr wchar_t kVolumeCachesKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches";

struct HandlerKey {
  std::wstring Key;          // the subkey's name: "Update Cleanup"
  std::wstring Display;      // its Display value (resource strings resolved), else the key name
  std::wstring Description;  // its Description value, else empty
};

// Every key with a handler, in the registry's order, the never-shown ones
// (never_shown.h) left out.
std::vector<HandlerKey> registeredHandlers();

// The key of that name among `handlers`, matched without regard to case.
const HandlerKey* findHandler(const std::vector<HandlerKey>& handlers, std::wstring_view key);

// Opens the handler's key: with the right to write when this process has
// it (handlers keep their state there), else to read.
UniqueRegKey openHandlerKey(const std::wstring& key);

// The CLSID in the key's default value.
std::optional<CLSID> handlerClsid(HKEY key);

// "C:\": the volume handlers are asked about.
std::wstring systemVolume();

}  // namespace ravel
