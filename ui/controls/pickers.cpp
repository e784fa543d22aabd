#include "ui/controls/pickers.h"

#include <commdlg.h>
#include <shobjidl.h>

#include <vector>

#include "ui/state/app_state.h"
#include "win/unique_handle.h"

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

// The shell's own folder picker: a path box, long paths, and the places
// the user knows from Explorer.
std::wstring chooseFolder(TestSeams& seams, HWND owner, const wchar_t* prompt) {
  if (seams.chooseFolder) return seams.chooseFolder();
  UniqueCom<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.put()))))
    return {};
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog.get()->GetOptions(&options)) ||
      FAILED(dialog.get()->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST)))
    return {};
  dialog.get()->SetTitle(prompt);
  if (FAILED(dialog.get()->Show(owner))) return {};  // cancelled, or it could not be shown
  UniqueCom<IShellItem> item;
  if (FAILED(dialog.get()->GetResult(item.put()))) return {};
  PWSTR path = nullptr;
  if (FAILED(item.get()->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
  std::wstring chosen = path;
  ::CoTaskMemFree(path);
  return chosen;
}

}  // namespace ravel
