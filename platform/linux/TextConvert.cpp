#include "platform/TextConvert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/AsciiWiden.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Characters decoded per block of FromUtf8 (16 KB of wide text).
constexpr size_t kBlock = 4096;

// Decodes the sequences that start before `limit` (a sequence may read up
// to `n`), writing one character per sequence to `dst`; advances `i` and
// returns the end of what was written.  Runs of ASCII go sixteen bytes at
// a time.
wchar_t* DecodeUtf8Block(const unsigned char* src, size_t n, size_t& i, size_t limit, wchar_t* dst) {
  while (i < limit) {
    WidenAsciiRun(src, i, limit, dst);
    if (i >= limit) break;
    const unsigned char lead = src[i];
    if (lead < 0x80) {
      *dst++ = static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
      *dst++ = static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    bool valid = i + extra < n;
    for (size_t k = 1; valid && k <= extra; ++k) {
      const unsigned char next = src[i + k];
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    if (!valid || c < minimum || c > 0x10FFFF || IsSurrogate(c)) {
      *dst++ = static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    *dst++ = static_cast<wchar_t>(c);
    i += extra + 1;
  }
  return dst;
}

}  // namespace

std::wstring FromUtf8(std::string_view utf8) {
  // No byte gives more than one character, so the result is reserved once
  // for the byte count.  It grows a block at a time: each block is sized
  // (and so cleared) just before it is written, while it is in the cache,
  // instead of clearing the whole result first and writing it again.
  const auto* src = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  std::wstring out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const size_t used = out.size();
    const size_t room = std::min(kBlock, n - i);
    out.resize(used + room);
    wchar_t* const begin = out.data() + used;
    const wchar_t* const end = DecodeUtf8Block(src, n, i, i + room, begin);
    out.resize(used + static_cast<size_t>(end - begin));
  }
  return out;
}

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t ch : text) AppendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(ch)));
  return out;
}

std::wstring FromUtf16(std::u16string_view units) {
  std::wstring out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      const char32_t low = units[++i];
      out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
    } else if (IsSurrogate(u)) {
      out.push_back(static_cast<wchar_t>(kReplacement));
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t ch : text) {
    auto c = static_cast<char32_t>(static_cast<uint32_t>(ch));
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace platform
