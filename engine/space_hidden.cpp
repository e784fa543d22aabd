#include "engine/space_hidden.h"

#include <windows.h>

#include <algorithm>

#include "fs/canonical_path.h"
#include "fs/known_folders.h"

namespace ravel {

namespace {

struct ConsumerText {
  const char* kind;
  const wchar_t* title;
  const wchar_t* what;
  const wchar_t* reclaim;
};

const ConsumerText kTexts[] = {
    {"hibernation", L"休眠文件",
     L"电脑休眠时把内存中的内容写到这个文件里，它的大小约等于内存。",
     L"以管理员身份运行“powercfg /h off”关闭休眠即可删除它，或用“powercfg /h /type reduced”改为精简类型；"
     L"“快速启动”需要它。"},
    {"pagefile", L"虚拟内存（页面文件）",
     L"内存不够用时，Windows 把暂时不用的内容放到这个文件里。",
     L"在“系统属性”→“高级”→“性能”设置→“高级”→“虚拟内存”中调小它或移到其他磁盘。"},
    {"swapfile", L"虚拟内存（交换文件）",
     L"Windows 在应用商店应用挂起时用它存放这些应用的内容。",
     L"它随虚拟内存设置一起变化：在“系统属性”→“高级”→“性能”设置→“高级”→“虚拟内存”中调整。"},
    {"shadowCopies", L"还原点和卷影副本",
     L"系统还原点和卷影副本保存在 System Volume Information 中，普通扫描看不到。",
     L"在“系统保护”（SystemPropertiesProtection.exe）中删除旧的还原点，或调小它们可用的最大空间。"},
    {"componentStore", L"组件存储（WinSxS）",
     L"Windows 的组件和更新备份；其中很多文件与系统文件共用硬链接，所以扫描显示的大小比实际占用多。",
     L"用 Windows 自带的“Windows 更新清理”（磁盘清理中的一项）缩小它，不要手动删除其中的文件。"},
    {"installerCache", L"安装程序缓存（Windows\\Installer）",
     L"已安装程序的安装包副本，修复、更新和卸载这些程序时需要它们。",
     L"不要手动删除：删掉后，相关程序可能无法修复、更新或卸载。卸载不再需要的程序，它们的副本会随之删除。"},
    {"unseen", L"未能统计的空间",
     L"磁盘已用空间中，扫描没有统计到的部分：无法读取的文件夹、文件系统自身的数据等。",
     L"以管理员身份重新分析可以看到更多。"},
};

HiddenConsumer consumer(std::string_view kind) {
  for (const ConsumerText& t : kTexts) {
    if (kind != t.kind) continue;
    HiddenConsumer c;
    c.kind = t.kind;
    c.title = t.title;
    c.what = t.what;
    c.reclaim = t.reclaim;
    return c;
  }
  return {};
}

// The system's Windows folder relative to its drive's root ("Windows"), so
// that it is looked for in the tree whatever the tree's root was walked as.
std::wstring windowsBelowRoot() {
  const std::vector<std::wstring> system = systemFolders();
  if (system.empty()) return L"Windows";
  const std::wstring& windows = system.front();
  const size_t cut = windows.find(L":\\");
  return cut == std::wstring::npos ? L"Windows" : windows.substr(cut + 2);
}

void addFolder(const SpaceTree& tree, std::vector<HiddenConsumer>& out, std::string_view kind,
               const std::wstring& relative, bool overCounted) {
  const SpaceIndex at = tree.find(relative);
  if (at == kNoSpaceEntry || !tree.isFolder(at)) return;
  HiddenConsumer c = consumer(kind);
  c.path = tree.path(at);
  c.size = tree.size(at);
  c.overCounted = overCounted;
  out.push_back(std::move(c));
}

}  // namespace

std::wstring systemDriveRoot() {
  const std::vector<std::wstring> system = systemFolders();
  if (system.empty() || system.front().size() < 2 || system.front()[1] != L':') return L"C:\\";
  return system.front().substr(0, 2) + L"\\";
}

bool isSystemDriveRoot(std::wstring_view root) {
  const std::vector<std::wstring> system = systemFolders();
  if (system.empty() || root.size() < 2 || system.front().size() < 2) return false;
  const std::wstring_view rest = root.substr(2);
  return ::towupper(root[0]) == ::towupper(system.front()[0]) && root[1] == L':' &&
         (rest.empty() || rest == L"\\");
}

std::vector<HiddenConsumer> hiddenConsumers(const SpaceTree& tree, const std::optional<DriveSpace>& drive,
                                            const ShadowStorage& shadow) {
  std::vector<HiddenConsumer> out;
  for (auto [kind, name] : {std::pair{"hibernation", L"hiberfil.sys"}, std::pair{"pagefile", L"pagefile.sys"},
                            std::pair{"swapfile", L"swapfile.sys"}}) {
    const SpaceIndex at = tree.find(name);
    if (at == kNoSpaceEntry || tree.kind(at) != SpaceKind::file) continue;
    HiddenConsumer c = consumer(kind);
    c.path = tree.path(at);
    c.size = tree.size(at);
    out.push_back(std::move(c));
  }

  HiddenConsumer shadowCopies = consumer("shadowCopies");
  shadowCopies.measured = shadow.used.has_value();
  shadowCopies.size = shadow.used.value_or(0);
  shadowCopies.note = shadow.problem;
  out.push_back(std::move(shadowCopies));

  const std::wstring windows = windowsBelowRoot();
  addFolder(tree, out, "componentStore", windows + L"\\WinSxS", true);
  addFolder(tree, out, "installerCache", windows + L"\\Installer", false);

  HiddenConsumer unseen = consumer("unseen");
  unseen.unreadable = tree.unreadableFolders();
  if (!unseen.unreadable.empty()) unseen.reclaim += L"扫描无法读取下面这些文件夹：";
  if (drive) {
    const int64_t used = drive->Total - drive->Free;
    unseen.size = std::max<int64_t>(0, used - tree.size(kSpaceRoot) - shadow.used.value_or(0));
  } else {
    unseen.measured = false;
    unseen.note = L"无法读取磁盘的总空间和可用空间。";
  }
  out.push_back(std::move(unseen));
  return out;
}

}  // namespace ravel
