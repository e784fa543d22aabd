#include "ui/state/app_state.h"

namespace ravel {

AppState& app() {
  static AppState* state = new AppState;
  return *state;
}

void runCommand(AppState& state, UINT command) {
  auto it = state.commands.find(command);
  if (it == state.commands.end() || !it->second) return;
  // A copy: the handler may replace its own entry.
  std::function<void()> handler = it->second;
  handler();
}

}  // namespace ravel
