#include "handlers/handler_keys.h"

#include <objbase.h>

#include "handlers/never_shown.h"

namespace ravel {

namespace {

UniqueRegKey openVolumeCaches() {
  UniqueRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVolumeCachesKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) key.reset();
  return key;
}

// A text value; `name` null for the default value.
std::wstring textValue(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
    return {};
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

// A display text, which may name a string resource ("@file.dll,-123").
std::wstring displayText(HKEY key, const wchar_t* name) {
  wchar_t buffer[1024];
  if (::RegLoadMUIStringW(key, name, buffer, sizeof buffer, nullptr, 0, nullptr) == ERROR_SUCCESS) return buffer;
  std::wstring text = textValue(key, name);
  return text.starts_with(L"@") ? std::wstring() : text;
}

}  // namespace

std::vector<HandlerKey> registeredHandlers() {
  std::vector<HandlerKey> handlers;
  UniqueRegKey caches = openVolumeCaches();
  if (!caches) return handlers;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD length = static_cast<DWORD>(std::size(name));
    const LSTATUS status = ::RegEnumKeyExW(caches.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;  // no key name is that long
    if (status != ERROR_SUCCESS) break;
    if (neverShownHandler(name)) continue;
    UniqueRegKey key;
    if (::RegOpenKeyExW(caches.get(), name, 0, KEY_READ, key.put()) != ERROR_SUCCESS) continue;
    if (!handlerClsid(key.get())) continue;
    HandlerKey handler{name, displayText(key.get(), L"Display"), displayText(key.get(), L"Description")};
    if (handler.Display.empty()) handler.Display = handler.Key;
    handlers.push_back(std::move(handler));
  }
  return handlers;
}

const HandlerKey* findHandler(const std::vector<HandlerKey>& handlers, std::wstring_view key) {
  for (const HandlerKey& handler : handlers)
    if (::CompareStringOrdinal(handler.Key.data(), static_cast<int>(handler.Key.size()), key.data(),
                               static_cast<int>(key.size()), TRUE) == CSTR_EQUAL)
      return &handler;
  return nullptr;
}

UniqueRegKey openHandlerKey(const std::wstring& key) {
  const std::wstring path = std::wstring(kVolumeCachesKey) + L"\\" + key;
  UniqueRegKey opened;
  for (REGSAM access : {KEY_READ | KEY_SET_VALUE, KEY_READ})
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, opened.put()) == ERROR_SUCCESS) return opened;
  opened.reset();
  return opened;
}

std::optional<CLSID> handlerClsid(HKEY key) {
  const std::wstring text = textValue(key, nullptr);
  CLSID clsid;
  if (text.empty() || FAILED(::CLSIDFromString(text.c_str(), &clsid))) return std::nullopt;
  return clsid;
}

std::wstring systemVolume() {
  wchar_t windows[MAX_PATH];
  const UINT n = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (n < 2 || n >= MAX_PATH || windows[1] != L':') return L"C:\\";
  return std::wstring(windows, 2) + L"\\";
}

}  // namespace ravel
