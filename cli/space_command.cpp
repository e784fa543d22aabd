// space [PATH] [--top N] [--json]: where a drive's or a folder's space went.
#include <windows.h>

#include <algorithm>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/progress.h"
#include "common/fmt_size.h"
#include "common/json_text.h"
#include "common/local_time.h"
#include "common/path_text.h"
#include "engine/space_hidden.h"
#include "engine/space_lists.h"
#include "engine/space_walk.h"
#include "fs/drive_space.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

constexpr size_t kDefaultTop = 20;

struct SpaceRequest {
  std::wstring path;
  size_t top = kDefaultTop;
  bool json = false;
};

std::string parse(const Args& args, SpaceRequest& request) {
  bool pathGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    if (a == L"--json") {
      request.json = true;
    } else if (a == L"--top") {
      if (i + 1 == args.size()) return "--top needs a number";
      const std::wstring& n = args[++i];
      if (n.empty() || n.size() > 9 || !std::all_of(n.begin(), n.end(), iswdigit) || std::stoul(n) == 0)
        return "--top needs a whole number from 1, not " + narrow(n);
      request.top = std::stoul(n);
    } else if (a.starts_with(L"-")) {
      return "unknown option " + narrow(a);
    } else if (pathGiven) {
      return "unexpected argument " + narrow(a) + " (one path only)";
    } else {
      request.path = a;
      pathGiven = true;
    }
  }
  return {};
}

// "2026-01-02T03:04:05+08:00": local time, whole seconds.
std::string timeText(FileTime t) {
  if (t <= 0) return {};
  return formatRfc3339(fromFileTime(t - t % kTicksPerSecond));
}


struct SpaceReport {
  const SpaceTree& tree;
  std::vector<SpaceIndex> folders;
  std::vector<SpaceIndex> files;
  std::vector<SpaceType> types;
  std::optional<DriveSpace> drive;  // only for a drive root
  bool driveRoot = false;
  int64_t unseen = 0;
  std::vector<HiddenConsumer> hidden;  // only for the system drive's root
};

SpaceReport report(const SpaceTree& tree, size_t top) {
  SpaceReport r{tree, largestFolders(tree, top), largestFiles(tree, top), spaceTypes(tree)};
  if (r.types.size() > top) r.types.resize(top);
  const std::wstring& root = tree.rootPath();
  r.driveRoot = isVolumeRoot(root);
  if (!r.driveRoot) return r;
  r.drive = measureDrive(driveOf(root));
  if (isSystemDriveRoot(root)) {
    r.hidden = hiddenConsumers(tree, r.drive, measureShadowStorage(driveOf(root)));
    for (const HiddenConsumer& h : r.hidden)
      if (h.kind == "unseen") r.unseen = h.size;
  } else if (r.drive) {
    r.unseen = std::max<int64_t>(0, r.drive->Total - r.drive->Free - tree.size(kSpaceRoot));
  }
  return r;
}

Json reportJson(const SpaceReport& r) {
  const SpaceTree& tree = r.tree;
  const SpaceTotals t = tree.totals(kSpaceRoot);
  Json o = Json::object();
  o["path"] = narrow(tree.rootPath());
  o["size"] = t.size;
  o["fileCount"] = t.fileCount;
  o["folderCount"] = t.folderCount;
  o["linkCount"] = t.linkCount;
  o["unreadableCount"] = t.unreadableCount;
  o["cloudOnly"] = Json{{"fileCount", t.cloudFileCount}, {"size", t.cloudSize}};
  Json folders = Json::array();
  for (SpaceIndex i : r.folders)
    folders.push_back(Json{{"path", narrow(tree.path(i))}, {"size", tree.size(i)}, {"fileCount", tree.fileCount(i)}});
  o["largestFolders"] = std::move(folders);
  Json files = Json::array();
  for (SpaceIndex i : r.files)
    files.push_back(Json{{"path", narrow(tree.path(i))}, {"size", tree.size(i)}, {"modTime", timeText(tree.modTime(i))}});
  o["largestFiles"] = std::move(files);
  Json types = Json::array();
  for (const SpaceType& s : r.types)
    types.push_back(Json{{"type", narrow(s.type)}, {"size", s.size}, {"fileCount", s.fileCount}});
  o["types"] = std::move(types);
  if (r.driveRoot) {
    o["drive"] = Json{{"total", r.drive ? r.drive->Total : 0}, {"free", r.drive ? r.drive->Free : 0}, {"unseen", r.unseen}};
  }
  if (!r.hidden.empty()) {
    Json hidden = Json::array();
    for (const HiddenConsumer& h : r.hidden) {
      Json one{{"kind", h.kind}, {"path", narrow(h.path)}, {"size", h.size}};
      if (h.overCounted) one["overCounted"] = true;
      if (!h.measured) one["note"] = narrow(h.note);
      hidden.push_back(std::move(one));
    }
    o["hidden"] = std::move(hidden);
  }
  return o;
}

// Text padded to `width` columns on the left (numbers) or right (names).
std::string padLeft(const std::string& text, size_t width) {
  const size_t n = characters(text);
  return n >= width ? text : std::string(width - n, ' ') + text;
}

void printTable(const std::string& title, const std::vector<std::vector<std::string>>& rows) {
  out("\n" + title + "\n");
  if (rows.empty()) {
    out("  （无）\n");
    return;
  }
  // Every column but the last is right-aligned (sizes, counts, times); the
  // last, a path or a type, runs on.
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c + 1 < row.size(); ++c) widths[c] = std::max(widths[c], characters(row[c]));
  for (const auto& row : rows) {
    std::string line = " ";
    for (size_t c = 0; c + 1 < row.size(); ++c) line.append(" ").append(padLeft(row[c], widths[c]));
    out(line + "  " + row.back() + "\n");
  }
}

void printReport(const SpaceReport& r) {
  const SpaceTree& tree = r.tree;
  const SpaceTotals t = tree.totals(kSpaceRoot);
  out(narrow(tree.rootPath()) + "\n");
  out("  " + narrow(fmtSize(t.size)) + "，" + std::to_string(t.fileCount) + " 个文件，" +
      std::to_string(t.folderCount) + " 个文件夹，" + std::to_string(t.linkCount) + " 个链接（未进入），" +
      std::to_string(t.unreadableCount) + " 个无法读取的文件夹\n");
  if (t.cloudFileCount > 0)
    out("  仅在云端：" + std::to_string(t.cloudFileCount) + " 个文件，" + narrow(fmtSize(t.cloudSize)) +
        "（不占本地空间）\n");
  if (r.driveRoot) {
    if (r.drive)
      out("  磁盘：共 " + narrow(fmtSize(r.drive->Total)) + "，可用 " + narrow(fmtSize(r.drive->Free)) +
          "，未能统计 " + narrow(fmtSize(r.unseen)) + "\n");
    else
      out("  磁盘：无法读取总空间和可用空间\n");
  }

  std::vector<std::vector<std::string>> rows;
  for (SpaceIndex i : r.folders)
    rows.push_back({narrow(fmtSize(tree.size(i))), std::to_string(tree.fileCount(i)) + " 个文件", narrow(tree.path(i))});
  printTable("最大的文件夹", rows);
  rows.clear();
  for (SpaceIndex i : r.files)
    rows.push_back({narrow(fmtSize(tree.size(i))), timeText(tree.modTime(i)), narrow(tree.path(i))});
  printTable("最大的文件", rows);
  rows.clear();
  for (const SpaceType& s : r.types)
    rows.push_back({narrow(fmtSize(s.size)), std::to_string(s.fileCount) + " 个文件",
                    s.type.empty() ? std::string("（无扩展名）") : narrow(s.type)});
  printTable("文件类型", rows);

  if (r.hidden.empty()) return;
  out("\n扫描看不到或算不准的空间\n");
  for (const HiddenConsumer& h : r.hidden) {
    std::string line = "  " + narrow(h.title) + "：" + (h.measured ? narrow(fmtSize(h.size)) : std::string("未知"));
    if (h.overCounted) line += "（多算：含与系统共用的硬链接）";
    if (!h.path.empty()) line += "  " + narrow(h.path);
    out(line + "\n");
    out("    " + narrow(h.what) + "\n");
    if (!h.note.empty()) out("    " + narrow(h.note) + "\n");
    out("    如何释放：" + narrow(h.reclaim) + "\n");
    for (const UnreadableFolder& u : h.unreadable) out("      " + narrow(tree.path(u.entry)) + "：" + narrow(u.reason) + "\n");
  }
}

std::string progressText(const SpaceTree& tree) {
  const SpaceIndex current = tree.currentFolder();
  std::string text = "space: " + std::to_string(tree.fileCount(kSpaceRoot)) + " files, " +
                     narrow(fmtSize(tree.size(kSpaceRoot)));
  if (current != kNoSpaceEntry) text += ", " + narrow(tree.path(current));
  return text;
}

}  // namespace

int spaceCommand(const Args& args) {
  SpaceRequest request;
  if (std::string fault = parse(args, request); !fault.empty()) return usageError(fault);
  const std::wstring asked = request.path.empty() ? systemDriveRoot() : fullPath(request.path);
  if (std::wstring problem = spaceRootProblem(asked); !problem.empty()) {
    err("ravelmoss-cli: space: " + narrow(problem) + "\n");
    return kExitUsage;
  }
  std::shared_ptr<SpaceTree> tree = newSpaceTree(spaceRootPath(asked));
  ProgressLine line(progressSink(request.json));
  if (line.shown()) {
    runTicking([&tree] { walkSpace(*tree); }, [&] { line.update(progressText(*tree)); });
    line.finish(progressText(*tree));
  } else {
    walkSpace(*tree);
  }
  if (tree->state() == SpaceWalkState::failed) {
    const std::vector<UnreadableFolder> why = tree->unreadableFolders();
    err("ravelmoss-cli: space: cannot read " + narrow(tree->rootPath()) +
        (why.empty() ? std::string() : ": " + narrow(why.front().reason)) + "\n");
    return kExitPartial;
  }
  const SpaceReport r = report(*tree, request.top);
  if (request.json) out(jsonText(reportJson(r)) + "\n");
  else printReport(r);
  return kExitOk;
}

}  // namespace ravel::cli
