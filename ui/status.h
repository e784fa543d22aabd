#pragma once
// The texts of the summary bar and the status line, and the busy state
// that locks the controls while a scan or clean runs. UI thread only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "staging/history.h"

namespace ravel {

struct AppState;

// "已选 %d 类 · 可清理 %s"
std::wstring summaryText(int64_t ticked, int64_t bytes);
// The idle status line for these ledger entries (oldest first), after the
// purge note when there is one.
std::wstring ledgerStatusText(const std::vector<historyEntry>& ledger, const std::wstring& purgeNote);
// The note for n expired batches purged at start-up; empty for none.
std::wstring purgeNoteText(int purged);

// Sets a label's text; a label that does not exist (yet, or any more) is
// skipped, as every widget update is.
void setLabelText(HWND label, const std::wstring& text);

// Recounts the ticked categories and their size into the summary label.
void updateSummary(AppState& state);
// The idle status line, from the history ledger on disk.
std::wstring defaultStatus(const AppState& state);
// Sets `busy`: disables (or enables) the four buttons and shows the
// progress bar, or stops, resets and hides it.
void setBusy(AppState& state, bool busy);

}  // namespace ravel
