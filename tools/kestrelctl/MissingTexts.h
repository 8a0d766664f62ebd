#pragma once
// The language texts of kestrelctl's line for a thing named on its command
// line that does not exist, "%s" the name as typed.  Plain constants; any
// thread.
namespace MissingText {
constexpr int Profile = 1656;
constexpr int Macro = 1657;
constexpr int Key = 1658;
constexpr int Function = 1659;
constexpr int File = 1660;
constexpr int CurrentProfile = 1661;  // no placeholder
}  // namespace MissingText
