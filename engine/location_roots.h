#pragma once
// The locations a category really walks. Each root is made canonical before
// any walk (so that the paths a clean records are the ones a restore
// accepts, whatever spelling the environment used), and a root that comes
// from the user's environment is dropped when it would reach what no clean
// may touch: the program runs elevated, while the environment belongs to
// the user.
#include <string>
#include <vector>

#include "engine/category.h"

namespace ravel {

// True when a folder on the way to `path` (its parent or any above) is a
// link, so that the path leads somewhere other than where it is spelled.
// A system place reached so is not the system's: a user may make folders
// in ProgramData, and the clean that follows them runs elevated.
bool reachedThroughLink(const std::wstring& path);

// The category's units with canonical paths, the refused ones left out.
std::vector<scanUnit> resolvedUnits(const Category& category);

// The category's units as places a restore may write back into: as
// resolvedUnits, except that a folder root which is itself a link (a
// folder the user moved elsewhere, leaving a link at its old place) stands
// for the folder it leads to, made canonical, when that folder is one a
// root from the user's environment could be; else it is left out.
std::vector<scanUnit> restorableUnits(const Category& category);

// The one profile bound: the current user's profile folder (USERPROFILE
// as the resolvers read it), canonical, inside which everything that
// names the profile may act: the rules' keys, a restore's writes back, an
// action on paths the user picked. Empty when it is unknown, or when it is
// a drive root, lies in a system folder or holds one, or lies in another
// user's profile, since the environment that names it is the user's.
std::wstring boundedProfileFolder();

// Why a root from the user's environment may not be cleaned, in the
// program's words; empty when it may. Refused: a drive or share root, the
// Windows folder, Program Files (each form) or ProgramData or anything
// inside them, another user's profile (below the profiles folder, outside
// the profile the process token names), and any folder that holds the
// program's data folder.
std::wstring refusedUserRootReason(const std::wstring& canonicalRoot);

}  // namespace ravel
