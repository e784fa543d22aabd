#include "ui/dialogs/preview_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "engine/file_preview.h"
#include "engine/old_files.h"
#include "ui/controls/child_widgets.h"
#include "ui/controls/message_box.h"
#include "ui/controls/owned_window.h"
#include "ui/dialogs/entry_list_dialog.h"
#include "ui/dialogs/owned_dialog.h"
#include "ui/models/preview_model.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/start_program.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossPreviewDialog";
constexpr int kWidth = 900, kHeight = 560;        // as placed at opening
constexpr int kMinWidth = 640, kMinHeight = 400;  // the least it can be sized to
// The columns after the path, 96-dpi units; the path takes the rest.
constexpr int kColumnWidths[] = {0, 90, 150, 170};

// A batch goes to the UI thread when it is full, or when rows have waited
// this long: the list fills steadily without a message per file.
constexpr auto kPostEvery = std::chrono::milliseconds(100);

class PreviewDialog;

// How a step posted by the task finds its dialog, or learns that it has
// closed. Read and written on the UI thread only.
struct DialogLink {
  PreviewDialog* dialog = nullptr;
};

class PreviewDialog : public OwnedDialog {
 public:
  PreviewDialog(AppState& state, Category& category, HWND owner, CleanCategoryFn cleanCategory)
      : OwnedDialog(owner, {kMinWidth, kMinHeight}), state_(state), category_(category),
        cleanCategory_(std::move(cleanCategory)), link_(std::make_shared<DialogLink>()),
        cancel_(std::make_shared<std::atomic<bool>>(false)) {
    link_->dialog = this;
  }
  ~PreviewDialog() override {
    link_->dialog = nullptr;
    cancel_->store(true);
  }
  void startListing();
  bool complete() const { return complete_; }

 private:
  bool create() override;
  std::optional<LRESULT> notify(const NMHDR& header) override;
  HWND mainWidget() const override { return list_; }
  void relayout() override;
  void close() override;
  void fitColumns();
  void received(std::shared_ptr<const PreviewBatch> batch);
  void finished();
  void showSummary();
  void showSortArrows();
  int selectedRow() const;
  void openFolder();
  void cleanRow();
  void showSetAside();

  AppState& state_;
  Category& category_;
  CleanCategoryFn cleanCategory_;
  std::shared_ptr<DialogLink> link_;
  std::shared_ptr<std::atomic<bool>> cancel_;  // set when the dialog goes: the listing stops
  HWND summary_ = nullptr, list_ = nullptr;
  HWND openFolder_ = nullptr, clean_ = nullptr, close_ = nullptr;
  HWND setAside_ = nullptr;  // only for a rules entry with keys set aside
  PreviewModel model_;
  bool complete_ = false;
};

bool PreviewDialog::create() {
  HWND window = window_;
  summary_ = createChild(window, WC_STATICW, kListingText, WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
  list_ = createVirtualList(window, kPreviewListId, kPreviewColumnTitles, 4, 1u << PreviewModel::sizeColumn, false);
  openFolder_ = button(kOpenFolderButton, kOpenFolderButtonId, [this] { openFolder(); });
  clean_ = button(kCleanRowTitle, kPreviewCleanButtonId, [this] { cleanRow(); });
  if (!category_.SetAside.empty()) {
    setAside_ = button(kSetAsideButton, kPreviewSetAsideButtonId, [this] { showSetAside(); });
    if (!setAside_) return false;
  }
  close_ = button(kCloseButton, kPreviewCloseButtonId, [this] { close(); });
  if (!summary_ || !list_ || !openFolder_ || !clean_ || !close_) return false;
  ::ShowWindow(list_, SW_SHOW);
  ::EnableWindow(openFolder_, FALSE);  // until a file is selected
  useWindowFontFor({summary_, list_});

  layOutListDialog(summary_, list_, {openFolder_, clean_, setAside_, close_});
  return true;
}

// The keys of the rules entry that were set aside, each with why.
void PreviewDialog::showSetAside() { showEntryList(state_, window_, setAsideList(category_)); }

void PreviewDialog::relayout() {
  OwnedDialog::relayout();
  fitColumns();
}

void PreviewDialog::fitColumns() {
  fitListColumns(list_, {kColumnWidths[1], kColumnWidths[2], kColumnWidths[3]}, dpi_, 200);
}

// The task: the category's preview, rows gathered into batches that go to
// the UI thread whole. It touches no widget.
void PreviewDialog::startListing() {
  startTask(
      state_.queue,
      [&state = state_, &category = category_, link = link_, cancel = cancel_] {
        using Clock = std::chrono::steady_clock;
        auto batch = std::make_shared<PreviewBatch>();
        Clock::time_point posted = Clock::now();
        auto post = [&] {
          state.queue.post([link, batch = std::shared_ptr<const PreviewBatch>(std::move(batch))] {
            if (link->dialog) link->dialog->received(batch);
          });
          batch = std::make_shared<PreviewBatch>();
          posted = Clock::now();
        };
        // Chat files are told by account, a duplicate copy by the copy that stays.
        const bool byAccount = category.ID == "oldchatfiles";
        previewFiles(
            category,
            [&](const PreviewRow& row) {
              batch->add(row, !row.keptCopy.empty() ? duplicateOfText(row.keptCopy)
                              : byAccount          ? chatAccountOf(row.path)
                                                   : std::wstring());
              if (batch->full() || (batch->size() % 256 == 0 && Clock::now() - posted >= kPostEvery)) post();
            },
            WalkControl{cancel.get()});
        if (cancel->load()) return;
        if (batch->size()) post();
        state.queue.post([link] {
          if (link->dialog) link->dialog->finished();
        });
      },
      [&state = state_, link = link_](const std::wstring& what) {
        PreviewDialog* dialog = link->dialog;
        if (dialog) dialog->finished();
        showMessage(state, dialog ? dialog->window_ : state.mainWindow, taskFailedText(what), kPreviewMenuText,
                    MB_OK | MB_ICONERROR);
      });
}

void PreviewDialog::received(std::shared_ptr<const PreviewBatch> batch) {
  model_.append(std::move(batch));
  ListView_SetItemCountEx(list_, static_cast<int>(model_.rowCount()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  // Sorted, the new rows may fall anywhere.
  if (model_.sortColumn() >= 0) ::InvalidateRect(list_, nullptr, FALSE);
  showSummary();
}

void PreviewDialog::finished() {
  complete_ = true;
  showSummary();
}

void PreviewDialog::showSummary() {
  ::SetWindowTextW(summary_, previewSummaryText(model_.counts(), complete_).c_str());
}

void PreviewDialog::showSortArrows() {
  HWND header = ListView_GetHeader(list_);
  for (int i = 0; i < 4; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!Header_GetItem(header, i, &item)) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == model_.sortColumn()) item.fmt |= model_.descending() ? HDF_SORTDOWN : HDF_SORTUP;
    Header_SetItem(header, i, &item);
  }
}

int PreviewDialog::selectedRow() const { return ListView_GetNextItem(list_, -1, LVNI_SELECTED); }

std::optional<LRESULT> PreviewDialog::notify(const NMHDR& header) {
  if (header.hwndFrom != list_) return std::nullopt;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if ((info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0 && info.item.iItem >= 0)
        model_.cellText(static_cast<size_t>(info.item.iItem), info.item.iSubItem, info.item.pszText,
                        static_cast<size_t>(info.item.cchTextMax));
      return 0;
    }
    case LVN_COLUMNCLICK: {
      const auto& click = reinterpret_cast<const NMLISTVIEW&>(header);
      // The selection named a row by its place, which the sort changes.
      ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
      model_.sortBy(click.iSubItem);
      showSortArrows();
      ::InvalidateRect(list_, nullptr, FALSE);
      return 0;
    }
    case LVN_ITEMCHANGED:
      ::EnableWindow(openFolder_, selectedRow() >= 0);
      return 0;
    case NM_DBLCLK:  // a double-click on a file opens its folder, as the button does
      openFolder();
      return 0;
    default:
      return std::nullopt;
  }
}

void PreviewDialog::openFolder() {
  const int row = selectedRow();
  if (row < 0 || static_cast<size_t>(row) >= model_.rowCount()) return;
  (void)startProgram(state_, L"explorer.exe", {L"/select,", model_.path(static_cast<size_t>(row))});  // a failed start is not reported
}

// The row's own command, with its own question over this dialog; once a
// clean has started the list is out of date, and the dialog goes.
void PreviewDialog::cleanRow() {
  const std::shared_ptr<DialogLink> link = link_;  // the question's modal loop may see the dialog go
  cleanCategory_(category_, window_);
  if (link->dialog && state_.cleaning) close();
}

// The listing stops with the dialog.
void PreviewDialog::close() {
  cancel_->store(true);
  OwnedDialog::close();
}

}  // namespace

EntryListSpec setAsideList(const Category& category) {
  EntryListSpec spec;
  spec.title = setAsideTitle(category.Name);
  spec.columns = {kSetAsideColumnTitles[0], kSetAsideColumnTitles[1], kSetAsideColumnTitles[2]};
  spec.summary = setAsideSummaryText(static_cast<int64_t>(category.SetAside.size()));
  for (const SetAsideKey& k : category.SetAside) spec.rows.push_back({k.Key, -1, k.Reason});
  return spec;
}

HWND openPreview(AppState& state, Category& category, HWND owner, CleanCategoryFn cleanCategory) {
  HWND dialog = createOwnedDialog(std::make_unique<PreviewDialog>(state, category, owner, std::move(cleanCategory)),
                                  kClassName, previewTitle(category.Name).c_str(), {kWidth, kHeight}, owner);
  if (!dialog) {
    showMessage(state, owner, taskFailedText(creationFailure()), kPreviewMenuText, MB_OK | MB_ICONERROR);
    return nullptr;
  }
  showOver(dialog, owner, {kWidth, kHeight});
  ::UpdateWindow(dialog);  // "正在列出文件…" shows before the first rows
  ownedObject<PreviewDialog>(dialog, kClassName)->startListing();
  return dialog;
}

bool previewComplete(HWND dialog) {
  const PreviewDialog* d = ownedObject<PreviewDialog>(dialog, kClassName);
  return d && d->complete();
}

}  // namespace ravel
