#include "ui/launch.h"

#include "ui/app_state.h"
#include "win/start_process.h"

namespace ravel {

bool launch(AppState& state, const std::wstring& program, const std::vector<std::wstring>& args, bool hidden) {
  if (state.startProcess) return state.startProcess(program, args, hidden);
  return startProcess(program, args, hidden);
}

void openURL(AppState& state, const std::wstring& address) {
  (void)launch(state, L"rundll32", {L"url.dll,FileProtocolHandler", address}, true);  // nothing to tell
}

}  // namespace ravel
