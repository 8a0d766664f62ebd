#pragma once
// A language file as a list of texts in file order, with the comment lines
// written above each, so that it can be turned into a translation catalogue
// and written back byte for byte.
//
// The form written back is the one the shipped files use: UTF-8 without a
// byte-order mark, "\n" line ends, comment lines "; text", one section line
// and one "id=text" line per text.  A file in that form reads back as the
// same bytes; other files (other encodings, blank lines) read the same but
// are written in that form.
//
// Pure functions; any thread.
#include <string>
#include <string_view>
#include <vector>

namespace lanpo {

struct LanText {
  std::string id;                     // the key as written, e.g. "65"
  std::string text;                   // UTF-8, as the program shows it
  std::vector<std::string> comments;  // the "; " lines right above it, without "; "
};

struct LanCatalogue {
  std::vector<std::string> heading;  // comment lines above the section line, without "; "
  std::string section;
  std::vector<LanText> texts;
};

// Reads the bytes of a language file.  Texts are taken with the program's
// own lookup, so quotes and blanks are treated as the program treats them.
LanCatalogue ReadLanCatalogue(std::string_view bytes);

// Writes `catalogue` in the shipped form.  A text that starts or ends with a
// blank, or starts and ends with the same quote, is written in quotes so
// that the program reads it back unchanged.
std::string WriteLanCatalogue(const LanCatalogue& catalogue);

// The note a text of the English file carries for translators: the comment
// block above it, or the nearest block above that, since one block
// describes every text below it up to the next one.  Empty when none.
std::vector<std::vector<std::string>> EnglishNotes(const LanCatalogue& english);

}  // namespace lanpo
