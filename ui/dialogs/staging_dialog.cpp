#include "ui/dialogs/staging_dialog.h"

#include <commctrl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "desktop/dpi.h"
#include "settings/event_texts.h"
#include "staging/running_batch.h"
#include "staging/staging_ops.h"
#include "ui/controls/box_layout.h"
#include "ui/controls/check_table.h"
#include "ui/controls/message_box.h"
#include "ui/controls/owned_window.h"
#include "ui/dialogs/modal_loop.h"
#include "ui/dialogs/owned_dialog.h"
#include "ui/models/batch_model.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"
#include "win/gdi_guard.h"
#include "win/unique_handle.h"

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
  SizeHint textHint(HWND widget) const;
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

  AppState& state_;
  std::shared_ptr<DialogLink> link_;
  HWND summary_ = nullptr;
  HWND restore_ = nullptr, purge_ = nullptr, close_ = nullptr;
  BatchModel model_;
};

std::vector<TableColumn> batchColumns() {
  return {{kBatchColumnTitles[0], 170}, {kBatchColumnTitles[1], 105}, {kBatchColumnTitles[2], 85},
          {kBatchColumnTitles[3], 160}};
}

bool StagingDialog::create() {
  HWND window = window_;
  summary_ = ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0,
                               0, 0, 0, window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  table_ = std::make_unique<CheckTable>(window, kBatchTableId, model_, batchColumns());
  restore_ = button(kRestoreButton, kRestoreButtonId, [this] { restoreSelected(); });
  purge_ = button(kPurgeButton, kPurgeButtonId, [this] { purgeSelected(); });
  close_ = button(kCloseButton, kCloseButtonId, [this] { close(); });
  if (!summary_ || !table_->window() || !restore_ || !purge_ || !close_) return false;
  useWindowFontFor({summary_, table_->window()});

  auto buttons = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
  for (HWND b : {restore_, purge_, close_}) buttons->add(b, [](unsigned) { return SIZE{0, 0}; }, {.stretch = 1, .minHeight = 36});
  layout_ = std::make_unique<Box>(Box::vertical, Margins{9, 9, 9, 9}, 6);
  layout_->add(summary_, textHint(summary_));
  layout_->add(table_->window(), [](unsigned dpi) { return SIZE{dip(400, dpi), dip(120, dpi)}; },
               {.stretch = 1000, .maxHeight = 10000});
  layout_->add(std::move(buttons), {.maxHeight = 44});
  applyDpi();
  return true;
}

// The summary's height: one line of its font.
SizeHint StagingDialog::textHint(HWND widget) const {
  return [widget](unsigned) {
    WindowDc dc(widget);
    SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(widget, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.get(), &tm);
    return SIZE{0, tm.tmHeight};
  };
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
  // A disabled button cannot keep the keyboard focus: the table takes it.
  if (working && (focus == restore_ || focus == purge_)) ::SetFocus(table_->window());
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
      const std::wstring text = restoreDoneText(total);
      StagingDialog* dialog = link->dialog;
      if (!dialog) {  // closed meanwhile: the result is still the user's to know
        showMessage(state, text, kRestoreDoneTitle, MB_OK | MB_ICONINFORMATION);
        return;
      }
      dialog->setWorking(false);
      dialog->loaded(std::move(batches));
      showMessage(state, dialog->window_, text, kRestoreDoneTitle, MB_OK | MB_ICONINFORMATION);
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
