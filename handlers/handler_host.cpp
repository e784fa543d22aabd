#include "handlers/handler_host.h"

#include <objbase.h>
// emptyvc.h needs the OLE types that the lean Windows headers leave out.
#include <oleidl.h>
#include <emptyvc.h>

#include "handlers/handler_keys.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

// A crash inside the handler ends the worker at once with the exception's
// code as its exit code: no error dialog, no debugger, and nothing of the
// handler's state run any further.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* info) {
  ::TerminateProcess(::GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

class ComApartment {
 public:
  ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// Takes a text the handler allocated with CoTaskMemAlloc.
std::wstring takeText(LPWSTR text) {
  if (!text) return {};
  std::wstring taken = text;
  ::CoTaskMemFree(text);
  return taken;
}

// The handler's callback: progress goes to the parent as it comes, and
// once the parent asks to cancel every call answers E_ABORT, which
// handlers take as "stop".
class ProgressCallback final : public IEmptyVolumeCacheCallBack {
 public:
  ProgressCallback(const WorkerLineSink& write, HANDLE cancel) : write_(write), cancel_(cancel) {}

  HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEmptyVolumeCacheCallBack)) {
      *out = static_cast<IEmptyVolumeCacheCallBack*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the worker's stack for the whole run, past every handler.
  ULONG WINAPI AddRef() override { return 2; }
  ULONG WINAPI Release() override { return 1; }

  HRESULT WINAPI ScanProgress(DWORDLONG spaceUsed, DWORD, LPCWSTR) override { return tell(spaceUsed, false); }
  HRESULT WINAPI PurgeProgress(DWORDLONG spaceFreed, DWORDLONG, DWORD, LPCWSTR) override { return tell(spaceFreed, true); }

  bool cancelled() const { return cancel_ && ::WaitForSingleObject(cancel_, 0) == WAIT_OBJECT_0; }

 private:
  HRESULT tell(DWORDLONG bytes, bool purge) {
    write_(progressLine(static_cast<int64_t>(bytes), purge));
    return cancelled() ? E_ABORT : S_OK;
  }

  const WorkerLineSink& write_;
  HANDLE cancel_;
};

// One handler instance, initialised for the system drive. It is not
// deactivated on the way out: the report goes to the parent first, and the
// worker ends right after it, whatever the handler does then.
struct Session {
  UniqueCom<IEmptyVolumeCache> cache;
  HRESULT result = S_OK;
  const char* step = "";
  std::wstring name, description;
  DWORD flags = 0;
};

void open(Session& s, const CLSID& clsid, HKEY key, const std::wstring& keyName) {
  s.step = "CoCreateInstance";
  s.result = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IEmptyVolumeCache,
                                reinterpret_cast<void**>(s.cache.put()));
  if (FAILED(s.result)) {
    s.cache.release();  // nothing was handed over
    return;
  }
  const std::wstring volume = systemVolume();
  LPWSTR name = nullptr, description = nullptr, button = nullptr;
  UniqueCom<IEmptyVolumeCache2> second;
  if (SUCCEEDED(s.cache.get()->QueryInterface(IID_IEmptyVolumeCache2, reinterpret_cast<void**>(second.put())))) {
    s.step = "InitializeEx";
    s.result = second.get()->InitializeEx(key, volume.c_str(), keyName.c_str(), &name, &description, &button, &s.flags);
  } else {
    second.release();
    s.step = "Initialize";
    s.result = s.cache.get()->Initialize(key, volume.c_str(), &name, &description, &s.flags);
  }
  s.name = takeText(name);
  s.description = takeText(description);
  (void)takeText(button);  // the button opens ShowProperties, which is never called
}

// GetSpaceUsed; the bytes, or -1 with the session's result set.
int64_t spaceUsed(Session& s, ProgressCallback& callback) {
  s.step = "GetSpaceUsed";
  DWORDLONG used = 0;
  s.result = s.cache.get()->GetSpaceUsed(&used, &callback);
  return FAILED(s.result) ? -1 : static_cast<int64_t>(used);
}

void failed(HandlerReport& report, const Session& s) {
  report.Code = static_cast<uint32_t>(s.result);
  report.Step = s.step;
}

// Opens the handler and asks what it can free, into `report`; false when
// it declines (S_FALSE: nothing for this drive) or a step fails.
bool weighInto(Session& s, HandlerReport& report, const CLSID& clsid, HKEY key, const std::wstring& keyName,
               ProgressCallback& callback) {
  open(s, clsid, key, keyName);
  report.Name = s.name;
  report.Description = s.description;
  if (s.result == S_FALSE) return false;
  if (FAILED(s.result)) return failed(report, s), false;
  report.Before = spaceUsed(s, callback);
  if (report.Before < 0) return failed(report, s), false;
  return true;
}

// Weighs: InitializeEx, GetSpaceUsed.
HandlerReport weigh(const CLSID& clsid, HKEY key, const WorkerRequest& request, ProgressCallback& callback) {
  HandlerReport report;
  Session s;
  if (weighInto(s, report, clsid, key, request.Key, callback))
    report.Shown = !(report.Before == 0 && (s.flags & EVCF_DONTSHOWIFZERO));
  return report;
}

// Cleans: weighs, purges what it weighed, lets the handler go, then asks a
// fresh instance what is left.
HandlerReport clean(const CLSID& clsid, HKEY key, const WorkerRequest& request, ProgressCallback& callback) {
  HandlerReport report;
  {
    Session s;
    if (!weighInto(s, report, clsid, key, request.Key, callback)) {
      if (s.result == S_FALSE) report.Before = report.After = 0;
      return report;
    }
    report.Shown = true;
    if (callback.cancelled()) {
      s.result = E_ABORT;
      return failed(report, s), report;
    }
    s.step = "Purge";
    s.result = s.cache.get()->Purge(static_cast<DWORDLONG>(report.Before), &callback);
    if (FAILED(s.result)) return failed(report, s), report;
    // A purge is done once the handler has let go of what it held.
    DWORD flags = 0;
    s.cache.get()->Deactivate(&flags);
  }
  Session after;
  open(after, clsid, key, request.Key);
  if (after.result == S_FALSE) report.After = 0;
  else if (SUCCEEDED(after.result)) report.After = spaceUsed(after, callback);
  return report;
}

}  // namespace

int runHandlerWorker(const WorkerRequest& request, const WorkerLineSink& write) {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(endOnCrash);
  ProgressCallback callback(write, request.Cancel);
  HandlerReport report;
  ComApartment apartment;
  UniqueRegKey key = openHandlerKey(request.Key);
  const std::optional<CLSID> clsid = key ? handlerClsid(key.get()) : std::nullopt;
  if (FAILED(apartment.result())) {
    report.Code = static_cast<uint32_t>(apartment.result());
    report.Step = "CoInitializeEx";
  } else if (!clsid) {
    report.Code = static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    report.Step = "RegOpenKeyEx";
  } else {
    report = request.Task == WorkerTask::clean ? clean(*clsid, key.get(), request, callback)
                                               : weigh(*clsid, key.get(), request, callback);
  }
  write(reportLine(report));
  return 0;
}

}  // namespace ravel
