#pragma once
// SHA-256 (FIPS 180-4) of bytes and of files, as lower-case hexadecimal,
// for checking a download against the digest its description gives.
// Pure functions; any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t size);
  // The digest of everything added, as 64 lower-case hexadecimal digits.
  // The object is spent afterwards.
  std::string FinishHex();

  static std::string OfBytes(std::string_view bytes);
  // Empty when the file cannot be read (or is no regular file).
  static std::string OfFile(const std::string& path);

 private:
  void Block(const unsigned char* block);

  std::uint32_t m_state[8];
  unsigned char m_buffer[64];
  std::size_t m_buffered = 0;
  std::uint64_t m_length = 0;
};

// True when `text` is 64 hexadecimal digits (either case) naming `hex`.
bool SameDigest(std::string_view text, std::string_view hex);
