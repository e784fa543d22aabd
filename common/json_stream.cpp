#include "common/json_stream.h"

#include <windows.h>

#include <istream>
#include <limits>
#include <new>
#include <streambuf>

#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {

namespace {

// A read-only stream over an open file, one block at a time.
class FileStreamBuf : public std::streambuf {
 public:
  explicit FileStreamBuf(HANDLE file) : file_(file), buffer_(1 << 16) {}
  bool failed() const { return failed_; }

 protected:
  int_type underflow() override {
    DWORD got = 0;
    if (!::ReadFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr)) {
      failed_ = true;
      return traits_type::eof();
    }
    if (got == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  HANDLE file_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

void lowerAscii(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

template <typename Parse>
ReadStatus parse(const Parse& run) {
  try {
    if (run()) return ReadStatus::ok;
    return ReadStatus::corrupt;
  } catch (const std::bad_alloc&) {
    return ReadStatus::resource;
  } catch (const std::length_error&) {
    return ReadStatus::resource;
  } catch (const std::exception&) {
    return ReadStatus::corrupt;
  }
}

}  // namespace

bool readValue(const JsonValue& v, int64_t& out) {
  if (v.kind == JsonValue::null) return true;
  if (v.kind != JsonValue::integer) return false;  // text, a fraction, or beyond 64 bits
  out = v.number;
  return true;
}

bool readValue(const JsonValue& v, bool& out) {
  if (v.kind == JsonValue::null) return true;
  if (v.kind != JsonValue::boolean) return false;
  out = v.flag;
  return true;
}

bool readValue(const JsonValue& v, std::wstring& out) {
  if (v.kind == JsonValue::null) return true;
  if (v.kind != JsonValue::text) return false;
  out = widen(*v.string);
  return true;
}

bool readValue(const JsonValue& v, LocalTime& out) {
  if (v.kind == JsonValue::null) return true;
  if (v.kind != JsonValue::text) return false;
  std::optional<LocalTime> t = parseStoredTime(*v.string);
  if (!t) return false;
  out = *t;
  return true;
}

bool JsonReader::at(std::initializer_list<std::string_view> keys) const {
  if (keys.size() != levels_.size()) return false;
  size_t i = 0;
  for (std::string_view k : keys) {
    const Level& level = levels_[i++];
    // "[]" stands for any element of an array.
    if (k == "[]" ? !level.array : (level.array || level.key != k)) return false;
  }
  return true;
}

void JsonReader::nextElement() {
  if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
}

bool JsonReader::scalar(const JsonValue& v) {
  nextElement();
  return value(v);
}

bool JsonReader::null() { return scalar(JsonValue{}); }
bool JsonReader::boolean(bool v) { return scalar(JsonValue{JsonValue::boolean, v}); }
bool JsonReader::number_integer(number_integer_t v) { return scalar(JsonValue{JsonValue::integer, false, v}); }
bool JsonReader::number_unsigned(number_unsigned_t v) {
  if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return scalar(JsonValue{JsonValue::tooLarge});
  return scalar(JsonValue{JsonValue::integer, false, static_cast<int64_t>(v)});
}
bool JsonReader::number_float(number_float_t, const string_t&) { return scalar(JsonValue{JsonValue::fraction}); }
bool JsonReader::string(string_t& v) { return scalar(JsonValue{JsonValue::text, false, 0, &v}); }

bool JsonReader::key(string_t& k) {
  rawKey(levels_.size(), k);
  Level& level = levels_.back();
  level.key.assign(k);  // copied: the parser reuses its buffer for the next token
  lowerAscii(level.key);
  return true;
}

bool JsonReader::start(bool array) {
  nextElement();
  if (levels_.size() >= kMaxJsonDepth) {
    tooDeep_ = true;
    return false;
  }
  if (!enter(array)) return false;
  levels_.push_back(Level{array});
  return true;
}

bool JsonReader::end() {
  levels_.pop_back();
  return leave();
}

ReadStatus readJsonText(std::string_view text, JsonReader& reader) {
  return parse([&] { return nlohmann::json::sax_parse(text.begin(), text.end(), &reader); });
}

ReadStatus readJsonFrom(HANDLE file, JsonReader& reader) {
  FileStreamBuf buffer(file);
  std::istream stream(&buffer);
  const ReadStatus status = parse([&] { return nlohmann::json::sax_parse(stream, &reader); });
  return buffer.failed() ? ReadStatus::unreadable : status;
}

}  // namespace ravel
