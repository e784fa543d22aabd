#include "ui/dialogs/space_actions.h"

#include <cstring>
#include <memory>

#include "engine/err_text.h"
#include "engine/space_actions.h"
#include "fs/recycle_move.h"
#include "settings/event_texts.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/controls/message_box.h"
#include "ui/texts/space_texts.h"
#include "ui/state/start_program.h"

namespace ravel {

namespace {

std::wstring firstError(const std::vector<Error>& errors) { return errors.empty() ? L"" : errorText(errors.front()); }

// The paths, one a line, on the clipboard as Unicode text.
bool copyToClipboard(HWND owner, const std::vector<std::wstring>& paths) {
  std::wstring text;
  for (const std::wstring& p : paths) text += (text.empty() ? L"" : L"\r\n") + p;
  if (!::OpenClipboard(owner)) return false;
  bool copied = false;
  if (::EmptyClipboard()) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* at = ::GlobalLock(memory)) {
        std::memcpy(at, text.c_str(), bytes);
        ::GlobalUnlock(memory);
        copied = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      if (!copied) ::GlobalFree(memory);  // the clipboard owns it only once set
    }
  }
  ::CloseClipboard();
  return copied;
}

// The first refusal of the paths, or empty.
template <typename Refusal>
std::wstring refusalOf(const std::vector<std::wstring>& paths, Refusal refusal) {
  for (const std::wstring& p : paths) {
    if (std::wstring why = refusal(p); !why.empty()) return why;
  }
  return {};
}

}  // namespace

bool runSpaceAction(AppState& state, HWND owner, SpaceAction action, const SpaceSelection& selection,
                    SpaceActionDone done) {
  if (selection.paths.empty()) return false;
  const auto ask = [&](const wchar_t* title, const std::wstring& question, UINT icon) {
    return showMessage(state, owner, question, actionTitle(title), MB_YESNO | MB_DEFBUTTON2 | icon) == IDYES;
  };
  const auto refuse = [&](const wchar_t* title, const std::wstring& why) {
    showMessage(state, owner, why, actionTitle(title), MB_OK | MB_ICONWARNING);
  };
  // A report in a box over the owner when the task ends, then the map's step.
  auto finish = [&state, owner, done](const wchar_t* title, const std::wstring& report, bool failed) {
    showMessage(state, ::IsWindow(owner) ? owner : state.mainWindow, report, actionTitle(title),
                MB_OK | (failed ? MB_ICONWARNING : MB_ICONINFORMATION));
    if (done) done();
  };
  const FailedStep failed = failureBox(state);

  switch (action) {
    case SpaceAction::openLocation:
      return startProgram(state, L"explorer.exe", {L"/select,", selection.paths.front()});
    case SpaceAction::copyPath:
      return copyToClipboard(owner, selection.paths);
    case SpaceAction::stage: {
      if (std::wstring why = refusalOf(selection.paths, stageRefusal); !why.empty()) {
        refuse(kStageAction, why);
        return false;
      }
      if (!ask(kStageAction, stageQuestion(selection.paths, selection.files, selection.bytes), MB_ICONQUESTION))
        return false;
      startTask(
          state.queue,
          [&state, paths = selection.paths, finish] {
            auto result = std::make_shared<StagePathsResult>(stagePathsRecorded(paths));
            state.queue.post([result, finish] {
              const SpaceActionResult& moved = result->moved;
              if (!result->refused.empty()) {
                finish(kStageAction, result->refused, true);
                return;
              }
              finish(kStageAction,
                     stagedReport(moved.files, moved.bytes, result->batch ? result->batch->ID : L"", moved.failed,
                                  moved.error),
                     moved.failed > 0);
            });
          },
          failed);
      return true;
    }
    case SpaceAction::recycle: {
      if (!ask(kRecycleAction, recycleQuestion(selection.paths, selection.files, selection.bytes), MB_ICONQUESTION))
        return false;
      startTask(
          state.queue,
          [&state, paths = selection.paths, owner, finish] {
            auto result = std::make_shared<RecycleResult>(moveToRecycleBin(paths, owner));
            state.queue.post([result, finish] {
              finish(kRecycleAction,
                     recycledReport(static_cast<int64_t>(result->gone.size()),
                                    static_cast<int64_t>(result->errors.size()), firstError(result->errors)),
                     !result->errors.empty());
            });
          },
          failed);
      return true;
    }
    case SpaceAction::erase: {
      if (std::wstring why = refusalOf(selection.paths, deleteRefusal); !why.empty()) {
        refuse(kDeleteAction, why);
        return false;
      }
      if (!ask(kDeleteAction, deleteQuestion(selection.paths, selection.files, selection.bytes), MB_ICONWARNING))
        return false;
      startTask(
          state.queue,
          [&state, paths = selection.paths, finish] {
            auto result = std::make_shared<SpaceActionResult>(deleteForGood(paths));
            state.queue.post([result, finish] {
              finish(kDeleteAction,
                     deletedReport(result->files, result->bytes, result->failed, result->error),
                     result->failed > 0);
            });
          },
          failed);
      return true;
    }
  }
  return false;
}

}  // namespace ravel
