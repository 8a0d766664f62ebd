#pragma once
// What the import tests of the pages share: the files no import can read,
// and reading what the message box that follows an import says.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A file no import can take and the language text of the reason its
// message gives (0: the page's own "not a ... file" text).
struct UnreadableFile {
  const char* what;
  std::string path;
  int reason;
};

// A pipe without a writer (a blocking open would never return), an endless
// device, random bytes, text that is not XML, and a file one byte over
// `limit` (whose message is `tooLargeText`), made in `folder`.
inline std::vector<UnreadableFile> MakeUnreadableFiles(const std::filesystem::path& folder, std::uintmax_t limit,
                                                       int tooLargeText) {
  constexpr int kNotRegularText = 1202;
  std::filesystem::create_directories(folder);
  const std::string pipe = (folder / "pipe.xml").string();
  ::mkfifo(pipe.c_str(), 0600);
  std::string random(4096, '\0');
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::ofstream(folder / "random.xml", std::ios::binary) << random;
  std::ofstream(folder / "words.xml", std::ios::binary) << "just some words\n";
  std::ofstream(folder / "huge.xml", std::ios::binary) << std::string(limit + 1, ' ');
  return {{"pipe", pipe, kNotRegularText},
          {"device", "/dev/zero", kNotRegularText},
          {"random bytes", (folder / "random.xml").string(), 0},
          {"not XML", (folder / "words.xml").string(), 0},
          {"too large", (folder / "huge.xml").string(), tooLargeText}};
}

inline std::string LeafName(const std::string& path) { return std::filesystem::path(path).filename().string(); }
