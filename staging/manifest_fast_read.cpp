#include "staging/manifest_fast_read.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "win/utf.h"

namespace ravel {

namespace {

// Reads up to `size` bytes into `to`: the count (0 at the end), or nothing
// when the read failed.
using PullBytes = std::function<std::optional<size_t>(char* to, size_t size)>;

// The text's lines, one at a time, from blocks pulled as they are needed.
// A line that runs past the end of a block is carried to the front of the
// buffer; only a line longer than the buffer makes it grow.
class Lines {
 public:
  Lines(PullBytes pull, size_t block) : pull_(std::move(pull)), buffer_(std::max<size_t>(block, 1), '\0') {}

  // The next line without its '\n'; `last` when it ends the text without
  // one. False at the end of the text or when a read failed. The line
  // lives until the next call.
  bool next(std::string_view& line, bool& last) {
    for (;;) {
      const char* begin = buffer_.data() + start_;
      const char* end = buffer_.data() + filled_;
      if (const void* newline = std::memchr(begin + searched_, '\n', static_cast<size_t>(end - begin) - searched_)) {
        const char* stop = static_cast<const char*>(newline);
        line = std::string_view(begin, static_cast<size_t>(stop - begin));
        last = false;
        start_ = static_cast<size_t>(stop + 1 - buffer_.data());
        searched_ = 0;
        return true;
      }
      searched_ = static_cast<size_t>(end - begin);
      if (ended_) {
        if (begin == end) return false;
        line = std::string_view(begin, static_cast<size_t>(end - begin));
        last = true;
        start_ = filled_;
        searched_ = 0;
        return true;
      }
      if (!fill()) return false;
    }
  }

 private:
  bool fill() {
    std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
    filled_ -= start_;
    start_ = 0;
    if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::optional<size_t> got = pull_(buffer_.data() + filled_, buffer_.size() - filled_);
    if (!got) return false;
    if (*got == 0) ended_ = true;
    filled_ += *got;
    return true;
  }

  PullBytes pull_;
  std::string buffer_;
  size_t start_ = 0;     // the first byte not yet handed out
  size_t filled_ = 0;    // the end of the bytes read
  size_t searched_ = 0;  // bytes after start_ known to hold no '\n'
  bool ended_ = false;
};

// Bytes the writer puts into a string as they are: printable ASCII other
// than the quotation mark, the backslash and the three it escapes.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
  return plain;
}();

bool isPlain(char c) { return kPlainBytes[static_cast<unsigned char>(c)]; }

int lowerHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The character of the escape at `p` (a backslash), if it is one the writer
// emits: \" \\ \n \r \t, \u00xx (lower-case hex) for the other control
// characters and for < > &, and \u2028 and \u2029. Moves `p` past it.
std::optional<char16_t> writerEscape(const char*& p, const char* end) {
  if (end - p < 2) return std::nullopt;
  char16_t c = 0;
  switch (p[1]) {
    case '"': c = '"'; break;
    case '\\': c = '\\'; break;
    case 'n': c = '\n'; break;
    case 'r': c = '\r'; break;
    case 't': c = '\t'; break;
    case 'u': {
      if (end - p < 6) return std::nullopt;
      const std::string_view hex(p + 2, 4);
      if (hex == "2028" || hex == "2029") {
        c = hex[3] == '8' ? u'\u2028' : u'\u2029';
      } else {
        const int high = lowerHexDigit(hex[2]), low = lowerHexDigit(hex[3]);
        if (hex[0] != '0' || hex[1] != '0' || high < 0 || low < 0) return std::nullopt;
        c = static_cast<char16_t>(high * 16 + low);
        const bool controlWritten = c < 0x20 && c != '\n' && c != '\r' && c != '\t';
        if (!controlWritten && c != '<' && c != '>' && c != '&') return std::nullopt;
      }
      p += 6;
      return c;
    }
    default:
      return std::nullopt;
  }
  p += 2;
  return c;
}

// The length of the UTF-8 sequence at `p` under RFC 3629 (no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when it is not one.
size_t utf8SequenceLength(const char* p, const char* end) {
  const auto byte = [&](ptrdiff_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    if (end - p <= i) return false;
    const unsigned char b = static_cast<unsigned char>(p[i]);
    return b >= low && b <= high;
  };
  const unsigned char lead = static_cast<unsigned char>(*p);
  if (lead >= 0xC2 && lead <= 0xDF) return byte(1) ? 2 : 0;
  if (lead == 0xE0) return byte(1, 0xA0) && byte(2) ? 3 : 0;
  if (lead == 0xED) return byte(1, 0x80, 0x9F) && byte(2) ? 3 : 0;
  if (lead >= 0xE1 && lead <= 0xEF) return byte(1) && byte(2) ? 3 : 0;
  if (lead == 0xF0) return byte(1, 0x90) && byte(2) && byte(3) ? 4 : 0;
  if (lead >= 0xF1 && lead <= 0xF3) return byte(1) && byte(2) && byte(3) ? 4 : 0;
  if (lead == 0xF4) return byte(1, 0x80, 0x8F) && byte(2) && byte(3) ? 4 : 0;
  return 0;
}

void appendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

class LayoutReader {
 public:
  LayoutReader(PullBytes pull, size_t block) : lines_(std::move(pull), block) {}

  std::optional<batchManifest> read() {
    batchManifest m;
    if (!nextIs("{") || !next() || !textLine("  \"id\": \"", m.ID) || !next() || !timeLine(m.CreatedAt) || !next())
      return std::nullopt;
    if (line_ == "  \"entries\": [") {
      do {
        batchEntry& e = m.Entries.emplace_back();
        if (!nextIs("    {") || !next() || !textLine("      \"orig\": \"", e.Orig) || !next() ||
            !textLine("      \"staged\": \"", e.Staged) || !next() || !sizeLine(e.Size) || !next())
          return std::nullopt;
      } while (line_ == "    },");
      if (line_ != "    }" || !nextIs("  ]")) return std::nullopt;
    } else if (line_ != "  \"entries\": []") {
      return std::nullopt;
    }
    // The closing brace ends the file: no newline, nothing after it.
    bool last = false;
    if (!lines_.next(line_, last) || !last || line_ != "}") return std::nullopt;
    return m;
  }

 private:
  // The next line, which must end in a newline.
  bool next() {
    bool last = false;
    return lines_.next(line_, last) && !last;
  }
  bool nextIs(std::string_view text) { return next() && line_ == text; }

  // The string between `prefix` (up to the opening quotation mark) and the
  // closing `",` that end the line.
  std::optional<std::string_view> quoted(std::string_view prefix) const {
    constexpr std::string_view kEnd = "\",";
    if (line_.size() < prefix.size() + kEnd.size() || !line_.starts_with(prefix) || !line_.ends_with(kEnd))
      return std::nullopt;
    return line_.substr(prefix.size(), line_.size() - prefix.size() - kEnd.size());
  }

  bool textLine(std::string_view prefix, std::wstring& out) {
    const std::optional<std::string_view> text = quoted(prefix);
    return text && decode(*text, out);
  }

  bool timeLine(LocalTime& out) {
    const std::optional<std::string_view> text = quoted("  \"createdAt\": \"");
    if (!text || !decodeUtf8(*text)) return false;
    const std::optional<LocalTime> t = parseRfc3339(utf8_);
    if (!t) return false;
    out = *t;
    return true;
  }

  // "0", or digits without a leading zero that fit in 64 signed bits.
  bool sizeLine(int64_t& out) const {
    constexpr std::string_view kPrefix = "      \"size\": ";
    if (!line_.starts_with(kPrefix)) return false;
    const std::string_view digits = line_.substr(kPrefix.size());
    if (digits.empty() || digits.size() > 19 || (digits[0] == '0' && digits.size() > 1)) return false;
    uint64_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(value);
    return true;
  }

  // A string as the writer escaped it. Plain ASCII, the common case, is
  // widened here byte by byte; a string with other characters is decoded to
  // UTF-8, checked, and converted by the program's one conversion.
  bool decode(std::string_view text, std::wstring& out) {
    if (wide_.size() < text.size()) wide_.resize(text.size());
    wchar_t* to = wide_.data();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      if (isPlain(*p)) {
        *to++ = static_cast<unsigned char>(*p++);
      } else if (*p == '\\') {
        const std::optional<char16_t> c = writerEscape(p, end);
        if (!c) return false;
        *to++ = static_cast<wchar_t>(*c);
      } else if (static_cast<unsigned char>(*p) >= 0x80) {
        if (!decodeUtf8(text)) return false;
        out = widen(utf8_);
        return true;
      } else {
        return false;  // a raw control character, quotation mark, <, > or &
      }
    }
    out.assign(wide_.data(), static_cast<size_t>(to - wide_.data()));
    return true;
  }

  // The string's UTF-8 into utf8_, its escapes decoded; false when it holds
  // anything the writer would not have written.
  bool decodeUtf8(std::string_view text) {
    utf8_.clear();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      if (isPlain(*p)) {
        utf8_ += *p++;
      } else if (*p == '\\') {
        const std::optional<char16_t> c = writerEscape(p, end);
        if (!c) return false;
        appendUtf8(utf8_, *c);
      } else if (static_cast<unsigned char>(*p) >= 0x80) {
        const size_t n = utf8SequenceLength(p, end);
        // The writer escapes U+2028 and U+2029.
        if (n == 0 || (n == 3 && std::string_view(p, 2) == "\xE2\x80" && (p[2] == '\xA8' || p[2] == '\xA9')))
          return false;
        utf8_.append(p, n);
        p += n;
      } else {
        return false;
      }
    }
    return true;
  }

  Lines lines_;
  std::string_view line_;
  std::wstring wide_;  // reused for every plain string
  std::string utf8_;   // reused for every other string
};

std::optional<batchManifest> readLayout(PullBytes pull, size_t block) {
  try {
    return LayoutReader(std::move(pull), block).read();
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // the general reader tries again and reports it
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<batchManifest> readManifestLayout(HANDLE file, size_t block) {
  return readLayout(
      [file](char* to, size_t size) -> std::optional<size_t> {
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, DWORD{1} << 30));
        if (!::ReadFile(file, to, asked, &got, nullptr)) return std::nullopt;
        return got;
      },
      block);
}

std::optional<batchManifest> readManifestLayout(std::string_view text, size_t block) {
  return readLayout(
      [&text, block](char* to, size_t size) -> std::optional<size_t> {
        const size_t n = std::min({size, block, text.size()});
        if (n) std::memcpy(to, text.data(), n);
        text.remove_prefix(n);
        return n;
      },
      block);
}

}  // namespace ravel
