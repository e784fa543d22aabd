#pragma once
#include <windows.h>

#include <string>

namespace ravel {

// Where an open handle really is: the system's normalised full path, in
// plain form (C:\..., \\server\share\...); empty when it cannot say.
std::wstring finalPathOf(HANDLE handle);

}  // namespace ravel
