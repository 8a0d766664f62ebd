#pragma once
// What a key assignment does, as its stored macro_type: the window, the
// rules, the files and every report protocol read the same numbers.  Plain
// values; any thread.
namespace AssignmentType {
constexpr int None = 0;
constexpr int Disabled = 1;
constexpr int Function = 2;        // a function-list entry below code 500 (a remapped key)
constexpr int Macro = 3;           // plays the macro whose id is the assignment's macro_value
constexpr int Mouse = 5;
constexpr int Media = 6;
constexpr int Shortcut = 7;        // one of the fifteen numbered functions
constexpr int StartProgram = 8;
constexpr int OpenAddress = 9;
constexpr int TypeText = 10;
constexpr int SwitchProfile = 11;
constexpr int HighFunction = 12;   // a function-list entry of code 500 or more
}  // namespace AssignmentType
