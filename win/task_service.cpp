#include "win/task_service.h"

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include <cwchar>

#include "win/unique_handle.h"

namespace ravel {

namespace {

struct BstrTraits {
  using Type = BSTR;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type b) noexcept { ::SysFreeString(b); }
};
using UniqueBstr = UniqueHandle<BstrTraits>;

UniqueBstr bstr(std::wstring_view text) {
  return UniqueBstr(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// COM on this thread for the life of one call.
class ComScope {
 public:
  ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

Error taskError(std::wstring_view op, HRESULT hr) { return fileError(op, kTaskPath, static_cast<DWORD>(hr)); }

bool isNotFound(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

[[nodiscard]] MaybeError connect(UniqueCom<ITaskService>& service) {
  HRESULT hr = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(service.put()));
  if (FAILED(hr)) return taskError(L"connect to the task scheduler for", hr);
  VARIANT none;
  ::VariantInit(&none);
  hr = service.get()->Connect(none, none, none, none);
  if (FAILED(hr)) return taskError(L"connect to the task scheduler for", hr);
  return std::nullopt;
}

// The program's folder; with `create` it is made when missing.
[[nodiscard]] MaybeError taskFolder(ITaskService* service, bool create, UniqueCom<ITaskFolder>& folder) {
  UniqueBstr path = bstr(kTaskFolder);
  HRESULT hr = service->GetFolder(path.get(), folder.put());
  if (SUCCEEDED(hr) || !create) return FAILED(hr) ? MaybeError(taskError(L"open the folder of", hr)) : std::nullopt;
  UniqueCom<ITaskFolder> root;
  UniqueBstr rootPath = bstr(L"\\");
  hr = service->GetFolder(rootPath.get(), root.put());
  if (FAILED(hr)) return taskError(L"open the task scheduler's root for", hr);
  VARIANT none;
  ::VariantInit(&none);
  UniqueBstr name = bstr(kTaskFolder + 1);
  hr = root.get()->CreateFolder(name.get(), none, folder.put());
  if (FAILED(hr)) return taskError(L"create the folder of", hr);
  return std::nullopt;
}

// Connects and opens the program's folder. Without `create`, a folder that
// does not exist leaves `folder` empty and is no failure.
[[nodiscard]] MaybeError openFolder(bool create, UniqueCom<ITaskService>& service, UniqueCom<ITaskFolder>& folder) {
  if (auto error = connect(service)) return error;
  MaybeError error = taskFolder(service.get(), create, folder);
  if (error && !create && isNotFound(static_cast<HRESULT>(error->code))) return std::nullopt;
  return error;
}

std::wstring dateText(DATE date) {
  SYSTEMTIME time{};
  if (date <= 0 || !::VariantTimeToSystemTime(date, &time) || time.wYear < 2000) return {};
  wchar_t text[32];
  std::swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                time.wSecond);
  return text;
}

class WindowsTaskService final : public TaskService {
 public:
  MaybeError registerTask(std::wstring_view xml) override {
    ComScope com;
    UniqueCom<ITaskService> service;
    UniqueCom<ITaskFolder> folder;
    if (auto error = openFolder(true, service, folder)) return error;
    VARIANT none;
    ::VariantInit(&none);
    UniqueBstr name = bstr(kTaskName), text = bstr(xml);
    UniqueCom<IRegisteredTask> task;
    // The interactive token runs the task as the user who registers it.
    HRESULT hr = folder.get()->RegisterTask(name.get(), text.get(), TASK_CREATE_OR_UPDATE, none, none,
                                            TASK_LOGON_INTERACTIVE_TOKEN, none, task.put());
    if (FAILED(hr)) return taskError(L"register task", hr);
    return std::nullopt;
  }

  MaybeError readTask(std::optional<RegisteredTask>& out) override {
    out.reset();
    ComScope com;
    UniqueCom<ITaskService> service;
    UniqueCom<ITaskFolder> folder;
    if (auto error = openFolder(false, service, folder)) return error;
    if (!folder) return std::nullopt;
    UniqueBstr name = bstr(kTaskName);
    UniqueCom<IRegisteredTask> task;
    HRESULT hr = folder.get()->GetTask(name.get(), task.put());
    if (isNotFound(hr)) return std::nullopt;
    if (FAILED(hr)) return taskError(L"read task", hr);
    RegisteredTask found;
    UniqueBstr xml;
    hr = task.get()->get_Xml(xml.put());
    if (FAILED(hr)) return taskError(L"read task", hr);
    if (xml) found.Xml.assign(xml.get(), ::SysStringLen(xml.get()));
    // Neither is known before the first run, nor everywhere (Wine): blank.
    DATE last = 0;
    if (SUCCEEDED(task.get()->get_LastRunTime(&last))) found.LastRun = dateText(last);
    LONG result = 0;
    if (!found.LastRun.empty() && SUCCEEDED(task.get()->get_LastTaskResult(&result))) found.LastResult = result;
    out = std::move(found);
    return std::nullopt;
  }

  MaybeError deleteTask() override {
    ComScope com;
    UniqueCom<ITaskService> service;
    UniqueCom<ITaskFolder> folder;
    if (auto error = openFolder(false, service, folder)) return error;
    if (!folder) return std::nullopt;  // no folder, no task
    UniqueBstr name = bstr(kTaskName);
    HRESULT hr = folder.get()->DeleteTask(name.get(), 0);
    if (FAILED(hr) && !isNotFound(hr)) return taskError(L"delete task", hr);
    return std::nullopt;
  }
};

}  // namespace

TaskService& windowsTaskService() {
  static WindowsTaskService service;
  return service;
}

}  // namespace ravel
