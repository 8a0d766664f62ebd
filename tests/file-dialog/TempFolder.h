#pragma once
// A temporary folder tree for the file dialog tests, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-files.XXXXXX").string();
    m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  void Folder(const std::string& name) const { std::filesystem::create_directories(m_path / name); }
  void File(const std::string& name, const std::string& text = "<profile/>") const {
    std::ofstream(m_path / name) << text;
  }

 private:
  std::filesystem::path m_path;
};
