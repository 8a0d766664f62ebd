#include "app/FirmwareFailureText.h"

namespace {

// Language texts of the download's failures.
namespace FailureText {
constexpr int NotDownloaded = 182;
constexpr int NotExtracted = 183;
constexpr int ToolMissing = 184;
constexpr int ToolNotStarted = 185;
constexpr int NotGenuine = 920;
constexpr int NotConfirmed = 921;
constexpr int RedirectRefused = 1950;
constexpr int TooManyRedirects = 1951;
constexpr int TooLarge = 1952;
constexpr int ArchiveTooLarge = 1953;
}  // namespace FailureText

}  // namespace

int FirmwareFailureTextId(FirmwareToolResult result) {
  switch (result) {
    case FirmwareToolResult::RedirectRefused: return FailureText::RedirectRefused;
    case FirmwareToolResult::TooManyRedirects: return FailureText::TooManyRedirects;
    case FirmwareToolResult::TooLarge: return FailureText::TooLarge;
    case FirmwareToolResult::NotExtracted: return FailureText::NotExtracted;
    case FirmwareToolResult::ArchiveTooLarge: return FailureText::ArchiveTooLarge;
    case FirmwareToolResult::ToolMissing: return FailureText::ToolMissing;
    case FirmwareToolResult::ToolNotStarted: return FailureText::ToolNotStarted;
    case FirmwareToolResult::NotGenuine: return FailureText::NotGenuine;
    case FirmwareToolResult::NotConfirmed: return FailureText::NotConfirmed;
    case FirmwareToolResult::NotDownloaded:
    case FirmwareToolResult::ToolStarted: break;
  }
  return FailureText::NotDownloaded;
}
