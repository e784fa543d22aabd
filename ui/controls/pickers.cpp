#include "ui/controls/pickers.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "ui/state/app_state.h"

namespace ravel {

std::wstring chooseFile(TestSeams& seams, HWND owner, const wchar_t* title, const wchar_t* filter) {
  if (seams.chooseFile) return seams.chooseFile();
  std::vector<wchar_t> path(32768, L'\0');  // long paths too
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path.data();
  ofn.nMaxFile = static_cast<DWORD>(path.size());
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&ofn)) return {};
  return path.data();
}

std::wstring chooseFolder(TestSeams& seams, HWND owner, const wchar_t* prompt) {
  if (seams.chooseFolder) return seams.chooseFolder();
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = prompt;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (!chosen) return {};
  wchar_t path[MAX_PATH] = {};
  const bool named = ::SHGetPathFromIDListW(chosen, path);
  ::CoTaskMemFree(chosen);
  return named ? std::wstring(path) : std::wstring();
}

}  // namespace ravel
