#include "ui/dialogs/entry_list_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "common/fmt_size.h"
#include "ui/controls/child_widgets.h"
#include "ui/controls/message_box.h"
#include "ui/controls/owned_window.h"
#include "ui/dialogs/modal_loop.h"
#include "ui/dialogs/owned_dialog.h"
#include "ui/state/app_state.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossEntryListDialog";
constexpr int kWidth = 860, kHeight = 520;        // as placed at opening
constexpr int kMinWidth = 560, kMinHeight = 360;  // the least it can be sized to
// The columns after the path, 96-dpi units; the path takes the rest.
constexpr int kSizeWidth = 90, kNoteWidth = 210;

class EntryListDialog : public OwnedDialog {
 public:
  EntryListDialog(HWND owner, EntryListSpec spec) : OwnedDialog(owner, {kMinWidth, kMinHeight}), spec_(std::move(spec)) {}

  void setRows(std::wstring summary, std::vector<EntryRow> rows) {
    spec_.summary = std::move(summary);
    spec_.rows = std::move(rows);
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(list_, static_cast<int>(spec_.rows.size()), 0);
    ::InvalidateRect(list_, nullptr, FALSE);
    ::SetWindowTextW(summary_, spec_.summary.c_str());
  }

 private:
  bool create() override;
  std::optional<LRESULT> notify(const NMHDR& header) override;
  HWND mainWidget() const override { return list_; }
  void relayout() override {
    OwnedDialog::relayout();
    fitColumns();
  }
  void fitColumns();
  void act();

  EntryListSpec spec_;
  HWND summary_ = nullptr, list_ = nullptr, action_ = nullptr, close_ = nullptr;
};

bool EntryListDialog::create() {
  HWND window = window_;
  summary_ = createChild(window, WC_STATICW, spec_.summary.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
  // Several rows may be selected only where an action takes them.
  const wchar_t* titles[3];
  for (int i = 0; i < 3; ++i) titles[i] = spec_.columns[i] ? spec_.columns[i] : L"";
  list_ = createVirtualList(window, kEntryListId, titles, 3, 0b010, spec_.actionText != nullptr);
  if (spec_.actionText) action_ = button(spec_.actionText, kEntryActionButtonId, [this] { act(); });
  close_ = button(kCloseButton, kEntryCloseButtonId, [this] { close(); });
  if (!summary_ || !list_ || (spec_.actionText && !action_) || !close_) return false;
  ::ShowWindow(list_, SW_SHOW);
  ListView_SetItemCountEx(list_, static_cast<int>(spec_.rows.size()), 0);
  useWindowFontFor({summary_, list_});

  layOutListDialog(summary_, list_, {action_, close_});
  return true;
}

void EntryListDialog::fitColumns() { fitListColumns(list_, {kSizeWidth, kNoteWidth}, dpi_, 200); }

std::optional<LRESULT> EntryListDialog::notify(const NMHDR& header) {
  if (header.hwndFrom != list_ || header.code != LVN_GETDISPINFOW) return std::nullopt;
  auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0 || info.item.iItem < 0 ||
      static_cast<size_t>(info.item.iItem) >= spec_.rows.size())
    return 0;
  const EntryRow& row = spec_.rows[static_cast<size_t>(info.item.iItem)];
  const std::wstring text = info.item.iSubItem == 0   ? row.path
                            : info.item.iSubItem == 1 ? (row.size >= 0 ? fmtSize(row.size) : std::wstring())
                                                      : row.note;
  const size_t n = std::min(text.size(), static_cast<size_t>(info.item.cchTextMax) - 1);
  std::copy_n(text.data(), n, info.item.pszText);
  info.item.pszText[n] = L'\0';
  return 0;
}

void EntryListDialog::act() {
  std::vector<size_t> chosen;
  for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list_, i, LVNI_SELECTED))
    if (static_cast<size_t>(i) < spec_.rows.size()) chosen.push_back(static_cast<size_t>(i));
  if (spec_.action) spec_.action(chosen, window_);
}

}  // namespace

HWND openEntryList(AppState& state, HWND owner, EntryListSpec spec) {
  const std::wstring title = spec.title;
  HWND dialog = createOwnedDialog(std::make_unique<EntryListDialog>(owner, std::move(spec)), kClassName, title.c_str(),
                                  {kWidth, kHeight}, owner);
  if (!dialog) {
    showMessage(state, owner, taskFailedText(creationFailure()), title, MB_OK | MB_ICONERROR);
    return nullptr;
  }
  showOver(dialog, owner, {kWidth, kHeight});
  return dialog;
}

void showEntryList(AppState& state, HWND owner, EntryListSpec spec) {
  HWND dialog = openEntryList(state, owner, std::move(spec));
  if (!dialog) return;
  if (state.entryListShown) state.entryListShown(dialog);
  runModalLoop(dialog);  // returns at once when the seam closed it
}

void setEntryRows(HWND dialog, std::wstring summary, std::vector<EntryRow> rows) {
  if (EntryListDialog* d = ownedObject<EntryListDialog>(dialog, kClassName)) d->setRows(std::move(summary), std::move(rows));
}

}  // namespace ravel
