#include "app/Language.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/AppContext.h"
#include "platform/TextConvert.h"
#include "support/XmlEncoding.h"

namespace {

// Language files are a few kilobytes; anything far larger is not one, and
// reading it whole on every lookup would stall the caller.
constexpr std::streamsize kMaxFileBytes = 4 * 1024 * 1024;

wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c + (L'a' - L'A') : c; }

// Section and key names compare without regard to ASCII letter case, as the
// initialisation-file format has always done.
bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }

std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::wstring DecodeLanguageFile(std::string_view bytes) { return xml::DecodeUnmarkedText(bytes); }

std::wstring FindLanguageString(std::wstring_view text, const std::wstring& section,
                                const std::wstring& key) {
  bool inSection = false;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(L'\n', pos);
    if (end == std::wstring_view::npos) end = text.size();
    const std::wstring_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;

    if (!line.empty() && line.front() == L'[') {
      const std::size_t close = line.find(L']');
      const std::wstring_view name =
          Trim(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
      inSection = SameName(name, section);
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = line.find(L'=');
    if (eq == std::wstring_view::npos) continue;
    if (!SameName(Trim(line.substr(0, eq)), key)) continue;

    std::wstring_view value = Trim(line.substr(eq + 1));
    // A value wrapped in a pair of quotes keeps its blanks; the quotes
    // themselves are not part of the text.
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kMaxLanguageText) value = value.substr(0, kMaxLanguageText);
    return std::wstring(value);
  }
  return {};
}

namespace {

std::string LanguageFilePath(const std::wstring& languageFolder, int languageId) {
  return platform::ToUtf8(languageFolder + std::to_wstring(languageId) + L".lan");
}

std::wstring LookUp(const std::wstring& languageFolder, int languageId, const std::wstring& section,
                    const std::wstring& key) {
  std::ifstream file(LanguageFilePath(languageFolder, languageId), std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamsize size = std::min<std::streamsize>(file.tellg(), kMaxFileBytes);
  if (size <= 0) return {};
  file.seekg(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.read(bytes.data(), size);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return FindLanguageString(DecodeLanguageFile(bytes), section, key);
}

}  // namespace

bool HasLanguageFile(const std::wstring& languageFolder, int languageId) {
  std::error_code error;
  return std::filesystem::is_regular_file(LanguageFilePath(languageFolder, languageId), error);
}

std::wstring LanguageFolder() { return ModuleFolder() + L"language/"; }

std::wstring ReadLanguageString(const std::wstring& languageFolder, int languageId,
                                const std::wstring& section, int id) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", id);
  const std::wstring wideKey = platform::FromUtf8(key);
  std::wstring text = LookUp(languageFolder, languageId, section, wideKey);
  if (text.empty() && languageId != kFallbackLanguage) {
    text = LookUp(languageFolder, kFallbackLanguage, section, wideKey);
  }
  return text;
}

std::wstring GetLanguageString(const std::wstring& section, int id) {
  return ReadLanguageString(LanguageFolder(), LanguageId.load(), section, id);
}
