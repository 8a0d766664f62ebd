// kestrelctl is a command-line tool for machines without a desktop too: it
// must load no toolkit and no window-system or drawing library, directly or
// through another library.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct PipeCloser {
  void operator()(std::FILE* pipe) const { pclose(pipe); }
};

// What the dynamic loader would load for the program (its whole tree), as
// ldd lists it; the simulator CTest preloads is not the program's.
std::string LoadedLibraries(const std::string& program) {
  std::unique_ptr<std::FILE, PipeCloser> pipe(popen(("env -u LD_PRELOAD ldd '" + program + "' 2>&1").c_str(), "r"));
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
  return out;
}

TEST(KestrelCtlDependencies, NoToolkitWindowSystemOrDrawingLibrary) {
  const std::string libraries = LoadedLibraries(KESTREL_RUNTIME_DIR "/kestrelctl");
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  for (const char* name : {"libtaviui", "libX11", "libxcb", "libXi", "libXext", "libcairo", "libpango", "libpng",
                           "libgif", "libfontconfig", "libfreetype"}) {
    EXPECT_EQ(libraries.find(name), std::string::npos) << name << " is loaded:\n" << libraries;
  }
}

}  // namespace
