#pragma once
// The bytes the data files' text is written with as they are, tested
// sixteen at a time: the writer and the manifest reader find every run of
// them in a block of a path at once instead of looking byte by byte.
#include <emmintrin.h>

namespace ravel {

// A byte that text is written with as itself wherever it stands:
// printable ASCII other than the quotation mark, the backslash, <, > and &.
constexpr bool isPlainJsonByte(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

// Masks of sixteen bytes, bit i for byte i.
struct JsonByteMasks {
  unsigned plain;        // the bytes isPlainJsonByte accepts
  unsigned backslashes;  // '\\', written doubled
};

inline JsonByteMasks jsonByteMasks(__m128i bytes) {
  // 0x20 to 0x7F: compared as signed bytes, those from 0x80 up are negative.
  const __m128i printable = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F));
  const __m128i backslashes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  __m128i escaped = backslashes;
  for (char c : {'"', '<', '>', '&'}) escaped = _mm_or_si128(escaped, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
  return {static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(escaped, printable))),
          static_cast<unsigned>(_mm_movemask_epi8(backslashes))};
}

}  // namespace ravel
