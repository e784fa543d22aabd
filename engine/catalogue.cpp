#include "engine/catalogue.h"

#include "common/path_text.h"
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

}  // namespace

bool isExplorerCacheName(std::wstring_view name) {
  return name.substr(0, 11) == L"thumbcache_" || name.substr(0, 10) == L"iconcache_";
}

CategoryList buildCategories() {
  const std::wstring systemTemp = joinPath(windowsDir(), L"Temp");  // resolved once, as built
  CategoryList cats;
  cats.push_back(makeCategory("usertemp", L"用户临时文件", L"当前用户的临时文件夹，程序运行的临时残渣", true, true,
                              fromUserEnvironment(userTempUnits)));
  cats.push_back(makeCategory("systemp", L"系统临时文件", L"Windows 系统临时文件夹", true, true,
                              [systemTemp] { return std::vector<scanUnit>{scanUnit{systemTemp}}; }));
  cats.push_back(makeCategory("winupdate", L"Windows 更新缓存", L"已下载完的更新安装包缓存，删后系统需要时可重新下载",
                              false, false, [] { return treeUnder(windowsDir(), L"SoftwareDistribution\\Download"); }));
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
  cats.push_back(makeCategory("syslogs", L"系统日志与崩溃转储", L"CBS 更新日志、系统崩溃转储文件", true, false, [] {
    std::wstring windows = windowsDir();
    return std::vector<scanUnit>{scanUnit{joinPath(windows, L"Logs\\CBS")}, scanUnit{joinPath(windows, L"Minidump")},
                                 scanUnit{joinPath(windows, L"MEMORY.DMP"), unitFile},
                                 scanUnit{joinPath(programDataDir(), L"Microsoft\\Windows\\WER")}};
  }));
  cats.push_back(makeCategory("delivery", L"传递优化缓存", L"Windows 更新传递优化下载的缓存文件", false, true,
                              [] { return treeUnder(windowsDir(), L"SoftwareDistribution\\DeliveryOptimization"); }));
  cats.back()->Rebuilt = true;
  cats.push_back(makeCategory("devcache", L"开发缓存", L"Go / npm / pip 的构建与下载缓存，删后下次构建自动重建", true,
                              false, fromUserEnvironment(devCacheUnits)));
  cats.push_back(makeCategory("wechat", L"微信缓存", L"微信各账号的 FileStorage 缓存（只清缓存，不碰聊天记录）", true,
                              false, fromUserEnvironment(wechatUnits)));
  cats.push_back(makeCategory("winold", L"Windows.old 旧系统备份", L"删除后无法回退到旧版本 Windows", false, false,
                              [] { return std::vector<scanUnit>{scanUnit{systemDrive() + L"\\Windows.old"}}; }));
  return cats;
}

Category* findCategory(const CategoryList& cats, std::string_view id) {
  for (const auto& c : cats)
    if (c->ID == id) return c.get();
  return nullptr;
}

}  // namespace ravel
