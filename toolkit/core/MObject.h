#pragma once
// The root interface of everything that can be the parent of a control:
// controls themselves and the dialogs that host them.  A child reports its
// notifications (OnBaseMessage) and its redraw requests (OnControlUpdate)
// to its parent through this interface.
// Thread-safety: UI thread only.
#include <cstdint>
#include <span>

#include "platform/Window.h"
#include "toolkit/core/Types.h"

class MControl;

// Draws a control's changed pixels straight into the window's image, for a
// control that would otherwise draw them into its cache only to have them
// copied out again.  `origin` is the control's top-left physical pixel in
// the image and `stride` the image's bytes a row; it writes only inside the
// control's rectangle.
class ControlPixelWriter {
 public:
  virtual ~ControlPixelWriter() = default;
  virtual void WritePixels(uint8_t* origin, int stride) = 0;
  // How many of the parts, from the first, the screen is sent as pixels.
  // The others are the places of SolidFills, which the server fills itself
  // (it copies pixels at a far higher cost); they are still parts, so that
  // a control drawn over them is seen.
  virtual size_t PixelParts(size_t parts) const { return parts; }
  // Rectangles of one colour each, in physical pixels from the control's
  // top-left; WritePixels writes the same colours there.
  virtual std::span<const platform::SolidFill> SolidFills() const { return {}; }
};

class MObject {
 public:
  virtual ~MObject() = default;
  // Exact, case-sensitive comparison of the whole class name.
  virtual bool IsClass(const wchar_t* name) const;
  virtual const wchar_t* GetClassNameW() const { return nullptr; }
  virtual const void* GetObjectClass() const { return nullptr; }
  virtual const wchar_t* BaseObjectClassName() const { return nullptr; }
  virtual long OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    (void)id;
    (void)code;
    (void)wParam;
    (void)lParam;
    return 0;
  }
  virtual long OnControlUpdate(CRect rect, int flag, MControl* control) {
    (void)rect;
    (void)flag;
    (void)control;
    return 0;
  }
  // A quicker way for small changes: `source`, whose cache already holds
  // the new pixels of `parts` (window coordinates), asks for them to be put
  // on screen as they are, without drawing anything again.  `child` is the
  // receiver's child on the way to `source`.  False when that cannot be
  // done (something is drawn over the parts, the content is scrolled, no
  // window): the caller then asks for a repaint (OnControlUpdate).
  // With a `writer`, the cache does not hold the new pixels: the writer
  // puts them into the window's image, and true says it has; the source
  // brings its cache up to date before it is next drawn from.
  virtual bool OnControlPixels(std::span<const CRect> parts, MControl* source, MControl* child,
                               ControlPixelWriter* writer = nullptr) {
    (void)parts;
    (void)source;
    (void)child;
    (void)writer;
    return false;
  }
};
