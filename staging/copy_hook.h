#pragma once
// The verified copy with a hook that runs once, right after the first block
// reached the destination: the tests change the source's size there.
#include <windows.h>

#include <functional>
#include <string>

#include "win/error.h"

namespace ravel {

MaybeError copyVerifiedHooked(HANDLE source, const std::wstring& sourcePath, const std::wstring& to, bool replace,
                              const std::function<void()>& afterFirstBlock);

}  // namespace ravel
