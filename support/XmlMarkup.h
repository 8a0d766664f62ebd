#pragma once
// Lexical pieces of XML markup shared by the parser, the attribute lookup
// and the encoding detection: character classes, the extent of a start tag,
// the attribute scan and the declared encoding of a text.  Pure functions
// over views; any thread.
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xml {

constexpr bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What may follow '<' to start a start tag.
constexpr bool IsNameStart(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L':' || c == L'_' || c >= 0x7B;
}
// The same over UTF-8 bytes: every byte of a character beyond ASCII is
// 0x80 or above, so a lead byte starts a name as its character does.
constexpr bool IsNameStart(char c) { return IsNameStart(static_cast<wchar_t>(static_cast<unsigned char>(c))); }

// The first `c` in [begin, end), or null.  Inline and four characters at a
// time: markup searches mostly cover a few characters (a quoted value, the
// line break between two tags), where a library call costs more than the
// search.
inline const wchar_t* FindChar(const wchar_t* begin, const wchar_t* end, wchar_t c) {
#if defined(__SSE2__)
  static_assert(sizeof(wchar_t) == 4, "the search compares 32-bit characters");
  const __m128i needle = _mm_set1_epi32(static_cast<int>(c));
  for (; end - begin >= 4; begin += 4) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi32(chars, needle));
    if (mask != 0) return begin + (__builtin_ctz(static_cast<unsigned>(mask)) >> 2);
  }
#endif
  for (; begin < end; ++begin) {
    if (*begin == c) return begin;
  }
  return nullptr;
}

inline const char* FindChar(const char* begin, const char* end, char c) {
  if (begin >= end) return nullptr;
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// First position at or after `from` where `sequence` starts; npos if none.
std::size_t FindSequence(const wchar_t* text, std::size_t length, std::size_t from, std::wstring_view sequence);
std::size_t FindSequence(const char* text, std::size_t length, std::size_t from, std::string_view sequence);

struct TagScan {
  std::size_t nameEnd = 0;  // position after the tag name
  std::size_t end = 0;      // position after the closing '>'
  bool empty = false;       // closed by "/>"
  bool complete = false;    // false when the text ends inside the tag
};

// Scans the start tag whose '<' is at `start`: it runs to the first '>'
// outside a quoted value; "/>" closes an empty element unless the '/' ends
// an unquoted value.
TagScan ScanStartTag(const wchar_t* text, std::size_t length, std::size_t start);
// The same over UTF-8 bytes (markup delimiters are all ASCII).
TagScan ScanStartTag(const char* text, std::size_t length, std::size_t start);

template <typename Char>
struct BasicAttributeScan {
  bool found = false;
  bool hasValue = false;
  std::basic_string_view<Char> value;  // raw, without quotes
  std::size_t nameEnd = 0;           // offsets inside the scanned region
  std::size_t valueTokenBegin = 0;   // the opening quote (or first character)
  std::size_t valueTokenEnd = 0;     // after the closing quote
  std::size_t lastEnd = 0;           // after the last attribute when not found
  bool lastValueBareEmpty = false;   // the last attribute ends in "=" with no value
};
using AttributeScan = BasicAttributeScan<wchar_t>;

// Looks for the attribute `name` (exact) in the attribute part of a tag.
// The scan stops at '/', '>' or '?' outside quotes.
AttributeScan FindAttribute(std::wstring_view region, std::wstring_view name);
BasicAttributeScan<char> FindAttribute(std::string_view region, std::string_view name);

// The encoding a text declares: the `encoding` attribute of an xml
// declaration at its start, or the charset of an HTML meta Content-Type
// element in the head.  nullopt when nothing is declared.
std::optional<std::wstring> DeclaredEncoding(std::wstring_view text);

}  // namespace xml
