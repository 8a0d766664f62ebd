#include "platform/Autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileWrite.h"
#include "platform/Paths.h"
#include "platform/TextConvert.h"
#include "platform/linux/HomeFolder.h"

namespace platform {
namespace {

std::string AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base = (config != nullptr && config[0] == '/') ? std::string(config) : HomeFolder() + "/.config";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/autostart/";
}

bool HasControlCharacter(const std::wstring& text) {
  for (const wchar_t c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool IsPlain(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
         std::wstring_view(L"-_./=:,+").find(c) != std::wstring_view::npos;
}

// A string value of a desktop entry: '\' is the file format's escape
// character, so each one is written twice.
std::wstring EscapeValue(const std::wstring& text) {
  std::wstring escaped;
  for (const wchar_t c : text) {
    if (c == L'\\') escaped += L'\\';
    escaped += c;
  }
  return escaped;
}

// Writes `content` to `path` through a temporary file in the same folder,
// so that a reader (the session at login) never sees half an entry.
bool WriteWhole(const std::string& path, const std::string& content) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const bool ok = platform::WriteAll(fd, content) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::wstring AutostartEntryPath(const std::wstring& programName) {
  return FromUtf8(AutostartFolder()) + FileNameFrom(programName) + L".desktop";
}

bool IsAutostartEnabled(const std::wstring& programName) {
  std::ifstream file(ToUtf8(AutostartEntryPath(programName)));
  if (!file) return false;
  std::string line;
  bool inEntry = false;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

bool EnableAutostart(const std::wstring& programName, const std::wstring& executable,
                     const std::vector<std::wstring>& arguments) {
  if (executable.empty() || HasControlCharacter(executable) || HasControlCharacter(programName)) return false;
  std::wstring exec = QuoteExecArgument(executable);
  for (const std::wstring& argument : arguments) {
    if (HasControlCharacter(argument)) return false;
    exec += L' ' + QuoteExecArgument(argument);
  }
  std::wostringstream entry;
  entry << L"[Desktop Entry]\n"
        << L"Type=Application\n"
        << L"Name=" << EscapeValue(programName) << L"\n"
        << L"Exec=" << EscapeValue(exec) << L"\n"
        << L"Icon=kestrel\n"
        << L"Terminal=false\n"
        << L"X-GNOME-Autostart-enabled=true\n";
  const std::string folder = AutostartFolder();
  if (!CreateFolderPath(FromUtf8(folder))) return false;
  return WriteWhole(ToUtf8(AutostartEntryPath(programName)), ToUtf8(entry.str()));
}

bool DisableAutostart(const std::wstring& programName) {
  const std::string path = ToUtf8(AutostartEntryPath(programName));
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::wstring ExecutableFile() {
  std::vector<char> buffer(256);
  std::string path;
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) {
      path.assign(buffer.data(), static_cast<size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  // A program replaced while it runs (a package upgrade renames the new file
  // over it) is named with " (deleted)" after its path.  The entry is to
  // start the file that is at that path now; with none there, nothing can be
  // started, and the caller hears so rather than writing a dead entry.
  constexpr std::string_view kDeleted = " (deleted)";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && path.ends_with(kDeleted)) {
    path.resize(path.size() - kDeleted.size());
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  }
  return FromUtf8(path);
}

std::wstring QuoteExecArgument(const std::wstring& argument) {
  bool plain = !argument.empty();
  for (const wchar_t c : argument) plain = plain && IsPlain(c);
  if (plain) return argument;
  std::wstring quoted = L"\"";
  for (const wchar_t c : argument) {
    if (c == L'"' || c == L'`' || c == L'$' || c == L'\\') quoted += L'\\';
    if (c == L'%') quoted += L'%';
    quoted += c;
  }
  return quoted + L'"';
}

}  // namespace platform
