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

// The Windows folder as the system says (GetSystemWindowsDirectoryW);
// empty when it cannot say.
std::wstring systemWindowsFolder();
// The system's folder of this kind; empty when it cannot say.
enum class SystemFolder { programData, programFiles, programFilesX86, commonProgramFiles, commonProgramFilesX86, publicProfile };
std::wstring knownSystemFolder(SystemFolder folder);

// The folder that holds every user's profile (ProfilesDirectory under
// ProfileList), as the system says; empty when it cannot say.
std::wstring profilesFolder();
// The profile folder of the user the process token names
// (GetUserProfileDirectoryW); empty when the system cannot say.
std::wstring tokenProfileFolder();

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
