#pragma once
// The space a walk of the system drive's root misses or miscounts, each
// consumer with its size, one plain sentence of what it is, and how to
// reclaim it. The program only shows the way: it changes no system
// setting itself.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shadow_storage.h"
#include "engine/space_tree.h"
#include "fs/drive_space.h"

namespace ravel {

struct HiddenConsumer {
  // "hibernation", "pagefile", "swapfile", "shadowCopies",
  // "componentStore", "installerCache", "unseen".
  std::string kind;
  std::wstring path;  // the file or folder; empty for shadowCopies and unseen
  int64_t size = 0;
  bool measured = true;      // false: the size is not known (note says why)
  bool overCounted = false;  // the walk counts its hard links more than once
  std::wstring title;        // "休眠文件"
  std::wstring what;         // one plain sentence of what it is
  std::wstring reclaim;      // how to reclaim it (shown, never run)
  std::wstring note;         // why it could not be measured; empty when it was
  // unseen: the folders the walk could not read, with their reasons.
  std::vector<UnreadableFolder> unreadable;
};

// The system drive's root ("C:\"), from where the system says Windows is.
std::wstring systemDriveRoot();

// True when `root` (as spaceRootPath gives it) is the system drive's root.
bool isSystemDriveRoot(std::wstring_view root);

// The hidden consumers of a walked drive root, in the table's order:
// hibernation, pagefile and swapfile as the root's listing has them (each
// only when present), shadowCopies, componentStore and installerCache
// where the tree has them (the Windows folder is the system's, taken
// relative to the root), and unseen: the drive's used space minus all the
// walk counted and the shadow storage, with the folders it could not read.
// `drive` is none when the drive could not be measured (unseen is then not
// measured either).
std::vector<HiddenConsumer> hiddenConsumers(const SpaceTree& tree, const std::optional<DriveSpace>& drive,
                                            const ShadowStorage& shadow);

}  // namespace ravel
