#include "ui/dialogs/staging_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/category_locator.h"
#include "settings/event_texts.h"
#include "staging/running_batch.h"
#include "staging/staging_ops.h"
#include "ui/controls/check_table.h"
#include "ui/controls/child_widgets.h"
#include "ui/controls/message_box.h"
#include "ui/controls/owned_window.h"
#include "ui/dialogs/entry_list_dialog.h"
#include "ui/dialogs/modal_loop.h"
#include "ui/dialogs/owned_dialog.h"
#include "ui/models/batch_model.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossStagingDialog";
constexpr int kWidth = 680, kHeight = 460;        // as placed at opening
constexpr int kMinWidth = 640, kMinHeight = 420;  // the least it can be sized to

// The batches the dialog offers: every readable one, newest first, except
// those a clean run is still writing (its next save would undo whatever
// was done to them). File work: background tasks only.
std::vector<batchManifest> loadBatches() {
  std::vector<batchManifest> batches = loadManifests();
  std::erase_if(batches, [](const batchManifest& b) { return batchIsRunning(b.ID); });
  return batches;
}

// The restore's result over `owner`; when files were skipped, Yes to its
// question lists them, each with why.
void showRestoreResult(AppState& state, HWND owner, const RestoreCounts& counts) {
  const bool listed = !counts.skippedEntries.empty();
  const UINT style = (listed ? MB_YESNO : MB_OK) | MB_ICONINFORMATION;
  if (showMessage(state, owner, restoreDoneAskingText(counts), kRestoreDoneTitle, style) != IDYES || !listed) return;
  EntryListSpec spec;
  spec.title = kSkippedFilesTitle;
  spec.columns = {kSkippedFileColumnTitles[0], kSkippedFileColumnTitles[1], kSkippedFileColumnTitles[2]};
  spec.summary = skippedFilesSummaryText(static_cast<int64_t>(counts.skippedEntries.size()));
  for (const SkippedEntry& e : counts.skippedEntries) spec.rows.push_back({e.Orig, e.Size, restoreSkipText(e.Why)});
  showEntryList(state, owner, std::move(spec));
}

// A batch as its file list shows it: the entries still in it, and the
// category each original place belongs to, found once on a task.
struct ListedBatch {
  batchManifest batch;
  std::map<std::wstring, std::wstring> categoryOf;  // by original path
  std::vector<EntryRow> rows() const {
    std::vector<EntryRow> out;
    out.reserve(batch.Entries.size());
    for (const batchEntry& e : batch.Entries) {
      const auto found = categoryOf.find(e.Orig);
      out.push_back({e.Orig, e.Size, found == categoryOf.end() || found->second.empty() ? kUnknownCategoryText : found->second});
    }
    return out;
  }
  std::wstring summary() const { return batchFilesSummaryText(static_cast<int64_t>(batch.Entries.size()), batch.totalSize()); }
};

class StagingDialog;

// How a step posted by a task finds its dialog, or learns that it has
// closed. Read and written on the UI thread only.
struct DialogLink {
  StagingDialog* dialog = nullptr;
};

class StagingDialog : public OwnedDialog {
 public:
  StagingDialog(AppState& state, HWND owner)
      : OwnedDialog(owner, {kMinWidth, kMinHeight}), state_(state), link_(std::make_shared<DialogLink>()) {
    link_->dialog = this;
  }
  ~StagingDialog() override { link_->dialog = nullptr; }

  // Loads the batches on a task; the table and the summary follow.
  void reload();
  // The first load, before the dialog shows: the batches are in when the
  // load takes under 200 ms; otherwise the summary says they are being
  // read, and they follow as the load ends.
  void firstLoad();

 private:
  bool create() override;
  HWND mainWidget() const override { return table_ ? table_->window() : nullptr; }
  void loaded(std::vector<batchManifest> batches);
  void setWorking(bool working);
  // The step of a task of this dialog that threw: the buttons come back,
  // the list is read again when `readAgain`, and a box says what failed.
  std::function<void(const std::wstring&)> failedStep(bool readAgain) const;
  // The row the list highlights (selected, else the one with the focus
  // mark), or -1.
  int highlightedRow() const {
    const int selected = ListView_GetNextItem(table_->window(), -1, LVNI_SELECTED);
    return selected >= 0 ? selected : ListView_GetNextItem(table_->window(), -1, LVNI_FOCUSED);
  }
  void restoreSelected();
  void purgeSelected();
  void viewFiles();
  void filesListed(std::shared_ptr<ListedBatch> listed);

  AppState& state_;
  std::shared_ptr<DialogLink> link_;
  HWND summary_ = nullptr;
  HWND restore_ = nullptr, purge_ = nullptr, view_ = nullptr, close_ = nullptr;
  BatchModel model_;
};

std::vector<TableColumn> batchColumns() {
  return {{kBatchColumnTitles[0], 170}, {kBatchColumnTitles[1], 105}, {kBatchColumnTitles[2], 85},
          {kBatchColumnTitles[3], 160}};
}

bool StagingDialog::create() {
  HWND window = window_;
  summary_ = createChild(window, WC_STATICW, L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
  table_ = std::make_unique<CheckTable>(window, kBatchTableId, model_, batchColumns());
  restore_ = button(kRestoreButton, kRestoreButtonId, [this] { restoreSelected(); });
  purge_ = button(kPurgeButton, kPurgeButtonId, [this] { purgeSelected(); });
  view_ = button(kViewFilesButton, kViewFilesButtonId, [this] { viewFiles(); });
  close_ = button(kCloseButton, kCloseButtonId, [this] { close(); });
  if (!summary_ || !table_->window() || !restore_ || !purge_ || !view_ || !close_) return false;
  useWindowFontFor({summary_, table_->window()});

  layOutListDialog(summary_, table_->window(), {restore_, purge_, view_, close_});
  return true;
}

void StagingDialog::reload() {
  startTask(
      state_.queue,
      [&state = state_, link = link_] {
        std::vector<batchManifest> batches = loadBatches();
        state.queue.post([link, batches = std::move(batches)]() mutable {
          if (link->dialog) link->dialog->loaded(std::move(batches));
        });
      },
      failedStep(/*readAgain=*/false));
}

// What the first load hands over: the batches, when the dialog still
// waits for them, else they come as a step.
struct FirstLoad {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<std::vector<batchManifest>> batches;
  bool late = false;  // the dialog stopped waiting
};

void StagingDialog::firstLoad() {
  constexpr auto kWaitBeforeShowing = std::chrono::milliseconds(200);
  auto handover = std::make_shared<FirstLoad>();
  startTask(
      state_.queue,
      [&state = state_, link = link_, handover] {
        if (state.stagingLoading) state.stagingLoading();
        std::vector<batchManifest> batches = loadBatches();
        {
          std::lock_guard lock(handover->mutex);
          if (!handover->late) {
            handover->batches = std::move(batches);
            handover->ready.notify_one();
            return;
          }
        }
        state.queue.post([link, batches = std::move(batches)]() mutable {
          if (link->dialog) link->dialog->loaded(std::move(batches));
        });
      },
      failedStep(/*readAgain=*/false));
  std::unique_lock lock(handover->mutex);
  if (handover->ready.wait_for(lock, kWaitBeforeShowing, [&] { return handover->batches.has_value(); })) {
    std::vector<batchManifest> batches = std::move(*handover->batches);
    lock.unlock();
    loaded(std::move(batches));
    return;
  }
  handover->late = true;
  lock.unlock();
  ::SetWindowTextW(summary_, kStagingLoadingText);
}

std::function<void(const std::wstring&)> StagingDialog::failedStep(bool readAgain) const {
  return [&state = state_, link = link_, readAgain](const std::wstring& what) {
    StagingDialog* dialog = link->dialog;
    if (dialog) {
      dialog->setWorking(false);
      if (readAgain) dialog->reload();
    }
    // Closed meanwhile, the dialog leaves the box to the main window: the
    // failure is still the user's to know.
    showMessage(state, dialog ? dialog->window_ : state.mainWindow, taskFailedText(what), kStagingTitle,
                MB_OK | MB_ICONERROR);
  };
}

void StagingDialog::loaded(std::vector<batchManifest> batches) {
  const BatchTotals all = batchTotals(batches);
  model_.reload(std::move(batches));
  ::SetWindowTextW(summary_, stagingSummaryText(all.batches, all.files, all.bytes).c_str());
}

void StagingDialog::setWorking(bool working) {
  HWND focus = ::GetFocus();
  ::EnableWindow(restore_, !working);
  ::EnableWindow(purge_, !working);
  ::EnableWindow(view_, !working);
  // A disabled button cannot keep the keyboard focus: the table takes it.
  if (working && (focus == restore_ || focus == purge_ || focus == view_)) ::SetFocus(table_->window());
}

void StagingDialog::restoreSelected() {
  std::vector<batchManifest> selection = model_.selectionOr(highlightedRow());
  if (selection.empty()) {
    showMessage(state_, window_, kRestoreNothingTicked, kRestoreTitle, MB_OK | MB_ICONINFORMATION);
    return;
  }
  setWorking(true);
  startTask(state_.queue, [&state = state_, link = link_, selection = std::move(selection)]() mutable {
    RestoreCounts total;
    for (batchManifest& batch : selection) total += restoreBatchLogged(batch);
    std::vector<batchManifest> batches = loadBatches();
    state.queue.post([&state, link, total, batches = std::move(batches)]() mutable {
      if (total.restored > 0) markRowsStale(state);  // the files are back where the rows weigh
      StagingDialog* dialog = link->dialog;
      if (!dialog) {  // closed meanwhile: the result is still the user's to know
        showRestoreResult(state, state.mainWindow, total);
        return;
      }
      dialog->setWorking(false);
      dialog->loaded(std::move(batches));
      showRestoreResult(state, dialog->window_, total);
    });
  }, failedStep(/*readAgain=*/true));
}

void StagingDialog::purgeSelected() {
  std::vector<batchManifest> selection = model_.selectionOr(highlightedRow());
  if (selection.empty()) {
    showMessage(state_, window_, kPurgeNothingTicked, kPurgeTitle, MB_OK | MB_ICONINFORMATION);
    return;
  }
  const BatchTotals ticked = batchTotals(selection);
  // The question's modal loop may see the dialog go (its owner closed).
  const std::shared_ptr<DialogLink> link = link_;
  if (showMessage(state_, window_, purgeQuestionText(ticked.batches, ticked.files, ticked.bytes), kPurgeTitle,
                  MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES ||
      !link->dialog)
    return;
  setWorking(true);
  startTask(state_.queue, [&state = state_, link = link_, selection = std::move(selection)] {
    // What could not be deleted stays in its batch, which the reload lists.
    for (batchManifest batch : selection) (void)purgeBatchLogged(batch);
    std::vector<batchManifest> batches = loadBatches();
    state.queue.post([link, batches = std::move(batches)]() mutable {
      if (StagingDialog* dialog = link->dialog) {
        dialog->setWorking(false);
        dialog->loaded(std::move(batches));
      }
    });
  }, failedStep(/*readAgain=*/true));
}

// The highlighted batch's files, each with its category, in a list where
// chosen ones are restored alone. The categories' places are resolved on
// a task (file work); the batch as loaded is what is listed.
void StagingDialog::viewFiles() {
  const int row = highlightedRow();
  if (row < 0 || static_cast<size_t>(row) >= model_.rows().size()) {
    showMessage(state_, window_, kViewFilesNothingChosen, kViewFilesButton, MB_OK | MB_ICONINFORMATION);
    return;
  }
  auto listed = std::make_shared<ListedBatch>();
  listed->batch = model_.rows()[static_cast<size_t>(row)];
  std::vector<const Category*> cats;  // retired rows stay alive: the pointers hold
  for (const auto& c : state_.cats) cats.push_back(c.get());
  setWorking(true);
  startTask(state_.queue, [&state = state_, link = link_, listed, cats = std::move(cats)] {
    const CategoryLocator locator(cats);
    for (const batchEntry& e : listed->batch.Entries)
      if (!listed->categoryOf.contains(e.Orig)) listed->categoryOf.emplace(e.Orig, locator.nameOf(e.Orig));
    state.queue.post([link, listed] {
      if (StagingDialog* dialog = link->dialog) dialog->filesListed(listed);
    });
  }, failedStep(/*readAgain=*/false));
}

void StagingDialog::filesListed(std::shared_ptr<ListedBatch> listed) {
  setWorking(false);
  EntryListSpec spec;
  spec.title = batchFilesTitle(listed->batch.CreatedAt);
  spec.columns = {kBatchFileColumnTitles[0], kBatchFileColumnTitles[1], kBatchFileColumnTitles[2]};
  spec.summary = listed->summary();
  spec.rows = listed->rows();
  spec.actionText = kRestoreChosenButton;
  spec.action = [&state = state_, link = link_, listed](const std::vector<size_t>& chosen, HWND list) {
    if (chosen.empty()) {
      showMessage(state, list, kRestoreNoFileChosen, kRestoreTitle, MB_OK | MB_ICONINFORMATION);
      return;
    }
    // The rows are the batch's entries in order: a row picks its entry's
    // staged file, which no other entry shares.
    auto picked = std::make_shared<std::vector<std::wstring>>();
    for (size_t i : chosen)
      if (i < listed->batch.Entries.size()) picked->push_back(listed->batch.Entries[i].Staged);
    ::EnableWindow(::GetDlgItem(list, kEntryActionButtonId), FALSE);
    startTask(state.queue, [&state, link, listed, picked, list] {
      batchManifest batch = listed->batch;
      const RestoreCounts counts = restoreBatchLogged(batch, [&](const batchEntry& e) {
        return std::find(picked->begin(), picked->end(), e.Staged) != picked->end();
      });
      state.queue.post([&state, link, listed, list, counts, batch = std::move(batch)]() mutable {
        if (counts.restored > 0) markRowsStale(state);  // the files are back where the rows weigh
        listed->batch = std::move(batch);
        if (StagingDialog* dialog = link->dialog) dialog->reload();
        const bool open = ::IsWindow(list);
        if (open) {
          setEntryRows(list, listed->summary(), listed->rows());
          ::EnableWindow(::GetDlgItem(list, kEntryActionButtonId), TRUE);
        }
        showRestoreResult(state, open ? list : state.mainWindow, counts);
      });
    }, [&state, list](const std::wstring& what) {
      if (::IsWindow(list)) ::EnableWindow(::GetDlgItem(list, kEntryActionButtonId), TRUE);
      showMessage(state, ::IsWindow(list) ? list : state.mainWindow, taskFailedText(what), kRestoreTitle,
                  MB_OK | MB_ICONERROR);
    });
  };
  showEntryList(state_, window_, std::move(spec));
}

}  // namespace

HWND openStaging(AppState& state, HWND owner) {
  HWND dialog =
      createOwnedDialog(std::make_unique<StagingDialog>(state, owner), kClassName, kStagingTitle, {kWidth, kHeight}, owner);
  if (!dialog) {
    showMessage(state, owner, stagingFailedText(creationFailure()), kStagingTitle, MB_OK | MB_ICONERROR);
    return nullptr;
  }
  ownedObject<StagingDialog>(dialog, kClassName)->firstLoad();
  showOver(dialog, owner, {kWidth, kHeight});
  return dialog;
}

bool handleStagingKeys(HWND dialog, MSG& msg) { return handleModalKeys(dialog, msg); }

void showStaging(AppState& state, HWND owner) {
  if (HWND dialog = openStaging(state, owner)) runModalLoop(dialog);
}

}  // namespace ravel
