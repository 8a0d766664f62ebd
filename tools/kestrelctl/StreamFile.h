#pragma once
// "-" as a file argument: standard input for imports, standard output for
// exports.  The exchange-file readers and writers work on paths, so the
// stream goes through a file in a private temporary folder that is removed
// with the object.
// kestrelctl has one thread: everything here runs on it.
#include <cstdint>
#include <string>

class StreamFile {
 public:
  // `name` is the file's name inside the folder; an import takes its
  // profile or macro name from it.
  explicit StreamFile(const std::string& name);
  ~StreamFile();
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  static bool IsStream(const std::string& argument) { return argument == "-"; }

  // Empty when no temporary folder could be made.
  const std::string& Path() const { return m_path; }

  enum class Fill { Done, Failed, TooLarge };
  // Standard input into the file, at most `limit` bytes: TooLarge (and the
  // file removed) as soon as there is more, so that an endless stream
  // neither runs forever nor fills the temporary folder.
  Fill FillFromStdin(std::uintmax_t limit) const;
  // The file onto standard output.
  bool CopyToStdout() const;

 private:
  std::string m_folder;
  std::string m_path;
};
