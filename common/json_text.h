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
// Reading: keys match regardless of letter case (the last matching member
// wins), unknown keys are ignored, a null value leaves the field as it was,
// and a value of the wrong type (text for a number, a fraction or an
// out-of-range number for an integer, a time that is not RFC 3339) fails
// the whole file.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/local_time.h"

namespace ravel {

using Json = nlohmann::ordered_json;

std::string jsonText(const Json& value);

// Appends one string value as jsonText writes it (quoted and escaped), for
// writers that produce the same layout without building a document first.
void appendJsonString(std::string& out, std::string_view utf8);

// Empty on malformed JSON (invalid UTF-8 included).
std::optional<Json> parseJson(std::string_view text);

// The member of an object whose key equals `key` regardless of ASCII
// letter case; null when there is none or `object` is not an object.
const Json* jsonMember(const Json& object, std::string_view key);

// Each sets `out` from the value and returns false on a wrong type. A
// missing member (null pointer) or a JSON null leaves `out` unchanged.
bool readJson(const Json* value, int64_t& out);
bool readJson(const Json* value, bool& out);
bool readJson(const Json* value, std::string& out);
bool readJson(const Json* value, std::wstring& out);
bool readJson(const Json* value, LocalTime& out);

}  // namespace ravel
