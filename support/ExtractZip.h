#pragma once
// Extracts a .ZIP archive into a folder.  Any thread; two extractions into
// the same folder at once are not supported.
#include <cstdint>
#include <string>
#include <vector>

struct ExtractOptions {
  // Output beyond the smaller of this total and maxRatio times the
  // archive's size is not written (archive bombs); the entry that reaches
  // it and all later ones count as failed.
  uint64_t maxTotalBytes = uint64_t{4} * 1024 * 1024 * 1024;
  uint64_t maxRatio = 64;
  // When set (a path inside the archive, '/'-separated): an extraction that
  // did not write this file intact removes everything it created, as a
  // failed one does, so that an archive without what the caller came for
  // leaves nothing behind.
  std::wstring requiredFile;
};

// What happened to the entries, for callers that need more than "opened".
struct ExtractReport {
  int written = 0;  // files and folders created completely and intact
  int skipped = 0;  // unsafe names, links, folders or files that could not be created
  // Entries that could not be extracted intact: damaged or encrypted data,
  // CRC mismatch, a failed write, the output cap.
  std::vector<std::wstring> failed;
  // True when a failed entry made the extraction remove what it had created.
  bool removed = false;
  // True when the output cap stopped the extraction: the archive unpacks to
  // more than it may, which a damaged archive does not.
  bool overLimit = false;
};

// Extracts every entry of `archivePath` below `targetFolder` (created when
// missing).  False when the archive cannot be opened as a zip (not
// readable, no directory, ZIP64, several disks) or two of its entries share
// data (a trick of archive bombs); then nothing is written.  True otherwise,
// even when single entries fail: the next entry follows, but at the end
// every file and folder this extraction created is removed again, so a
// failed extraction leaves nothing behind.  Nothing is ever written outside
// `targetFolder`, and no symbolic link is created: link entries are skipped.
bool ExtractZip(const std::wstring& archivePath, const std::wstring& targetFolder,
                const ExtractOptions& options = {}, ExtractReport* report = nullptr);
