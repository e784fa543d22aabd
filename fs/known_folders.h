#pragma once
// Where the system's own folders are, as the system says (not as the
// environment, which the user controls, says), and the user's own folders
// as the environment names them.
#include <string>
#include <vector>

namespace ravel {

// The Windows folder, Program Files (each of its forms) and ProgramData,
// canonical; folders a location from the user's environment may never be
// in.
std::vector<std::wstring> systemFolders();

// The system's own Local AppData folder for the current user; empty when
// it cannot say.
std::wstring knownLocalAppData();

// LOCALAPPDATA, else USERPROFILE\AppData\Local; empty when neither is an
// absolute path.
std::wstring localAppData();
// USERPROFILE; empty when unset or not absolute.
std::wstring homeDir();
// The environment variable's value when it is an absolute path, else empty.
std::wstring absoluteEnv(const wchar_t* name);
// The user's own folders that no environment variable names.
// `profile` is the current user's profile folder and `profiles` the folder
// holding every user's, as the system (not USERPROFILE) names them.
enum class UserFolder { localLow, documents, pictures, music, videos, downloads, profile, profiles };
// Where the system says the folder is; empty when it cannot say.
std::wstring knownUserFolder(UserFolder folder);

}  // namespace ravel
