#pragma once
// The JSON files of the data folder: one exact text layout for writing and
// one set of rules for reading, shared by every file.
//
// Writing: two spaces of indentation per level, `"key": value`, members in
// the order they were added, each element on lines of its own, no newline
// after the last brace or bracket. Text escapes <, >, &, U+2028 and U+2029
// as \u003c, \u003e, \u0026, \u2028, \u2029 and writes other non-ASCII as
// UTF-8.
//
// Reading is json_stream.h's: keys match regardless of letter case (the
// last matching member wins), unknown keys are ignored, a null value
// leaves the field as it was, and a value of the wrong type (text for a
// number, a fraction or an out-of-range number for an integer, a time that
// is not RFC 3339) is refused.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/local_time.h"

namespace ravel {

using Json = nlohmann::ordered_json;

std::string jsonText(const Json& value);

// Appends one string value as jsonText writes it (quoted and escaped), for
// writers that produce the same layout without building a document first.
void appendJsonString(std::string& out, std::string_view utf8);
// The same for UTF-16 text: exactly the bytes of appendJsonString(out,
// narrow(utf16)), without converting a plain ASCII text first.
void appendJsonString(std::string& out, std::wstring_view utf16);

}  // namespace ravel
