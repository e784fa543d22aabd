#pragma once
// The places and the age of the old-file categories: the user's Downloads
// folder and the files chat programs received, taken when older than a
// number of days the user chooses (or the administrator sets).
//
// The number follows the settings record's OldFileDays once one is
// installed (settings/process_settings.h plugs it in here), as the
// recent-files guard follows RecentGuard; until then it is the default.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_time.h"
#include "engine/category.h"

namespace ravel {

constexpr int kDefaultOldFileDays = 30;
constexpr int kMinOldFileDays = 1;
constexpr int kMaxOldFileDays = 3650;

inline bool isOldFileDays(int64_t days) { return days >= kMinOldFileDays && days <= kMaxOldFileDays; }

// The value to follow, or null for the default. It must outlive every walk.
void useOldFileDays(const std::atomic<int>* days);
// The days in force: the plugged value when it is in range, else 30.
int oldFileDays();
// The moment before which a file counts as old now.
FileTime oldFileCutoff();

// The row's name of an old-file category for `days` ("下载文件夹中超过 30
// 天的文件"); empty for any other id.
std::wstring oldFileCategoryName(std::string_view id, int days);
// Gives the old-file categories of the list the names for the days in
// force, after the number changed. UI thread, while no task runs.
void retitleOldFileCategories(const CategoryList& cats);

// An unfinished download, by its name: *.crdownload, *.part, *.partial,
// *.!ut, *.opdownload (letter case aside).
bool isUnfinishedDownload(std::wstring_view name);

// The user's Downloads folder (where the system says it is) as one tree,
// unfinished downloads left out; only files older than `olderThan` when
// it is not 0.
std::vector<scanUnit> downloadsUnits(FileTime olderThan);
// The folders of received files of each chat account under the user's
// Documents folder: WeChat's FileStorage\File, Video, Image and MsgAttach,
// QQ's FileRecv; never the chat history (Msg, the databases).
std::vector<scanUnit> chatReceivedUnits(FileTime olderThan);

// "微信 wxid_abc" or "QQ 12345" for a file inside an account's folder of
// the chat programs; empty for any other path.
std::wstring chatAccountOf(std::wstring_view path);

}  // namespace ravel
