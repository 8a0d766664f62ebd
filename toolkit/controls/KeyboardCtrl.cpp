#include "toolkit/controls/KeyboardCtrl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Window.h"
#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/CKeyboardTips.h"
#include "toolkit/controls/DirectionalMove.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

namespace {
constexpr float kOutlineDivisor = 12.f;
constexpr float kOutlinePen = 2.f;
constexpr int kIconStrip = 20;
constexpr int kBandDot = 2;

bool ButtonHeld(unsigned flags) { return (flags & (platform::MK_LBUTTON | platform::MK_RBUTTON)) != 0; }

// Keys of one size share one outline: the rounded rectangle (divisor 12,
// pen 2) is stroked once into a mask, kept as the pixels it covers.  Live
// lighting repaints all keys at the frame rate, and blending a few hundred
// known pixels per key costs far less than stroking every outline again.
constexpr int kMaskMargin = 2;

// x / 255, rounded, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

uint32_t Blend(uint32_t dst, uint32_t rgb, uint32_t a) {
  // Premultiplied "over" of an un-premultiplied colour at coverage a.
  if (a == 255) return 0xFF000000u | rgb;
  const uint32_t keep = 255 - a;
  const uint32_t r = Div255(((rgb >> 16) & 0xFF) * a) + Div255(((dst >> 16) & 0xFF) * keep);
  const uint32_t g = Div255(((rgb >> 8) & 0xFF) * a) + Div255(((dst >> 8) & 0xFF) * keep);
  const uint32_t b = Div255((rgb & 0xFF) * a) + Div255((dst & 0xFF) * keep);
  const uint32_t al = a + Div255((dst >> 24) * keep);
  return (std::min<uint32_t>(al, 255) << 24) | (std::min<uint32_t>(r, 255) << 16) | (std::min<uint32_t>(g, 255) << 8) |
         std::min<uint32_t>(b, 255);
}

// What the picture under a pixel keeps of itself when a colour covers it
// at coverage a: Blend's second half, the same for every colour.  A key's
// edge pixels keep it, so that a new colour costs one product a channel.
uint32_t UnderPart(uint32_t dst, uint32_t a) {
  const uint32_t keep = 255 - a;
  return (Div255((dst >> 24) * keep) << 24) | (Div255(((dst >> 16) & 0xFF) * keep) << 16) |
         (Div255(((dst >> 8) & 0xFF) * keep) << 8) | Div255((dst & 0xFF) * keep);
}

// Blend of an opaque colour at coverage a (below 255) over the pixel whose
// UnderPart is `under`: the same pixel as Blend(dst, rgb, a).
uint32_t BlendOverPart(uint32_t under, uint32_t rgb, uint32_t a) {
  const uint32_t r = Div255(((rgb >> 16) & 0xFF) * a) + ((under >> 16) & 0xFF);
  const uint32_t g = Div255(((rgb >> 8) & 0xFF) * a) + ((under >> 8) & 0xFF);
  const uint32_t b = Div255((rgb & 0xFF) * a) + (under & 0xFF);
  const uint32_t al = a + (under >> 24);
  return (std::min<uint32_t>(al, 255) << 24) | (std::min<uint32_t>(r, 255) << 16) | (std::min<uint32_t>(g, 255) << 8) |
         std::min<uint32_t>(b, 255);
}
}  // namespace

const std::vector<KeyboardCtrl::RingPixel>& KeyboardCtrl::OutlineFor(int width, int height) {
  const auto found = m_outlines.find({width, height});
  if (found != m_outlines.end()) return found->second;
  std::vector<RingPixel> ring;
  Canvas mask(width + 2 * kMaskMargin, height + 2 * kMaskMargin, m_outlineScale);
  if (mask.IsValid()) {
    MRender::DrawRoundRectange(mask, static_cast<float>(kMaskMargin), static_cast<float>(kMaskMargin),
                               static_cast<float>(width), static_cast<float>(height), kOutlineDivisor, 0xFFFFFFFF,
                               kOutlinePen, false, 0);
    // Offsets are physical pixels from the key's own top-left pixel.
    const int origin = static_cast<int>(std::lround(kMaskMargin * m_outlineScale));
    const uint8_t* bits = mask.Bits();
    for (int y = 0; y < mask.PixelHeight(); ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * mask.Stride());
      for (int x = 0; x < mask.PixelWidth(); ++x) {
        const uint8_t coverage = static_cast<uint8_t>(row[x] >> 24);
        if (coverage) {
          ring.push_back({static_cast<int16_t>(x - origin), static_cast<int16_t>(y - origin), coverage});
        }
      }
    }
  }
  return m_outlines.emplace(std::make_pair(width, height), std::move(ring)).first->second;
}

const KeyboardCtrl::OutlineStrips& KeyboardCtrl::OutlineStripsFor(int width, int height) {
  const auto found = m_outlineStrips.find({width, height});
  if (found != m_outlineStrips.end()) return found->second;
  // The screen is sent the strips the ring's pixels lie in, not the key's
  // whole outer box: the X server copies every pixel it is sent, and the
  // ring's inside, the margin around it and the corners' inner side change
  // nothing.  Bands along the top and bottom edges and columns along the
  // sides cover the ring; of the band depths, the one that covers it with
  // the fewest pixels is taken.  Worked out once a key size, in physical
  // pixels from the key's top-left, then rounded out to logical ones.
  const std::vector<RingPixel>& ring = OutlineFor(width, height);
  OutlineStrips shape;
  std::array<CRect, 4>& strips = shape.strips;
  if (!ring.empty()) {
    int minX = ring.front().dx, maxX = minX, minY = ring.front().dy, maxY = minY;
    for (const RingPixel& p : ring) {
      minX = std::min<int>(minX, p.dx);
      maxX = std::max<int>(maxX, p.dx);
      minY = std::min<int>(minY, p.dy);
      maxY = std::max<int>(maxY, p.dy);
    }
    const int ringWidth = maxX - minX + 1;
    const int ringHeight = maxY - minY + 1;
    // Copying narrow columns costs the server far more than filling them,
    // so a band deep enough that the rows between hold only a solid column
    // a side (the corners' blended pixels all in the bands) is taken first:
    // those columns are filled by the server.
    const auto solidColumns = [&](int band, std::array<platform::Rect, 2>& sides) {
      const int top = minY + band, bottom = maxY - band;
      if (top > bottom) return false;
      const int middle = (minX + maxX) / 2;
      std::vector<int> counts(2 * static_cast<size_t>(bottom - top + 1), 0);
      int from[2] = {maxX + 1, maxX + 1}, to[2] = {minX - 1, minX - 1};
      for (const RingPixel& p : ring) {
        if (p.dy < top || p.dy > bottom) continue;
        if (p.coverage != 255) return false;
        const int side = p.dx <= middle ? 0 : 1;
        from[side] = std::min<int>(from[side], p.dx);
        to[side] = std::max<int>(to[side], p.dx);
        ++counts[2 * static_cast<size_t>(p.dy - top) + side];
      }
      // Distinct pixels as many as the column is wide fill it on each row.
      for (size_t row = 0; row < counts.size(); row += 2) {
        if (counts[row] != to[0] - from[0] + 1 || counts[row + 1] != to[1] - from[1] + 1) return false;
      }
      if (to[0] < from[0] || to[1] < from[1]) return false;
      sides[0] = {from[0], top, to[0] + 1, bottom + 1};
      sides[1] = {from[1], top, to[1] + 1, bottom + 1};
      return true;
    };
    long best = -1;
    int bestBand = 0, bestSide = 0;
    for (int band = 1; 2 * band <= ringHeight + 1 && !shape.solidSides; ++band) {
      if (solidColumns(band, shape.sides)) {
        shape.solidSides = true;
        bestBand = band;
        break;
      }
      int side = 0;
      for (const RingPixel& p : ring) {
        if (p.dy < minY + band || p.dy > maxY - band) continue;
        side = std::max(side, std::min(p.dx - minX + 1, maxX - p.dx + 1));
      }
      side = std::min(side, ringWidth);
      const long area = 2L * band * ringWidth + 2L * side * std::max(0, ringHeight - 2 * band);
      if (best < 0 || area < best) {
        best = area;
        bestBand = band;
        bestSide = side;
      }
    }
    const double scale = m_outlineScale;
    const auto logical = [scale](int left, int top, int right, int bottom) {
      return CRect(static_cast<int>(std::floor(left / scale)), static_cast<int>(std::floor(top / scale)),
                   static_cast<int>(std::ceil(right / scale)), static_cast<int>(std::ceil(bottom / scale)));
    };
    const int right = maxX + 1, bottom = maxY + 1;
    strips[0] = logical(minX, minY, right, minY + bestBand);
    strips[1] = logical(minX, bottom - bestBand, right, bottom);
    if (shape.solidSides) {
      for (size_t i = 0; i < 2; ++i) {
        const platform::Rect& c = shape.sides[i];
        strips[2 + i] = logical(c.left, c.top, c.right, c.bottom);
      }
    } else if (ringHeight > 2 * bestBand && bestSide > 0) {
      strips[2] = logical(minX, minY + bestBand, minX + bestSide, bottom - bestBand);
      strips[3] = logical(right - bestSide, minY + bestBand, right, bottom - bestBand);
    }
  }
  return m_outlineStrips.emplace(std::make_pair(width, height), shape).first->second;
}

void KeyboardCtrl::AddOutlineParts(const KEY_INFO& key, const CRect& onScreen) {
  const OutlineStrips& shape = OutlineStripsFor(onScreen.Width(), onScreen.Height());
  int* joinTo[] = {&m_topPart, &m_bottomPart, &m_sidePart, &m_sidePart};
  for (size_t i = 0; i < shape.strips.size(); ++i) {
    if (shape.strips[i].IsRectEmpty()) continue;
    CRect part = shape.strips[i];
    part.OffsetRect(onScreen.left, onScreen.top);
    if (i >= 2 && shape.solidSides) {
      m_filledParts.push_back(part);
      continue;
    }
    JoinPart(part, *joinTo[i]);
  }
  if (!shape.solidSides) return;
  // From the control's top-left physical pixel, as the ring's pixels are.
  const int left = static_cast<int>(std::lround((key.rect.left + m_xOffset) * m_outlineScale));
  const int top = static_cast<int>(std::lround((key.rect.top + m_yOffset) * m_outlineScale));
  const uint32_t rgb = ArgbFromColorRef(key.colour) & 0x00FFFFFF;
  for (const platform::Rect& side : shape.sides) {
    m_sideFills.push_back({{left + side.left, top + side.top, left + side.right, top + side.bottom}, rgb});
  }
}

void KeyboardCtrl::JoinPart(const CRect& part, int& last) {
  // Keys of a row lie a few pixels apart and change together, so a strip
  // that spans the same rows as the one before it, just to its right, is
  // joined to it: a row goes to the screen as a few wide strips instead of
  // four a key.  The gap is part of the cache, which is current.
  constexpr int kJoinGap = 8;
  if (last >= 0) {
    CRect& before = m_changedParts[static_cast<size_t>(last)];
    if (before.top == part.top && before.bottom == part.bottom && part.left >= before.left &&
        part.left - before.right <= kJoinGap) {
      before.right = std::max(before.right, part.right);
      return;
    }
  }
  m_changedParts.push_back(part);
  last = static_cast<int>(m_changedParts.size()) - 1;
}

void KeyboardCtrl::UseOutlineScale(double scale) {
  if (scale == m_outlineScale) return;
  m_outlineScale = scale;
  m_outlines.clear();
  m_outlineStrips.clear();
}

void KeyboardCtrl::Outline(Canvas& dc, const CRect& r, ARGB colour) {
  const uint32_t alpha = colour >> 24;
  if (!alpha || r.IsRectEmpty() || !dc.IsValid()) return;
  UseOutlineScale(dc.Scale());
  // Un-premultiplied colour channels; Blend premultiplies by the coverage.
  const uint32_t rgb = colour & 0x00FFFFFF;
  uint8_t* bits = dc.Bits();
  const int stride = dc.Stride();
  const int width = dc.PixelWidth();
  const int height = dc.PixelHeight();
  const int left = static_cast<int>(std::lround(r.left * dc.Scale()));
  const int top = static_cast<int>(std::lround(r.top * dc.Scale()));
  for (const RingPixel& p : OutlineFor(r.Width(), r.Height())) {
    const int x = left + p.dx;
    const int y = top + p.dy;
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    const uint32_t a = (p.coverage * alpha + 127) / 255;
    if (!a) continue;
    uint8_t* at = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    pixel = Blend(pixel, rgb, a);
    std::memcpy(at, &pixel, 4);
  }
  dc.MarkDirty();
}

void KeyboardCtrl::SaveUnderOutline(Canvas& cache, const KEY_INFO& key, const CRect& r) {
  const uint8_t* bits = cache.Bits();
  const int stride = cache.Stride();
  UseOutlineScale(cache.Scale());
  const int width = cache.PixelWidth();
  const int height = cache.PixelHeight();
  const int left = static_cast<int>(std::lround(r.left * cache.Scale()));
  const int top = static_cast<int>(std::lround(r.top * cache.Scale()));
  m_underBits = bits;
  m_underStride = stride;
  KeyRing& kept = m_rings[static_cast<size_t>(key.index)];
  kept.firstRun = static_cast<uint32_t>(m_solidRuns.size());
  kept.firstEdge = static_cast<uint32_t>(m_edgePixels.size());
  // Where the outline covers a pixel wholly, the next colour simply
  // replaces it, so those pixels are kept as runs along the rows and need
  // no copy of the picture.  Only the pixels the outline covers partly
  // blend the colour with the picture under them.  The ring lists its
  // pixels row by row, left to right, so runs are neighbours in it.
  for (const RingPixel& p : OutlineFor(r.Width(), r.Height())) {
    const int x = left + p.dx;
    const int y = top + p.dy;
    // Pixels off the canvas are never drawn.
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    const auto px = static_cast<uint16_t>(x);
    const auto py = static_cast<uint16_t>(y);
    if (p.coverage == 255) {
      if (m_solidRuns.size() > kept.firstRun) {
        SolidRun& last = m_solidRuns.back();
        if (last.y == py && last.x + last.length == px) {
          ++last.length;
          continue;
        }
      }
      m_solidRuns.push_back({px, py, 1});
      continue;
    }
    uint32_t pixel;
    std::memcpy(&pixel, bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
    m_edgePixels.push_back({px, py, UnderPart(pixel, p.coverage), p.coverage});
  }
  kept.endRun = static_cast<uint32_t>(m_solidRuns.size());
  kept.endEdge = static_cast<uint32_t>(m_edgePixels.size());
  kept.firstSideRun = kept.endSideRun = kept.endRun;
  const OutlineStrips& shape = OutlineStripsFor(r.Width(), r.Height());
  if (shape.solidSides) {
    // Runs come row by row, so the side rows' runs lie together.
    const int sideTop = top + shape.sides[0].top;
    const int sideBottom = top + shape.sides[0].bottom;
    uint32_t i = kept.firstRun;
    while (i < kept.endRun && m_solidRuns[i].y < sideTop) ++i;
    kept.firstSideRun = i;
    while (i < kept.endRun && m_solidRuns[i].y < sideBottom) ++i;
    kept.endSideRun = i;
  }
}

void KeyboardCtrl::RedrawOutline(uint8_t* bits, int stride, const KEY_INFO& key, COLORREF colour, bool sides) {
  const uint32_t rgb = ArgbFromColorRef(colour) & 0x00FFFFFF;
  const uint32_t solid = 0xFF000000u | rgb;
  const KeyRing& kept = m_rings[static_cast<size_t>(key.index)];
  for (uint32_t i = kept.firstRun; i < kept.endRun; ++i) {
    if (!sides && i == kept.firstSideRun) i = kept.endSideRun;
    if (i >= kept.endRun) break;
    const SolidRun& run = m_solidRuns[i];
    auto* at = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(run.y) * stride + static_cast<size_t>(run.x) * 4);
    std::fill_n(at, run.length, solid);
  }
  // As Outline over the kept pixel, the colour being opaque: the coverage
  // is the blend's alpha.
  for (uint32_t i = kept.firstEdge; i < kept.endEdge; ++i) {
    const EdgePixel& p = m_edgePixels[i];
    const uint32_t pixel = BlendOverPart(p.under, rgb, p.coverage);
    std::memcpy(bits + static_cast<size_t>(p.y) * stride + static_cast<size_t>(p.x) * 4, &pixel, 4);
  }
}

void KeyboardCtrl::CatchUpCache() {
  Canvas* cache = GetMemDC();
  if (!GetUpdate() || !cache || cache->Bits() != m_underBits || cache->Stride() != m_underStride ||
      m_cacheColours.size() != m_keys.size() || m_drawnColours.size() != m_keys.size()) {
    return;
  }
  bool drew = false;
  for (size_t i = 0; i < m_keys.size(); ++i) {
    if (m_cacheColours[i] == m_drawnColours[i]) continue;
    RedrawOutline(cache->Bits(), cache->Stride(), *m_keys[i], m_drawnColours[i]);
    m_cacheColours[i] = m_drawnColours[i];
    drew = true;
  }
  if (drew) cache->MarkDirty();
}

void KeyboardCtrl::ChangedKeysWriter::WritePixels(uint8_t* origin, int stride) {
  for (const int index : keyboard.m_changedKeys) {
    const auto at = static_cast<size_t>(index);
    keyboard.RedrawOutline(origin, stride, *keyboard.m_keys[at], keyboard.m_drawnColours[at], false);
  }
}

KeyboardCtrl::KeyboardCtrl(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {
  m_tabStop = 1;
}

KeyboardCtrl::~KeyboardCtrl() = default;

void KeyboardCtrl::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  AddMTimer();
  SetControlRect(m_rect);
}

void KeyboardCtrl::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  if (!m_rect.IsRectEmpty() && m_layoutHeight > 0) RecomputeOffsets();
  if (m_visible) UpdateControl(1);
}

void KeyboardCtrl::RecomputeOffsets() {
  m_scale = 1.0;
  m_yOffset = 0;
  m_xOffset = (m_rect.Width() - m_layoutWidth) / 2;
}

long KeyboardCtrl::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

// ---- keys ----

int KeyboardCtrl::AddKeyItem(const wchar_t* label, const wchar_t* description, DWORD keyCode, CRect rect,
                             const CString& iconFile) {
  auto key = std::make_unique<KEY_INFO>();
  key->index = static_cast<int>(m_keys.size());
  key->keyCode = keyCode;
  key->label = label ? label : L"";
  key->description = description ? description : L"";
  key->rect = rect;
  if (!iconFile.empty()) {
    key->icon = MRender::LoadImageFromFile(SkinFolder::SkinFile(iconFile));
    if (key->icon) {
      key->iconWidth = key->icon->GetWidth();
      key->iconHeight = key->icon->GetHeight();
    }
  }
  m_keys.push_back(std::move(key));
  return static_cast<int>(m_keys.size()) - 1;
}

void KeyboardCtrl::ClearItem() {
  m_keys.clear();
  m_hover = -1;
  m_selected = -1;
  // The bubble may still show a key that is gone.
  if (m_tips) m_tips->ShowWindow(platform::SW_HIDE);
  // Frames are per key: they mean nothing for another set of keys.
  m_lightData.clear();
  m_frameCount = 0;
  m_frame = 0;
}

std::vector<KEY_INFO*> KeyboardCtrl::GetKeyItems() const {
  std::vector<KEY_INFO*> items;
  items.reserve(m_keys.size());
  for (const auto& key : m_keys) items.push_back(key.get());
  return items;
}

KEY_INFO* KeyboardCtrl::FindKey(DWORD keyCode) const {
  for (const auto& key : m_keys) {
    if (key->keyCode == keyCode) return key.get();
  }
  return nullptr;
}

CRect KeyboardCtrl::KeyWindowRect(const KEY_INFO& key) const {
  CRect r = key.rect;
  r.OffsetRect(m_rect.left + m_xOffset, m_rect.top + m_yOffset);
  return r;
}

int KeyboardCtrl::KeyAt(CPoint point) const {
  for (const auto& key : m_keys) {
    if (KeyWindowRect(*key).PtInRect(point)) return key->index;
  }
  return -1;
}

void KeyboardCtrl::Redraw() {
  if (m_visible) UpdateControl(1);
}

// ---- picture, mode, light data ----

void KeyboardCtrl::SetKeyboardImage(const CString& file) {
  m_picture = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  Redraw();
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height) {
  m_layoutWidth = width;
  m_layoutHeight = height;
  if (!m_rect.IsRectEmpty()) RecomputeOffsets();
  Redraw();
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode) {
  m_mode = mode;
  Redraw();
}

void KeyboardCtrl::SetLightModeData(const uint8_t* data, int length) {
  m_frame = 0;
  m_tickCount = 0;
  if (!data || length <= 0 || m_keys.empty()) {
    m_lightData.clear();
    m_frameCount = 0;
  } else {
    m_lightData.assign(data, data + length);
    m_frameCount = length / static_cast<int>(m_keys.size());
  }
  Redraw();
}

void KeyboardCtrl::SetLightSpeed(int speed) {
  switch (speed) {
    case 0: m_ticksPerFrame = 5; break;
    case 1: m_ticksPerFrame = 4; break;
    case 2: m_ticksPerFrame = 3; break;
    case 3: m_ticksPerFrame = 2; break;
    default: m_ticksPerFrame = 1; break;
  }
}

bool KeyboardCtrl::WantsTicks() const {
  return (m_mode == kKeyboardModePreview && m_frameCount > 0) || ChildrenWantTicks();
}

int KeyboardCtrl::OnControlTimer() {
  m_ticked = true;
  if (!m_visible) return 0;
  if (m_mode != kKeyboardModePreview) return 1;
  if (m_frameCount <= 0) return 0;
  ++m_tickCount;
  if (m_ticksPerFrame == 0 || m_tickCount >= m_ticksPerFrame) {
    m_frame = m_frame + 1 >= m_frameCount ? 0 : m_frame + 1;
    m_tickCount = 0;
    UpdateControl(1);
  }
  return 1;
}

// ---- colours, checks, texts ----

void KeyboardCtrl::SetLightModeColor(int useWhite, DWORD colour) {
  for (auto& key : m_keys) key->colour = useWhite ? 0xFFFFFF : colour;
  Redraw();
}

void KeyboardCtrl::SetAllSelectColor(DWORD colour) {
  for (auto& key : m_keys) {
    if (key->checked || key->index == m_selected) key->colour = colour;
  }
  Redraw();
}

void KeyboardCtrl::ResetAllItemsColor(DWORD colour) {
  for (auto& key : m_keys) key->colour = colour;
  Redraw();
}

void KeyboardCtrl::SetMusicBrightness(int brightness) {
  if (brightness == m_musicBrightness) return;
  for (auto& key : m_keys) key->colour = 0xFFFF00;
  m_musicBrightness = brightness;
  Redraw();
}

void KeyboardCtrl::SetKeyColor(DWORD keyCode, DWORD colour) {
  if (KEY_INFO* key = FindKey(keyCode)) key->colour = colour;
}

void KeyboardCtrl::ShowChangedKeys() {
  if (!m_visible) return;
  Canvas* cache = GetMemDC();
  if (!OwnColours() || !GetUpdate() || !cache || m_drawnColours.size() != m_keys.size() ||
      cache->Bits() != m_underBits || cache->Stride() != m_underStride) {
    m_keysLastShown = -1;
    UpdateControl(1);
    return;
  }
  m_changedParts.clear();
  m_changedKeys.clear();
  m_filledParts.clear();
  m_sideFills.clear();
  m_topPart = m_bottomPart = m_sidePart = -1;
  CRect bounds;
  for (const auto& key : m_keys) {
    COLORREF& drawn = m_drawnColours[static_cast<size_t>(key->index)];
    if (drawn == key->colour) continue;
    drawn = key->colour;
    m_changedKeys.push_back(key->index);
    CRect onScreen = key->rect;
    onScreen.OffsetRect(m_rect.left + m_xOffset, m_rect.top + m_yOffset);
    AddOutlineParts(*key, onScreen);
    bounds.UnionRect(bounds, CRect(onScreen.left - kMaskMargin, onScreen.top - kMaskMargin,
                                   onScreen.right + kMaskMargin, onScreen.bottom + kMaskMargin));
  }
  m_keysLastShown = static_cast<int>(m_changedKeys.size());
  if (m_changedKeys.empty()) return;
  m_pixelParts = m_changedParts.size();
  m_changedParts.insert(m_changedParts.end(), m_filledParts.begin(), m_filledParts.end());
  // The outlines go straight into the window's image, which the screen is
  // sent from: drawing them into the cache first and copying them out
  // again would touch every pixel twice a frame.  The cache catches up
  // when it is next drawn from.
  ChangedKeysWriter writer(*this);
  if (m_parent && m_parent->OnControlPixels(m_changedParts, this, this, &writer)) return;
  // Only the changed part has to be painted again; the paint brings the
  // cache up to date first.
  UpdateControl(bounds, 0, 0);
}

DWORD KeyboardCtrl::GetKeyColor(DWORD keyCode) const {
  const KEY_INFO* key = FindKey(keyCode);
  return key ? key->colour : 0;
}

void KeyboardCtrl::SetKeyCheck(DWORD keyCode, int checked) {
  if (KEY_INFO* key = FindKey(keyCode)) key->checked = checked;
}

void KeyboardCtrl::ResetAllItemCheck(int value) {
  for (auto& key : m_keys) key->checked = value;
  m_selected = -1;
  Redraw();
}

int KeyboardCtrl::GetCheckItemCount() const {
  return static_cast<int>(std::count_if(m_keys.begin(), m_keys.end(), [](const auto& k) { return k->checked != 0; }));
}

void KeyboardCtrl::SetKeyDesc(DWORD keyCode, const CString& text) {
  if (KEY_INFO* key = FindKey(keyCode)) {
    key->label = text;
    key->description = text;
  }
}

void KeyboardCtrl::SetTipKey(DWORD keyCode, const CString& tip1, const CString& tip2) {
  if (KEY_INFO* key = FindKey(keyCode)) {
    key->tip1 = tip1;
    key->tip2 = tip2;
  }
}

void KeyboardCtrl::ResetTipKey() {
  for (auto& key : m_keys) {
    key->tip1.clear();
    key->tip2.clear();
  }
}

// ---- bubble ----

void KeyboardCtrl::SetTips(KEY_INFO* key, CRect rect, bool show) {
  if (!m_tipsEnabled) return;
  if (!show || !key) {
    if (m_tips) m_tips->ShowWindow(platform::SW_HIDE);
    return;
  }
  platform::Window* host = m_manager ? m_manager->GetPaintWnd() : nullptr;
  if (!host || !host->Exists()) return;
  if (!m_tips) {
    auto tips = std::make_unique<CKeyboardTips>();
    if (!tips->CreateTips(host->GetHandle(), L"img_tip_bk.png")) return;
    m_tips = std::move(tips);
  }
  const platform::Point top = host->ClientToScreen({rect.left + rect.Width() / 2, rect.top});
  if (!key->tip1.empty() || !key->tip2.empty()) {
    m_tips->SetAirBladderMsg(key->description, key->tip1, key->tip2, CPoint(top.x, top.y));
  } else {
    m_tips->SetAirBladderMsg(key->description, m_title, key->description, CPoint(top.x, top.y));
  }
  if (!m_tips->IsWindowVisible()) m_tips->ShowWindow(platform::SW_SHOWNOACTIVATE);
}

// ---- mouse ----

void KeyboardCtrl::ClearBand() {
  m_dragging = false;
  m_bandActive = false;
  m_bandStart = m_bandCorner = CPoint();
}

void KeyboardCtrl::CalFrameSelect() {
  const CRect band(std::min(m_bandStart.x, m_bandCorner.x), std::min(m_bandStart.y, m_bandCorner.y),
                   std::max(m_bandStart.x, m_bandCorner.x), std::max(m_bandStart.y, m_bandCorner.y));
  const bool empty = band.Width() < kBandMinimum || band.Height() < kBandMinimum;
  for (auto& key : m_keys) {
    CRect overlap;
    key->checked = !empty && overlap.IntersectRect(KeyWindowRect(*key), band) ? 1 : 0;
  }
}

int KeyboardCtrl::OnControlMouseMove(unsigned flags, CPoint point) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(point);
  if (m_frameSelect && ButtonHeld(flags) && m_bandActive) {
    if (inside && (std::abs(point.x - m_bandCorner.x) > kBandStep || std::abs(point.y - m_bandCorner.y) > kBandStep)) {
      m_bandCorner = point;
      m_dragging = true;
      CalFrameSelect();
      Redraw();
    }
    return 1;
  }
  const int before = m_hover;
  if (inside) {
    if (m_hover >= 0 && m_hover < static_cast<int>(m_keys.size()) &&
        KeyWindowRect(*m_keys[m_hover]).PtInRect(point)) {
      KEY_INFO* key = m_keys[m_hover].get();
      SetTips(key, KeyWindowRect(*key), true);
      return 1;
    }
    m_hover = -1;
    SetTips(nullptr, CRect(), false);
    m_hover = KeyAt(point);
  } else {
    m_hover = -1;
    SetTips(nullptr, CRect(), false);
  }
  if (m_hover != before) {
    Redraw();
    return 1;
  }
  return 0;
}

int KeyboardCtrl::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  if (m_dragging) {
    m_dragging = false;
    Redraw();
  }
  const int before = m_selected;
  if (m_rect.PtInRect(point)) {
    m_bandStart = m_bandCorner = point;
    m_bandActive = true;
    // The press decides by where it happens, even when no move came first.
    m_hover = KeyAt(point);
    m_selected = m_hover;
  } else {
    ClearBand();
  }
  if (m_selected != before) Redraw();
  return 1;
}

int KeyboardCtrl::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  if (m_dragging) Redraw();
  ClearBand();
  if (!m_rect.PtInRect(point)) return 1;
  ClickSelected();
  return 1;
}

void KeyboardCtrl::ClickSelected() {
  m_currentKeyValue = 0;
  long code = 0;
  const bool onKey = m_selected >= 0 && m_selected < static_cast<int>(m_keys.size());
  if (onKey) {
    KEY_INFO& key = *m_keys[m_selected];
    if (m_mode == kKeyboardModeCustom) {
      key.colour = key.colour ? 0 : m_customColour;
      Redraw();
    }
    m_currentKeyValue = key.keyCode;
    code = static_cast<long>(key.keyCode);
  }
  SendMessageW(CN_CLICK, static_cast<unsigned>(onKey ? m_selected : -1), code);
}

int KeyboardCtrl::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || m_keys.empty()) return 0;
  const int key = static_cast<int>(vk);
  const bool onKey = m_selected >= 0 && m_selected < static_cast<int>(m_keys.size());
  if ((key == VirtualKey::Application && modifiers == 0) || (key == VirtualKey::F1 + 9 && modifiers == kKeyModifierShift)) {
    if (onKey) SendMessageW(CN_RCLICK, static_cast<unsigned>(m_selected), static_cast<long>(m_keys[m_selected]->keyCode));
    return 1;
  }
  if (modifiers != 0) return 0;
  if (key == VirtualKey::Return || key == VirtualKey::Space) {
    ClickSelected();
    return 1;
  }
  std::vector<CRect> rects;
  rects.reserve(m_keys.size());
  for (const auto& k : m_keys) rects.push_back(k->rect);
  const int next = MoveInDirection(rects, m_selected, vk);
  if (next < 0) return 0;
  if (next != m_selected) {
    m_selected = next;
    m_hover = next;
    Redraw();
  }
  return 1;
}

CRect KeyboardCtrl::GetFocusMarkRect() const {
  if (m_selected < 0 || m_selected >= static_cast<int>(m_keys.size())) return m_rect;
  return KeyWindowRect(*m_keys[static_cast<size_t>(m_selected)]);
}

int KeyboardCtrl::OnControlRButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !m_frameSelect) return 0;
  if (m_rect.PtInRect(point)) {
    m_bandStart = m_bandCorner = point;
    m_bandActive = true;
  } else {
    ClearBand();
  }
  return 1;
}

int KeyboardCtrl::OnControlRButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  if (m_dragging) {
    ClearBand();
    Redraw();
    SendMessageW(CN_KEYRCLICK, 0, 0);
    return 1;
  }
  ClearBand();
  if (!m_rect.PtInRect(point)) return 1;
  const int before = m_selected;
  m_hover = KeyAt(point);
  m_selected = m_hover;
  long code = 0;
  if (m_selected >= 0) code = static_cast<long>(m_keys[m_selected]->keyCode);
  m_currentKeyValue = static_cast<DWORD>(code);
  SendMessageW(CN_RCLICK, static_cast<unsigned>(m_selected), code);
  if (m_selected != before) Redraw();
  return 1;
}

// ---- drawing ----

void KeyboardCtrl::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  // The keys compose over whatever lies under the control.
  CatchUpCache();
  DrawCached(dc, [this](Canvas& cache) { DrawKeys(cache); });
  DrawBand(dc);
}

void KeyboardCtrl::DrawKeys(Canvas& cache) {
  // Whatever this draws, the cache no longer holds the keys drawn before.
  m_drawnColours.clear();
  m_cacheColours.clear();
  m_solidRuns.clear();
  m_edgePixels.clear();
  m_underBits = nullptr;
  const auto layoutRect = [&](const KEY_INFO& key) {
    CRect r = key.rect;
    r.OffsetRect(m_xOffset, m_yOffset);
    return r;
  };
  if (m_mode == kKeyboardModeGrid) {
    const TextFont font{GetFontFamily(), static_cast<int>(10 * m_scale), m_fontStyle};
    for (const auto& key : m_keys) {
      const CRect r = layoutRect(*key);
      cache.FillRect(CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kGridFill);
      DrawKeyText(cache, *key, r, font);
    }
    return;
  }
  if (m_mode < kKeyboardModeAssign || m_mode > kKeyboardModeMusic || !m_picture) return;
  const Canvas& picture = m_picture->GetFrame(0);
  const int pw = m_layoutWidth > 0 ? m_layoutWidth : picture.Width();
  const int ph = m_layoutHeight > 0 ? m_layoutHeight : picture.Height();
  cache.DrawCanvas(picture, m_xOffset, m_yOffset, pw, ph, 0, 0, picture.Width(), picture.Height());
  const size_t keyCount = m_keys.size();
  if (OwnColours()) {
    m_drawnColours.resize(keyCount);
    m_rings.assign(keyCount, KeyRing{});
  }
  for (const auto& key : m_keys) {
    const CRect r = layoutRect(*key);
    switch (m_mode) {
      case kKeyboardModeAssign:
        DrawAssignMarks(cache, *key, r);
        break;
      case kKeyboardModePreview: {
        if (m_frameCount <= 0) {
          // Without frames of its own the preview shows the colours the
          // application gives each key, as the own-colour modes do.
          SaveUnderOutline(cache, *key, r);
          Outline(cache, r, ArgbFromColorRef(key->colour));
          m_drawnColours[static_cast<size_t>(key->index)] = key->colour;
          break;
        }
        uint8_t alpha = 255;
        const size_t at = keyCount * static_cast<size_t>(m_frame) + static_cast<size_t>(key->index);
        if (m_frameCount > 0 && at < m_lightData.size()) alpha = m_lightData[at];
        Outline(cache, r, (static_cast<ARGB>(alpha) << 24) | 0x0000FFFF);
        break;
      }
      default:
        SaveUnderOutline(cache, *key, r);
        Outline(cache, r, ArgbFromColorRef(key->colour));
        m_drawnColours[static_cast<size_t>(key->index)] = key->colour;
        break;
    }
  }
  m_cacheColours = m_drawnColours;
}

// The selected key has a white ring, with the orange one of an assignment
// inside it when it has one; another key's assignment shows as the orange
// ring alone, and the key under the pointer as a faint white one.
void KeyboardCtrl::DrawAssignMarks(Canvas& cache, const KEY_INFO& key, const CRect& r) {
  constexpr int kInnerRing = 3;
  if (key.index == m_selected) {
    Outline(cache, r, kSelectedOutline);
    if (key.checked) {
      CRect inner = r;
      inner.DeflateRect(kInnerRing, kInnerRing);
      Outline(cache, inner, kAssignOutline);
    }
    return;
  }
  if (key.checked) Outline(cache, r, kAssignOutline);
  else if (key.index == m_hover) Outline(cache, r, kHoverOutline);
}

void KeyboardCtrl::DrawKeyText(Canvas& cache, const KEY_INFO& key, const CRect& rect, const TextFont& font) {
  TextFormat format;
  format.horizontal = TextAlign::Center;
  format.vertical = TextAlign::Center;
  const bool hasIcon = key.icon != nullptr;
  CRect labelRect = rect;
  if (hasIcon && !key.label.empty()) labelRect.bottom -= kIconStrip;
  if (!key.label.empty()) {
    CRect shadow = labelRect;
    shadow.OffsetRect(1, 1);
    cache.DrawText(key.label, shadow, font, format, kLabelShadow);
    cache.DrawText(key.label, labelRect, font, format, kLabelColour);
  }
  if (!hasIcon) return;
  const int iw = key.iconWidth;
  const int ih = key.iconHeight;
  const int x = rect.left + (rect.Width() - iw) / 2;
  const int y = key.label.empty() ? rect.top + (rect.Height() - ih) / 2 : rect.bottom - kIconStrip;
  cache.DrawCanvas(key.icon->GetFrame(0), x, y, iw, ih, 0, 0, iw, ih);
}

void KeyboardCtrl::DrawBand(Canvas& dc) {
  // The band shows where selecting by dragging is offered: key assignment
  // and per-key colours.
  if (!m_dragging || (m_mode != kKeyboardModeAssign && m_mode != kKeyboardModeCustom)) return;
  const CRect band(std::min(m_bandStart.x, m_bandCorner.x), std::min(m_bandStart.y, m_bandCorner.y),
                   std::max(m_bandStart.x, m_bandCorner.x), std::max(m_bandStart.y, m_bandCorner.y));
  dc.PushClip(m_rect);
  for (int x = band.left; x < band.right; x += 2 * kBandDot) {
    dc.FillRect(CRect(x, band.top, x + kBandDot, band.top + kBandDot), kBandColour);
    dc.FillRect(CRect(x, band.bottom - kBandDot, x + kBandDot, band.bottom), kBandColour);
  }
  for (int y = band.top; y < band.bottom; y += 2 * kBandDot) {
    dc.FillRect(CRect(band.left, y, band.left + kBandDot, y + kBandDot), kBandColour);
    dc.FillRect(CRect(band.right - kBandDot, y, band.right, y + kBandDot), kBandColour);
  }
  dc.PopClip();
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"KeyboardCtrl",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = false,
                                                .make = ControlFactory::MakeVisibleOnly<KeyboardCtrl>});
}  // namespace

void KeyboardCtrl::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::Table;
  out.choosesChildren = true;
}

void KeyboardCtrl::DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const {
  namespace state = platform::accessible_state;
  const KEY_INFO& key = *m_keys[static_cast<size_t>(index)];
  out.role = platform::AccessibleRole::TableCell;
  out.name = key.description.empty() ? key.label : key.description;
  if (m_keySpeech) {
    out.description = m_keySpeech(key, m_mode);
  } else if (!key.tip1.empty()) {
    out.description = key.tip2.empty() ? key.tip1 : key.tip1 + L": " + key.tip2;
  }
  out.states = state::kSelectable | state::kVisible;
  if (m_enabled) out.states |= state::kEnabled;
  if (m_visible && IsParentVisible()) out.states |= state::kShowing;
  if (index == m_selected) out.states |= state::kSelected;
  if (key.checked) out.states |= state::kChecked;
  out.actions = {"click"};
}

CRect KeyboardCtrl::GetAccessibleItemRect(int index) const { return KeyWindowRect(*m_keys[static_cast<size_t>(index)]); }

bool KeyboardCtrl::DoAccessibleAction(int item, int action) {
  if (item < 0 || item >= GetKeyCount() || action != 0 || !m_enabled) return false;
  // What a click on the key does: it becomes the selection and the parent
  // hears of it.
  m_selected = item;
  m_hover = item;
  Redraw();
  ControlAccessibility::SelectionChanged(this);
  ClickSelected();
  return true;
}
