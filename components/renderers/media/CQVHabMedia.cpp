/*
 * Carries what the media renderers share: the child window passes its paint, timer and mouse
 * messages to its owner, and the owner offers the legend, picture and page helpers that a derived
 * Paint builds on. The window's paint and the default printed page both go through PaintWithFont,
 * so one Paint serves both. The legend is sent both on an item change and on window creation,
 * because either can come first and SendItemLegend does nothing until item, legend and window are
 * all there.
 */
#include "CQVHabMedia.h"

#include <algorithm>

#include "imaging/CImage.h"
#include "imaging/CImagePalette.h"
#include "mfc/CPaintDC.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr int kLegendMargin = 8;

}  // namespace

// ---- Window ----

void CQVHabMediaWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC mem;
  CBitmap bitmap;
  // If the off-screen bitmap cannot be made, the owner paints straight into the window.
  if (!mem.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
    m_pOwner->PaintWithFont(dc.GetSafeHdc(), client);
    return;
  }
  CBitmap* old = mem.SelectObject(&bitmap);
  m_pOwner->PaintWithFont(mem.GetSafeHdc(), client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before it is destroyed at the end of this function, as GDI does
  // not delete a bitmap that is still selected.
  mem.SelectObject(old);
}

// Nothing is erased here and the off-screen bitmap starts undefined, so Paint must cover the whole
// rectangle itself.
BOOL CQVHabMediaWnd::OnEraseBkgnd(CDC*) { return TRUE; }
void CQVHabMediaWnd::OnTimer(UINT_PTR id) { m_pOwner->OnTimerTick(id); }
void CQVHabMediaWnd::OnLButtonDown(UINT, CPoint point) {
  // The capture brings the release here even when the button goes up outside the window.
  SetCapture();
  m_pOwner->OnDrag(point, TRUE, FALSE);
}
void CQVHabMediaWnd::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_pOwner->OnDrag(point, FALSE, TRUE);
  // Comes after each release, following the drag's last call, wherever the pointer is. An owner
  // must tell a drag from a click, or test the point, itself.
  m_pOwner->OnClick(point);
}
void CQVHabMediaWnd::OnMouseMove(UINT flags, CPoint point) {
  if (flags & MK_LBUTTON) m_pOwner->OnDrag(point, FALSE, FALSE);
}
void CQVHabMediaWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Pictures and legend are placed from the whole client size, so repainting the newly uncovered
  // part alone would leave a mix of two layouts.
  Invalidate(FALSE);
}

// ---- Renderer ----

CQVHabMedia::CQVHabMedia() { m_font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT"); }

void CQVHabMedia::PaintWithFont(HDC dc, const CRect& rect) {
  HGDIOBJ old = m_font.GetSafeHandle() ? ::SelectObject(dc, m_font.GetSafeHandle()) : nullptr;
  Paint(dc, rect);
  if (old) ::SelectObject(dc, old);
}
CQVHabMedia::~CQVHabMedia() = default;

CWnd* CQVHabMedia::NewWindow() { return new CQVHabMediaWnd(this); }

COLORREF CQVHabMedia::Background() const { return Skin() ? Skin()->GetColor(SKIN_BKG_CONTROL_COLOR) : kBackground; }
COLORREF CQVHabMedia::TextColour() const { return Skin() ? Skin()->GetColor(SKIN_TEXT_CONTROL_COLOR) : kText; }

void CQVHabMedia::Redraw() {
  if (Window() && Window()->GetSafeHwnd()) Window()->Invalidate(FALSE);
}

void CQVHabMedia::OnItemChanged() {
  Redraw();
  SendItemLegend();
}

void CQVHabMedia::OnWindowCreated() { SendItemLegend(); }

void CQVHabMedia::SendItemLegend() {
  if (Item().bValid && !Legend().IsEmpty() && Window() && Window()->GetSafeHwnd())
    SendLegend("<B>" + Item().strTitle + "</B>", Legend());
}

// Lays the text out and takes the height from where it ends: top 20 and a text bottom of 64 give
// 64 - 20 + 4 = 48. An empty legend, a width of 16 or less, a null DC or a failed layout gives 0.
// Callers that anchor the legend at the foot measure first, then draw from the top they worked
// out.
int CQVHabMedia::DrawLegend(HDC dc, int left, int top, int width, int maxBottom, BOOL draw) {
  const CString legend = Legend();
  if (legend.IsEmpty() || width <= 2 * kLegendMargin || !dc) return 0;
  CQVTextEngine engine(dc, FALSE);
  engine.SetText(legend);
  const COLORREF c = TextColour();
  engine.SetTextColor(GetRValue(c), GetGValue(c), GetBValue(c));
  // The layout rectangle stays at least 12 pixels high, even when top lies at or below maxBottom.
  if (engine.SetRect(left + kLegendMargin, top + kLegendMargin / 2, left + width - kLegendMargin,
                     std::max(maxBottom, top + 2 * kLegendMargin)) != 0 ||
      engine.Layout(dc) != 0)
    return 0;
  int bottom = -1;
  engine.GetPageBottom(&bottom);
  if (bottom < 0) return 0;
  if (draw) engine.Draw(dc);
  return bottom - top + kLegendMargin / 2;
}

int CQVHabMedia::LegendHeight(int width) {
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return 0;
  // The bottom is set far down so that the window's height does not limit the measure.
  return DrawLegend(dc.GetSafeHdc(), 0, 0, width, 32000, FALSE);
}

std::unique_ptr<CImage> CQVHabMedia::LoadPicture(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  auto picture = std::make_unique<CImage>(path, -1);
  // Empty sizes are refused here, so holders of a loaded picture can divide by its width and
  // height.
  if (!picture->IsValid() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return nullptr;
  return picture;
}

CRect CQVHabMedia::DrawFitted(HDC dc, CImage& picture, const CRect& box) {
  const int pw = picture.GetWidth(), ph = picture.GetHeight();
  if (pw <= 0 || ph <= 0 || box.Width() <= 0 || box.Height() <= 0) return CRect();
  // The larger scale that fits, at most 2.
  double scale = std::min(static_cast<double>(box.Width()) / pw, static_cast<double>(box.Height()) / ph);
  // A picture of 100 by 50 in a box of 300 by 300 could grow 3 times, is held to 2, and is drawn
  // 200 by 100 at offsets 50 and 100.
  scale = std::min(scale, 2.0);
  // A very flat picture keeps one pixel: 1000 by 2 at scale 0.1 would otherwise have height 0.
  const int w = std::max(1, static_cast<int>(pw * scale)), h = std::max(1, static_cast<int>(ph * scale));
  const CRect at(box.left + (box.Width() - w) / 2, box.top + (box.Height() - h) / 2, 0, 0);
  const CRect drawn(at.left, at.top, at.left + w, at.top + h);
  StretchPicture(dc, picture, drawn, CRect(0, 0, pw, ph));
  return drawn;
}

void CQVHabMedia::StretchPicture(HDC dc, CImage& picture, const CRect& dest, const CRect& source) {
  // Palette pictures (JPEG and GIF bodies) index the DC's palette.
  HPALETTE old = nullptr;
  if (CImagePalette* palette = picture.GetPalette()) {
    old = ::SelectPalette(dc, palette->GetHandle(), TRUE);
    ::RealizePalette(dc);
  }
  ::SetStretchBltMode(dc, COLORONCOLOR);
  picture.GetImpl()->StretchDrawDC(dc, dest.left, dest.top, dest.Width(), dest.Height(), source.left, source.top,
                                   source.Width(), source.Height());
  // The former palette goes back so that the DC does not keep using one that belongs to the
  // picture.
  if (old) ::SelectPalette(dc, old, TRUE);
}

HRESULT CQVHabMedia::PageCount(LONG, LONG, LONG& count) {
  count = 1;
  return S_OK;
}

HRESULT CQVHabMedia::DrawOnePage(HDC dc, LONG page, LONG width, LONG height) {
  if (page != 1) return E_INVALIDARG;
  PaintWithFont(dc, CRect(0, 0, width, height));
  return S_OK;
}

CString CQVHabMedia::PlainText(const CString& markup) {
  if (markup.IsEmpty()) return CString();
  BSTR text = NewBstr(markup);
  CQVTextEngine engine(nullptr, FALSE);
  // The plain text comes back through the same BSTR, which is therefore read and freed only after
  // the call.
  engine.MarkupToPlainText(&text);
  const CString plain = BstrText(text);
  SysFreeString(text);
  return plain;
}

HRESULT CQVHabMedia::CopyText(CString& text) {
  text = PlainText(Legend());
  return QV_COPY_PICTURE;
}
