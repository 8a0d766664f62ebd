#pragma once
// What kestrelctl's exit status tells a script.
// kestrelctl has one thread: everything here runs on it.
enum class ExitCode : int {
  Done = 0,
  BadUsage = 1,   // also a store that could not do what was asked
  NotFound = 2,   // profile, key, macro or file
  NoKeyboard = 3, // absent or not accessible when the command needed it, the
                  // keyboard did not take every report (the change stays stored),
                  // or its link cannot carry what was asked (light the computer
                  // makes, over the wireless link)
  Refused = 4,    // a rule said no: a limit, a blocked or empty name
};

constexpr int ToInt(ExitCode code) { return static_cast<int>(code); }
