// The built program started as a user starts it from a shell: its options,
// and what it says when it cannot open a window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/AppFixture.h"
#include "tests/common/Deadline.h"
#include "tests/common/PrivateDisplay.h"

namespace {

// A display number no server answers, and none can take while the test
// runs.  A number freed by stopping a server may be taken at once by a test
// running beside this one, and the program would then open its window
// there.  X servers pass over a number whose lock file names a live
// process; this one names the test.
class UnansweredDisplay {
 public:
  UnansweredDisplay() {
    for (int number = 900; number < 1000 && m_lock.empty(); ++number) {
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      if (::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) continue;
      const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
      if (fd < 0) continue;
      const std::string pid = std::to_string(::getpid());
      const std::string text = std::string(10 - std::min<size_t>(10, pid.size()), ' ') + pid + "\n";
      const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      if (!written) {
        ::unlink(lock.c_str());
        continue;
      }
      m_lock = lock;
      m_name = ":" + std::to_string(number);
    }
  }
  ~UnansweredDisplay() {
    if (!m_lock.empty()) ::unlink(m_lock.c_str());
  }
  UnansweredDisplay(const UnansweredDisplay&) = delete;
  UnansweredDisplay& operator=(const UnansweredDisplay&) = delete;
  // Empty when no number could be held.
  const std::string& Name() const { return m_name; }

 private:
  std::string m_lock;
  std::string m_name;
};

struct Outcome {
  int code = -1;  // -1: killed at the deadline or ended by a signal
  std::string out;
  std::string err;
};

// Runs the built kestrel with `args` in the fixture's home and waits for it
// to end; a program that is still running after the deadline (it opened a
// window after all, or hangs) is killed and reported as such.
Outcome RunKestrel(const std::string& folder, const std::vector<std::string>& args) {
  const std::string outPath = folder + "/kestrel.out";
  const std::string errPath = folder + "/kestrel.err";
  std::string program = KESTREL_PROGRAM;
  std::vector<std::string> copies = args;
  std::vector<char*> argv{program.data()};
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Outcome run;
  if (pid < 0) return run;
  int status = 0;
  pid_t ended = 0;
  PollUntil([&] { return (ended = ::waitpid(pid, &status, WNOHANG)) != 0; }, std::chrono::seconds(30));
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (ended == pid && WIFEXITED(status)) {
    run.code = WEXITSTATUS(status);
  }
  run.out = ReadTextFile(outPath).value_or("");
  run.err = ReadTextFile(errPath).value_or("");
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An authority file (the format xauth writes) with one MIT-MAGIC-COOKIE-1
// entry: a server started with it refuses every client without the cookie.
std::string CookieFile() {
  std::string file;
  const auto field = [&file](const std::string& bytes) {
    file += static_cast<char>(bytes.size() >> 8);
    file += static_cast<char>(bytes.size() & 0xFF);
    file += bytes;
  };
  file += std::string("\x01\x00", 2);  // FamilyLocal
  field("kestrel-test");
  field("0");
  field("MIT-MAGIC-COOKIE-1");
  field("0123456789abcdef");
  return file;
}

class CommandLineTest : public AppFixture {};

// Without a window the program says so in one line that tells how to start
// it, and ends with status 1 instead of going on without a window or
// crashing: with no DISPLAY, with a DISPLAY no server answers, and with a
// server that refuses the connection (one that wants a cookie the program
// does not have, as another user's session does).  Xlib would add the
// server's reason on a line of its own.
TEST_F(CommandLineTest, WithoutAWindowItSaysSoInOneLineAndEndsWithStatusOne) {
  // The server takes only this cookie, which the program does not have.
  const std::string cookies = m_temp.Path("cookies");
  WriteTextFile(cookies, CookieFile());
  PrivateDisplay refusing;
  ASSERT_TRUE(refusing.Launch("640x480x24", {"-auth", cookies}));
  ScopedEnv noCookie("XAUTHORITY", m_temp.Path("no-cookies"));
  UnansweredDisplay gone;
  ASSERT_FALSE(gone.Name().empty()) << "no display number to hold in /tmp";

  struct Case {
    const char* name;
    std::optional<std::string> display;
    const char* named;  // what the line must name
  };
  const Case cases[] = {
      {"no DISPLAY", std::nullopt, "DISPLAY is not set"},
      {"no server", gone.Name(), gone.Name().c_str()},
      {"refused", refusing.Name(), refusing.Name().c_str()},
  };
  for (const Case& c : cases) {
    ScopedEnv display("DISPLAY", c.display);
    const Outcome run = RunKestrel(m_temp.Path(), {});
    EXPECT_EQ(run.code, 1) << c.name << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.name;
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << run.err;
    EXPECT_EQ(lines[0].rfind("kestrel: cannot open a window", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("desktop session"), std::string::npos) << lines[0];
  }
}

// --help lists every option and ends with status 0, without a display; an
// option the program does not know is named on stderr, with status 2,
// before the program does anything else (it would otherwise open its
// window, and here end with status 1 for the missing display).
TEST_F(CommandLineTest, HelpListsTheOptionsAndAnUnknownOptionEndsWithStatusTwo) {
  ScopedEnv display("DISPLAY", std::nullopt);
  const Outcome help = RunKestrel(m_temp.Path(), {"--help"});
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--hidden", "--version", "--help"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " is missing from:\n" << help.out;
  }

  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"--hidden", "-x"}, "'-x'"},
      {{"settings.kbd"}, "'settings.kbd'"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunKestrel(m_temp.Path(), c.args);
    EXPECT_EQ(run.code, 2) << c.named << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.named;
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kestrel --help"), std::string::npos) << lines[0];
  }
}

// The manual page lists what --help lists: every option word of the help
// text appears in the page's OPTIONS section (written with roff's \-).
TEST_F(CommandLineTest, TheManualPageListsEveryOptionOfTheHelp) {
  const Outcome help = RunKestrel(m_temp.Path(), {"--help"});
  ASSERT_EQ(help.code, 0);
  const std::string page = ReadTextFile(KESTREL_SOURCE_DIR "/packaging/man/kestrel.1").value_or("");
  const auto section = page.find(".SH OPTIONS");
  ASSERT_NE(section, std::string::npos);
  const std::string options = page.substr(section, page.find(".SH", section + 1) - section);
  int listed = 0;
  std::istringstream words(help.out);
  for (std::string word; words >> word;) {
    if (word.rfind("--", 0) != 0) continue;
    ++listed;
    const std::string roff = ".B \\-\\-" + word.substr(2);
    EXPECT_NE(options.find(roff), std::string::npos) << word << " is not in the manual page's options";
  }
  EXPECT_GE(listed, 3) << help.out;
}

}  // namespace
