#include "tools/lan-po/LanCatalogue.h"

#include "app/Language.h"
#include "platform/TextConvert.h"

namespace lanpo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// "; text" gives "text"; ";text" gives "text" too.
std::string CommentText(std::string_view line) {
  line.remove_prefix(1);
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return std::string(line);
}

bool NeedsQuotes(const std::string& text) {
  if (text.empty()) return false;
  if (IsBlank(text.front()) || IsBlank(text.back())) return true;
  return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

}  // namespace

LanCatalogue ReadLanCatalogue(std::string_view bytes) {
  const std::wstring decoded = DecodeLanguageFile(bytes);
  const std::string text = platform::ToUtf8(decoded);
  LanCatalogue catalogue;
  std::vector<std::string> pending;
  bool inSection = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() == ';') {
      pending.push_back(CommentText(line));
      continue;
    }
    if (line.front() == '[') {
      // Only the first section is the program's; the reader ignores others.
      if (inSection) break;
      const std::size_t close = line.find(']');
      catalogue.section = std::string(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
      catalogue.heading = std::move(pending);
      pending.clear();
      inSection = true;
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    LanText entry;
    entry.id = std::string(Trim(line.substr(0, eq)));
    if (entry.id.empty()) continue;
    entry.text = platform::ToUtf8(
        FindLanguageString(decoded, platform::FromUtf8(catalogue.section), platform::FromUtf8(entry.id)));
    entry.comments = std::move(pending);
    pending.clear();
    catalogue.texts.push_back(std::move(entry));
  }
  return catalogue;
}

std::string WriteLanCatalogue(const LanCatalogue& catalogue) {
  std::string out;
  for (const std::string& line : catalogue.heading) out += "; " + line + "\n";
  out += "[" + catalogue.section + "]\n";
  for (const LanText& entry : catalogue.texts) {
    for (const std::string& line : entry.comments) out += "; " + line + "\n";
    out += entry.id + "=";
    out += NeedsQuotes(entry.text) ? "\"" + entry.text + "\"" : entry.text;
    out += "\n";
  }
  return out;
}

std::vector<std::vector<std::string>> EnglishNotes(const LanCatalogue& english) {
  std::vector<std::vector<std::string>> notes;
  std::vector<std::string> current;
  for (const LanText& entry : english.texts) {
    if (!entry.comments.empty()) current = entry.comments;
    notes.push_back(current);
  }
  return notes;
}

}  // namespace lanpo
