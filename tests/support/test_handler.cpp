// A Disk Cleanup handler of the tests' own (IEmptyVolumeCache2), which the
// tests register in the test prefix under keys of their own. What it does
// is chosen by values in the key Windows hands it:
//   TestMode  "normal":  weighs the files directly in Folder and deletes them
//                        on Purge, one every DelayMs, telling PurgeProgress
//                        after each and stopping when it answers E_ABORT;
//             "empty":   nothing to free, and not to be shown then;
//             "decline": S_FALSE from InitializeEx (nothing for this drive);
//             "hang":    GetSpaceUsed and Purge never return;
//             "hang-purge": weighs as "normal", and Purge never returns;
//             "crash":   GetSpaceUsed and Purge write through a null pointer.
//   TestName, TestDescription: what InitializeEx gives as its own words.
#include <windows.h>
#include <objbase.h>
#include <oleidl.h>
#include <emptyvc.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// {5A1C0E3D-7B2F-4C61-9E8A-3D2F1B6C7A01}
const CLSID kTestHandlerClsid = {0x5a1c0e3d, 0x7b2f, 0x4c61, {0x9e, 0x8a, 0x3d, 0x2f, 0x1b, 0x6c, 0x7a, 0x01}};

std::atomic<long> g_objects{0};

std::wstring textValue(HKEY key, const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  if (::RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
  return buffer;
}

DWORD numberValue(HKEY key, const wchar_t* name) {
  DWORD value = 0, size = sizeof value;
  if (::RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return 0;
  return value;
}

LPWSTR coText(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) wcscpy(copy, text.c_str());
  return copy;
}

[[noreturn]] void hang() {
  for (;;) ::Sleep(INFINITE);
}

void crash() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

struct FileEntry {
  std::wstring path;
  ULONGLONG size;
};

class TestHandler final : public IEmptyVolumeCache2 {
 public:
  TestHandler() { ++g_objects; }
  ~TestHandler() { --g_objects; }

  HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEmptyVolumeCache) ||
        IsEqualIID(iid, IID_IEmptyVolumeCache2)) {
      *out = static_cast<IEmptyVolumeCache2*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG WINAPI AddRef() override { return ++refs_; }
  ULONG WINAPI Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT WINAPI Initialize(HKEY key, LPCWSTR volume, LPWSTR* name, LPWSTR* description, DWORD* flags) override {
    return InitializeEx(key, volume, L"", name, description, nullptr, flags);
  }
  HRESULT WINAPI InitializeEx(HKEY key, LPCWSTR, LPCWSTR, LPWSTR* name, LPWSTR* description, LPWSTR* button,
                              DWORD* flags) override {
    mode_ = textValue(key, L"TestMode");
    folder_ = textValue(key, L"Folder");
    delayMs_ = numberValue(key, L"DelayMs");
    if (name) *name = coText(textValue(key, L"TestName"));
    if (description) *description = coText(textValue(key, L"TestDescription"));
    if (button) *button = nullptr;
    if (flags) *flags = mode_ == L"empty" ? EVCF_DONTSHOWIFZERO : 0;
    return mode_ == L"decline" ? S_FALSE : S_OK;
  }
  HRESULT WINAPI GetSpaceUsed(DWORDLONG* used, IEmptyVolumeCacheCallBack* callback) override {
    if (mode_ == L"hang") hang();
    if (mode_ == L"crash") crash();
    *used = 0;
    for (const FileEntry& f : files()) {
      *used += f.size;
      if (callback && callback->ScanProgress(*used, 0, nullptr) == E_ABORT) return E_ABORT;
    }
    if (callback) callback->ScanProgress(*used, EVCCBF_LASTNOTIFICATION, nullptr);
    return S_OK;
  }
  HRESULT WINAPI Purge(DWORDLONG, IEmptyVolumeCacheCallBack* callback) override {
    if (mode_ == L"hang" || mode_ == L"hang-purge") hang();
    if (mode_ == L"crash") crash();
    const std::vector<FileEntry> all = files();
    ULONGLONG total = 0, freed = 0;
    for (const FileEntry& f : all) total += f.size;
    for (const FileEntry& f : all) {
      if (delayMs_) ::Sleep(delayMs_);
      if (::DeleteFileW(f.path.c_str())) freed += f.size;
      if (callback && callback->PurgeProgress(freed, total - freed, 0, nullptr) == E_ABORT) return E_ABORT;
    }
    return S_OK;
  }
  HRESULT WINAPI ShowProperties(HWND) override {
    // Never to be called: a window of a handler would block the worker.
    crash();
    return S_OK;
  }
  HRESULT WINAPI Deactivate(DWORD* flags) override {
    if (flags) *flags = 0;
    return S_OK;
  }

 private:
  std::vector<FileEntry> files() const {
    std::vector<FileEntry> found;
    if (folder_.empty()) return found;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder_ + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      found.push_back({folder_ + L"\\" + data.cFileName, (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return found;
  }

  std::atomic<ULONG> refs_{1};
  std::wstring mode_, folder_;
  DWORD delayMs_ = 0;
};

class Factory final : public IClassFactory {
 public:
  HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG WINAPI AddRef() override { return 2; }
  ULONG WINAPI Release() override { return 1; }
  HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* handler = new TestHandler();
    const HRESULT hr = handler->QueryInterface(iid, out);
    handler->Release();
    return hr;
  }
  HRESULT WINAPI LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!IsEqualCLSID(clsid, kTestHandlerClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
