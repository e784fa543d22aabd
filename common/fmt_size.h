#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ravel {

// The size text the user sees for a byte count: "0 B", "1023 B", "1.5 KB",
// ... up to TB (1024 TB and more stay in TB). The unit is chosen before the
// one decimal is rounded, so 1,048,575 bytes read "1024.0 KB".
std::wstring fmtSize(int64_t bytes);
// The same text written into `out` (room for `room` characters, the
// terminating zero included), for callers that must not allocate.
void fmtSize(int64_t bytes, wchar_t* out, size_t room);

}  // namespace ravel
