#include "toolkit/core/MAirBladder.h"

#include <algorithm>
#include <cmath>

#include "platform/UiLoop.h"
#include "platform/UiScale.h"
#include "toolkit/core/FontRegistry.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"

using namespace platform;

namespace {
constexpr int kPad = 10;
constexpr int kMaxTextWidth = 260;
constexpr int kArrowLength = 10;
constexpr int kArrowInset = 16;
constexpr ARGB kLightText = 0xFFF0F4F8;
constexpr ARGB kDarkText = 0xFF202020;
// The body as the skin's tip bubble draws it: nearly opaque dark blue with
// an edge in the skin's accent.
constexpr ARGB kBodyColour = 0xF50E1621;
constexpr ARGB kEdgeAlpha = 0xD9000000;
constexpr float kCornerRadius = 5;
}  // namespace

MAirBladder::MAirBladder(Window* owner, PaintManager* manager) : m_owner(owner), m_manager(manager), m_window(this) {}

MAirBladder::~MAirBladder() {
  m_window.SetHandler(nullptr);
  m_window.Destroy();
}

bool MAirBladder::Create() {
  if (m_window.Exists()) return true;
  WindowCreateParams params;
  params.owner = m_owner;
  params.title = L"AirBladder Window";
  params.kind = WindowKind::Tooltip;
  params.style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x80;
  // The balloon's rounded body and its arrow stand on transparent pixels,
  // which only a window with an alpha channel shows as such.
  params.exStyle = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  params.rect = {0, 0, 100, 60};
  params.popUp = true;
  if (!m_window.Create(params)) return false;
  if (m_manager) {
    m_background = m_manager->AddImgResInfo(L"img_tip_bk.png", 1);
    m_arrowLeft = m_manager->AddImgResInfo(L"img_tip_arrow_left.png", 1);
    m_arrowRight = m_manager->AddImgResInfo(L"img_tip_arrow_right.png", 1);
    m_arrowTop = m_manager->AddImgResInfo(L"img_tip_arrow_top.png", 1);
  }
  return true;
}

void MAirBladder::SetMessage(const CString& text, CPoint screenPoint, int type, int mode) {
  (void)mode;
  m_text = text;
  FontRegistry::EnsureEmbeddedFont();
  const std::wstring family = m_manager ? m_manager->FindTempFont(Manager::GetFontName().c_str())
                                        : std::wstring(FontRegistry::kEmbeddedFontFamily);
  TextFormat format;
  format.singleLine = false;
  format.wrap = true;
  const TextMetrics m = Canvas::MeasureText(text, TextFont{family, 12, kFontStyleRegular}, format, kMaxTextWidth);
  const int w = std::max(3 * kArrowInset, static_cast<int>(std::ceil(m.logicalWidth)) + 2 * kPad);
  const int bodyH = static_cast<int>(std::ceil(std::max(m.logicalHeight, m.lineHeight))) + 2 * kPad;
  const int h = bodyH + kArrowLength;
  const int arrowX = type == 0 ? kArrowInset : type == 1 ? w / 2 : w - kArrowInset;
  // Below the point with the arrow on top; beside it when there is no room
  // below (the side arrows point back at it).
  // The skin's tip picture is dark, the plain fallback light: the text
  // takes the other end so that it can be read on either.
  const ARGB textColour = m_background ? kLightText : kDarkText;
  const Rect area = GetWorkArea();
  Rect rect{screenPoint.x - arrowX, screenPoint.y, screenPoint.x - arrowX + w, screenPoint.y + h};
  bool top = true;
  if (area.Height() > 0 && rect.bottom > area.bottom) {
    top = false;
    const bool right = screenPoint.x + w + kArrowLength <= area.right;
    const int left = right ? screenPoint.x : screenPoint.x - w - kArrowLength;
    rect = {left, screenPoint.y - bodyH / 2, left + w + kArrowLength, screenPoint.y - bodyH / 2 + bodyH};
    m_image = Canvas(rect.Width(), rect.Height(), GetUiScale());
    if (!m_image.IsValid()) return;
    const CRect body = right ? CRect(kArrowLength, 0, rect.Width(), bodyH) : CRect(0, 0, w, bodyH);
    DrawBody(body);
    const ImgResInfo* arrow = right ? m_arrowLeft : m_arrowRight;
    if (arrow) {
      const int ax = right ? 0 : w;
      m_image.DrawCanvas(arrow->image->GetFrame(0), ax, bodyH / 2 - arrow->height / 2, arrow->image->GetWidth(),
                         arrow->height, 0, 0, arrow->image->GetWidth(), arrow->height);
    }
    m_image.DrawText(text, CRect(body.left + kPad, kPad, body.right - kPad, bodyH - kPad),
                     TextFont{family, 12, kFontStyleRegular}, format, textColour);
  } else {
    m_image = Canvas(w, h, GetUiScale());
    if (!m_image.IsValid()) return;
    Render(arrowX, top);
    m_image.DrawText(text, CRect(kPad, kArrowLength + kPad, w - kPad, h - kPad), TextFont{family, 12, 0}, format,
                     textColour);
  }
  if (!Create()) return;
  m_window.Move(rect);
  m_window.Invalidate(nullptr);
}

void MAirBladder::DrawBody(const CRect& body) {
  if (!m_background) {
    m_image.FillRect(body, 0xF0FFFFFF);
    return;
  }
  // The skin's tip picture is the key tip's bubble, whose own pointer at
  // its bottom would show as a second arrow: the balloon draws a body of
  // the same colours and takes only its arrows from the skin.
  const Path outline = MRender::RoundRectPath(static_cast<float>(body.left) + 0.5f, static_cast<float>(body.top) + 0.5f,
                                              static_cast<float>(body.Width()) - 1, static_cast<float>(body.Height()) - 1,
                                              kCornerRadius, kCornerRadius);
  m_image.FillPath(outline, kBodyColour);
  m_image.StrokePath(outline, (Manager::GetSelectColor() & 0xFFFFFF) | kEdgeAlpha, 1);
}

void MAirBladder::Render(int arrowX, bool arrowTop) {
  (void)arrowTop;
  DrawBody(CRect(0, kArrowLength, m_image.Width(), m_image.Height()));
  if (m_arrowTop) {
    const int aw = m_arrowTop->image->GetWidth();
    m_image.DrawCanvas(m_arrowTop->image->GetFrame(0), arrowX - aw / 2, 0, aw, kArrowLength, 0, 0, aw,
                       m_arrowTop->height);
  }
}

void MAirBladder::Show(bool show) {
  if (!m_window.Exists()) return;
  m_window.Show(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

bool MAirBladder::IsShown() const { return m_window.Exists() && m_window.IsVisible(); }

intptr_t MAirBladder::OnWindowMessage(Window& window, const Message& message) {
  if (message.message == WM_PAINT) {
    if (m_image.IsValid()) {
      window.Present(m_image.Bits(), m_image.Stride(), m_image.PixelWidth(), m_image.PixelHeight(),
                     window.GetUpdateRect());
    }
    return 0;
  }
  return window.DefaultProc(message);
}
