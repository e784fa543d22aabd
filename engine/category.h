#pragma once
// The category record and its locations: what the scan weighs and the
// clean takes.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_time.h"

namespace ravel {

class OutsideCleaner;
struct WalkControl;

// How a location is walked. A unit built with only a path is a tree.
enum unitKind : int {
  unitTree = 0,  // a folder, walked recursively
  unitFile = 1,  // one file
  unitFlat = 2,  // the files directly inside a folder, optionally filtered by name
};

using NameFilter = std::function<bool(std::wstring_view name)>;
using PathFilter = std::function<bool(std::wstring_view path)>;

// What a clean does with the folders a tree walk met, once their files
// have gone.
enum class FolderCleanup {
  emptyOnes,       // every one left empty is removed; the location itself stays
  none,            // all stay
  emptiedAndSelf,  // those this clean emptied, the location itself included
  everyAndSelf,    // every one left empty, the location itself included
};

struct scanUnit {
  std::wstring path;
  unitKind kind = unitTree;
  NameFilter match;     // flat units only; empty takes every name
  bool exempt = false;  // the recent-files guard does not apply
  // The path comes from the user's environment (TEMP, LOCALAPPDATA,
  // USERPROFILE), which anything running as the user can set: it is used
  // only within bounds (see location_roots.h).
  bool userRoot = false;
  // Only files whose full path this accepts are taken, whatever the kind;
  // empty takes every file.
  PathFilter keep;
  FolderCleanup folders = FolderCleanup::emptyOnes;
  // Only files whose last write and creation both came before this moment
  // are taken; 0 takes files of any age.
  FileTime olderThan = 0;
};

struct fileItem {
  std::wstring Path;
  int64_t Size = 0;
  FileTime ModTime = 0;
};

struct Collection;

// What a category that judges its files together (the duplicate copies)
// takes of all those its walks collected.
struct FileChoice {
  std::vector<size_t> taken;    // indices into the collection's files, in its order
  std::vector<size_t> keptFor;  // for each taken file, the index of the copy that stays
};
using FileChooser = std::function<FileChoice(const Collection& all, const WalkControl& walk)>;

// A path of a rules entry that the program will not act on, and why.
struct SetAsideKey {
  std::wstring Key;
  std::wstring Reason;
};

struct Category {
  // Configuration, fixed once the catalogue is built.
  std::string ID;  // lower-case ASCII, e.g. "usertemp"
  std::wstring Name;
  std::wstring Desc;
  bool Stage = false;  // staged (restorable) rather than deleted
  bool DefaultOn = false;
  // A cache the system builds again when it needs it: deleting it directly
  // loses nothing. A direct category that is not one deletes for good.
  bool Rebuilt = false;
  std::function<std::vector<scanUnit>()> buildUnits;
  std::function<void()> prepareClean;
  std::function<void()> finishClean;
  std::string special;  // "recycle" selects the recycle-bin handling, "oldrecycle" that of old items
  // Set for a category whose files are chosen among all its locations
  // hold: a scan counts, a preview shows and a clean takes only those, and
  // a clean stages only a file whose size and last write still are what
  // the choice saw.
  FileChooser choose;
  std::wstring Warning;  // asked about before the category is ticked; empty for none
  // A rules entry's keys that were set aside, each with why; shown in the
  // row's file list. Empty for every other category.
  std::vector<SetAsideKey> SetAside;
  // Set for a category that Windows' own code weighs and cleans
  // (engine/outside_cleaner.h): it has no locations of ours.
  std::shared_ptr<OutsideCleaner> outside;

  // The last scan's results and the tick. A scan or clean task writes them
  // while the UI thread paints them, so each is read and written whole.
  std::atomic<int64_t> Size{0};
  std::atomic<int64_t> Count{0};
  std::atomic<int64_t> ScanSkips{0};
  std::atomic<bool> Exists{false};
  std::atomic<bool> Checked{false};
  // Whether the figures above tell what is there: set once a scan has
  // weighed the category; `Stale` once something changed what it weighs
  // (a restore, the exclusions, a clean by another program) until the
  // next scan. The window writes them.
  std::atomic<bool> Weighed{false};
  std::atomic<bool> Stale{false};
  // The administrator's policy forbids cleaning it: it is never ticked and
  // never cleaned, whoever asks.
  std::atomic<bool> Disabled{false};
  // Size split by the drive letter of the location each file was found
  // in, 'A' to 'Z' (a walk never leaves its location's drive); files on a
  // path without a drive letter count in none. Written by scan with Size.
  std::array<std::atomic<int64_t>, 26> DriveBytes{};

  // Weighs the category's locations and sets the tick to the
  // recommendation: DefaultOn and not Disabled and Exists and Size > 0.
  void scan();
  // The same, with the walks run as `walk` says.
  void scan(const WalkControl& walk);
  // The folder to show for the category, or empty.
  std::wstring primaryPath() const;
  // "暂存" or "直接".
  std::wstring modeText() const;
  bool isRecycle() const { return special == "recycle"; }
  bool isOldRecycle() const { return special == "oldrecycle"; }
};

// The twelve categories, in table order; they live as long as the list.
using CategoryList = std::vector<std::unique_ptr<Category>>;

}  // namespace ravel
