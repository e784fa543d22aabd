#include "ui/flows/row_commands.h"

#include <windows.h>
#include <commctrl.h>

#include "handlers/handler_texts.h"
#include "ui/controls/message_box.h"
#include "ui/dialogs/modal_loop.h"
#include "ui/dialogs/preview_dialog.h"
#include "ui/flows/clean_flow.h"
#include "ui/models/cat_model.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/start_program.h"
#include "ui/texts/rules_texts.h"
#include "ui/texts/texts.h"

namespace ravel {

Category* currentRowCategory(const AppState& state) {
  if (!state.catTable) return nullptr;
  return categoryAtRow(state, ListView_GetNextItem(state.catTable, -1, LVNI_FOCUSED));
}

void cleanCurrentRow(AppState& state) { cleanOne(state, currentRowCategory(state)); }

void cleanOne(AppState& state, Category* category, HWND owner) {
  if (state.busy || !category) return;
  auto ask = [&](const std::wstring& text, UINT style) {
    return showMessage(state, owner ? owner : state.mainWindow, text, kCleanRowTitle, style);
  };
  if (category->Disabled.load()) {
    ask(disabledByPolicyText(category->Name), MB_OK | MB_ICONINFORMATION);
    return;
  }
  const int64_t size = category->Size.load();
  if (!category->Exists.load() || size <= 0) {
    ask(nothingToCleanText(category->Name), MB_OK | MB_ICONINFORMATION);
    return;
  }
  // A rule whose entry warns asks its warning first, as a tick of it does.
  if (!category->Warning.empty() &&
      ask(ruleWarningBeforeCleanText(category->Name, category->Warning), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return;
  const std::wstring question =
      cleanOneText(category->Name, size, category->Count.load(), category->Stage, category->Rebuilt);
  // A Yes that destroys what nothing restores is not the default.
  const bool forGood = !category->Stage && !category->Rebuilt;
  if (ask(question, MB_YESNO | (forGood ? MB_ICONWARNING | MB_DEFBUTTON2 : MB_ICONQUESTION)) != IDYES) return;
  // The program may have been told to end while the question was up.
  if (!state.mainWindow) return;
  cleanCats(state, {category});
}

void openCurrentRowLocation(AppState& state) {
  const Category* category = currentRowCategory(state);
  if (!category) return;
  if (category->isRecycle()) {
    (void)startProgram(state, L"explorer.exe", {L"shell:RecycleBinFolder"});  // a failed start is not reported
    return;
  }
  // Finding the folder asks the file system, which can be slow (a network
  // profile, a sleeping disk): it is done on a task, and the answer comes
  // back as a step.
  startTask(state.queue, [&state, category] {
    std::wstring folder = category->primaryPath();
    state.queue.post([&state, category, folder = std::move(folder)] {
      if (!folder.empty()) {
        (void)startProgram(state, L"explorer.exe", {folder});  // a failed start is not reported
      } else {
        showMessage(state, noFolderText(category->Name), kOpenLocationTitle, MB_OK | MB_ICONINFORMATION);
      }
    });
  }, failureBox(state));
}

HWND openRowFiles(AppState& state, Category& category, HWND owner) {
  return openPreview(state, category, owner,
                     [&state](Category& toClean, HWND listWindow) { cleanOne(state, &toClean, listWindow); });
}

void previewCurrentRow(AppState& state) {
  Category* category = currentRowCategory(state);
  if (!category || !state.mainWindow) return;
  // Windows cleans a handler's row itself: there is no list of ours.
  if (category->outside) {
    showMessage(state, kHandlerListsNoFilesText, category->Name, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (HWND dialog = openRowFiles(state, *category, state.mainWindow)) runModalLoop(dialog);
}

}  // namespace ravel
