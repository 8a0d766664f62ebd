#pragma once
// A decoded picture: one frame for PNG, BMP and icons, every frame of an
// animated GIF (each frame already composed over the previous ones, with its
// delay).  Immutable once decoded, so it may be shared between threads.
//
// A PNG file may also be decoded when it is first drawn (FromPngFile): its
// size is known from the header at once, its pixels only when a frame is
// asked for, and pictures of the same unchanged file share one decoded copy
// while any of them lives.  A skin names many pictures that the pages shown
// first never draw; they cost nothing until they are.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Canvas.h"

class Image {
 public:
  struct Frame {
    Canvas pixels;
    int delayMs = 0;
  };

  explicit Image(std::vector<Frame> frames);
  ~Image();
  // A one-frame picture; null when the canvas is not valid.
  static std::unique_ptr<Image> FromCanvas(Canvas canvas);
  // The PNG file, decoded when a frame is first asked for; null when the
  // file is not a PNG whose header can be read (the caller then decodes it
  // at once, and a damaged file gives null there).  A file whose pixels
  // turn out damaged when they are decoded draws nothing.
  static std::unique_ptr<Image> FromPngFile(const std::string& path);

  int GetWidth() const;
  int GetHeight() const;
  size_t GetFrameCount() const;
  // The first frame for an index out of range.
  const Canvas& GetFrame(size_t index = 0) const;
  int GetFrameDelay(size_t index) const;
  // Whether the picture is decoded from its file when first drawn
  // (FromPngFile), and whether its pixels are decoded now.
  bool DecodesOnDemand() const { return m_shared != nullptr; }
  bool IsDecoded() const;

 private:
  struct Shared;
  explicit Image(std::shared_ptr<Shared> shared);

  std::vector<Frame> m_frames;
  std::shared_ptr<Shared> m_shared;
};
