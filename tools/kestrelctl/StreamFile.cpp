#include "StreamFile.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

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

bool StreamFile::FillFromStdin() const {
  if (m_path.empty()) return false;
  std::ofstream out(m_path, std::ios::binary);
  out << std::cin.rdbuf();
  return !std::cin.bad() && out.good();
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
