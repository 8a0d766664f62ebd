#pragma once
// Runs the built kestrelctl as a child process in a temporary home of its
// own and collects its exit code, stdout and stderr.
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"

struct CtlResult {
  int code = -1;
  std::string out;
  std::string err;
};

class CtlRunner {
 public:
  CtlRunner();
  ~CtlRunner();

  CtlResult Run(const std::vector<std::string>& args) const;
  // The same with `input` on the child's standard input, run in the home
  // folder (so that a file the tool should not write would land there).
  CtlResult RunWithInput(const std::vector<std::string>& args, const std::string& input) const;
  const std::string& Home() const { return m_home; }
  // Runs this program instead of the built kestrelctl (a copy beside
  // another keyboard's files).
  void SetProgram(const std::string& program) { m_program = program; }
  // The user data folder the tool uses (with its trailing '/').
  std::wstring UserDataFolder() const;

 private:
  CtlResult Launch(const std::vector<std::string>& args, const std::string* input) const;

  TempFolder m_temp{"kestrelctl-test"};
  std::string m_home = m_temp.Path();
  std::string m_program;
};
