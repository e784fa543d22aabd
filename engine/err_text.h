#pragma once
// An Error in words, formed here and nowhere else: "operation path: reason",
// the reason being the system's message for its code, or the program's own
// words (in Chinese, as the window speaks) for a refusal of its own. The
// window's report and the console's output both take their texts from here.
#include <string>

#include "win/error.h"

namespace ravel {

// The reason alone: the system's message, or the program's words.
std::wstring reasonText(const Error& error);
// "op path: reason" ("op: reason" without a path).
std::wstring errorText(const Error& error);
// The short reason of an error: its reason when ": " and the reason take
// at most 48 bytes (UTF-8), else the whole text.
std::wstring errText(const Error& error);

}  // namespace ravel
