#include "engine/catalogue.h"

#include "common/path_text.h"
#include "engine/duplicates.h"
#include "engine/location_roots.h"
#include "engine/old_files.h"
#include "engine/recycle_records.h"
#include "engine/resolvers.h"
#include "fs/known_folders.h"
#include "win/env.h"
#include "win/long_path.h"

namespace ravel {

namespace {

using UnitBuilder = std::function<std::vector<scanUnit>()>;

std::unique_ptr<Category> makeCategory(std::string id, std::wstring name, std::wstring desc, bool stage,
                                       bool defaultOn, UnitBuilder units) {
  auto c = std::make_unique<Category>();
  c->ID = std::move(id);
  c->Name = std::move(name);
  c->Desc = std::move(desc);
  c->Stage = stage;
  c->DefaultOn = defaultOn;
  c->buildUnits = std::move(units);
  c->Checked = defaultOn;
  return c;
}

// Locations under TEMP, LOCALAPPDATA or USERPROFILE: the user's own
// environment names them, so they are cleaned only within bounds.
UnitBuilder fromUserEnvironment(UnitBuilder build) {
  return [build = std::move(build)] {
    std::vector<scanUnit> units = build();
    for (scanUnit& unit : units) unit.userRoot = true;
    return units;
  };
}

// Locations under the system's own folders: the system names them, so
// each is cleaned only where it is spelled, never through a link on its way.
UnitBuilder fromSystemFolders(UnitBuilder build) {
  return [build = std::move(build)] {
    std::vector<scanUnit> units = build();
    std::erase_if(units, [](const scanUnit& unit) { return reachedThroughLink(unit.path); });
    return units;
  };
}

// A single tree unit under a root that may be unknown (then no unit).
std::vector<scanUnit> treeUnder(const std::wstring& root, std::wstring_view rest) {
  if (root.empty()) return {};
  return {scanUnit{joinPath(root, rest)}};
}

std::vector<scanUnit> userTempUnits() {
  std::wstring temp = envVar(L"TEMP");
  if (isAbsolutePath(temp)) return {scanUnit{temp}};
  if (!temp.empty()) return {};  // a relative TEMP names no folder of ours
  return treeUnder(localAppData(), L"Temp");
}

// Files people have forgotten: by age and by content, each staged (the
// recycle bin's items aside), never recommended.
void addOldFileCategories(CategoryList& cats) {
  const int days = oldFileDays();
  cats.push_back(makeCategory("olddownloads", oldFileCategoryName("olddownloads", days),
                              L"下载文件夹里修改和创建都早于这个天数的文件，不含未下载完的文件", true, false,
                              [] { return downloadsUnits(oldFileCutoff()); }));
  cats.push_back(makeCategory("oldchatfiles", oldFileCategoryName("oldchatfiles", days),
                              L"微信、QQ 接收的文件、图片和视频，不含聊天记录；清理后这些图片在聊天记录里不能再打开，与聊天工具自己的存储清理相同",
                              true, false, [] { return chatReceivedUnits(oldFileCutoff()); }));
  cats.push_back(makeCategory("duplicates", L"下载和聊天文件中的重复副本",
                              L"内容完全相同的文件只保留最早的一份，其余的副本暂存", true, false, [] {
                                std::vector<scanUnit> units = downloadsUnits(0);
                                for (scanUnit& unit : chatReceivedUnits(0)) units.push_back(std::move(unit));
                                return units;
                              }));
  cats.back()->choose = [](const Collection& all, const WalkControl& walk) { return findDuplicateCopies(all, walk); };
  cats.push_back(makeCategory("oldrecycle", oldFileCategoryName("oldrecycle", days),
                              L"删除时间早于这个天数的回收站项目（直接删除，不可恢复）", false, false,
                              [] { return oldRecycleUnits(oldFileCutoff()); }));
  cats.back()->special = "oldrecycle";
}

}  // namespace

bool isExplorerCacheName(std::wstring_view name) {
  return name.substr(0, 11) == L"thumbcache_" || name.substr(0, 10) == L"iconcache_";
}

CategoryList buildCategories() {
  const std::vector<scanUnit> systemTemp = treeUnder(windowsDir(), L"Temp");  // resolved once, as built
  CategoryList cats;
  cats.push_back(makeCategory("usertemp", L"用户临时文件", L"当前用户的临时文件夹，程序运行的临时残渣", true, true,
                              fromUserEnvironment(userTempUnits)));
  cats.push_back(makeCategory("systemp", L"系统临时文件", L"Windows 系统临时文件夹", true, true,
                              fromSystemFolders([systemTemp] { return systemTemp; })));
  cats.push_back(makeCategory("winupdate", L"Windows 更新缓存", L"已下载完的更新安装包缓存，删后系统需要时可重新下载",
                              false, false, fromSystemFolders([] { return treeUnder(windowsDir(), L"SoftwareDistribution\\Download"); })));
  cats.back()->Rebuilt = true;
  cats.push_back(makeCategory("recycle", L"回收站", L"所有磁盘的回收站（清空后不可恢复）", false, true,
                              [] { return std::vector<scanUnit>{}; }));
  cats.back()->special = "recycle";
  cats.push_back(makeCategory("thumbcache", L"缩略图与图标缓存", L"资源管理器的缩略图/图标缓存，删后会自动重建", false,
                              true, fromUserEnvironment([] {
                                std::wstring local = localAppData();
                                if (local.empty()) return std::vector<scanUnit>{};
                                return std::vector<scanUnit>{scanUnit{joinPath(local, L"Microsoft\\Windows\\Explorer"),
                                                                      unitFlat, isExplorerCacheName}};
                              })));
  cats.back()->Rebuilt = true;
  cats.push_back(makeCategory("chrome", L"Chrome 浏览器缓存", L"Chrome 各用户配置的网页缓存，不含书签与历史", true, true, fromUserEnvironment([] {
    std::wstring local = localAppData();
    return local.empty() ? std::vector<scanUnit>{} : browserCacheUnits(joinPath(local, L"Google\\Chrome\\User Data"));
  })));
  cats.push_back(makeCategory("edge", L"Edge 浏览器缓存", L"Edge 各用户配置的网页缓存，不含收藏夹与历史", true, true, fromUserEnvironment([] {
    std::wstring local = localAppData();
    return local.empty() ? std::vector<scanUnit>{} : browserCacheUnits(joinPath(local, L"Microsoft\\Edge\\User Data"));
  })));
  cats.push_back(makeCategory("syslogs", L"系统日志与崩溃转储", L"CBS 更新日志、系统崩溃转储文件", true, false, fromSystemFolders([] {
    std::vector<scanUnit> units = treeUnder(programDataDir(), L"Microsoft\\Windows\\WER");
    const std::wstring windows = windowsDir();
    if (windows.empty()) return units;
    units.insert(units.begin(), {scanUnit{joinPath(windows, L"Logs\\CBS")}, scanUnit{joinPath(windows, L"Minidump")},
                                 scanUnit{joinPath(windows, L"MEMORY.DMP"), unitFile}});
    return units;
  })));
  cats.push_back(makeCategory("delivery", L"传递优化缓存", L"Windows 更新传递优化下载的缓存文件", false, true,
                              fromSystemFolders([] { return treeUnder(windowsDir(), L"SoftwareDistribution\\DeliveryOptimization"); })));
  cats.back()->Rebuilt = true;
  cats.push_back(makeCategory("devcache", L"开发缓存", L"Go / npm / pip 的构建与下载缓存，删后下次构建自动重建", true,
                              false, fromUserEnvironment(devCacheUnits)));
  cats.push_back(makeCategory("wechat", L"微信缓存", L"微信各账号的 FileStorage 缓存（只清缓存，不碰聊天记录）", true,
                              false, fromUserEnvironment(wechatUnits)));
  cats.push_back(makeCategory("winold", L"Windows.old 旧系统备份", L"删除后无法回退到旧版本 Windows", false, false,
                              fromSystemFolders([] { return treeUnder(systemDrive(), L"Windows.old"); })));
  addOldFileCategories(cats);
  return cats;
}

Category* findCategory(const CategoryList& cats, std::string_view id) {
  for (const auto& c : cats)
    if (c->ID == id) return c.get();
  return nullptr;
}

}  // namespace ravel
