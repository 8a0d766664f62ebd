#pragma once
// A fresh folder of the test's own under the system's temporary folder,
// removed with everything in it when the holder goes, and whole-file reads
// and writes for the files the tests lay out in it.
// Thread-safety: an object belongs to the thread that uses it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "platform/TextConvert.h"

inline bool WriteTextFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline std::optional<std::string> ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempFolder {
 public:
  // The name starts with `prefix`; mkdtemp makes it unique, so parallel
  // test programs and a reused process id never share or remove a folder.
  explicit TempFolder(const std::string& prefix = "kestrel-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) m_root = pattern;
  }
  // A folder that could not be made leaves the path empty, and nothing is
  // removed: falling back to a shared folder would delete what is in it.
  ~TempFolder() {
    if (m_root.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool IsValid() const { return !m_root.empty(); }
  const std::filesystem::path& Root() const { return m_root; }
  // The folder, or a path inside it; no trailing '/'.
  std::string Path(const std::string& inside = {}) const {
    return inside.empty() ? m_root.string() : (m_root / inside).string();
  }
  std::wstring WidePath(const std::string& inside = {}) const { return platform::FromUtf8(Path(inside)); }
  // The folder ending in '/', the way the program's readers and the store
  // take a folder.
  std::string Folder() const { return m_root.string() + "/"; }
  std::wstring WideFolder() const { return platform::FromUtf8(Folder()); }

  // A folder inside, with the folders above it.
  void MakeFolder(const std::string& name) const {
    std::error_code ignored;
    std::filesystem::create_directories(m_root / name, ignored);
  }
  // A file inside with these bytes, with the folders above it.
  bool Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = m_root / name;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    return WriteTextFile(file.string(), bytes);
  }

 private:
  std::filesystem::path m_root;
};
