#include "engine/old_files.h"

#include <cwctype>

#include "common/path_text.h"
#include "fs/folder_listing.h"
#include "fs/known_folders.h"

namespace ravel {

namespace {

std::atomic<const std::atomic<int>*> g_days{nullptr};

bool endsWithFolded(std::wstring_view name, std::wstring_view suffix) {
  if (name.size() < suffix.size()) return false;
  return samePathText(name.substr(name.size() - suffix.size()), suffix);
}

// Every file of the folder below the location is the user's own: the
// folders stay as they are, and the recent-files guard applies.
scanUnit userTree(std::wstring path, FileTime olderThan) {
  scanUnit unit{std::move(path)};
  unit.userRoot = true;
  unit.olderThan = olderThan;
  unit.folders = FolderCleanup::none;
  return unit;
}

// The account folders directly inside `root` (real folders, never links).
std::vector<std::wstring> accountFolders(const std::wstring& root) {
  std::vector<std::wstring> accounts;
  FolderListing listing;
  if (!listFolder(root, listing)) return accounts;
  for (const ListedEntry& entry : listing.entries)
    if (entry.isRealFolder()) accounts.push_back(joinPath(root, listing.name(entry)));
  return accounts;
}

constexpr std::wstring_view kWeChatRoot = L"WeChat Files";
constexpr std::wstring_view kQqRoot = L"Tencent Files";

}  // namespace

void useOldFileDays(const std::atomic<int>* days) { g_days.store(days, std::memory_order_release); }

int oldFileDays() {
  const std::atomic<int>* days = g_days.load(std::memory_order_acquire);
  const int value = days ? days->load(std::memory_order_relaxed) : kDefaultOldFileDays;
  return isOldFileDays(value) ? value : kDefaultOldFileDays;
}

FileTime oldFileCutoff() { return nowFileTime() - static_cast<FileTime>(oldFileDays()) * kTicksPerDay; }

std::wstring oldFileCategoryName(std::string_view id, int days) {
  const std::wstring n = std::to_wstring(days);
  if (id == "olddownloads") return L"下载文件夹中超过 " + n + L" 天的文件";
  if (id == "oldchatfiles") return L"聊天工具中超过 " + n + L" 天的接收文件";
  if (id == "oldrecycle") return L"回收站中超过 " + n + L" 天的项目";
  return {};
}

void retitleOldFileCategories(const CategoryList& cats) {
  const int days = oldFileDays();
  for (const auto& c : cats)
    if (std::wstring name = oldFileCategoryName(c->ID, days); !name.empty()) c->Name = std::move(name);
}

bool isUnfinishedDownload(std::wstring_view name) {
  for (std::wstring_view suffix : {L".crdownload", L".part", L".partial", L".!ut", L".opdownload"})
    if (endsWithFolded(name, suffix)) return true;
  return false;
}

std::vector<scanUnit> downloadsUnits(FileTime olderThan) {
  const std::wstring downloads = knownUserFolder(UserFolder::downloads);
  if (downloads.empty()) return {};
  scanUnit unit = userTree(downloads, olderThan);
  unit.keep = [](std::wstring_view path) { return !isUnfinishedDownload(path); };
  return {std::move(unit)};
}

std::vector<scanUnit> chatReceivedUnits(FileTime olderThan) {
  const std::wstring documents = knownUserFolder(UserFolder::documents);
  std::vector<scanUnit> units;
  if (documents.empty()) return units;
  for (const std::wstring& account : accountFolders(joinPath(documents, kWeChatRoot)))
    for (const wchar_t* kind : {L"File", L"Video", L"Image", L"MsgAttach"})
      units.push_back(userTree(joinPath(joinPath(account, L"FileStorage"), kind), olderThan));
  for (const std::wstring& account : accountFolders(joinPath(documents, kQqRoot)))
    units.push_back(userTree(joinPath(account, L"FileRecv"), olderThan));
  return units;
}

std::wstring chatAccountOf(std::wstring_view path) {
  // The element after the programs' own folder names the account.
  for (auto [root, program] : {std::pair{kWeChatRoot, L"微信 "}, std::pair{kQqRoot, L"QQ "}}) {
    size_t at = 0;
    while ((at = path.find(L'\\', at)) != std::wstring_view::npos) {
      ++at;
      const std::wstring_view rest = path.substr(at);
      if (rest.size() <= root.size() || rest[root.size()] != L'\\' || !samePathText(rest.substr(0, root.size()), root))
        continue;
      const std::wstring_view below = rest.substr(root.size() + 1);
      const size_t end = below.find(L'\\');
      if (end == std::wstring_view::npos || end == 0) return {};
      return std::wstring(program) + std::wstring(below.substr(0, end));
    }
  }
  return {};
}

}  // namespace ravel
