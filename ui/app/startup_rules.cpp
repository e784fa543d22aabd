#include "ui/app/startup_rules.h"

namespace ravel {

bool startHiddenFromArgs(const std::vector<std::wstring>& args, bool traySetting) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == L"--tray") return traySetting;
  }
  return false;
}

bool showWindowAtStart(bool startHidden, bool trayIconExists) { return !startHidden || !trayIconExists; }

bool closeHidesWindow(bool traySetting, bool trayIconExists, bool quitting) {
  return traySetting && trayIconExists && !quitting;
}

bool migrateAutoStart(Settings& settings) {
  if (settings.AutoMigrated.load()) return false;
  settings.AutoStart.store(false);
  settings.AutoMigrated.store(true);
  return true;
}

}  // namespace ravel
