#pragma once
// What a file dialog shows of one folder: its sub-folders, then the files
// whose names match the pattern ("*.xml"; "*" or empty for every file), each
// group sorted by name without regard to case; names starting with "." are
// left out.  Moving between folders, the selected entry and the typed name
// live here too, so the dialog's drawing and input stay thin.
// Thread-safety: one thread at a time (the UI thread in the dialog).
#include <string>
#include <vector>

struct FileEntry {
  std::wstring name;
  bool folder = false;
};

class FileListing {
 public:
  explicit FileListing(std::wstring pattern);

  // Reads `folder` (an absolute path); false, with the listing unchanged,
  // when it cannot be read.
  bool Open(const std::wstring& folder);
  // Reads the parent folder and selects the folder we came from; false at
  // the root.
  bool GoUp();
  // Enters the selected entry when it is a folder; false otherwise.
  bool EnterSelected();

  const std::wstring& Folder() const { return m_folder; }
  const std::vector<FileEntry>& Entries() const { return m_entries; }
  int Selected() const { return m_selected; }
  // Selects an entry (clamped into the list; -1 with an empty list).  A
  // selected file's name becomes the typed name.
  void Select(int index);
  // Moves the selection by `delta` rows (the first row when none is selected).
  void MoveSelection(int delta);

  const std::wstring& Name() const { return m_name; }
  void SetName(std::wstring name) { m_name = std::move(name); }

  // The path the typed name stands for: an absolute name as it is, another
  // one inside the current folder; empty for an empty name.
  std::wstring ResolvedPath() const;
  // Whether `name` matches the pattern (case-insensitive "*.ext" or "*").
  bool Matches(const std::wstring& name) const;

 private:
  std::wstring m_pattern;
  std::wstring m_folder;
  std::vector<FileEntry> m_entries;
  int m_selected = -1;
  std::wstring m_name;
};
