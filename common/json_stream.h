#pragma once
// The data folder's JSON files read as a stream of events rather than as a
// document: memory stays bounded by what the reader keeps, a file of any
// size can be read, and nesting deeper than the program ever writes is
// refused before it can exhaust anything. A reader sees each value with
// its place (the keys, lower-cased, and array positions from the root) and
// may refuse it; running out of memory is a status, never an exception.
//
// The reading rules are jsonText's (json_text.h): keys match regardless of
// letter case, unknown keys are ignored, a null leaves a field as it was,
// and a value of the wrong type is refused.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/local_time.h"
#include "win/unique_handle.h"

namespace ravel {

enum class ReadStatus {
  ok,
  missing,     // no such file
  busy,        // another program holds the file open without sharing it
  unreadable,  // it could not be opened or read
  corrupt,     // malformed JSON, a refused value, or nesting beyond the limit
  resource,    // memory ran out while reading
};

// Deeper nesting than any file of the program holds, by far.
constexpr size_t kMaxJsonDepth = 32;

struct JsonValue {
  enum Kind { null, boolean, integer, tooLarge, fraction, text } kind = null;
  bool flag = false;
  int64_t number = 0;
  const std::string* string = nullptr;
};

// Each sets `out` from the value and returns false on a wrong type; a null
// leaves `out` as it was.
bool readValue(const JsonValue& v, int64_t& out);
bool readValue(const JsonValue& v, bool& out);
bool readValue(const JsonValue& v, std::wstring& out);
bool readValue(const JsonValue& v, LocalTime& out);

class JsonReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  // One level of the current place: the member's lower-cased key inside an
  // object, or the element's position inside an array.
  struct Level {
    bool array = false;
    std::string key;
    int64_t index = -1;
  };

  // A value at the current place. False refuses the file.
  virtual bool value(const JsonValue& v) = 0;
  // An object or array starts at the current place; false refuses the file.
  virtual bool enter(bool /*array*/) { return true; }
  // The container at the current place ends.
  virtual bool leave() { return true; }
  // A member's key exactly as written, before it is lower-cased for the
  // place; `depth` 1 is a member of the root object.
  virtual void rawKey(size_t /*depth*/, const std::string& /*key*/) {}

  // The place of the value being read: empty for the root.
  const std::vector<Level>& place() const { return levels_; }
  bool at(std::initializer_list<std::string_view> keys) const;
  bool tooDeep() const { return tooDeep_; }

  // nlohmann's events, turned into the calls above.
  bool null() final;
  bool boolean(bool v) final;
  bool number_integer(number_integer_t v) final;
  bool number_unsigned(number_unsigned_t v) final;
  bool number_float(number_float_t, const string_t&) final;
  bool string(string_t& v) final;
  bool binary(binary_t&) final { return false; }
  bool start_object(std::size_t) final { return start(false); }
  bool key(string_t& k) final;
  bool end_object() final { return end(); }
  bool start_array(std::size_t) final { return start(true); }
  bool end_array() final { return end(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) final { return false; }

 private:
  bool scalar(const JsonValue& v);
  bool start(bool array);
  bool end();
  void nextElement();

  std::vector<Level> levels_;
  bool tooDeep_ = false;
};

// Streams an open file through the reader from its current position, in
// blocks, with no limit on its size (data/data_files.h opens the files).
ReadStatus readJsonFrom(HANDLE file, JsonReader& reader);
ReadStatus readJsonText(std::string_view text, JsonReader& reader);

}  // namespace ravel
