#pragma once
// Widening runs of ASCII bytes into 32-bit characters: the part of every
// UTF-8 decoder here that most text goes through.  Any thread.
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Copies the ASCII bytes from src[i] on, short of `limit`, to `dst` as
// characters and advances both past them, sixteen (or eight) bytes at a
// time; it stops at a block holding a byte of 0x80 or above, and the caller
// decodes from there one sequence at a time.
inline void WidenAsciiRun(const unsigned char* src, std::size_t& i, std::size_t limit, wchar_t*& dst) {
#if defined(__SSE2__)
  static_assert(sizeof(wchar_t) == 4, "the widening below makes 32-bit characters");
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= limit) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(bytes) != 0) break;
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm_unpackhi_epi16(high, zero));
    dst += 16;
    i += 16;
  }
#else
  while (i + 8 <= limit) {
    std::uint64_t word;
    std::memcpy(&word, src + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
    for (int k = 0; k < 8; ++k) dst[k] = static_cast<wchar_t>(src[i + k]);
    dst += 8;
    i += 8;
  }
#endif
}

}  // namespace platform
