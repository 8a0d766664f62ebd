#pragma once
// The virtual key that types a character of a test's text on a US layout
// (lower-case letters, digits, '.', '/' and space), or 0 for any other.
#include "platform/VirtualKeys.h"

inline int VirtualKeyOfChar(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= '0' && c <= '9') return c;
  if (c == '.') return VirtualKey::OemPeriod;
  if (c == '/') return VirtualKey::Oem2;
  if (c == ' ') return VirtualKey::Space;
  return 0;
}
