#include "toolkit/controls/FileListing.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

bool ByName(const FileEntry& a, const FileEntry& b) {
  const std::wstring la = Lower(a.name), lb = Lower(b.name);
  return la != lb ? la < lb : a.name < b.name;
}

}  // namespace

FileListing::FileListing(std::wstring pattern) : m_pattern(std::move(pattern)) {}

bool FileListing::Matches(const std::wstring& name) const {
  if (m_pattern.empty() || m_pattern == L"*") return true;
  if (m_pattern.size() < 2 || m_pattern[0] != L'*') return Lower(name) == Lower(m_pattern);
  const std::wstring tail = Lower(m_pattern.substr(1));
  const std::wstring lower = Lower(name);
  return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

bool FileListing::Open(const std::wstring& folder) {
  std::error_code error;
  fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, error);
  if (error) return false;
  std::vector<FileEntry> folders, files;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const std::wstring name = it->path().filename().wstring();
    if (name.empty() || name[0] == L'.') continue;
    std::error_code kind;
    if (it->is_directory(kind)) {
      folders.push_back({name, true});
    } else if (it->is_regular_file(kind) && Matches(name)) {
      files.push_back({name, false});
    }
  }
  std::sort(folders.begin(), folders.end(), ByName);
  std::sort(files.begin(), files.end(), ByName);
  folders.insert(folders.end(), files.begin(), files.end());
  m_entries = std::move(folders);
  fs::path normal = fs::path(folder).lexically_normal();
  std::wstring text = normal.wstring();
  if (text.size() > 1 && text.back() == L'/') text.pop_back();
  m_folder = text;
  m_selected = -1;
  return true;
}

bool FileListing::GoUp() {
  const fs::path here(m_folder);
  if (!here.has_parent_path() || here.parent_path() == here) return false;
  const std::wstring came = here.filename().wstring();
  if (!Open(here.parent_path().wstring())) return false;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].folder && m_entries[i].name == came) m_selected = static_cast<int>(i);
  }
  return true;
}

bool FileListing::EnterSelected() {
  if (m_selected < 0 || m_selected >= static_cast<int>(m_entries.size())) return false;
  if (!m_entries[m_selected].folder) return false;
  return Open((fs::path(m_folder) / m_entries[m_selected].name).wstring());
}

void FileListing::Select(int index) {
  if (m_entries.empty()) {
    m_selected = -1;
    return;
  }
  m_selected = std::clamp(index, 0, static_cast<int>(m_entries.size()) - 1);
  if (!m_entries[m_selected].folder) m_name = m_entries[m_selected].name;
}

void FileListing::MoveSelection(int delta) { Select(m_selected < 0 ? 0 : m_selected + delta); }

std::wstring FileListing::ResolvedPath() const {
  if (m_name.empty()) return {};
  const fs::path name(m_name);
  if (name.is_absolute()) return name.lexically_normal().wstring();
  return (fs::path(m_folder) / name).lexically_normal().wstring();
}
