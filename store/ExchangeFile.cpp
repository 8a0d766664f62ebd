#include "store/ExchangeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/TextConvert.h"

#include <climits>

int ParseDecimal(const std::wstring& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == L' ' || (text[at] >= L'\t' && text[at] <= L'\r'))) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
    negative = text[at] == L'-';
    ++at;
  }
  long long value = 0;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    value = value * 10 + (text[at] - L'0');
    if (value > static_cast<long long>(INT_MAX) + 1) {
      value = static_cast<long long>(INT_MAX) + 1;  // saturated; more digits change nothing
    }
  }
  if (negative) {
    return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
  }
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

FilePlayback ReadPlayback(const std::wstring& times, const std::wstring& delayType, const std::wstring& delayTime) {
  FilePlayback playback;
  if (!times.empty()) playback.times = ParseDecimal(times);
  if (!delayType.empty()) playback.delayType = ParseDecimal(delayType);
  if (!delayTime.empty()) playback.delayTime = ParseDecimal(delayTime);
  return playback;
}

std::wstring NameFromFileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.find(L'.');
  return dot == std::wstring::npos ? file : file.substr(0, dot);
}

bool FileLargerThan(const std::wstring& path, std::uintmax_t limit) {
  struct stat info {};
  if (::stat(platform::ToUtf8(path).c_str(), &info) != 0) return false;
  return static_cast<std::uintmax_t>(info.st_size) > limit;
}

ImportFailure CheckImportFile(const std::wstring& path, std::uintmax_t limit) {
  // Non-blocking, so that a named pipe without a writer cannot hold the
  // caller; a regular file does not care.
  const int fd = ::open(platform::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ImportFailure::Missing : ImportFailure::Unreadable;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  ::close(fd);
  if (!known) return ImportFailure::Unreadable;
  if (!S_ISREG(info.st_mode)) return ImportFailure::NotRegularFile;
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return ImportFailure::FileTooLarge;
  return ImportFailure::None;
}

int SaveErrorText(int error) {
  switch (error) {
    case EINVAL:
    case EISDIR:
      return 902;
    case EACCES:
    case EPERM:
    case EROFS:
      return 903;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return 904;
    case ENOENT:
    case ENOTDIR:
      return 905;
    default:
      return 0;
  }
}

std::string SaveErrorWords(int error) {
  if (error == EINVAL) return "not a regular file";
  char buffer[256];
  // The GNU strerror_r: exports run on any thread.
  return strerror_r(error, buffer, sizeof buffer);
}

std::wstring SaveFailureMessage(int error, const std::function<std::wstring(int)>& text) {
  if (const int id = SaveErrorText(error)) return text(id);
  return text(901) + L" " + platform::FromUtf8(SaveErrorWords(error)) + L".";
}

int ImportLimitText(ImportLimit limit, bool profileFile) {
  switch (limit) {
    case ImportLimit::None:
      return 0;
    case ImportLimit::FileTooLarge:
      return profileFile ? 545 : 543;
    case ImportLimit::TooManyEvents:
      return 544;
    case ImportLimit::TooManyProfiles:
      return 295;
    case ImportLimit::TooManyMacros:
      return 1529;
  }
  return 0;
}
