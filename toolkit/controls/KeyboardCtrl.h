#pragma once
// The keyboard picture: one rectangle per key over the keyboard's image,
// with five drawing modes, pointing, clicking, right-clicking and
// rubber-band selection of keys, and a bubble above the hovered key.
//
// The application fills it from its layout: ClearItem, SetRect,
// SetKeyboardImage, SetWidthAndHeight, then one AddKeyItem per key in
// layout order (indexes count from 0 in that order).  Key rectangles are in
// layout coordinates (pixels of the keyboard picture); the picture is drawn
// at its layout size, centred horizontally in the control, so the control
// may be any width.
//
// Notifications to the parent (OnBaseMessage with the control's id):
//   CN_CLICK (2)     left release inside: wParam = selected index or
//                    0xFFFFFFFF (-1) when the press was on no key,
//                    lParam = that key's code or 0
//   CN_RCLICK (5)    right release inside without a rubber band: the same
//   CN_KEYRCLICK (24) right release ending a rubber band: 0, 0
//
// Ownership: the control owns its KEY_INFO records (icons included) and
// the bubble window; GetKeyItems hands out pointers that stay valid until
// ClearItem or the control's destruction.
// Thread-safety: UI thread only, for every call and for the periodic tick
// (the toolkit delivers ticks on the UI thread; workers post their colour
// updates to it).  Because nothing else ever touches the key list, it needs
// no lock.
#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/core/Image.h"
#include "toolkit/core/MPanel.h"
#include "toolkit/core/Types.h"

class CKeyboardTips;

struct KEY_INFO {
  int index = 0;
  DWORD keyCode = 0;
  CString label;
  CString description;
  CString tip1;
  CString tip2;
  CRect rect;
  int checked = 0;
  COLORREF colour = 0x00E1FF;
  std::unique_ptr<Image> icon;
  int iconWidth = 0;
  int iconHeight = 0;
};

// The drawing modes of SetKeyboardCtrlMode.
constexpr int kKeyboardModeGrid = 100;      // plain key grid with labels and icons
constexpr int kKeyboardModeAssign = 101;    // picture; checked, hovered and selected keys each marked
constexpr int kKeyboardModePreview = 102;   // picture; outlines fade with the light-mode frames, or
                                            // show the keys' own colours when there are none
constexpr int kKeyboardModeCustom = 103;    // picture; own colours, a click toggles the colour
constexpr int kKeyboardModeMusic = 104;     // picture; own colours set by the music lighting

class KeyboardCtrl : public MPanel {
 public:
  static constexpr COLORREF kDefaultKeyColour = 0x00E1FF;
  static constexpr ARGB kGridFill = 0xFF007ACC;
  // A key with an assignment of its own.
  static constexpr ARGB kAssignOutline = 0xFFFF8000;
  // The selected key, which the function list acts on, and the key under
  // the pointer: white, so that neither reads as "has an assignment".
  static constexpr ARGB kSelectedOutline = 0xFFFFFFFF;
  static constexpr ARGB kHoverOutline = 0x80FFFFFF;
  static constexpr ARGB kBandColour = 0xFF4CFF29;
  static constexpr ARGB kLabelColour = 0xFFFFFFFF;
  static constexpr ARGB kLabelShadow = 0xFF505050;
  // The band follows the pointer in steps larger than this...
  static constexpr int kBandStep = 20;
  // ...and selects nothing while narrower or shorter than this.
  static constexpr int kBandMinimum = 6;

  KeyboardCtrl(MObject* parent, unsigned id, CRect rect, int visible);
  ~KeyboardCtrl() override;

  const wchar_t* GetClassNameW() const override { return L"KeyboardCtrl"; }

  void InitControl(PaintManager* manager) override;
  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlTimer() override;
  // Only the preview of a light effect moves with the ticks.
  bool WantsTicks() const override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlRButtonDown(unsigned flags, CPoint point) override;
  int OnControlRButtonUp(unsigned flags, CPoint point) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  // The keyboard on the picture: the arrows move the selection to the
  // nearest key that way; Enter or Space do what a click on it does
  // (CN_CLICK; in the custom mode the key's colour flips); the menu key or
  // Shift+F10 what a right click does (CN_RCLICK).  The mark sits on the
  // selected key.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  CRect GetFocusMarkRect() const override;

  // A screen reader reads the picture as a table of named keys (the key's
  // description, else its label) and chooses a key as a click does.  What
  // a key does and what colour it shows are words the application gives
  // (SetKeySpeech); without them a key says its tips.
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  int GetAccessibleItemCount() const override { return GetKeyCount(); }
  void DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const override;
  CRect GetAccessibleItemRect(int index) const override;
  bool DoAccessibleAction(int item, int action) override;
  int GetAccessibleFocusItem() const override { return m_selected; }
  using KeySpeech = std::function<std::wstring(const KEY_INFO& key, int mode)>;
  void SetKeySpeech(KeySpeech speech) { m_keySpeech = std::move(speech); }

  // Keys.  Icons are skin-relative file names; one that does not load
  // leaves the key without icon.  Returns the new key's index.
  int AddKeyItem(const wchar_t* label, const wchar_t* description, DWORD keyCode, CRect rect,
                 const CString& iconFile);
  void ClearItem();
  std::vector<KEY_INFO*> GetKeyItems() const;
  int GetKeyCount() const { return static_cast<int>(m_keys.size()); }

  // The picture (skin-relative; a failed load leaves none) and its size in
  // layout pixels.
  void SetKeyboardImage(const CString& file);
  void SetWidthAndHeight(int width, int height);
  void SetKeyboardCtrlMode(int mode);
  int GetKeyboardCtrlMode() const { return m_mode; }

  // Light-mode preview: one byte of outline alpha per key per frame.
  void SetLightModeData(const uint8_t* data, int length);
  // Speed 0..3 gives 5..2 ticks per frame, anything else 1.
  void SetLightSpeed(int speed);
  int GetTicksPerFrame() const { return m_ticksPerFrame; }
  int GetCurrentFrame() const { return m_frame; }
  int GetFrameCount() const { return m_frameCount; }

  // Colours (COLORREF).
  void SetLightModeColor(int useWhite, DWORD colour);
  void SetAllSelectColor(DWORD colour);
  void ResetAllItemsColor(DWORD colour);
  void SetMusicBrightness(int brightness);
  int GetMusicBrightness() const { return m_musicBrightness; }
  void SetCustomColor(DWORD colour) { m_customColour = colour; }
  // By key code: the first key with that code; no redraw.  0 when absent.
  void SetKeyColor(DWORD keyCode, DWORD colour);
  DWORD GetKeyColor(DWORD keyCode) const;
  // Shows the keys whose colour changed since they were last drawn.  In
  // the modes with the keys' own colours (custom, music) only those keys
  // are drawn again and only their places go to the screen: the live light
  // recolours the keys sixty times a second.  Otherwise UpdateControl(1).
  void ShowChangedKeys();
  // How many keys the last ShowChangedKeys drew again (-1: it repainted
  // the whole control).
  int GetKeysLastShown() const { return m_keysLastShown; }

  // Checks.
  void SetKeyCheck(DWORD keyCode, int checked);
  void ResetAllItemCheck(int value);
  void ResetAllItemCheck() { ResetAllItemCheck(0); }
  int GetCheckItemCount() const;

  // Texts.
  void SetKeyDesc(DWORD keyCode, const CString& text);
  void SetTipKey(DWORD keyCode, const CString& tip1, const CString& tip2);
  void ResetTipKey();

  void SetSelectItem(int index) { m_selected = index; }
  int GetSelectItem() const { return m_selected; }
  int GetHoverItem() const { return m_hover; }
  DWORD GetCurrentKeyValue() const { return m_currentKeyValue; }
  void EnableFrameSelect(int enable) { m_frameSelect = enable; }
  void EnableKBTips(bool enable) { m_tipsEnabled = enable; }

  // Shows (or hides) the bubble for a key; rect is the key's rectangle in
  // window client coordinates.
  void SetTips(KEY_INFO* key, CRect rect, bool show);
  // The bubble, once a hover has made it; null before.
  CKeyboardTips* GetTipsWindow() const { return m_tips.get(); }

  // A key's rectangle in window client coordinates.
  CRect KeyWindowRect(const KEY_INFO& key) const;
  CPoint GetLayoutOffset() const { return {m_xOffset, m_yOffset}; }

  // Sets the checks from the band between the start and the current corner.
  void CalFrameSelect();

 private:
  KEY_INFO* FindKey(DWORD keyCode) const;
  int KeyAt(CPoint point) const;
  // A click's work on the selected key (or on none): CN_CLICK and, in the
  // custom mode, the key's colour flipped.
  void ClickSelected();
  void Redraw();
  void ClearBand();
  void RecomputeOffsets();
  void DrawKeys(Canvas& cache);
  void DrawAssignMarks(Canvas& cache, const KEY_INFO& key, const CRect& r);
  void DrawKeyText(Canvas& cache, const KEY_INFO& key, const CRect& rect, const TextFont& font);
  void DrawBand(Canvas& dc);
  // The rounded outline of a key (divisor 12, pen 2) in a colour.
  void Outline(Canvas& dc, const CRect& r, ARGB colour);
  // The modes in which a key's outline shows the key's colour.
  bool OwnColours() const {
    return m_mode == kKeyboardModeCustom || m_mode == kKeyboardModeMusic ||
           (m_mode == kKeyboardModePreview && m_frameCount <= 0);
  }
  // Keeps the picture's pixels under the key's outline, so that the key
  // can be drawn again in another colour without drawing the picture.
  void SaveUnderOutline(Canvas& cache, const KEY_INFO& key, const CRect& r);
  // Draws the outline again in `colour` over the kept pixels, in one pass
  // (a live picture does this for most keys on every frame).
  // `bits` is the key's canvas's top-left physical pixel (the cache's, or
  // the control's place in the window's image), `stride` its row bytes.
  // `sides` false leaves out the side columns the server fills: the
  // window's image is not sent from there, every repaint draws the image
  // anew from the cache, which gets them all, and the image is drawn again
  // before it is read (PaintManager::GetPaintImage).
  void RedrawOutline(uint8_t* bits, int stride, const KEY_INFO& key, COLORREF colour, bool sides = true);
  // Draws into the cache the keys the screen shows in another colour than
  // the cache holds (they went straight to the window's image).
  void CatchUpCache();
  struct ChangedKeysWriter final : ControlPixelWriter {
    explicit ChangedKeysWriter(KeyboardCtrl& owner) : keyboard(owner) {}
    void WritePixels(uint8_t* origin, int stride) override;
    size_t PixelParts(size_t) const override { return keyboard.m_pixelParts; }
    std::span<const platform::SolidFill> SolidFills() const override { return keyboard.m_sideFills; }
    KeyboardCtrl& keyboard;
  };
  struct RingPixel {
    int16_t dx;
    int16_t dy;
    uint8_t coverage;
  };
  const std::vector<RingPixel>& OutlineFor(int width, int height);
  // Where the outline of a key of that size lies, as up to four strips
  // (top, bottom, left, right; logical pixels from the key's top-left; an
  // empty strip is not needed).  Where the side strips hold only the ring's
  // wholly covered pixels, in one column a side of the same pixels on every
  // row, `sides` are those columns (physical pixels from the key's top-left
  // physical pixel), which the server can fill in the key's colour.
  struct OutlineStrips {
    std::array<CRect, 4> strips{};
    bool solidSides = false;
    std::array<platform::Rect, 2> sides{};
  };
  const OutlineStrips& OutlineStripsFor(int width, int height);
  // The places of a key's outline on screen: the strips along its edges.
  void AddOutlineParts(const KEY_INFO& key, const CRect& onScreen);
  void JoinPart(const CRect& part, int& last);

  std::vector<std::unique_ptr<KEY_INFO>> m_keys;
  int m_hover = -1;
  int m_selected = -1;
  std::unique_ptr<Image> m_picture;
  int m_mode = kKeyboardModeGrid;
  int m_xOffset = 6;
  int m_yOffset = 6;
  int m_layoutWidth = 0;
  int m_layoutHeight = 0;
  double m_scale = 1.0;
  std::vector<uint8_t> m_lightData;
  int m_frame = 0;
  int m_frameCount = 0;
  int m_musicBrightness = 255;
  int m_tickCount = 0;
  int m_ticksPerFrame = 0;
  bool m_ticked = false;
  COLORREF m_customColour = 0x0000FF;
  DWORD m_currentKeyValue = 0;
  bool m_tipsEnabled = false;
  int m_frameSelect = 0;
  bool m_dragging = false;
  bool m_bandActive = false;
  CPoint m_bandStart;
  CPoint m_bandCorner;
  std::unique_ptr<CKeyboardTips> m_tips;
  // The outlines are kept in the physical pixels of the canvas they were
  // last drawn on; a canvas of another scale starts them afresh.
  void UseOutlineScale(double scale);
  double m_outlineScale = 1.0;
  std::map<std::pair<int, int>, std::vector<RingPixel>> m_outlines;
  std::map<std::pair<int, int>, OutlineStrips> m_outlineStrips;
  // What the screen shows for each key (by index) in the own-colour modes,
  // what the cache holds (behind the screen while keys went straight to
  // the window's image), and each key's outline in the cache: the runs of
  // pixels it covers wholly and the pixels it covers partly, with what
  // the picture under them keeps at their coverage.  Places are physical pixels of the cache as it was
  // when they were kept (m_underBits, m_underStride).  Empty while the
  // cache does not hold such a picture.
  struct SolidRun {
    uint16_t x;
    uint16_t y;
    uint32_t length;
  };
  struct EdgePixel {
    uint16_t x;
    uint16_t y;
    uint32_t under;
    uint32_t coverage;
  };
  struct KeyRing {
    uint32_t firstRun = 0;
    uint32_t endRun = 0;
    uint32_t firstEdge = 0;
    uint32_t endEdge = 0;
    // The runs of the side columns the server fills (none when it fills
    // no sides): the rows between the bands, one after another.
    uint32_t firstSideRun = 0;
    uint32_t endSideRun = 0;
  };
  std::vector<COLORREF> m_drawnColours;
  std::vector<COLORREF> m_cacheColours;
  std::vector<int> m_changedKeys;  // by index, kept to spare an allocation a frame
  // The sides the server fills this frame: their places (after the parts
  // sent as pixels, m_pixelParts of them, in m_changedParts) and colours.
  std::vector<CRect> m_filledParts;
  std::vector<platform::SolidFill> m_sideFills;
  size_t m_pixelParts = 0;
  std::vector<SolidRun> m_solidRuns;
  std::vector<EdgePixel> m_edgePixels;
  std::vector<KeyRing> m_rings;
  const uint8_t* m_underBits = nullptr;
  int m_underStride = 0;
  std::vector<CRect> m_changedParts;  // kept to spare an allocation a frame
  // The parts the next key's strips may join (indices into m_changedParts).
  int m_topPart = -1;
  int m_bottomPart = -1;
  int m_sidePart = -1;
  int m_keysLastShown = 0;
  KeySpeech m_keySpeech;
};
