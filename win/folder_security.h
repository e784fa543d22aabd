#pragma once
// Who may change what a folder holds. A task that runs with the highest
// privileges runs the program it names at every trigger: if anyone but the
// machine's administrators can write that program's folder, anyone can
// have their own program run elevated.
#include <string>

namespace ravel {

// True when the folder's access list lets no one but the Administrators
// group, SYSTEM and TrustedInstaller (and the creator-owner entry, which
// gives only what a creator had already) add, replace, delete or change
// the security of what it holds; false when it lets anyone else, has no
// access list at all, or cannot be read.
bool onlyAdministratorsMayWrite(const std::wstring& folder);

}  // namespace ravel
