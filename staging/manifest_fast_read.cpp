#include "staging/manifest_fast_read.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "common/json_bytes.h"
#include "win/utf.h"

namespace ravel {

namespace {

// Reads up to `size` bytes into `to`: the count (0 at the end), or nothing
// when the read failed.
using PullBytes = std::function<std::optional<size_t>(char* to, size_t size)>;

// The text, pulled in blocks as the reader reaches them. The bytes not yet
// taken are carried to the front of the buffer before the next block; only
// a line longer than the buffer makes it grow.
class Blocks {
 public:
  Blocks(PullBytes pull, size_t block) : pull_(std::move(pull)), buffer_(std::max<size_t>(block, 1), '\0') {}

  std::string_view unread() const { return std::string_view(buffer_).substr(start_, filled_ - start_); }
  void take(size_t n) {
    start_ += n;
    taken_ += n;
  }
  // Bytes taken since the start of the text.
  uint64_t taken() const { return taken_; }
  // True when every byte of the text has been taken and read.
  bool atEnd() { return start_ == filled_ && !fill() && !failed_; }

  // Pulls more of the text; false at its end or when the read failed.
  bool fill() {
    if (ended_) return false;
    std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
    filled_ -= start_;
    start_ = 0;
    if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line as long as the buffer
    const std::optional<size_t> got = pull_(buffer_.data() + filled_, buffer_.size() - filled_);
    if (!got || *got == 0) {
      ended_ = true;
      failed_ = !got;
      return false;
    }
    filled_ += *got;
    return true;
  }

 private:
  PullBytes pull_;
  std::string buffer_;
  size_t start_ = 0;   // the first byte not yet taken
  size_t filled_ = 0;  // the end of the bytes pulled
  uint64_t taken_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// How a line compares with what the writer puts there, on the bytes pulled
// so far: it is not, it is (`used` bytes), or the bytes end too soon to say.
struct Match {
  enum Kind { no, yes, more } kind = no;
  size_t used = 0;
};

// Bytes the writer puts into a string as they are, as a table.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0; c < 256; ++c) plain[c] = isPlainJsonByte(static_cast<unsigned char>(c));
  return plain;
}();

bool isPlain(char c) { return kPlainBytes[static_cast<unsigned char>(c)]; }

__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The sixteen bytes widened to UTF-16 at `to`.
void store16(__m128i bytes, wchar_t* to) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
}

// Decodes plain bytes and doubled backslashes (every separator of a path)
// from `p` into `to`, sixteen bytes at a time, while at least 32 bytes
// remain to read and 32 characters to write; stops before anything else.
// The masks of a block give every run between its separators at once, so
// the runs' loads and stores need not wait on one another.
void decodePathRuns(const char*& p, const char* end, wchar_t*& to, const wchar_t* room) {
  while (end - p >= 32 && room - to >= 32) {
    const __m128i bytes = load16(p);
    const JsonByteMasks masks = jsonByteMasks(bytes);
    const unsigned stops = ~(masks.plain | masks.backslashes) & 0xFFFF;
    const unsigned limit = stops ? static_cast<unsigned>(__builtin_ctz(stops)) : 16;
    unsigned pending = masks.backslashes & ((1u << limit) - 1);
    store16(bytes, to);
    unsigned from = 0;  // the block's byte that starts the current run
    wchar_t* run = to;  // where that byte goes
    while (pending) {
      const unsigned first = static_cast<unsigned>(__builtin_ctz(pending));
      if (!(pending & (2u << first))) {  // another escape, or a pair that ends in the next block
        p += first;
        to = run + (first - from);
        return;
      }
      // The run ends with the pair's first backslash, the decoded one.
      run += first + 1 - from;
      from = first + 2;
      store16(load16(p + from), run);
      pending &= ~(3u << first);
    }
    p += limit;
    to = run + (limit - from);
    if (limit < 16) return;
  }
}

int lowerHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The escape at `p` (a backslash), if it is one the writer emits: \" \\ \n
// \r \t, \u00xx (lower-case hex) for the other control characters and for
// < > &, and \u2028 and \u2029. On yes, `c` is its character and `p` moves
// past it.
Match::Kind writerEscape(const char*& p, const char* end, char16_t& c) {
  if (end - p < 2) return Match::more;
  switch (p[1]) {
    case '"': c = '"'; break;
    case '\\': c = '\\'; break;
    case 'n': c = '\n'; break;
    case 'r': c = '\r'; break;
    case 't': c = '\t'; break;
    case 'u': {
      if (end - p < 6) return Match::more;
      const std::string_view hex(p + 2, 4);
      if (hex == "2028" || hex == "2029") {
        c = hex[3] == '8' ? u'\u2028' : u'\u2029';
      } else {
        const int high = lowerHexDigit(hex[2]), low = lowerHexDigit(hex[3]);
        if (hex[0] != '0' || hex[1] != '0' || high < 0 || low < 0) return Match::no;
        c = static_cast<char16_t>(high * 16 + low);
        const bool escapedControl = c < 0x20 && c != '\n' && c != '\r' && c != '\t';
        if (!escapedControl && c != '<' && c != '>' && c != '&') return Match::no;
      }
      p += 6;
      return Match::yes;
    }
    default:
      return Match::no;
  }
  p += 2;
  return Match::yes;
}

// The UTF-8 sequence at `p`, if it is one under RFC 3629 (no overlong
// forms, no surrogates, nothing above U+10FFFF) and not U+2028 or U+2029,
// which the writer escapes. On yes, `n` is its length.
Match::Kind utf8Sequence(const char* p, const char* end, size_t& n) {
  const unsigned char lead = static_cast<unsigned char>(*p);
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Match::no;
  }
  if (static_cast<size_t>(end - p) < n) return Match::more;
  const auto byte = [p](size_t i) { return static_cast<unsigned char>(p[i]); };
  if (byte(1) < low || byte(1) > high) return Match::no;
  for (size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return Match::no;
  if (lead == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) return Match::no;
  return Match::yes;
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

// Compares N bytes eight at a time, in a few instructions rather than a call
// to memcmp: there are a few lines to compare per entry.
template <size_t N>
bool sameBytes(const char* a, const char* b) {
  size_t i = 0;
  for (; i + 8 <= N; i += 8) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < N; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Reads the writer's layout line by line, each line matched whole,
// newline included, against the text the writer puts there.
class LayoutReader {
 public:
  // `expectedBytes` is the text's length when known, or 0; a short text
  // needs no whole block.
  LayoutReader(PullBytes pull, size_t block, uint64_t expectedBytes)
      : blocks_(std::move(pull), expectedBytes ? static_cast<size_t>(std::min<uint64_t>(block, expectedBytes + 1)) : block),
        expectedBytes_(expectedBytes) {}

  std::optional<batchManifest> read() {
    batchManifest m;
    if (!lineIs("{\n") || !textLine("  \"id\": \"", m.ID) || !timeLine(m.CreatedAt)) return std::nullopt;
    if (lineIs("  \"entries\": [\n")) {
      const uint64_t entriesStart = blocks_.taken();
      do {
        batchEntry& e = m.Entries.emplace_back();
        if (!lineIs("    {\n") || !textLine("      \"orig\": \"", e.Orig) ||
            !textLine("      \"staged\": \"", e.Staged) || !sizeLine(e.Size))
          return std::nullopt;
        if (m.Entries.size() == 1) reserveLike(m.Entries, blocks_.taken() - entriesStart);
      } while (lineIs("    },\n"));
      if (!lineIs("    }\n  ]\n}")) return std::nullopt;
    } else if (!lineIs("  \"entries\": []\n}")) {
      return std::nullopt;
    }
    if (!blocks_.atEnd()) return std::nullopt;  // nothing follows the closing brace
    return m;
  }

 private:
  // Runs `match` on the bytes not yet taken, pulling more while it cannot
  // tell; takes the line when it matches.
  template <typename Line>
  bool take(const Line& match) {
    for (;;) {
      const std::string_view rest = blocks_.unread();
      const Match m = match(rest);
      if (m.kind == Match::yes) {
        blocks_.take(m.used);
        return true;
      }
      if (m.kind == Match::no || !blocks_.fill()) return false;
    }
  }

  // Whether `rest` starts with the text.
  template <size_t N>
  static Match starts(std::string_view rest, const char (&text)[N]) {
    constexpr size_t length = N - 1;
    if (rest.size() >= length) return {sameBytes<length>(rest.data(), text) ? Match::yes : Match::no, length};
    return {std::string_view(text, length).starts_with(rest) ? Match::more : Match::no};
  }

  template <size_t N>
  bool lineIs(const char (&text)[N]) {
    return take([&text](std::string_view rest) { return starts(rest, text); });
  }

  // `prefix` (up to the opening quotation mark), the string, `",` and the
  // newline.
  template <size_t N, typename Decode>
  bool quotedLine(const char (&prefix)[N], const Decode& decode) {
    return take([&](std::string_view rest) -> Match {
      Match m = starts(rest, prefix);
      if (m.kind != Match::yes) return m;
      const char* p = rest.data() + m.used;
      const char* const end = rest.data() + rest.size();
      const Match::Kind decoded = decode(p, end);
      if (decoded != Match::yes) return {decoded};
      m = starts(std::string_view(p, static_cast<size_t>(end - p)), "\",\n");
      m.used += static_cast<size_t>(p - rest.data());
      return m;
    });
  }

  template <size_t N>
  bool textLine(const char (&prefix)[N], std::wstring& out) {
    return quotedLine(prefix, [&](const char*& p, const char* end) { return decodeText(p, end, out); });
  }

  bool timeLine(LocalTime& out) {
    if (!quotedLine("  \"createdAt\": \"", [&](const char*& p, const char* end) { return decodeUtf8(p, end); }))
      return false;
    const std::optional<LocalTime> t = parseStoredTime(utf8_);
    if (!t) return false;
    out = *t;
    return true;
  }

  // "0", or digits without a leading zero that fit in 64 signed bits.
  bool sizeLine(int64_t& out) {
    return take([&out](std::string_view rest) -> Match {
      const Match m = starts(rest, "      \"size\": ");
      if (m.kind != Match::yes) return m;
      uint64_t value = 0;
      size_t digits = 0;
      for (size_t i = m.used; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\n') {
          if (digits == 0 || value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return {};
          out = static_cast<int64_t>(value);
          return {Match::yes, i + 1};
        }
        if (c < '0' || c > '9' || ++digits > 19 || (digits == 2 && value == 0)) return {};
        value = value * 10 + static_cast<uint64_t>(c - '0');
      }
      return {Match::more};
    });
  }

  // The string from `p` to its closing quotation mark, as the writer
  // escaped it. Plain ASCII, the common case, is widened here byte by byte;
  // a string with other characters is decoded to UTF-8, checked, and
  // converted by the program's one conversion.
  Match::Kind decodeText(const char*& from, const char* end, std::wstring& out) {
    const char* p = from;
    wchar_t* to = wide_.data();
    for (;;) {
      if (static_cast<size_t>(wide_.data() + wide_.size() - to) < 32) {  // a string longer than any before
        const size_t used = static_cast<size_t>(to - wide_.data());
        wide_.resize(2 * wide_.size());
        to = wide_.data() + used;
      }
      decodePathRuns(p, end, to, wide_.data() + wide_.size());
      if (p == end) return Match::more;
      if (isPlain(*p)) {  // near the end of the bytes read, one at a time
        *to++ = static_cast<unsigned char>(*p++);
      } else if (*p == '"') {
        out.assign(wide_.data(), static_cast<size_t>(to - wide_.data()));
        from = p;
        return Match::yes;
      } else if (*p == '\\') {
        char16_t c = 0;
        if (const Match::Kind k = writerEscape(p, end, c); k != Match::yes) return k;
        *to++ = static_cast<wchar_t>(c);
      } else if (static_cast<unsigned char>(*p) >= 0x80) {
        if (const Match::Kind k = decodeUtf8(from, end); k != Match::yes) return k;
        out = widen(utf8_);
        return Match::yes;
      } else {
        return Match::no;  // a raw control character, <, > or &
      }
    }
  }

  // The string from `p` to its closing quotation mark into utf8_, its
  // escapes decoded.
  Match::Kind decodeUtf8(const char*& p, const char* end) {
    utf8_.clear();
    while (p < end) {
      if (isPlain(*p)) {
        utf8_ += *p++;
      } else if (*p == '"') {
        return Match::yes;
      } else if (*p == '\\') {
        char16_t c = 0;
        if (const Match::Kind k = writerEscape(p, end, c); k != Match::yes) return k;
        appendUtf8(utf8_, c);
      } else if (static_cast<unsigned char>(*p) >= 0x80) {
        size_t n = 0;
        if (const Match::Kind k = utf8Sequence(p, end, n); k != Match::yes) return k;
        utf8_.append(p, n);
        p += n;
      } else {
        return Match::no;
      }
    }
    return Match::more;
  }

  // Room for as many entries as the rest of the text holds if they are as
  // long as the first, so that the list is not copied again and again as
  // it grows. No entry is shorter than about 70 bytes of text, each takes
  // 72 bytes in the list: a wrong guess costs at most about the text's own
  // size, and a short one only the growth it would have had anyway.
  void reserveLike(std::vector<batchEntry>& entries, uint64_t firstEntryBytes) const {
    constexpr uint64_t kSeparator = sizeof("    },\n") - 1;
    const uint64_t taken = blocks_.taken();
    if (expectedBytes_ <= taken) return;
    const uint64_t more = (expectedBytes_ - taken) / (firstEntryBytes + kSeparator);
    if (more < entries.max_size()) entries.reserve(1 + static_cast<size_t>(more));
  }

  Blocks blocks_;
  const uint64_t expectedBytes_;
  std::wstring wide_ = std::wstring(512, L'\0');  // reused for every plain string
  std::string utf8_;   // reused for every other string
};

std::optional<batchManifest> readLayout(PullBytes pull, size_t block, uint64_t expectedBytes) {
  try {
    return LayoutReader(std::move(pull), block, expectedBytes).read();
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // the general reader tries again and reports it
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<batchManifest> readManifestLayout(HANDLE file, size_t block) {
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length)) length.QuadPart = 0;
  return readLayout(
      [file](char* to, size_t size) -> std::optional<size_t> {
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, DWORD{1} << 30));
        if (!::ReadFile(file, to, asked, &got, nullptr)) return std::nullopt;
        return got;
      },
      block, static_cast<uint64_t>(length.QuadPart));
}

std::optional<batchManifest> readManifestLayout(std::string_view text, size_t block) {
  return readLayout(
      [&text, block](char* to, size_t size) -> std::optional<size_t> {
        const size_t n = std::min({size, block, text.size()});
        if (n) std::memcpy(to, text.data(), n);
        text.remove_prefix(n);
        return n;
      },
      block, text.size());
}

}  // namespace ravel
