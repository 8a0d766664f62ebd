#pragma once
// gettext catalogues (PO files) made from language files and read back.
//
// Each text is one entry: msgctxt is the text id, msgid the English text,
// msgstr the translation ("" when the language lacks it).  The extracted
// comments ("#.") say where the English file's notes place the text and its
// limit; the translator comments ("# ") carry the language file's own
// comment lines, so that a catalogue turns back into the same file.  The
// header names the language id and the section, and its translator comments
// hold the file's heading lines.
//
// Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lan-po/LanCatalogue.h"

namespace lanpo {

struct PoEntry {
  std::vector<std::string> translatorComments;  // "# " lines
  std::vector<std::string> extractedComments;   // "#." lines
  std::vector<std::string> flags;               // from "#," lines
  std::string context;                          // msgctxt
  std::string id;                               // msgid
  bool plural = false;                          // has msgid_plural and msgstr[n]
  std::string idPlural;                         // msgid_plural
  std::vector<std::string> translations;        // msgstr, or msgstr[0..n]
};

struct PoCatalogue {
  PoEntry header;  // msgid "", its msgstr the header fields
  std::vector<PoEntry> entries;
};

// The catalogue of `language` (its id, e.g. 1031) against `english`.  With
// `language` absent the result is the template: every msgstr empty.
PoCatalogue MakePoCatalogue(const LanCatalogue& english, const LanCatalogue* language, int languageId);

std::string WritePoCatalogue(const PoCatalogue& catalogue);

// Reads a PO file.  Gives nothing, and a reason with its line, when the text
// is not one: an unknown keyword, a string without its closing quote, an
// entry without msgid or msgstr, a bad escape.
std::optional<PoCatalogue> ReadPoCatalogue(std::string_view text, std::string* error);

// The value of header field `name` ("Language", "X-Kestrel-Section"), or "".
std::string HeaderField(const PoCatalogue& catalogue, std::string_view name);

// The language file a catalogue describes: the entries with a translation
// that is not marked fuzzy, in catalogue order.
LanCatalogue LanFromPo(const PoCatalogue& catalogue);

// The language code gettext uses for a language id ("de_DE" for 1031), or ""
// for an id this program does not know.
std::string LanguageCode(int languageId);

}  // namespace lanpo
