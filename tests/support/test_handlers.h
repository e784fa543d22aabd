#pragma once
// The tests' own cleanup handler (support/test_handler.cpp), registered in
// the test prefix: its class under HKLM\SOFTWARE\Classes\CLSID and one key
// per handler under VolumeCaches, each choosing its mode. Everything is
// removed again when the fixture goes.
#include <windows.h>

#include <string>
#include <vector>

#include "handlers/handler_keys.h"
#include "win/env.h"
#include "common/path_text.h"

namespace ravel::test {

inline constexpr wchar_t kTestHandlerClsid[] = L"{5A1C0E3D-7B2F-4C61-9E8A-3D2F1B6C7A01}";

class TestHandlers {
 public:
  TestHandlers() {
    const std::wstring server = std::wstring(L"SOFTWARE\\Classes\\CLSID\\") + kTestHandlerClsid + L"\\InprocServer32";
    const std::wstring dll = joinPath(parentPath(exePath()), L"ravel_test_handler.dll");
    setText(HKEY_LOCAL_MACHINE, server, nullptr, dll);
    setText(HKEY_LOCAL_MACHINE, server, L"ThreadingModel", L"Apartment");
  }
  ~TestHandlers() {
    for (const std::wstring& key : keys_)
      ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kVolumeCachesKey) + L"\\" + key).c_str());
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"SOFTWARE\\Classes\\CLSID\\") + kTestHandlerClsid).c_str());
  }
  TestHandlers(const TestHandlers&) = delete;
  TestHandlers& operator=(const TestHandlers&) = delete;

  // A handler under `key` in `mode`, cleaning the files directly in `folder`.
  void add(const std::wstring& key, const std::wstring& mode, const std::wstring& folder = L"", DWORD delayMs = 0) {
    const std::wstring path = std::wstring(kVolumeCachesKey) + L"\\" + key;
    setText(HKEY_LOCAL_MACHINE, path, nullptr, kTestHandlerClsid);
    setText(HKEY_LOCAL_MACHINE, path, L"TestMode", mode);
    setText(HKEY_LOCAL_MACHINE, path, L"TestName", L"测试清理程序 " + key);
    setText(HKEY_LOCAL_MACHINE, path, L"TestDescription", L"测试用的清理程序（" + mode + L"）");
    if (!folder.empty()) setText(HKEY_LOCAL_MACHINE, path, L"Folder", folder);
    ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"DelayMs", REG_DWORD, &delayMs, sizeof delayMs);
    keys_.push_back(key);
  }

 private:
  static void setText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    ::RegSetKeyValueW(root, path.c_str(), name, REG_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

  std::vector<std::wstring> keys_;
};

}  // namespace ravel::test
