#pragma once
// The optional drop shadow of a dialog: a pointer-transparent window with
// per-pixel alpha kept directly below its host, following the host's moves,
// size changes, showing, hiding and minimising.  It shows a nine-grid
// picture grown around the host by the corner sizes or, without a picture,
// a soft shadow `size` pixels around the host moved by the offset: full
// darkness up to size - sharpness from the host's edge, fading to nothing
// over the next sharpness + 1 pixels, clear under the host itself.
// Without a compositing manager per-pixel alpha cannot blend, so the shadow
// is never shown then.
// Ownership: one per PaintManager, which forwards its host's messages.
// Thread-safety: UI thread.
#include <memory>

#include "platform/Window.h"
#include "toolkit/core/Canvas.h"
#include "toolkit/core/Image.h"
#include "toolkit/core/Resources.h"
#include "toolkit/core/Types.h"

class PaintManager;

class MShadow : public platform::WindowHandler {
 public:
  MShadow();
  ~MShadow() override;
  MShadow(const MShadow&) = delete;
  MShadow& operator=(const MShadow&) = delete;

  // Kept for callers written against the window-class registration; there
  // is nothing to register here.
  static bool Initialize(HINSTANCE instance, bool again);

  void ShowShadow(int show) { m_show = show; }
  int IsShowShadow() const { return m_show; }
  void DisableShadow(int disable);
  int IsDisableShadow() const { return m_disabled; }
  // Each setter refuses (0) a value outside its limit and changes nothing;
  // an accepted change redraws a shown shadow at once.
  int SetSize(int size);              // -35 ... 35
  int SetSharpness(unsigned sharpness);  // 0 ... 35
  int SetDarkness(unsigned darkness);    // 0 ... 255
  int SetPosition(int x, int y);      // -35 ... 35 each
  int SetColor(COLORREF colour);
  // A picture from the skin folder drawn as a nine-grid with the corners.
  int SetImage(const wchar_t* file);
  int SetImage(unsigned resourceId);
  int SetShadowCorner(RECT corners);  // all >= 0
  int CopyShadow(const MShadow* other);
  // Attaches to the manager's window when ShowShadow(1) was set.
  int Create(PaintManager* manager);

  // The host's messages, before the host handles them.
  void OnHostMessage(unsigned msg, unsigned wParam, long lParam);

  int GetSize() const { return m_size; }
  unsigned GetSharpness() const { return m_sharpness; }
  unsigned GetDarkness() const { return m_darkness; }
  CPoint GetPosition() const { return m_offset; }
  bool IsWindowShown() const;
  // Screen rectangle the shadow window takes for the host's rectangle.
  CRect ShadowRect(const CRect& host) const;
  const Canvas& GetImage() const { return m_canvas; }
  platform::Window* GetWindow() const { return m_window.get(); }

  intptr_t OnWindowMessage(platform::Window& window, const platform::Message& message) override;

 private:
  void Update();
  void Place();
  void ShowWindow(bool show);
  bool Usable() const;
  void RenderComputed(const CRect& host);
  void RenderImage(const CRect& host);

  PaintManager* m_manager = nullptr;
  platform::Window* m_host = nullptr;
  std::unique_ptr<platform::Window> m_window;
  Canvas m_canvas;
  int m_show = 0;
  int m_disabled = 0;
  int m_size = 0;
  unsigned m_sharpness = 5;
  unsigned m_darkness = 150;
  CPoint m_offset{5, 5};
  COLORREF m_colour = 0;
  std::unique_ptr<Image> m_image;
  RECT m_corners;
};
