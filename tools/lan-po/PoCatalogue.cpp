#include "tools/lan-po/PoCatalogue.h"

#include <map>

#include "app/Language.h"
#include "platform/TextConvert.h"
#include "platform/UiLanguage.h"

namespace lanpo {
namespace {

constexpr std::string_view kLanguageIdField = "X-Kestrel-Language-Id";
constexpr std::string_view kSectionField = "X-Kestrel-Section";

// A text is marked c-format, so that msgfmt --check compares its
// placeholders with the translation's, only when every '%' in it starts a
// placeholder the program fills with printf; "{0}%" or "%1" are not.
bool IsCFormat(std::string_view text) {
  // A text with plural forms ('|') holds a placeholder per form, and a
  // language may have fewer forms than English.
  if (text.find('|') != std::string_view::npos) return false;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 >= text.size()) return false;
    const char next = text[i + 1];
    if (next == '%') {
      ++i;
      continue;
    }
    if (next != 's' && next != 'd' && next != 'u') return false;
    any = true;
    ++i;
  }
  return any;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// The header's fields one per line, as gettext writes them.
void WriteString(std::string& out, std::string_view keyword, std::string_view text) {
  out += keyword;
  const std::size_t firstBreak = text.find('\n');
  if (firstBreak == std::string_view::npos || (firstBreak + 1 == text.size() && text.size() < 70)) {
    out += " " + Quote(text) + "\n";
    return;
  }
  out += " \"\"\n";
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    out += Quote(text.substr(pos, end - pos)) + "\n";
    pos = end;
  }
}

PoEntry MakeEntry(const LanText& source, const std::vector<std::string>& notes) {
  PoEntry entry;
  entry.extractedComments = notes;
  entry.context = source.id;
  entry.id = source.text;
  if (IsCFormat(source.text)) entry.flags.push_back("c-format");
  entry.translations.push_back("");
  return entry;
}

}  // namespace

std::string LanguageCode(int languageId) { return std::string(platform::LocaleFromLcid(languageId)); }

PoCatalogue MakePoCatalogue(const LanCatalogue& english, const LanCatalogue* language, int languageId) {
  PoCatalogue catalogue;
  const std::string section = language ? language->section : english.section;
  std::string fields = "Project-Id-Version: Kestrel\n";
  fields += "Report-Msgid-Bugs-To: \n";
  fields += "Language: " + (language ? LanguageCode(languageId) : std::string()) + "\n";
  fields += "MIME-Version: 1.0\n";
  fields += "Content-Type: text/plain; charset=UTF-8\n";
  fields += "Content-Transfer-Encoding: 8bit\n";
  if (language) fields += std::string(kLanguageIdField) + ": " + std::to_string(languageId) + "\n";
  fields += std::string(kSectionField) + ": " + section + "\n";
  catalogue.header.translations.push_back(fields);
  if (language) catalogue.header.translatorComments = language->heading;

  const std::vector<std::vector<std::string>> notes = EnglishNotes(english);
  std::map<std::string, std::size_t> englishIndex;
  for (std::size_t i = 0; i < english.texts.size(); ++i) englishIndex.emplace(english.texts[i].id, i);

  if (!language) {
    for (std::size_t i = 0; i < english.texts.size(); ++i) {
      catalogue.entries.push_back(MakeEntry(english.texts[i], notes[i]));
    }
    return catalogue;
  }
  // The language file's order first, so that its catalogue writes it back
  // as it was; then what English has and the language lacks.
  std::map<std::string, bool> seen;
  for (const LanText& text : language->texts) {
    if (!seen.emplace(text.id, true).second) continue;
    const auto found = englishIndex.find(text.id);
    PoEntry entry = found != englishIndex.end()
                        ? MakeEntry(english.texts[found->second], notes[found->second])
                        : MakeEntry(LanText{text.id, text.text, {}}, {"Not in the English file."});
    entry.translatorComments = text.comments;
    entry.translations[0] = text.text;
    catalogue.entries.push_back(std::move(entry));
  }
  for (std::size_t i = 0; i < english.texts.size(); ++i) {
    if (seen.count(english.texts[i].id) == 0) catalogue.entries.push_back(MakeEntry(english.texts[i], notes[i]));
  }
  return catalogue;
}

std::string WritePoCatalogue(const PoCatalogue& catalogue) {
  std::string out;
  auto writeEntry = [&out](const PoEntry& entry) {
    for (const std::string& line : entry.translatorComments) out += line.empty() ? "#\n" : "# " + line + "\n";
    for (const std::string& line : entry.extractedComments) out += "#. " + line + "\n";
    if (!entry.flags.empty()) {
      out += "#,";
      for (std::size_t i = 0; i < entry.flags.size(); ++i) out += (i ? ", " : " ") + entry.flags[i];
      out += "\n";
    }
    if (!entry.context.empty()) WriteString(out, "msgctxt", entry.context);
    WriteString(out, "msgid", entry.id);
    if (entry.plural) {
      WriteString(out, "msgid_plural", entry.idPlural);
      for (std::size_t i = 0; i < entry.translations.size(); ++i) {
        WriteString(out, "msgstr[" + std::to_string(i) + "]", entry.translations[i]);
      }
    } else {
      WriteString(out, "msgstr", entry.translations.empty() ? std::string() : entry.translations[0]);
    }
  };
  writeEntry(catalogue.header);
  for (const PoEntry& entry : catalogue.entries) {
    out += "\n";
    writeEntry(entry);
  }
  return out;
}

namespace {

class PoReader {
 public:
  PoReader(std::string_view text, std::string* error) : text_(text), error_(error) {}

  std::optional<PoCatalogue> Read() {
    PoCatalogue catalogue;
    bool haveHeader = false;
    PoEntry entry;
    enum class Last { None, Context, Id, IdPlural, Str } last = Last::None;
    bool started = false;  // a keyword of `entry` was seen
    std::string* target = nullptr;  // where a continued string goes
    auto finish = [&]() -> bool {
      if (!started) return true;
      if (last == Last::Context || last == Last::Id || last == Last::IdPlural) {
        return Fail("an entry without msgstr");
      }
      if (entry.id.empty() && entry.context.empty() && !haveHeader) {
        catalogue.header = std::move(entry);
        haveHeader = true;
      } else {
        catalogue.entries.push_back(std::move(entry));
      }
      entry = PoEntry{};
      target = nullptr;
      started = false;
      last = Last::None;
      return true;
    };
    while (NextLine()) {
      std::string_view line = line_;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      if (line.empty()) continue;
      if (line.front() == '#') {
        // A comment after msgstr begins the next entry.
        if (last == Last::Str && !finish()) return std::nullopt;
        target = nullptr;
        if (line.size() >= 2 && line[1] == '~') continue;  // obsolete entries are not texts
        if (line.size() >= 2 && line[1] == '.') {
          entry.extractedComments.push_back(std::string(Rest(line.substr(2))));
        } else if (line.size() >= 2 && line[1] == ',') {
          std::string_view flags = line.substr(2);
          while (!flags.empty()) {
            const std::size_t comma = flags.find(',');
            const std::string_view flag = Rest(flags.substr(0, comma));
            if (!flag.empty()) entry.flags.emplace_back(TrimEnd(flag));
            if (comma == std::string_view::npos) break;
            flags.remove_prefix(comma + 1);
          }
        } else if (line.size() == 1 || line[1] == ' ') {
          entry.translatorComments.push_back(std::string(line.size() > 2 ? line.substr(2) : std::string_view()));
        }
        // "#:" references and "#|" previous texts are not kept.
        continue;
      }
      if (line.front() == '"') {
        if (target == nullptr) return FailOpt("a string outside an entry");
        if (!AppendString(line, *target)) return std::nullopt;
        continue;
      }
      const std::size_t space = line.find_first_of(" \t");
      if (space == std::string_view::npos) return FailOpt("a keyword without its string");
      const std::string_view keyword = line.substr(0, space);
      std::string_view rest = line.substr(space);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      if (keyword == "msgctxt") {
        if (last == Last::Str && !finish()) return std::nullopt;
        if (last != Last::None) return FailOpt("msgctxt in the middle of an entry");
        target = &entry.context;
        last = Last::Context;
      } else if (keyword == "msgid") {
        if (last == Last::Str && !finish()) return std::nullopt;
        if (last != Last::None && last != Last::Context) return FailOpt("msgid in the middle of an entry");
        target = &entry.id;
        last = Last::Id;
      } else if (keyword == "msgid_plural") {
        if (last != Last::Id) return FailOpt("msgid_plural without msgid");
        target = &entry.idPlural;
        entry.plural = true;
        last = Last::IdPlural;
      } else if (keyword == "msgstr") {
        if (last != Last::Id) return FailOpt("msgstr without msgid");
        if (entry.plural) return FailOpt("msgstr where msgid_plural wants msgstr[0]");
        entry.translations.emplace_back();
        target = &entry.translations.back();
        last = Last::Str;
      } else if (keyword.substr(0, 7) == "msgstr[") {
        if (keyword.back() != ']') return FailOpt("a bad msgstr index");
        const std::string_view number = keyword.substr(7, keyword.size() - 8);
        if (number != std::to_string(entry.translations.size())) return FailOpt("msgstr indices out of order");
        if (!entry.plural || (entry.translations.empty() ? last != Last::IdPlural : last != Last::Str)) {
          return FailOpt("msgstr[n] without msgid_plural");
        }
        entry.translations.emplace_back();
        target = &entry.translations.back();
        last = Last::Str;
      } else {
        return FailOpt("an unknown keyword");
      }
      started = true;
      if (!AppendString(rest, *target)) return std::nullopt;
    }
    if (!finish()) return std::nullopt;
    return catalogue;
  }

 private:
  bool NextLine() {
    if (pos_ > text_.size() || (pos_ == text_.size())) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line_ = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  static std::string_view Rest(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
  }
  static std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  bool Fail(const char* reason) {
    if (error_) *error_ = "line " + std::to_string(lineNumber_) + ": " + reason;
    return false;
  }
  std::optional<PoCatalogue> FailOpt(const char* reason) {
    Fail(reason);
    return std::nullopt;
  }

  // Appends the C-quoted string `quoted` (quotes included) to `out`.
  bool AppendString(std::string_view quoted, std::string& out) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return Fail("a string without its quotes");
    const std::string_view body = quoted.substr(1, quoted.size() - 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
      const char c = body[i];
      if (c == '"') return Fail("a quote inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++i >= body.size()) return Fail("a string ending in a backslash");
      switch (body[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        default: return Fail("an escape gettext does not write");
      }
    }
    return true;
  }

  std::string_view text_;
  std::string* error_;
  std::string_view line_;
  std::size_t pos_ = 0;
  int lineNumber_ = 0;
};

}  // namespace

std::optional<PoCatalogue> ReadPoCatalogue(std::string_view text, std::string* error) {
  return PoReader(text, error).Read();
}

std::string HeaderField(const PoCatalogue& catalogue, std::string_view name) {
  if (catalogue.header.translations.empty()) return {};
  const std::string& fields = catalogue.header.translations[0];
  std::size_t pos = 0;
  while (pos < fields.size()) {
    std::size_t end = fields.find('\n', pos);
    if (end == std::string::npos) end = fields.size();
    const std::string_view line = std::string_view(fields).substr(pos, end - pos);
    pos = end + 1;
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
      std::string_view value = line.substr(name.size() + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return std::string(value);
    }
  }
  return {};
}

LanCatalogue LanFromPo(const PoCatalogue& catalogue) {
  LanCatalogue lan;
  lan.heading = catalogue.header.translatorComments;
  lan.section = HeaderField(catalogue, kSectionField);
  // A catalogue started from the template with msginit or Poedit has no
  // section field; every text of the program is in the one section.
  if (lan.section.empty()) lan.section = platform::ToUtf8(kLanguageSection);
  for (const PoEntry& entry : catalogue.entries) {
    if (entry.context.empty() || entry.translations.empty() || entry.translations[0].empty()) continue;
    bool fuzzy = false;
    for (const std::string& flag : entry.flags) fuzzy = fuzzy || flag == "fuzzy";
    if (fuzzy) continue;
    // A language file holds one line per text.
    std::string text = entry.translations[0];
    for (char& c : text) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    lan.texts.push_back(LanText{entry.context, text, entry.translatorComments});
  }
  return lan;
}

}  // namespace lanpo
