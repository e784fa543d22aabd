// The file list of a row ("查看文件…") as the window opens and fills it:
// the real dialog over a host window that runs the UI queue's steps, on
// the display scripts/bench provides.
#include <windows.h>
#include <commctrl.h>

#include "bench/figures.h"
#include "engine/catalogue.h"
#include "ui/dialogs/preview_dialog.h"
#include "ui/flows/row_commands.h"
#include "ui/state/app_state.h"

namespace ravel::bench {

namespace {

AppState* g_host = nullptr;  // the state whose steps the host window runs

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == kRunStepsMessage && g_host) {
    g_host->queue.runPending();
    return 0;
  }
  return ::DefWindowProcW(window, message, wp, lp);
}

HWND hostWindow() {
  WNDCLASSEXW look{sizeof look};
  look.lpfnWndProc = hostProcedure;
  look.hInstance = ::GetModuleHandleW(nullptr);
  look.lpszClassName = L"RavelmossBenchHost";
  ::RegisterClassExW(&look);
  return ::CreateWindowExW(0, look.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                           look.hInstance, nullptr);
}

}  // namespace

Report previewWindow(const std::wstring& folder) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  static AppState state;
  state.cats = buildCategories();
  Category* category = nullptr;
  for (const auto& c : state.cats)
    if (c->ID == "usertemp") category = c.get();
  g_host = &state;
  HWND host = hostWindow();
  state.queue.attach(host);

  auto runToEnd = [](HWND dialog) {
    MSG msg;
    while (dialog && !previewComplete(dialog)) {
      if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  };
  // In the program the main window has loaded the font and the controls
  // long before a list is opened: one list of nothing does that here.
  ::SetEnvironmentVariableW(L"TEMP", (folder + L"-none").c_str());
  HWND warm = openRowFiles(state, *category, host);
  runToEnd(warm);
  if (warm) ::DestroyWindow(warm);
  ::EnableWindow(host, TRUE);
  // The user temp category at the tree, as `ravelmoss-cli preview usertemp`
  // with TEMP set there sees it.
  ::SetEnvironmentVariableW(L"TEMP", folder.c_str());
  ::SetEnvironmentVariableW(L"TMP", folder.c_str());

  Measurement m;
  HWND dialog = openRowFiles(state, *category, host);
  const double opened = m.report(0).seconds;
  runToEnd(dialog);
  const int64_t rows = dialog ? ListView_GetItemCount(::GetDlgItem(dialog, kPreviewListId)) : 0;
  Report r = m.report(rows);
  r.extra.emplace_back("open_us", static_cast<int64_t>(opened * 1e6));
  if (dialog) ::DestroyWindow(dialog);
  return r;
}

}  // namespace ravel::bench
