#include "support/FirmwareToolDownload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Shell.h"
#include "platform/TextConvert.h"
#include "support/Downloader.h"
#include "support/ExtractZip.h"
#include "support/Sha256.h"

namespace {

void RemoveFile(const std::wstring& path) { ::unlink(platform::ToUtf8(path).c_str()); }

bool IsRegularFile(const std::wstring& path) {
  struct stat info {};
  return ::lstat(platform::ToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The downloader's reasons the user can act on each have a result of their
// own; every other failure is a plain "not downloaded".
FirmwareToolResult ResultOf(DownloadFailure failure) {
  switch (failure) {
    case DownloadFailure::RedirectRefused: return FirmwareToolResult::RedirectRefused;
    case DownloadFailure::TooManyRedirects: return FirmwareToolResult::TooManyRedirects;
    case DownloadFailure::TooLarge: return FirmwareToolResult::TooLarge;
    case DownloadFailure::None:
    case DownloadFailure::Stopped:
    case DownloadFailure::Transfer:
    case DownloadFailure::NotWritten: break;
  }
  return FirmwareToolResult::NotDownloaded;
}

}  // namespace

bool FirmwareToolHost::StartTool(const std::wstring& toolPath) { return platform::ShellOpen(toolPath); }

bool FirmwareToolHost::ConfirmUncheckedTool(const std::wstring&, std::uint64_t) { return false; }

std::wstring FirmwareArchiveName(const std::wstring& versionText) {
  return L"FirmwareUpdateTool-" + versionText + L".zip";
}

std::wstring FirmwareToolName(const std::wstring& versionText) {
  return L"FirmwareUpdateTool-" + versionText + L".exe";
}

FirmwareToolResult DownloadFirmwareTool(const FirmwareToolRequest& request, Downloader& downloader,
                                        platform::MessageTarget* window, FirmwareToolHost& host) {
  const std::wstring archiveName = FirmwareArchiveName(request.versionText);
  // The firmware server has always been asked with a doubled slash; it is
  // kept so that the address stays the one the server knows.
  const std::wstring url = request.firmwareUrl + L"//" + archiveName;

  std::wstring tempFolder = request.userDataFolder;
  if (!tempFolder.empty() && tempFolder.back() != L'/') tempFolder += L'/';
  tempFolder += L"temp/";
  std::error_code ignored;
  std::filesystem::create_directories(platform::ToUtf8(tempFolder), ignored);
  const std::wstring archivePath = tempFolder + archiveName;
  // An archive left from an earlier attempt must never be taken for this
  // one's.
  RemoveFile(archivePath);

  if (downloader.DownloadFile(url, archivePath, window) != kDownloadComplete) {
    RemoveFile(archivePath);
    return ResultOf(downloader.LastFailure());
  }
  // A description that names a digest promises both: a tool whose archive
  // or whose own bytes differ from what the maker published is not theirs.
  const bool checked = !request.archiveSha256.empty() || !request.toolSha256.empty();
  if (checked && !SameDigest(request.archiveSha256, Sha256::OfFile(platform::ToUtf8(archivePath)))) {
    RemoveFile(archivePath);
    return FirmwareToolResult::NotGenuine;
  }

  ExtractReport report;
  ExtractOptions options;
  // Without the tool nothing of the archive is of use: what it held goes.
  options.requiredFile = FirmwareToolName(request.versionText);
  const bool opened = ExtractZip(archivePath, tempFolder, options, &report);
  // An archive that is no zip stays for a look; an extracted one is not
  // needed any more.
  if (opened) RemoveFile(archivePath);
  if (opened && report.overLimit) return FirmwareToolResult::ArchiveTooLarge;
  if (!opened || !report.failed.empty()) return FirmwareToolResult::NotExtracted;

  const std::wstring toolName = FirmwareToolName(request.versionText);
  const std::wstring toolPath = tempFolder + toolName;
  if (!IsRegularFile(toolPath)) return FirmwareToolResult::ToolMissing;
  if (checked) {
    if (!SameDigest(request.toolSha256, Sha256::OfFile(platform::ToUtf8(toolPath)))) {
      RemoveFile(toolPath);
      return FirmwareToolResult::NotGenuine;
    }
  } else {
    struct stat info {};
    ::stat(platform::ToUtf8(toolPath).c_str(), &info);
    if (!host.ConfirmUncheckedTool(toolName, static_cast<std::uint64_t>(info.st_size))) {
      RemoveFile(toolPath);
      return FirmwareToolResult::NotConfirmed;
    }
  }
  if (!host.StartTool(toolPath)) return FirmwareToolResult::ToolNotStarted;
  host.EndProgram();
  return FirmwareToolResult::ToolStarted;
}
