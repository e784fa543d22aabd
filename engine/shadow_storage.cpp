#include "engine/shadow_storage.h"

#include <windows.h>
#include <objbase.h>
#include <vss.h>
#include <vsmgmt.h>

namespace ravel {

namespace {

// The public identifiers of the shadow-copy management object, the
// system's own provider and its differential-storage interface.
constexpr GUID kVssSnapshotMgmt = {0x0b5a2c52, 0x3eb9, 0x470a, {0x96, 0xe2, 0x6c, 0x6d, 0x45, 0x70, 0xe4, 0x0f}};
constexpr GUID kIVssSnapshotMgmt = {0xfa7df749, 0x66e7, 0x4986, {0xa2, 0x7f, 0xe2, 0xf0, 0x4a, 0xe5, 0x37, 0x72}};
constexpr GUID kSoftwareProvider = {0xb5946137, 0x7b9f, 0x4925, {0xaf, 0x80, 0x51, 0xab, 0xd6, 0x0b, 0x20, 0xd5}};
constexpr GUID kIVssDiffMgmt = {0x214a0f28, 0xb737, 0x4026, {0xb8, 0x47, 0x4f, 0x9e, 0x37, 0xd7, 0x95, 0x29}};

bool elevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool ok = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  ::CloseHandle(token);
  return ok && elevation.TokenIsElevated;
}

template <typename T>
struct ComRelease {
  T* p = nullptr;
  ~ComRelease() {
    if (p) p->Release();
  }
};

struct ComApartment {
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ~ComApartment() {
    if (SUCCEEDED(hr)) ::CoUninitialize();
  }
};

const wchar_t* const kUnavailable = L"卷影复制服务不可用，无法读取还原点占用的空间。";

}  // namespace

ShadowStorage measureShadowStorage(std::wstring_view drive) {
  if (!elevated()) return {std::nullopt, L"需要以管理员身份运行才能读取还原点占用的空间。"};
  ComApartment com;
  if (FAILED(com.hr) && com.hr != RPC_E_CHANGED_MODE) return {std::nullopt, kUnavailable};
  ComRelease<IVssSnapshotMgmt> mgmt;
  if (FAILED(::CoCreateInstance(kVssSnapshotMgmt, nullptr, CLSCTX_ALL, kIVssSnapshotMgmt,
                                reinterpret_cast<void**>(&mgmt.p))))
    return {std::nullopt, kUnavailable};
  ComRelease<IUnknown> unknown;
  if (FAILED(mgmt.p->GetProviderMgmtInterface(kSoftwareProvider, kIVssDiffMgmt, &unknown.p)))
    return {std::nullopt, kUnavailable};
  auto* diff = static_cast<IVssDifferentialSoftwareSnapshotMgmt*>(static_cast<void*>(unknown.p));
  std::wstring volume = std::wstring(drive.substr(0, 2)) + L"\\";
  ComRelease<IVssEnumMgmtObject> list;
  if (FAILED(diff->QueryDiffAreasForVolume(volume.data(), &list.p)) || !list.p) return {std::nullopt, kUnavailable};
  int64_t used = 0;
  VSS_MGMT_OBJECT_PROP prop;
  ULONG fetched = 0;
  while (list.p->Next(1, &prop, &fetched) == S_OK && fetched == 1) {
    if (prop.Type == VSS_MGMT_OBJECT_DIFF_AREA) {
      used += prop.Obj.DiffArea.m_llUsedDiffSpace;
      ::CoTaskMemFree(prop.Obj.DiffArea.m_pwszVolumeName);
      ::CoTaskMemFree(prop.Obj.DiffArea.m_pwszDiffAreaVolumeName);
    }
  }
  return {used, {}};
}

}  // namespace ravel
