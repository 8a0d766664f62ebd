// One mapping per font file for FreeType and HarfBuzz.
//
// Text goes through two libraries that each open the font files on their
// own: FreeType (for cairo's glyph outlines and fontconfig's scans) and
// HarfBuzz (for Pango's shaping and glyph extents).  Each maps the whole
// file, so every page both of them read (the character map, the outlines
// HarfBuzz measures) is resident twice; with a CJK font of 16 MB that is
// hundreds of kilobytes of an idle window's memory.  The two library calls
// that open a font by its path are answered here instead, from one mapping
// per file that lives while either library holds a face of it.  The bytes
// they read are the file's own, so nothing drawn changes.
//
// These definitions take the place of the libraries' own for the whole
// process (the program and this library come before them in the dynamic
// linker's search).  A file that cannot be mapped here goes to FreeType's
// own opening and to HarfBuzz's empty blob, as the libraries themselves
// would answer.
#include <fcntl.h>
#include <ft2build.h>
#include <hb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "toolkit/core/FontFileSharing.h"

namespace {

struct Mapping {
  std::string path;
  const unsigned char* base = nullptr;
  size_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified = 0;
  int users = 0;
};

// Neither is ever destroyed: faces may be closed by the libraries' own
// clean-up after this library's statics are gone.
std::mutex& MappingMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

// By path; an entry is the newest mapping of that path.
std::map<std::string, Mapping*>& Mappings() {
  static auto* mappings = new std::map<std::string, Mapping*>();
  return *mappings;
}

int64_t ModifiedNs(const struct stat& info) {
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

Mapping* Acquire(const char* path) {
  if (!path || !*path) return nullptr;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    close(fd);
    return nullptr;
  }
  std::scoped_lock lock(MappingMutex());
  auto& mappings = Mappings();
  const auto found = mappings.find(path);
  // A file replaced or rewritten since it was mapped is another font: it
  // gets a mapping of its own, and the old one stays for its holders.
  if (found != mappings.end() && found->second->device == info.st_dev && found->second->inode == info.st_ino &&
      found->second->size == static_cast<size_t>(info.st_size) && found->second->modified == ModifiedNs(info)) {
    close(fd);
    ++found->second->users;
    return found->second;
  }
  void* base = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (base == MAP_FAILED) return nullptr;
  auto* mapping = new Mapping{path, static_cast<const unsigned char*>(base), static_cast<size_t>(info.st_size),
                              info.st_dev, info.st_ino, ModifiedNs(info), 1};
  mappings[path] = mapping;
  return mapping;
}

void Release(Mapping* mapping) {
  std::scoped_lock lock(MappingMutex());
  if (--mapping->users > 0) return;
  auto& mappings = Mappings();
  const auto found = mappings.find(mapping->path);
  if (found != mappings.end() && found->second == mapping) mappings.erase(found);
  munmap(const_cast<unsigned char*>(mapping->base), mapping->size);
  delete mapping;
}

// FreeType closes the stream when the face goes (or when opening fails).
void CloseStream(FT_Stream stream) {
  Release(static_cast<Mapping*>(stream->descriptor.pointer));
  std::free(stream);
}

void ReleaseBlob(void* mapping) { Release(static_cast<Mapping*>(mapping)); }

hb_blob_t* BlobOf(Mapping* mapping) {
  // HarfBuzz calls ReleaseBlob itself when it cannot make the blob.
  return hb_blob_create(reinterpret_cast<const char*>(mapping->base), static_cast<unsigned>(mapping->size),
                        HB_MEMORY_MODE_READONLY, mapping, ReleaseBlob);
}

}  // namespace

namespace FontFileSharing {

size_t MappedFiles() {
  std::scoped_lock lock(MappingMutex());
  size_t count = 0;
  for (const auto& [path, mapping] : Mappings()) count += mapping->users > 0 ? 1 : 0;
  return count;
}

}  // namespace FontFileSharing

#define KESTREL_EXPORT __attribute__((visibility("default")))

extern "C" {

KESTREL_EXPORT FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
  Mapping* mapping = Acquire(path);
  FT_Open_Args args{};
  if (!mapping) {
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<char*>(path);
    return FT_Open_Face(library, &args, index, face);
  }
  auto* stream = static_cast<FT_StreamRec*>(std::calloc(1, sizeof(FT_StreamRec)));
  if (!stream) {
    Release(mapping);
    return FT_Err_Out_Of_Memory;
  }
  // A stream in memory: FreeType reads the mapping in place.
  stream->base = const_cast<unsigned char*>(mapping->base);
  stream->size = static_cast<unsigned long>(mapping->size);
  stream->descriptor.pointer = mapping;
  stream->pathname.pointer = const_cast<char*>(mapping->path.c_str());
  stream->close = CloseStream;
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  return FT_Open_Face(library, &args, index, face);
}

KESTREL_EXPORT hb_blob_t* hb_blob_create_from_file_or_fail(const char* path) {
  Mapping* mapping = Acquire(path);
  return mapping ? BlobOf(mapping) : nullptr;
}

KESTREL_EXPORT hb_blob_t* hb_blob_create_from_file(const char* path) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path);
  return blob ? blob : hb_blob_get_empty();
}

}  // extern "C"
