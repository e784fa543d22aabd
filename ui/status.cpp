#include "ui/status.h"

#include <commctrl.h>

#include "common/fmt_size.h"
#include "ui/app_state.h"
#include "ui/main_window.h"

namespace ravel {

namespace {

std::wstring format(const wchar_t* pattern, auto... args) {
  wchar_t buffer[512];
  int n = _snwprintf(buffer, std::size(buffer) - 1, pattern, args...);
  buffer[std::size(buffer) - 1] = L'\0';
  return n < 0 ? std::wstring(buffer) : std::wstring(buffer, static_cast<size_t>(n));
}

}  // namespace

std::wstring summaryText(int64_t ticked, int64_t bytes) {
  return format(L"已选 %lld 类 · 可清理 %ls", static_cast<long long>(ticked), fmtSize(bytes).c_str());
}

std::wstring ledgerStatusText(const std::vector<historyEntry>& ledger, const std::wstring& purgeNote) {
  std::wstring text;
  if (ledger.empty()) {
    text = L"就绪 · 累计释放 0 B";
  } else {
    const int64_t total = ledgerTotal(ledger);
    text = L"上次清理释放 " + fmtSize(ledger.back().FreedBytes) + L" · 累计释放 " + fmtSize(total);
  }
  return purgeNote.empty() ? text : purgeNote + L" · " + text;
}

std::wstring purgeNoteText(int purged) {
  if (purged <= 0) return {};
  return format(L"已自动彻底删除 %d 个过期暂存批次（超过 7 天）", purged);
}

void updateSummary(AppState& state) {
  int64_t n = 0, sum = 0;
  for (const auto& c : state.cats) {
    if (!c->Checked.load()) continue;
    ++n;
    sum += c->Size.load();
  }
  setLabelText(state.summaryLabel, summaryText(n, sum));
}

void setLabelText(HWND label, const std::wstring& text) {
  if (label) ::SetWindowTextW(label, text.c_str());
}

std::wstring defaultStatus(const AppState& state) {
  return ledgerStatusText(loadHistory(), state.purgeNote);
}

void setBusy(AppState& state, bool busy) {
  state.busy = busy;
  for (HWND button : {state.scanButton, state.cleanButton, state.smartButton, state.stagingButton}) {
    if (button) ::EnableWindow(button, !busy);
  }
  HWND bar = state.progressBar;
  if (!bar) return;
  if (!busy) {
    ::SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
    LONG_PTR style = ::GetWindowLongPtrW(bar, GWL_STYLE);
    if (style & PBS_MARQUEE) ::SetWindowLongPtrW(bar, GWL_STYLE, style & ~LONG_PTR(PBS_MARQUEE));
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
  }
  ::ShowWindow(bar, busy ? SW_SHOW : SW_HIDE);
  // The bar takes room in the layout only while it shows.
  if (HWND parent = ::GetParent(bar)) ::SendMessageW(parent, kRelayoutMessage, 0, 0);
}

}  // namespace ravel
