#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "engine/clean_category.h"

namespace ravel {

namespace {
using EmptyRecycleBinFn = HRESULT(WINAPI*)(HWND, LPCWSTR, DWORD);

std::atomic<const RecycleBinEmptier*> g_emptier{nullptr};

// shell32 is loaded from the system folder only, at the first call, and
// stays loaded for the life of the process.
EmptyRecycleBinFn shellEmptyRecycleBin() {
  static EmptyRecycleBinFn fn = [] {
    HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shell ? reinterpret_cast<EmptyRecycleBinFn>(reinterpret_cast<void*>(::GetProcAddress(shell, "SHEmptyRecycleBinW"))) : nullptr;
  }();
  return fn;
}
}  // namespace

MaybeError emptyRecycleBin(const std::wstring& driveRoot) {
  if (const RecycleBinEmptier* emptier = g_emptier.load(std::memory_order_acquire)) return (*emptier)(driveRoot);
  EmptyRecycleBinFn fn = shellEmptyRecycleBin();
  if (!fn) return fileError(L"empty recycle bin", driveRoot, ::GetLastError());
  HRESULT hr = fn(nullptr, driveRoot.empty() ? nullptr : driveRoot.c_str(),
                  SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
  if (hr == S_OK || hr == static_cast<HRESULT>(0x8000FFFF)) return std::nullopt;  // E_UNEXPECTED: already empty
  DWORD code = ::GetLastError();
  return fileError(L"empty recycle bin", driveRoot, code);
}

void setRecycleBinEmptier(const RecycleBinEmptier* emptier) { g_emptier.store(emptier, std::memory_order_release); }

}  // namespace ravel
