#pragma once
// The version and copyright lines at the foot of the home page, in the
// words of the language in force.  config.xml gives the version number and
// a copyright line in English; the program's own line ("Copyright © <years>
// the Kestrel developers") is said in the language's words with the same
// years, while any other line (a vendor's own) is shown as written, since
// no language file knows its words.  Pure functions; any thread.
#include <string>

// `pattern` holds one "%s" for the version number.
std::wstring VersionLine(const std::wstring& pattern, const std::wstring& version);

// `info` is config.xml's line; `englishPattern` and `shownPattern` are the
// program's own line in English and in the language in force, each with
// one "%s" for the years.
std::wstring CopyrightLine(const std::wstring& info, const std::wstring& englishPattern,
                           const std::wstring& shownPattern);
