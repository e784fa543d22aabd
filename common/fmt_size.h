#pragma once
#include <cstdint>
#include <string>

namespace ravel {

// The size text the user sees for a byte count: "0 B", "1023 B", "1.5 KB",
// ... up to TB (1024 TB and more stay in TB). The unit is chosen before the
// one decimal is rounded, so 1,048,575 bytes read "1024.0 KB".
std::wstring fmtSize(int64_t bytes);

}  // namespace ravel
