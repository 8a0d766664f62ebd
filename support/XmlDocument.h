#pragma once
// The program's own XML reader and writer: the whole markup is one UTF-8
// string (a loaded UTF-8 file's own bytes), a flat index of element records
// points into it, and a cursor (parent, current, remembered child) moves
// through the index.  Reading moves the cursor and fetches attributes, made
// wide one value at a time; writing splices elements and attributes into the
// text at the cursor; saving writes the text as it stands.
//
// One object per reading or writing operation; not shared between threads.
#include <memory>
#include <string>

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the text, clears the diagnostics, parses, resets the cursor.
  bool SetText(const std::wstring& text);
  // Reads a file (marks, declared encodings, UTF-8 test, ANSI fallback) and
  // parses it; true only when it was read and is well-formed.  Only a
  // regular file is read: a named pipe, a device or a folder is refused at
  // once, without waiting for a writer.
  bool LoadFile(const std::wstring& path);
  // Writes the text in the encoding of the loaded file or of its declaration.
  // Only a regular file (or a link to one) is replaced, or a new one made:
  // a named pipe, a device or a folder is refused at once.  The text goes
  // to a new file beside it that is renamed into place when whole, so a
  // failed save leaves the old file as it was; the system's reason is in
  // the diagnostics.
  bool SaveFile(const std::wstring& path);
  // What a save does with what already stands at its path.
  enum class Existing {
    // A regular file, or a link to one, is replaced (the file the link
    // leads to): SaveFile(path).
    ReplaceThroughLink,
    // Nothing is replaced: anything at the path (a file, a link, even one
    // leading nowhere) refuses the save with EEXIST, also one made while
    // the file was being written.
    Keep,
    // A regular file is replaced; a link is refused (ELOOP), never followed.
    Replace,
  };
  bool SaveFile(const std::wstring& path, Existing existing);

  bool FindElement(const std::wstring& name);
  // Back to before the first top-level element, as after a load, so that a
  // second pass needs no second parse.
  void ResetPos();
  bool EnterElement();
  bool LeaveElement();
  std::wstring GetAttribute(const std::wstring& name) const;

  bool AddElement(const std::wstring& name);
  bool SetAttribute(const std::wstring& name, const std::wstring& value);
  bool SetAttribute(const std::wstring& name, int value);

  bool WellFormed() const;
  // The whole text as wide characters, made when first asked for after a
  // change (a copy four times the size of a file's text).
  const std::wstring& GetText() const;
  const std::wstring& Diagnostics() const;
  // errno of the failed save: EINVAL when the path was no regular file,
  // EISDIR for a folder; 0 after a save that worked.
  int FileError() const;

 private:
  // The implementation may rearrange everything below this line; callers
  // rely only on the public operations above.
  struct State;
  std::unique_ptr<State> m_state;
};
