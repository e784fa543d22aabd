#include "common/json_text.h"

#include "common/json_bytes.h"
#include "win/utf.h"

namespace ravel {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// How one byte below 0x80 (or a 0xE2 that starts no line separator) is
// written: itself, or its escape. Writes at most six bytes at `to`.
size_t writeByte(char* to, unsigned char c) {
  switch (c) {
    case '"': return std::string_view("\\\"").copy(to, 2);
    case '\\': return std::string_view("\\\\").copy(to, 2);
    case '\n': return std::string_view("\\n").copy(to, 2);
    case '\r': return std::string_view("\\r").copy(to, 2);
    case '\t': return std::string_view("\\t").copy(to, 2);
    default:
      if (c < 0x20 || c == '<' || c == '>' || c == '&') {
        std::string_view("\\u00").copy(to, 4);
        to[4] = kHex[c >> 4];
        to[5] = kHex[c & 0xF];
        return 6;
      }
      to[0] = static_cast<char>(c);
      return 1;
  }
}

void appendByte(std::string& out, unsigned char c) {
  char escaped[6];
  out.append(escaped, writeByte(escaped, c));
}

// Sixteen characters narrowed to bytes; any from 0x80 up becomes a byte
// that is not plain (0xFF, or 0 for those the signed packing takes as
// negative).
__m128i narrow16(const wchar_t* from) {
  return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)));
}

// Escapes plain ASCII and backslashes (every separator of a path) from
// text[i] into `chunk` at `used`, sixteen characters at a time, while at
// least 32 remain and the chunk has room for 48 bytes (a block with every
// backslash doubled, and the widest store); stops before any other
// character. The masks of a block give every run between its
// backslashes at once, so the runs' loads and stores need not wait on one
// another.
void escapePathRuns(std::wstring_view text, size_t& i, char* chunk, size_t& used, size_t capacity) {
  while (text.size() - i >= 32 && capacity - used >= 48) {
    const __m128i bytes = narrow16(text.data() + i);
    const JsonByteMasks masks = jsonByteMasks(bytes);
    const unsigned stops = ~(masks.plain | masks.backslashes) & 0xFFFF;
    const unsigned limit = stops ? static_cast<unsigned>(__builtin_ctz(stops)) : 16;
    unsigned pending = masks.backslashes & ((1u << limit) - 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk + used), bytes);
    unsigned from = 0;             // the block's character that starts the current run
    char* run = chunk + used;      // where it goes
    while (pending) {
      const unsigned backslash = static_cast<unsigned>(__builtin_ctz(pending));
      run += backslash + 1 - from;  // the run through the backslash
      *run++ = '\\';                // and its double
      from = backslash + 1;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(run), narrow16(text.data() + i + from));
      pending &= pending - 1;
    }
    used = static_cast<size_t>(run - chunk) + (limit - from);
    i += limit;
    if (limit < 16) return;
  }
}

// The escaped text, without quotation marks.
void appendEscaped(std::string& out, std::string_view s) {
  size_t plain = 0;  // start of the run of bytes that need no escaping, appended whole
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (isPlainJsonByte(c) || (c >= 0x80 && c != 0xE2)) continue;
    out.append(s.data() + plain, i - plain);
    plain = i + 1;
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line in JavaScript.
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      plain = i + 1;
    } else {
      appendByte(out, c);
    }
  }
  out.append(s.data() + plain, s.size() - plain);
}

void appendString(std::string& out, std::string_view s) {
  out += '"';
  appendEscaped(out, s);
  out += '"';
}

void appendValue(std::string& out, const Json& v, int depth) {
  const std::string indent(2 * (depth + 1), ' ');
  const std::string closing(2 * depth, ' ');
  switch (v.type()) {
    case Json::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out += ",\n";
        first = false;
        out += indent;
        appendString(out, key);
        out += ": ";
        appendValue(out, member, depth + 1);
      }
      out += "\n" + closing + "}";
      return;
    }
    case Json::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      bool first = true;
      for (const Json& element : v) {
        if (!first) out += ",\n";
        first = false;
        out += indent;
        appendValue(out, element, depth + 1);
      }
      out += "\n" + closing + "]";
      return;
    }
    case Json::value_t::string:
      appendString(out, v.get_ref<const std::string&>());
      return;
    default:  // numbers, booleans and null need no escaping
      out += v.dump();
  }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) { appendString(out, utf8); }

void appendJsonString(std::string& out, std::wstring_view utf16) {
  out += '"';
  // The ASCII run, escaped straight from UTF-16 through a small buffer;
  // the rest, from the first other character on, is converted once and
  // escaped as UTF-8, which gives the same bytes as converting it all.
  char chunk[512];
  size_t used = 0;
  // Escapes text[k] up to `limit` while it is ASCII; where it stopped.
  const auto escapeAscii = [&](std::wstring_view text, size_t k, size_t limit) {
    while (k < limit && text[k] < 0x80) {
      if (sizeof chunk - used < 48) {
        out.append(chunk, used);
        used = 0;
      }
      escapePathRuns(text, k, chunk, used, sizeof chunk);
      if (k >= limit || text[k] >= 0x80) break;
      const unsigned char c = static_cast<unsigned char>(text[k++]);
      if (isPlainJsonByte(c))
        chunk[used++] = static_cast<char>(c);
      else
        used += writeByte(chunk + used, c);
    }
    return k;
  };
  size_t i = escapeAscii(utf16, 0, utf16.size() > 31 ? utf16.size() - 31 : 0);
  if (i < utf16.size() && utf16[i] < 0x80) {
    // The last characters, fewer than 32, in a block padded with zeros, which
    // stop the steps of sixteen like any character that is not plain.
    wchar_t padded[64] = {};
    utf16.substr(i).copy(padded, 32);
    i += escapeAscii(std::wstring_view(padded, std::size(padded)), 0, utf16.size() - i);
  }
  out.append(chunk, used);
  if (i < utf16.size()) appendEscaped(out, narrow(utf16.substr(i)));
  out += '"';
}

std::string jsonText(const Json& value) {
  std::string out;
  appendValue(out, value, 0);
  return out;
}

}  // namespace ravel
