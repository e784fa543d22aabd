#pragma once
#include <string>

namespace ravel {

// The value of an environment variable; empty when unset (an empty value
// counts as unset everywhere in the program).
std::wstring envVar(const wchar_t* name);

// Full path of the running executable; empty when the system cannot say.
std::wstring exePath();

}  // namespace ravel
