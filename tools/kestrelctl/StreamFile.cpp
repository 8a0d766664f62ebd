#include "StreamFile.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

StreamFile::StreamFile(const std::string& name) {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "kestrelctl.XXXXXX").string();
  if (error || mkdtemp(pattern.data()) == nullptr) return;
  m_folder = pattern;
  m_path = m_folder + "/" + name;
}

StreamFile::~StreamFile() {
  if (m_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

StreamFile::Fill StreamFile::FillFromStdin(std::uintmax_t limit) const {
  if (m_path.empty()) return Fill::Failed;
  std::ofstream out(m_path, std::ios::binary);
  std::vector<char> block(64 * 1024);
  std::uintmax_t total = 0;
  while (std::cin.read(block.data(), static_cast<std::streamsize>(block.size())) || std::cin.gcount() > 0) {
    const auto got = static_cast<std::uintmax_t>(std::cin.gcount());
    total += got;
    if (total > limit) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(m_path, ignored);
      return Fill::TooLarge;
    }
    out.write(block.data(), static_cast<std::streamsize>(got));
  }
  return !std::cin.bad() && out.good() ? Fill::Done : Fill::Failed;
}

bool StreamFile::CopyToStdout() const {
  if (m_path.empty()) return false;
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return false;
  std::fflush(stdout);
  std::cout << in.rdbuf();
  std::cout.flush();
  return std::cout.good();
}
