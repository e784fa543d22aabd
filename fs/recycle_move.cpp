#include "fs/recycle_move.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "fs/held_folder.h"

namespace ravel {

namespace {

template <typename T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  void** put() { return reinterpret_cast<void**>(&p); }
};

struct Apartment {
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~Apartment() {
    if (SUCCEEDED(hr)) ::CoUninitialize();
  }
};

// The system's code within a shell result, for the error text.
DWORD codeOf(HRESULT hr) { return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : ERROR_GEN_FAILURE; }

}  // namespace

RecycleResult moveToRecycleBin(const std::vector<std::wstring>& paths, HWND owner) {
  RecycleResult result;
  auto failAll = [&](HRESULT hr) {
    for (const std::wstring& path : paths) result.errors.push_back(fileError(L"recycle", path, codeOf(hr)));
    return result;
  };
  Apartment com;
  if (FAILED(com.hr) && com.hr != RPC_E_CHANGED_MODE) return failAll(com.hr);
  ComPtr<IFileOperation> op;
  HRESULT hr = ::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation, op.put());
  if (FAILED(hr)) return failAll(hr);
  if (owner) (void)op.p->SetOwnerWindow(owner);  // without one the shell's dialogs still show, unparented
  // Asked already, so no confirmation; but an item that cannot be recycled
  // is never deleted for good without the shell's own question.
  hr = op.p->SetOperationFlags(FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING);
  if (FAILED(hr)) return failAll(hr);
  std::vector<HRESULT> queued(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    ComPtr<IShellItem> item;
    queued[i] = ::SHCreateItemFromParsingName(paths[i].c_str(), nullptr, IID_IShellItem, item.put());
    if (SUCCEEDED(queued[i])) queued[i] = op.p->DeleteItem(item.p, nullptr);
  }
  const HRESULT performed = op.p->PerformOperations();
  BOOL aborted = FALSE;
  if (SUCCEEDED(op.p->GetAnyOperationsAborted(&aborted))) result.aborted = aborted != FALSE;
  // The shell tells no reason per item: one that is still there failed
  // for the reason it was not queued, or else the operation's.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (probePath(paths[i]) == PathKind::nothing) {
      result.gone.push_back(paths[i]);
      continue;
    }
    const HRESULT why = FAILED(queued[i]) ? queued[i] : FAILED(performed) ? performed : E_ACCESSDENIED;
    result.errors.push_back(fileError(L"recycle", paths[i], codeOf(why)));
  }
  return result;
}

}  // namespace ravel
