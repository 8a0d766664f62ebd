#include "support/XmlDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/AsciiWiden.h"
#include "platform/TextConvert.h"
#include "support/XmlEncoding.h"
#include "support/XmlEntities.h"
#include "support/XmlMarkup.h"

namespace {

// Flag bits of an element record.
constexpr unsigned kFlagFirstChild = 1u << 0;
constexpr unsigned kFlagSelfClosing = 1u << 1;
constexpr unsigned kFlagUnended = 1u << 2;
constexpr unsigned kFlagNotWellFormed = 1u << 3;  // record 0 only

// How the last loaded file was stored.
constexpr unsigned kKindUtf8Mark = 1u << 0;
constexpr unsigned kKindUtf16Le = 1u << 1;
constexpr unsigned kKindUtf16Be = 1u << 2;

// Offsets are plain ints (bytes of the held text); a text beyond this is
// refused rather than indexed with offsets that could overflow while it is
// edited.
constexpr std::size_t kMaxTextLength = INT_MAX / 2;
constexpr std::size_t kDiagnosticsLimit = 1000;
// One entry may quote a tag name; a huge one must not blow the log up.
constexpr std::size_t kDiagnosticValueLimit = 100;
constexpr std::size_t kDetectionPrefix = 1024;
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
// Bytes read at a time: few calls, and each block is still in the cache
// when it is filled.
constexpr std::size_t kReadBlock = std::size_t{256} << 10;

struct Element {
  int start = 0;
  int length = 0;
  int startTagLength = 0;
  int endTagLength = 0;
  int nameLength = 0;
  int level = 0;
  unsigned flags = 0;
  int parent = 0;
  int firstChild = 0;
  int nextSibling = 0;
  int previousSibling = 0;  // for a first child: the last child
};

struct DiagnosticValue {
  DiagnosticValue(const wchar_t* n, std::wstring_view t) : name(n), text(t) {}
  // A piece of the held text, converted only when it is written.
  DiagnosticValue(const wchar_t* n, std::string_view b) : name(n), bytes(b), isBytes(true) {}
  DiagnosticValue(const wchar_t* n, long long v) : name(n), number(v), isNumber(true) {}
  const wchar_t* name;
  std::wstring_view text;
  std::string_view bytes;
  long long number = 0;
  bool isNumber = false;
  bool isBytes = false;
  bool isOffset = false;  // `number` is a byte offset, written as a character offset
};

// A position in the held text, reported to the reader in characters.
DiagnosticValue Offset(const wchar_t* name, std::size_t byteOffset) {
  DiagnosticValue v(name, static_cast<long long>(byteOffset));
  v.isOffset = true;
  return v;
}

// The text is held as UTF-8, a quarter of the room of wide characters for
// the markup that files hold.  Any wchar_t value is kept, even one that is
// no character (a lone surrogate, a value beyond U+10FFFF, which the longer
// lead bytes 0xF8, 0xFC and 0xFE carry), so that the text read back is the
// text given.  Every byte of such a sequence is 0x80 or above: the markup's
// ASCII delimiters are never found inside a character.
void AppendChar(std::string& out, wchar_t wc) {
  const auto c = static_cast<std::uint32_t>(wc);
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  int more;
  unsigned char lead;
  if (c < 0x800) {
    more = 1;
    lead = 0xC0;
  } else if (c < 0x10000) {
    more = 2;
    lead = 0xE0;
  } else if (c < 0x200000) {
    more = 3;
    lead = 0xF0;
  } else if (c < 0x4000000) {
    more = 4;
    lead = 0xF8;
  } else if (c < 0x80000000u) {
    more = 5;
    lead = 0xFC;
  } else {
    more = 6;
    lead = 0xFE;
  }
  out.push_back(static_cast<char>(lead | (more < 6 ? c >> (6 * more) : 0)));
  for (int k = more - 1; k >= 0; --k) out.push_back(static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F)));
}

// Whether the eight characters from `p` are all ASCII.
inline bool EightAscii(const wchar_t* p) {
  std::uint32_t any = 0;
  for (int k = 0; k < 8; ++k) any |= static_cast<std::uint32_t>(p[k]);
  return any < 0x80;
}

// Bytes AppendChar writes for the text.
std::size_t HeldLength(std::wstring_view text) {
  const wchar_t* p = text.data();
  const wchar_t* const end = p + text.size();
  std::size_t length = text.size();
  while (p < end) {
    if (end - p >= 8 && EightAscii(p)) {
      p += 8;
      continue;
    }
    const auto c = static_cast<std::uint32_t>(*p++);
    if (c >= 0x80) length += c < 0x800 ? 1 : c < 0x10000 ? 2 : c < 0x200000 ? 3 : c < 0x4000000 ? 4 : c < 0x80000000u ? 5 : 6;
  }
  return length;
}

// Sized once, then written by pointer: the text of a whole document goes
// through here, and markup is mostly ASCII.
std::string Internal(std::wstring_view text) {
  std::string out(HeldLength(text), '\0');
  char* d = out.data();
  const wchar_t* p = text.data();
  const wchar_t* const end = p + text.size();
  while (p < end) {
#if defined(__SSE2__)
    if (end - p >= 8 && EightAscii(p)) {
      // Eight characters below 0x80 narrow to eight bytes without saturating.
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
      const __m128i words = _mm_packs_epi32(a, b);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(words, words));
      p += 8;
      d += 8;
      continue;
    }
#else
    if (end - p >= 8 && EightAscii(p)) {
      for (int k = 0; k < 8; ++k) d[k] = static_cast<char>(p[k]);
      p += 8;
      d += 8;
      continue;
    }
#endif
    const wchar_t wc = *p++;
    if (static_cast<std::uint32_t>(wc) < 0x80) {
      *d++ = static_cast<char>(wc);
    } else {
      std::string one;
      AppendChar(one, wc);
      std::memcpy(d, one.data(), one.size());
      d += one.size();
    }
  }
  return out;
}

// The reverse of AppendChar; a sequence cut short by the end of the view
// gives what its bytes hold.  Runs of ASCII go many bytes at a time.
void AppendWide(std::wstring& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const std::size_t used = out.size();
  // No byte gives more than one character.
  out.resize(used + n);
  wchar_t* d = out.data() + used;
  std::size_t i = 0;
  while (i < n) {
    platform::WidenAsciiRun(p, i, n, d);
    if (i >= n) break;
    const unsigned char lead = p[i++];
    if (lead < 0x80) {
      *d++ = static_cast<wchar_t>(lead);
      continue;
    }
    int more = 0;
    for (unsigned char bit = 0x40; (lead & bit) != 0 && more < 6; bit >>= 1) ++more;
    std::uint32_t c = more < 6 ? lead & (0x3Fu >> more) : 0;
    for (; more > 0 && i < n && (p[i] & 0xC0) == 0x80; --more) c = (c << 6) | (p[i++] & 0x3F);
    *d++ = static_cast<wchar_t>(c);
  }
  out.resize(static_cast<std::size_t>(d - out.data()));
}

std::wstring Wide(std::string_view bytes) {
  std::wstring out;
  AppendWide(out, bytes);
  return out;
}

// Characters in the held text: every byte but the continuation bytes
// (10xxxxxx), counted eight at a time.
std::size_t CountChars(std::string_view bytes) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t count = n;
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    count -= static_cast<std::size_t>(__builtin_popcountll(word & ~(word << 1) & 0x8080808080808080ull));
  }
  for (; i < n; ++i) count -= (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80;
  return count;
}

// Opens a file for reading only when it is a regular file: a named pipe, a
// device or a folder is refused at once (the open does not block on a pipe
// without a writer).  Null with errno set otherwise: EISDIR for a folder,
// EINVAL for any other kind of file.
std::FILE* OpenRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

class FileHolder {
 public:
  explicit FileHolder(std::FILE* file) : m_file(file) {}
  FileHolder(const std::string& path, const char* mode) : m_file(std::fopen(path.c_str(), mode)) {}
  ~FileHolder() {
    if (m_file) std::fclose(m_file);
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  std::FILE* Get() const { return m_file; }
  // Closes now so that the caller learns whether buffered bytes reached the disk.
  bool Close() {
    std::FILE* f = m_file;
    m_file = nullptr;
    return std::fclose(f) == 0;
  }

 private:
  std::FILE* m_file;
};

void AppendEscaped(std::wstring& out, std::wstring_view value) {
  for (wchar_t c : value) {
    switch (c) {
      case L'<': out += L"&lt;"; break;
      case L'&': out += L"&amp;"; break;
      case L'>': out += L"&gt;"; break;
      case L'\'': out += L"&apos;"; break;
      case L'"': out += L"&quot;"; break;
      default: out.push_back(c);
    }
  }
}

// Characters no XML file may hold, not even as a reference: a file with
// one is not XML, and strict readers refuse all of it.  (Values that are
// no characters at all, such as a lone surrogate, are held as they are and
// converted by the save.)
bool IsForbiddenInXml(wchar_t c) {
  return (c >= 0 && c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') || c == 0xFFFE || c == 0xFFFF;
}

// Escapes a value into the held text, so that whatever it holds, the file
// stays one that this program and any other reader can read back: a tab
// or line break as a reference (an attribute keeps it then), a code point
// XML cannot hold as the replacement character.
void AppendEscapedInternal(std::string& out, std::wstring_view value) {
  for (wchar_t c : value) {
    switch (c) {
      case L'<': out += "&lt;"; break;
      case L'&': out += "&amp;"; break;
      case L'>': out += "&gt;"; break;
      case L'\'': out += "&apos;"; break;
      case L'"': out += "&quot;"; break;
      case L'\t': out += "&#9;"; break;
      case L'\n': out += "&#10;"; break;
      case L'\r': out += "&#13;"; break;
      default: AppendChar(out, IsForbiddenInXml(c) ? L'\xFFFD' : c);
    }
  }
}

std::wstring EscapeValue(std::wstring_view value) {
  std::wstring out;
  out.reserve(value.size() + 8);
  AppendEscaped(out, value);
  return out;
}

char32_t ResolveReference(std::wstring_view body) {
  if (body.empty()) return 0;
  char32_t value = 0;
  if (body[0] == L'#') {
    std::size_t i = 1;
    const bool hex = body.size() > 1 && (body[1] == L'x' || body[1] == L'X');
    if (hex) ++i;
    if (i == body.size()) return 0;
    for (; i < body.size(); ++i) {
      const wchar_t c = body[i];
      unsigned digit;
      if (c >= L'0' && c <= L'9') {
        digit = c - L'0';
      } else if (hex && c >= L'a' && c <= L'f') {
        digit = c - L'a' + 10;
      } else if (hex && c >= L'A' && c <= L'F') {
        digit = c - L'A' + 10;
      } else {
        return 0;
      }
      value = value * (hex ? 16 : 10) + digit;
      if (value > 0x10FFFF) return 0;
    }
    // A surrogate code unit on its own is no character.
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    return value;
  }
  return xml::LookupEntity(body);
}

std::wstring DecodeValue(std::wstring_view raw) {
  std::size_t amp = raw.find(L'&');
  if (amp == std::wstring_view::npos) return std::wstring(raw);
  std::wstring out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (amp != std::wstring_view::npos) {
    out.append(raw.data() + i, amp - i);
    i = amp;
    std::size_t j = i + 1;
    while (j < raw.size() && raw[j] != L';' && raw[j] < 0x80 && j - i - 1 < 9) ++j;
    const char32_t c = j < raw.size() && raw[j] == L';' ? ResolveReference(raw.substr(i + 1, j - i - 1)) : 0;
    if (c != 0) {
      out.push_back(static_cast<wchar_t>(c));
      i = j + 1;
    } else {
      // Not a reference: the '&' stays and what follows is plain text.
      out.push_back(L'&');
      ++i;
    }
    amp = raw.find(L'&', i);
  }
  out.append(raw.data() + i, raw.size() - i);
  return out;
}

// Names given to AddElement and SetAttribute must keep the markup parseable.
bool IsValidName(std::wstring_view name) {
  if (name.empty() || !xml::IsNameStart(name[0])) return false;
  for (wchar_t c : name) {
    if (c <= L' ' || c == L'<' || c == L'>' || c == L'/' || c == L'=' || c == L'"' || c == L'\'' ||
        c == L'&' || c == L'?' || c == L'!') {
      return false;
    }
  }
  return true;
}

// Everything a document holds; the parser below works on it directly.
struct DocumentData {
  std::string text;
  std::wstring diagnostics;
  // errno of the last file operation that failed; 0 after one that worked.
  int fileError = 0;
  // The text as wide characters, made only when asked for.
  mutable std::wstring wide;
  mutable bool wideValid = false;
  // How far byte offsets were last counted into characters: reports come
  // mostly in text order, so a damaged text is not counted from its start
  // for every entry.
  std::size_t countedBytes = 0;
  std::size_t countedChars = 0;
  std::vector<Element> elements;
  std::vector<int> textOrder;  // element records by start offset, once edited
  bool textOrdered = false;
  int parent = 0;
  int current = 0;
  int child = 0;
  unsigned fileKind = 0;

  DocumentData() { elements.emplace_back(); }

  void Log(const wchar_t* event, std::initializer_list<DiagnosticValue> values = {}) {
    if (diagnostics.size() >= kDiagnosticsLimit) return;
    diagnostics += L'<';
    diagnostics += event;
    for (const DiagnosticValue& v : values) {
      diagnostics += L' ';
      diagnostics += v.name;
      diagnostics += L"=\"";
      if (v.isOffset) {
        diagnostics += std::to_wstring(CharsBefore(static_cast<std::size_t>(v.number)));
      } else if (v.isNumber) {
        diagnostics += std::to_wstring(v.number);
      } else if (v.isBytes) {
        // No character takes more than 7 bytes: the cut keeps the first
        // characters whole.
        const std::wstring value = Wide(v.bytes.substr(0, 7 * kDiagnosticValueLimit));
        diagnostics += EscapeValue(std::wstring_view(value).substr(0, kDiagnosticValueLimit));
      } else {
        diagnostics += EscapeValue(v.text.substr(0, kDiagnosticValueLimit));
      }
      diagnostics += L'"';
    }
    diagnostics += L"/>";
  }

  std::size_t CharsBefore(std::size_t byteOffset) {
    byteOffset = std::min(byteOffset, text.size());
    if (byteOffset < countedBytes) {
      countedBytes = 0;
      countedChars = 0;
    }
    countedChars += CountChars(std::string_view(text).substr(countedBytes, byteOffset - countedBytes));
    countedBytes = byteOffset;
    return countedChars;
  }

  // Every change of the text goes through here.
  void TextChanged() {
    wideValid = false;
    wide.clear();
    wide.shrink_to_fit();
    countedBytes = 0;
    countedChars = 0;
  }

  const std::wstring& WideText() const {
    if (!wideValid) {
      wide.clear();
      AppendWide(wide, text);
      wideValid = true;
    }
    return wide;
  }

  void LogFileError(int error) {
    fileError = error;
    // strerror_r (the GNU form) because documents live on worker threads too.
    char buffer[256];
    // EINVAL comes only from the file-type check of the open.
    std::string message = error == EINVAL ? "Not a regular file" : strerror_r(error, buffer, sizeof(buffer));
    message = message.substr(0, message.find('\n'));
    Log(L"file_error", {{L"msg", platform::FromUtf8(message)}, {L"n", static_cast<long long>(error)}});
  }

  void Fault(const wchar_t* event, std::initializer_list<DiagnosticValue> values) {
    elements[0].flags |= kFlagNotWellFormed;
    Log(event, values);
  }

  std::string_view NameOf(int record) const {
    const Element& e = elements[record];
    return std::string_view(text).substr(e.start + 1, e.nameLength);
  }

  void Parse();

  // The attribute part of an element's start tag: after the name, before
  // the closing "/>" or ">".
  std::string_view AttributeRegion(int record) const {
    const Element& e = elements[record];
    const std::size_t begin = static_cast<std::size_t>(e.start) + 1 + e.nameLength;
    std::size_t end = static_cast<std::size_t>(e.start) + e.startTagLength;
    end -= (e.flags & kFlagSelfClosing) ? 2 : 1;
    if (end > text.size() || begin > end) return std::string_view(text).substr(std::min(begin, text.size()), 0);
    return std::string_view(text).substr(begin, end - begin);
  }

  // Replaces `removed` characters at `pos` and moves the index with the
  // text: every element starting after the change shifts, and the elements
  // around it (`innermost` and its ancestors) grow or shrink.  The elements
  // are kept in text order so that only those after the change are touched:
  // a writer appending item after item stays linear.
  void Splice(std::size_t pos, std::size_t removed, std::string_view piece, int innermost) {
    const std::size_t needed = text.size() - removed + piece.size();
    if (text.capacity() < needed) text.reserve(needed + needed / 2 + 128);
    text.replace(pos, removed, piece);
    TextChanged();
    const int at = static_cast<int>(pos);
    const int after = static_cast<int>(pos + removed);
    const int delta = static_cast<int>(piece.size()) - static_cast<int>(removed);
    EnsureTextOrder();
    auto it = std::lower_bound(textOrder.begin(), textOrder.end(), after,
                               [this](int record, int offset) { return elements[record].start < offset; });
    for (; it != textOrder.end(); ++it) elements[*it].start += delta;
    for (int r = innermost; r != 0; r = elements[r].parent) {
      Element& e = elements[r];
      if (e.start < at && e.start + e.length > at) e.length += delta;
    }
    elements[0].length = static_cast<int>(text.size());
  }

  // Records from the parse stand in text order already; the order list is
  // only built once the text is edited.
  void EnsureTextOrder() {
    if (textOrdered) return;
    textOrder.resize(elements.size() - 1);
    for (std::size_t r = 1; r < elements.size(); ++r) textOrder[r - 1] = static_cast<int>(r);
    textOrdered = true;
  }

  void AddToTextOrder(int record) {
    EnsureTextOrder();
    const int start = elements[record].start;
    auto it = std::lower_bound(textOrder.begin(), textOrder.end(), start,
                               [this](int r, int offset) { return elements[r].start < offset; });
    textOrder.insert(it, record);
  }

  void Link(int record, int parentRecord, int after) {
    Element& par = elements[parentRecord];
    Element& e = elements[record];
    e.parent = parentRecord;
    if (par.firstChild == 0) {
      par.firstChild = record;
      e.previousSibling = record;
      e.flags |= kFlagFirstChild;
      return;
    }
    const int first = par.firstChild;
    if (after == 0) after = elements[first].previousSibling;
    Element& prev = elements[after];
    e.previousSibling = after;
    e.nextSibling = prev.nextSibling;
    if (prev.nextSibling != 0) {
      elements[prev.nextSibling].previousSibling = record;
    } else {
      elements[first].previousSibling = record;
    }
    prev.nextSibling = record;
  }
};

// Cuts the text into nodes in one pass; only elements get records.
class Parser {
 public:
  explicit Parser(DocumentData& state)
      : m_state(state), m_p(state.text.data()), m_n(state.text.size()) {}

  void Run() {
    std::size_t i = 0;
    while (i < m_n) {
      const char* lt = xml::FindChar(m_p + i, m_p + m_n, '<');
      if (!lt) break;
      i = static_cast<std::size_t>(lt - m_p);
      if (i + 1 >= m_n) {
        Unterminated(L"tag", i);
        break;
      }
      const char c = m_p[i + 1];
      if (xml::IsNameStart(c)) {
        i = StartTag(i);
      } else if (c == '/') {
        i = EndTag(i);
      } else if (c == '?') {
        i = SkipTo(i, i + 2, "?>", L"processing_instruction");
      } else if (c == '!') {
        i = Exclamation(i);
      } else {
        m_state.Fault(L"first_tag_syntax", {Offset(L"offset", i)});
        i += 1;
      }
    }
    Finish();
  }

 private:
  using OpenByName = std::unordered_map<std::string_view, std::vector<std::size_t>>;

  void Unterminated(const wchar_t* type, std::size_t offset) {
    m_state.Fault(L"unterminated_tag_syntax", {{L"type", type}, Offset(L"offset", offset)});
  }

  std::size_t SkipTo(std::size_t offset, std::size_t from, std::string_view terminator, const wchar_t* type) {
    const std::size_t end = xml::FindSequence(m_p, m_n, from, terminator);
    if (end == std::wstring_view::npos) {
      Unterminated(type, offset);
      return m_n;
    }
    return end + terminator.size();
  }

  std::size_t StartTag(std::size_t i) {
    const xml::TagScan tag = xml::ScanStartTag(m_p, m_n, i);
    if (!tag.complete) {
      Unterminated(L"start_tag", i);
      return m_n;
    }
    const int parent = m_open.empty() ? 0 : m_open.back();
    if (parent == 0 && m_state.elements[0].firstChild != 0) {
      m_state.Fault(L"root_has_sibling", {Offset(L"offset", i)});
    }
    Element e;
    e.start = static_cast<int>(i);
    e.startTagLength = static_cast<int>(tag.end - i);
    e.length = tag.empty ? e.startTagLength : 0;
    e.nameLength = static_cast<int>(tag.nameEnd - i - 1);
    e.level = static_cast<int>(m_open.size());
    e.flags = tag.empty ? kFlagSelfClosing : 0;
    const int record = static_cast<int>(m_state.elements.size());
    m_state.elements.push_back(e);
    m_state.Link(record, parent, 0);
    if (!tag.empty) Push(record);
    return tag.end;
  }

  std::size_t EndTag(std::size_t i) {
    const char* gt = xml::FindChar(m_p + i + 2, m_p + m_n, '>');
    if (!gt) {
      Unterminated(L"end_tag", i);
      return m_n;
    }
    const std::size_t end = static_cast<std::size_t>(gt - m_p) + 1;
    std::size_t nameEnd = i + 2;
    while (nameEnd < end - 1 && !xml::IsSpace(m_p[nameEnd])) ++nameEnd;
    const std::string_view name(m_p + i + 2, nameEnd - i - 2);
    if (!m_open.empty() && m_state.NameOf(m_open.back()) == name) {
      Close(m_open.back(), i, end);
      Pop();
      return end;
    }
    const std::size_t k = FindOpen(name);
    if (k == kNotOpen) {
      m_state.Fault(L"lone_end_tag", {{L"tagname", name}, Offset(L"offset", i)});
      return end;
    }
    while (m_open.size() > k + 1) {
      Unended(m_open.back(), i);
      Pop();
    }
    Close(m_open.back(), i, end);
    Pop();
    return end;
  }

  std::size_t Exclamation(std::size_t i) {
    if (i + 2 >= m_n) {
      Unterminated(L"tag", i);
      return m_n;
    }
    const char c = m_p[i + 2];
    if (c == '-') {
      if (i + 3 >= m_n) {
        Unterminated(L"comment", i);
        return m_n;
      }
      if (m_p[i + 3] != '-') {
        m_state.Fault(L"comment_tag_syntax", {Offset(L"offset", i)});
        return i + 1;
      }
      return SkipTo(i, i + 4, "-->", L"comment");
    }
    if (c == '[') {
      if (i + 3 >= m_n) {
        Unterminated(L"cdata_section", i);
        return m_n;
      }
      if (m_p[i + 3] != 'C') {
        m_state.Fault(L"cdata_section_syntax", {Offset(L"offset", i)});
        return i + 1;
      }
      return SkipTo(i, i + 3, "]]>", L"cdata_section");
    }
    if (c == 'D') return DocumentType(i);
    m_state.Fault(L"exclamation_tag_syntax", {Offset(L"offset", i)});
    return i + 1;
  }

  // Runs to the first '>' that is not inside a quoted literal, a comment, a
  // processing instruction or a declaration of the internal part.
  std::size_t DocumentType(std::size_t i) {
    std::size_t j = i + 3;
    while (j < m_n) {
      const char c = m_p[j];
      if (c == '>') return j + 1;
      if (c == '"' || c == '\'') {
        const char* q = xml::FindChar(m_p + j + 1, m_p + m_n, c);
        if (!q) break;
        j = static_cast<std::size_t>(q - m_p) + 1;
        continue;
      }
      if (c == '<' && j + 1 < m_n && m_p[j + 1] == '?') {
        const std::size_t end = xml::FindSequence(m_p, m_n, j + 2, "?>");
        if (end == std::wstring_view::npos) break;
        j = end + 2;
        continue;
      }
      if (c == '<' && j + 1 < m_n && m_p[j + 1] == '!') {
        const char d = j + 2 < m_n ? m_p[j + 2] : '\0';
        if (d == '-' && j + 3 < m_n && m_p[j + 3] == '-') {
          const std::size_t end = xml::FindSequence(m_p, m_n, j + 4, "-->");
          if (end == std::wstring_view::npos) break;
          j = end + 3;
          continue;
        }
        if (d == 'E' || d == 'A' || d == 'N') {
          const std::size_t end = SkipDeclaration(j + 3);
          if (end == m_n) break;
          j = end;
          continue;
        }
        if (j + 2 >= m_n) break;
        m_state.Fault(L"doctype_tag_syntax", {Offset(L"offset", j)});
        j += 2;
        continue;
      }
      ++j;
    }
    Unterminated(L"document_type", i);
    return m_n;
  }

  // One markup declaration (<!ELEMENT, <!ATTLIST, <!ENTITY, <!NOTATION):
  // returns the position after its '>', or the text length when it never ends.
  std::size_t SkipDeclaration(std::size_t j) {
    while (j < m_n) {
      const char c = m_p[j];
      if (c == '>') return j + 1;
      if (c == '"' || c == '\'') {
        const char* q = xml::FindChar(m_p + j + 1, m_p + m_n, c);
        if (!q) return m_n;
        j = static_cast<std::size_t>(q - m_p) + 1;
        continue;
      }
      ++j;
    }
    return m_n;
  }

  void Close(int record, std::size_t endTagStart, std::size_t end) {
    Element& e = m_state.elements[record];
    e.length = static_cast<int>(end) - e.start;
    e.endTagLength = static_cast<int>(end - endTagStart);
  }

  // An element still open when an outer element closes (or the text ends)
  // reaches up to that point, so that its children stay inside it.
  void Unended(int record, std::size_t at) {
    Element& e = m_state.elements[record];
    e.length = static_cast<int>(at) - e.start;
    e.flags |= kFlagUnended;
    m_state.Fault(L"unended_start_tag", {{L"tagname", m_state.NameOf(record)},
                                         Offset(L"offset", static_cast<std::size_t>(e.start)),
                                         Offset(L"offset2", at)});
  }

  void Push(int record) {
    m_open.push_back(record);
    if (m_byName) (*m_byName)[m_state.NameOf(record)].push_back(m_open.size() - 1);
  }

  void Pop() {
    if (m_byName) (*m_byName)[m_state.NameOf(m_open.back())].pop_back();
    m_open.pop_back();
  }

  // The nearest open element of that name.  A well-formed text always closes
  // the innermost element, so the name map is only built at the first
  // mismatch; it keeps damaged texts (thousands of stray end tags under
  // thousands of open elements) linear.
  std::size_t FindOpen(std::string_view name) {
    if (!m_byName) {
      m_byName = std::make_unique<OpenByName>();
      for (std::size_t k = 0; k < m_open.size(); ++k) (*m_byName)[m_state.NameOf(m_open[k])].push_back(k);
    }
    const auto it = m_byName->find(name);
    if (it == m_byName->end() || it->second.empty()) return kNotOpen;
    return it->second.back();
  }

  void Finish() {
    while (!m_open.empty()) {
      Unended(m_open.back(), m_n);
      Pop();
    }
    // Not a fault of the markup: a document started from a declaration
    // alone becomes well-formed once its root element is added.
    if (m_n > 0 && m_state.elements[0].firstChild == 0) m_state.Log(L"no_root_element", {{L"offset", 0LL}});
  }

  static constexpr std::size_t kNotOpen = static_cast<std::size_t>(-1);

  DocumentData& m_state;
  const char* m_p;
  std::size_t m_n;
  std::vector<int> m_open;
  std::unique_ptr<OpenByName> m_byName;
};

void DocumentData::Parse() {
  elements.clear();
  textOrder.clear();
  textOrdered = false;
  TextChanged();
  // Room for an element every 32 bytes, more than exchange files hold (one
  // in about 60): a large block only takes memory where it is written, while
  // growing past a short guess would copy the whole index at its peak.
  elements.reserve(text.size() / 32 + 8);
  elements.emplace_back();
  elements[0].length = static_cast<int>(std::min(text.size(), kMaxTextLength));
  parent = 0;
  current = 0;
  child = 0;
  if (text.size() > kMaxTextLength) {
    Fault(L"text_too_long", {{L"length", static_cast<long long>(text.size())}});
    return;
  }
  Parser(*this).Run();
}

}  // namespace

struct XmlDocument::State : DocumentData {};

XmlDocument::XmlDocument() : m_state(std::make_unique<State>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::SetText(const std::wstring& text) {
  State& s = *m_state;
  s.diagnostics.clear();
  s.fileKind = 0;
  s.text = Internal(text);
  s.Parse();
  return WellFormed();
}

bool XmlDocument::LoadFile(const std::wstring& path) {
  State& s = *m_state;
  s.diagnostics.clear();
  s.fileKind = 0;
  s.text.clear();
  std::string bytes;
  {
    FileHolder file(OpenRegularFile(platform::ToUtf8(path)));
    if (!file.Get()) {
      s.LogFileError(errno);
      s.Parse();
      return false;
    }
    // Reserved from the file's size once (a regular file says how long it
    // is), then read in blocks, each sized just before it is filled so that
    // no block is cleared far from its use; a file that grew meanwhile is
    // read to its end.
    struct stat info {};
    if (fstat(fileno(file.Get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::size_t>(info.st_size) <= kMaxFileBytes) {
      bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
    }
    while (bytes.size() <= kMaxFileBytes) {
      const std::size_t used = bytes.size();
      const std::size_t room = bytes.capacity() > used ? std::min(kReadBlock, bytes.capacity() - used) : kReadBlock;
      bytes.resize(used + room);
      const std::size_t got = std::fread(bytes.data() + used, 1, room, file.Get());
      bytes.resize(used + got);
      if (got < room) break;
    }
    // A device that never ends (or a file no settings file could be) is
    // refused instead of filling the memory.
    const int error = std::ferror(file.Get()) ? errno : bytes.size() > kMaxFileBytes ? EFBIG : 0;
    if (error != 0) {
      bytes.clear();
      s.LogFileError(error);
      s.Parse();
      return false;
    }
  }

  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::optional<xml::XmlEncoding> encoding;
  std::size_t offset = 0;
  if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    encoding = xml::Utf8Encoding();
    s.fileKind = kKindUtf8Mark;
    offset = 3;
  } else if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    encoding = xml::Utf16LeEncoding();
    s.fileKind = kKindUtf16Le;
    offset = 2;
  } else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    encoding = xml::Utf16BeEncoding();
    s.fileKind = kKindUtf16Be;
    offset = 2;
  }
  if (encoding) {
    s.Log(L"bom", {{L"encoding", encoding->name}});
  } else if (size >= 4 && b[0] != 0 && b[1] == 0 && b[3] == 0) {
    // UTF-16 written without a mark still gives itself away by the zero
    // bytes beside its first characters (markup starts in ASCII); read as
    // 8-bit it would lose every character beyond ASCII.
    encoding = xml::Utf16LeEncoding();
    s.Log(L"utf16_detection", {{L"encoding", encoding->name}});
  } else if (size >= 4 && b[0] == 0 && b[1] != 0 && b[2] == 0) {
    encoding = xml::Utf16BeEncoding();
    s.Log(L"utf16_detection", {{L"encoding", encoding->name}});
  } else {
    const std::wstring prefix = platform::FromUtf8(std::string_view(bytes).substr(0, kDetectionPrefix));
    if (const auto declared = xml::DeclaredEncoding(prefix)) {
      const auto named = xml::EncodingFromName(*declared);
      if (!named) {
        encoding = xml::AnsiEncoding();
      } else if (named->codePage != xml::kCodePageUtf16Le && named->codePage != xml::kCodePageUtf16Be) {
        // A UTF-16 name read from 8-bit text cannot be true; the UTF-8
        // test below decides instead.
        encoding = named;
      }
    }
  }

  const bool wide = encoding && (encoding->codePage == xml::kCodePageUtf16Le || encoding->codePage == xml::kCodePageUtf16Be);
  if (wide) {
    const bool big = encoding->codePage == xml::kCodePageUtf16Be;
    const std::size_t count = (size - offset) / 2;
    s.Log(L"read", {{L"encoding", encoding->name}, {L"length", static_cast<long long>(count)}});
    std::u16string units;
    units.reserve(count);
    long long nulls = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const unsigned char first = b[offset + 2 * k];
      const unsigned char second = b[offset + 2 * k + 1];
      const char16_t unit = big ? static_cast<char16_t>((first << 8) | second) : static_cast<char16_t>((second << 8) | first);
      if (unit == 0) {
        ++nulls;
      } else {
        units.push_back(unit);
      }
    }
    if (nulls > 0) s.Log(L"nulls_removed", {{L"count", nulls}});
    if (big) s.Log(L"endian_swap");
    // The file's bytes go before the wider copies are made.
    std::string().swap(bytes);
    std::wstring decoded = platform::FromUtf16(units);
    std::u16string().swap(units);
    // A dangling last byte cannot be a character; keep a mark of it.
    if ((size - offset) % 2 != 0) decoded.push_back(0xFFFD);
    s.text = Internal(decoded);
  } else {
    const std::size_t before = size - offset;
    s.Log(L"read", {{L"encoding", encoding ? std::wstring_view(encoding->name) : std::wstring_view()},
                    {L"length", static_cast<long long>(before)}});
    // Nulls go in place: the file's bytes are the only copy of the text
    // when they are UTF-8 already.
    if (std::memchr(bytes.data() + offset, '\0', before) != nullptr) {
      bytes.erase(std::remove(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(), '\0'), bytes.end());
    }
    const std::string_view body = std::string_view(bytes).substr(offset);
    if (body.size() != before) s.Log(L"nulls_removed", {{L"count", static_cast<long long>(before - body.size())}});
    std::optional<bool> validUtf8;
    if (!encoding) {
      validUtf8 = xml::IsValidUtf8(body);
      encoding = *validUtf8 ? xml::Utf8Encoding() : xml::AnsiEncoding();
      s.Log(L"utf8_detection", {{L"encoding", encoding->name}});
    }
    if (encoding->codePage == xml::kCodePageUtf8 && (validUtf8 ? *validUtf8 : xml::IsValidUtf8(body))) {
      // Well-formed UTF-8 is the held form already: the bytes become the
      // text without a copy.
      bytes.erase(0, offset);
      s.text = std::move(bytes);
    } else {
      s.text = Internal(xml::DecodeBytes(*encoding, body));
    }
  }
  s.Log(L"converted_to", {{L"encoding", encoding->name}, {L"length", static_cast<long long>(CountChars(s.text))}});
  s.Parse();
  return WellFormed();
}

namespace {

// What decides the declared encoding of a text: its xml declaration when it
// starts with one (converted alone, not the whole text), else all of it.
std::wstring DeclarationText(const DocumentData& s) {
  const std::string_view t = s.text;
  if (t.substr(0, 5) == "<?xml" && (t.size() == 5 || xml::IsSpace(t[5]) || t[5] == '?')) {
    const std::size_t end = t.find("?>", 5);
    if (end != std::string_view::npos) return Wide(t.substr(0, end + 2));
  }
  return s.WideText();
}

}  // namespace

namespace {

// Where a save may write: a regular file (through a symbolic link to one,
// which stays a link) or a path that does not exist yet.  Anything else (a
// named pipe, a device, a folder) is refused without being opened for
// writing, so that no reader or writer at its other end is waited for.
// Returns the path to replace, or empty with errno set (EISDIR for a
// folder, EINVAL for any other kind of file).
std::string SaveTarget(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return {};
    // A dangling link would be replaced by the new file, not followed.
    return path;
  }
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
  }
  return path;
}

// The path itself when a save that follows no link may write there:
// nothing there yet, or a regular file that may be replaced; empty with
// errno set otherwise.
std::string NoFollowTarget(const std::string& path, bool replace) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? path : std::string();
  if (S_ISLNK(info.st_mode)) {
    errno = replace ? ELOOP : EEXIST;
    return {};
  }
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  if (!replace) {
    errno = EEXIST;
    return {};
  }
  return path;
}

// Puts the finished temporary file at `target` only when nothing is there,
// in one step, so a file or link that appeared meanwhile is not replaced.
bool PlaceWithoutReplacing(const std::string& temporary, const std::string& target) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a hard link is as exclusive.
  if (::link(temporary.c_str(), target.c_str()) != 0) return false;
  ::unlink(temporary.c_str());
  return true;
}

// A new file beside `target` that nobody else can have opened: made with
// O_EXCL under a name of its own, never through a link.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "." + name + ".save-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool XmlDocument::SaveFile(const std::wstring& path) { return SaveFile(path, Existing::ReplaceThroughLink); }

bool XmlDocument::SaveFile(const std::wstring& path, Existing existing) {
  State& s = *m_state;
  s.diagnostics.clear();
  s.fileError = 0;
  const std::string asked = platform::ToUtf8(path);
  const std::string target =
      existing == Existing::ReplaceThroughLink ? SaveTarget(asked) : NoFollowTarget(asked, existing == Existing::Replace);
  if (target.empty()) {
    s.LogFileError(errno);
    return false;
  }
  xml::XmlEncoding encoding;
  std::string_view mark;
  if (s.fileKind & kKindUtf16Le) {
    encoding = xml::Utf16LeEncoding();
    mark = "\xFF\xFE";
  } else if (s.fileKind & kKindUtf16Be) {
    encoding = xml::Utf16BeEncoding();
    mark = "\xFE\xFF";
  } else if (s.fileKind & kKindUtf8Mark) {
    // The mark promises UTF-8, whatever the declaration says.
    encoding = xml::Utf8Encoding();
    mark = "\xEF\xBB\xBF";
  } else if (const auto declared = xml::DeclaredEncoding(DeclarationText(s))) {
    const auto named = xml::EncodingFromName(*declared);
    encoding = named ? *named : xml::AnsiEncoding();
  } else {
    encoding = xml::Utf8Encoding();
  }
  bool lossy = false;
  // Text that is well-formed UTF-8 is written as it is held; anything else
  // (another encoding, values that are no characters) is converted.
  std::string converted;
  std::string_view bytes;
  if (encoding.codePage == xml::kCodePageUtf8 && xml::IsValidUtf8(s.text)) {
    bytes = s.text;
  } else {
    converted = xml::EncodeText(encoding, s.WideText(), &lossy);
    bytes = converted;
  }
  s.Log(L"converted_from", {{L"encoding", encoding.name}, {L"length", static_cast<long long>(CountChars(s.text))}});
  if (lossy) s.Log(L"conversion_loss", {{L"encoding", encoding.name}});
  // The file is written whole beside the target and renamed over it, so a
  // failure half-way (a full disk, a killed process) leaves the old file
  // as it was instead of a cut one.
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) {
    s.LogFileError(errno);
    return false;
  }
  struct stat old {};
  // A replaced file keeps who may read it.
  if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  bool ok = WriteAll(fd, mark) && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  s.Log(L"write", {{L"encoding", encoding.name}, {L"length", static_cast<long long>(mark.size() + bytes.size())}});
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && existing == Existing::Keep) {
    if (!PlaceWithoutReplacing(temporary, target)) {
      ok = false;
      error = errno;
    }
  } else if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    s.LogFileError(error);
  }
  return ok;
}

bool XmlDocument::FindElement(const std::wstring& name) {
  State& s = *m_state;
  const std::string key = Internal(name);
  int r = s.current != 0 ? s.elements[s.current].nextSibling : s.elements[s.parent].firstChild;
  for (; r != 0; r = s.elements[r].nextSibling) {
    if (key.empty() || s.NameOf(r) == key) {
      s.current = r;
      s.child = 0;
      return true;
    }
  }
  return false;
}

void XmlDocument::ResetPos() {
  State& s = *m_state;
  s.parent = 0;
  s.current = 0;
  s.child = 0;
}

bool XmlDocument::EnterElement() {
  State& s = *m_state;
  if (s.current == 0) return false;
  s.parent = s.current;
  s.current = s.child;
  s.child = 0;
  return true;
}

bool XmlDocument::LeaveElement() {
  State& s = *m_state;
  if (s.parent == 0) return false;
  s.child = s.current;
  s.current = s.parent;
  s.parent = s.elements[s.parent].parent;
  return true;
}

std::wstring XmlDocument::GetAttribute(const std::wstring& name) const {
  const State& s = *m_state;
  if (s.current == 0) return {};
  const auto a = xml::FindAttribute(s.AttributeRegion(s.current), Internal(name));
  if (!a.found) return {};
  std::wstring value = Wide(a.value);
  if (a.value.find('&') == std::string_view::npos) return value;
  return DecodeValue(value);
}

bool XmlDocument::AddElement(const std::wstring& name) {
  State& s = *m_state;
  if (!IsValidName(name)) return false;
  const std::string held = Internal(name);
  if (s.text.size() + 2 * held.size() + 64 > kMaxTextLength) return false;
  const Element par = s.elements[s.parent];
  const std::size_t n = s.text.size();
  std::string piece;
  std::size_t pos;
  std::size_t removed = 0;
  std::size_t elementOffset = 0;
  bool reopened = false;
  const std::size_t parentEnd = static_cast<std::size_t>(par.start) + par.length;
  if (s.parent != 0 && s.current == 0 && (par.flags & kFlagSelfClosing) && parentEnd >= 2 && parentEnd <= n &&
      s.text[parentEnd - 2] == '/') {
    // <parent .../> becomes <parent ...> CR LF <name/> CR LF </parent>.
    // Slashes just before the closing one go too: left in place, "<p//>"
    // would still read as an empty element.
    pos = parentEnd - 2;
    removed = 1;
    const std::size_t nameEnd = static_cast<std::size_t>(par.start) + 1 + par.nameLength;
    while (pos > nameEnd && s.text[pos - 1] == '/') {
      --pos;
      ++removed;
    }
    piece = ">\r\n<" + held + "/>\r\n</";
    piece += s.NameOf(s.parent);
    elementOffset = 3;
    reopened = true;
  } else {
    if (s.current != 0) {
      const Element& cur = s.elements[s.current];
      pos = static_cast<std::size_t>(cur.start) + cur.length;
    } else if (s.parent != 0) {
      pos = parentEnd - par.endTagLength;
    } else {
      pos = n;
    }
    pos = std::min(pos, n);
    std::size_t q = pos;
    while (q < n && xml::IsSpace(s.text[q])) ++q;
    if (q == n || s.text[q] == '<') pos = q;
    if (s.current == 0 && s.parent != 0 && par.endTagLength > 0 && par.length == par.startTagLength + par.endTagLength) {
      piece = "\r\n";
      elementOffset = 2;
    }
    piece += "<" + held + "/>\r\n";
  }
  s.Splice(pos, removed, piece, s.parent);
  if (reopened) {
    Element& p = s.elements[s.parent];
    p.startTagLength -= static_cast<int>(removed);
    p.endTagLength = p.nameLength + 3;
    p.flags &= ~kFlagSelfClosing;
  }
  Element e;
  e.start = static_cast<int>(pos + elementOffset);
  e.length = static_cast<int>(held.size()) + 3;
  e.startTagLength = e.length;
  e.nameLength = static_cast<int>(held.size());
  e.level = s.parent == 0 ? 0 : par.level + 1;
  e.flags = kFlagSelfClosing;
  const int record = static_cast<int>(s.elements.size());
  s.elements.push_back(e);
  s.Link(record, s.parent, s.current);
  s.AddToTextOrder(record);
  s.current = record;
  s.child = 0;
  return true;
}

bool XmlDocument::SetAttribute(const std::wstring& name, const std::wstring& value) {
  State& s = *m_state;
  if (s.current == 0 || !IsValidName(name)) return false;
  // Seven bytes hold any value of a wide character; an escape takes six.
  if (s.text.size() + 7 * value.size() + 7 * name.size() + 8 > kMaxTextLength) return false;
  const std::string held = Internal(name);
  const std::string_view region = s.AttributeRegion(s.current);
  const auto a = xml::FindAttribute(region, held);
  const std::size_t base = static_cast<std::size_t>(region.data() - s.text.data());
  std::string piece;
  piece.reserve(held.size() + value.size() + 8);
  std::size_t pos;
  std::size_t removed = 0;
  if (a.found && a.hasValue) {
    pos = base + a.valueTokenBegin;
    removed = a.valueTokenEnd - a.valueTokenBegin;
  } else if (a.found) {
    pos = base + a.nameEnd;
    piece += '=';
  } else {
    pos = base + a.lastEnd;
    // After a bare "b=" the new attribute would read as b's value; an
    // explicit empty value keeps them apart.
    piece += a.lastValueBareEmpty ? "\"\" " : " ";
    piece += held;
    piece += '=';
  }
  piece += '"';
  AppendEscapedInternal(piece, value);
  piece += '"';
  const std::size_t before = s.text.size();
  s.Splice(pos, removed, piece, s.current);
  s.elements[s.current].startTagLength += static_cast<int>(s.text.size()) - static_cast<int>(before);
  return true;
}

bool XmlDocument::SetAttribute(const std::wstring& name, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
  return SetAttribute(name, std::wstring(digits, end));
}

bool XmlDocument::WellFormed() const {
  const State& s = *m_state;
  const Element& document = s.elements[0];
  if (document.flags & kFlagNotWellFormed) return false;
  return document.firstChild != 0 && s.elements[document.firstChild].nextSibling == 0;
}

const std::wstring& XmlDocument::GetText() const { return m_state->WideText(); }

const std::wstring& XmlDocument::Diagnostics() const { return m_state->diagnostics; }

int XmlDocument::FileError() const { return m_state->fileError; }
