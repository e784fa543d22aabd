// A program that saves the settings many times while another copy does
// the same: `settings_writer TAG FLAG COUNT` loads the settings once (as a
// window that stays open), turns the flag named FLAG off, then adds COUNT
// exclusions "C:\race\TAG\<n>", saving after each change.
#include <windows.h>

#include <string>

#include "settings/settings.h"

int wmain(int argc, wchar_t** argv) {
  using namespace ravel;
  if (argc != 4) return 2;
  const std::wstring tag = argv[1], flag = argv[2];
  const int count = _wtoi(argv[3]);
  std::unique_ptr<Settings> settings = loadSettings();
  if (flag == L"tray") settings->Tray = false;
  else if (flag == L"confirmClean") settings->ConfirmClean = false;
  else return 2;
  saveSettings(*settings);
  for (int i = 0; i < count; ++i) {
    settings->Exclusions.push_back(L"C:\\race\\" + tag + L"\\" + std::to_wstring(i));
    saveSettings(*settings);
  }
  return 0;
}
