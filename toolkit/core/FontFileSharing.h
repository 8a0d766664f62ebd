#pragma once
// FreeType and HarfBuzz read each font file through one shared mapping
// (FontFileSharing.cpp answers both libraries' opening of a font by its
// path).  Thread-safe.
#include <cstddef>

namespace FontFileSharing {

// How many font files are mapped now, each once whatever holds it.
size_t MappedFiles();

}  // namespace FontFileSharing
