#pragma once
// A change to one key of a profile as every door names it: the key by its
// name or code, what it gets in the words scripts use.  The keyboard core
// (KeyboardService::AssignKey) checks the words, stores the change and
// sends it.  Plain values; any thread.
#include <string>

enum class KeyChange {
  Function,  // `function` names an entry of the function list
  Macro,     // `number` is the macro's id
  Shortcut,  // `number` is the shortcut's number
  Action,    // `function` is run, url, type or profile; `value` what it runs
  Disable,
  Restore,   // the key does its default again
};

struct KeyRequest {
  KeyChange change = KeyChange::Restore;
  // 0: the current profile.
  int profile = 0;
  std::string key;
  std::string function;
  int number = 0;
  std::string value;
};
