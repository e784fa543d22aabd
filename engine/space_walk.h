#pragma once
// The walk that fills a space map's size tree, for a drive root or any
// folder. It lists folders through the program's one walk pool (walk
// order, read-ahead, cancel) and keeps its link rules: a link, junction or
// mount point is never entered and counts as a link with no size; a folder
// that cannot be listed counts as unreadable, with the system's reason;
// a file whose data lives in the cloud counts apart ("仅在云端").
//
// The walk runs on the calling thread (a window runs it on a worker) and
// fills the tree as it goes; other threads read the tree meanwhile (see
// space_tree.h), and the tree's own totals, current folder and state are
// the progress. Cancelling (WalkControl::cancel) stops it between entries.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/space_tree.h"
#include "engine/walk.h"

namespace ravel {

// File attributes that say a file's data is not on the disk: the cloud
// placeholders of OneDrive and its kind, and offline files.
bool isCloudOnly(unsigned long attributes);

// Why a path cannot be mapped, in the program's words ("不存在" / "不是文件夹"),
// naming it; empty when it can.
std::wstring spaceRootProblem(std::wstring_view path);

// The form a root is mapped and shown in: "D:" and "D:/" become "D:\",
// other folders are made canonical (links on the way resolved, so a
// folder reached through a link is mapped where it lies). Empty when the
// path cannot be resolved.
std::wstring spaceRootPath(std::wstring_view path);

// A new tree for `root` (as spaceRootPath gives it), its state `walking`.
std::shared_ptr<SpaceTree> newSpaceTree(const std::wstring& root);

// Walks the tree's root and fills the tree. Ends with the tree's state set
// to done, cancelled or failed; returns that state.
SpaceWalkState walkSpace(SpaceTree& tree, const WalkControl& control = {});

// After an action: which of the `chosen` entries, or of the entries below
// them, are no longer on the disk (the topmost of each gone subtree), for
// the map to drop. Asks the disk: run it on a worker, then drop on the
// thread that reads the tree.
std::vector<SpaceIndex> entriesGone(const SpaceTree& tree, const std::vector<SpaceIndex>& chosen);

}  // namespace ravel
