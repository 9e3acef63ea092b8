// The skinned scroll bar: the plain bar's geometry and behaviour, drawn from
// the skin folder's arrow strip, track tile and thumb picture.

#include "scroll/CQVSkinScrollBar.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "imaging/TransparentBitmap.h"
#include "skin/CQVSkin.h"

namespace {

// The thumb's masked slices of the last bar that went, with its picture
// held (a freed picture's handle could come back as another picture's): a
// renderer shown again makes a new bar of the same skin, which takes them.
// Each slice makes its face again when the size or picture differs.
struct SpareThumb {
  std::mutex lock;
  qv::imaging::SharedBitmapPtr picture;
  QVMaskedPicture slices[3];
};

// Never destroyed: at exit the drawing layer's per-thread state may be gone
// before it, and the end of the process frees its objects anyway.
SpareThumb& Spare() {
  static SpareThumb* const spare = new SpareThumb;
  return *spare;
}

}  // namespace

CQVSkinScrollBar::CQVSkinScrollBar() = default;

CQVSkinScrollBar::~CQVSkinScrollBar() { FreeBitmaps(); }

BOOL CQVSkinScrollBar::Create(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness) {
  BOOL ok = CreateBar(parent, x, y, length, id, vertical, thickness, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                      "qvscrollbar2");
  // The pictures are read when the skin is set; read again only what a skin
  // now in another folder, or a picture missing then, asks for.
  if (m_pSkin && (m_strFolder != m_pSkin->GetFolder() || !m_pArrows || !m_spThumb || !m_spTrack)) SetSkin(m_pSkin);
  return ok;
}

void CQVSkinScrollBar::FreeBitmaps() {
  delete m_pArrows;
  m_pArrows = nullptr;
  if (m_hTrackCache) ::DeleteObject(m_hTrackCache);
  m_hTrackCache = nullptr;
  m_spTrack.reset();
  if (m_spThumb && m_thumbSlices[0].IsMade()) {
    SpareThumb& spare = Spare();
    std::lock_guard<std::mutex> hold(spare.lock);
    spare.picture = m_spThumb;
    for (int i = 0; i < 3; ++i) spare.slices[i] = std::move(m_thumbSlices[i]);
  }
  m_spThumb.reset();
  for (QVMaskedPicture& slice : m_thumbSlices) slice.Reset();
}

void CQVSkinScrollBar::SetSkin(CQVSkin* skin) {
  m_pSkin = skin;
  // Without a skin, the default skin folder for this call only.
  std::unique_ptr<CQVSkin> fallback;
  const CQVSkin* use = skin;
  if (!use) {
    fallback = std::make_unique<CQVSkin>();
    use = fallback.get();
  }
  FreeBitmaps();
  m_strFolder = use->GetFolder();
  // The arrow strip is cut into the bar's own list, which copies its pixels.
  if (qv::imaging::SharedBitmapPtr strip = qv::imaging::SharedBitmap(m_strFolder + "fleche2.bmp")) {
    const SIZE size = BitmapSize(strip.get());
    HIMAGELIST list = size.cx >= kArrowLength && size.cy > 0
                          ? ImageList_Create(kArrowLength, size.cy, ILC_MASK | ILC_COLOR24, size.cx / kArrowLength, 1)
                          : nullptr;
    if (list && ImageList_AddMasked(list, strip.get(), kMagenta) < 0) {
      ImageList_Destroy(list);
      list = nullptr;
    }
    if (list) {
      m_pArrows = new CImageList;
      m_pArrows->Attach(list);
    }
  }
  m_spThumb = qv::imaging::SharedBitmap(m_strFolder + "bouton.bmp");
  m_spTrack = qv::imaging::SharedBitmap(m_strFolder + "scrollfond2.bmp");
  SpareThumb& spare = Spare();
  std::lock_guard<std::mutex> hold(spare.lock);
  if (m_spThumb && spare.picture == m_spThumb) {
    for (int i = 0; i < 3; ++i) m_thumbSlices[i] = std::move(spare.slices[i]);
    spare.picture.reset();
  }
}

void CQVSkinScrollBar::TileBitmap(CDC* dc, const CRect* rect, HBITMAP bitmap) {
  if (!dc || !dc->GetSafeHdc() || !bitmap || !rect || rect->IsRectEmpty()) return;
  SIZE size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0) return;
  CDC mem;
  CBitmap tile;
  if (!mem.CreateCompatibleDC(dc) || !tile.CreateCompatibleBitmap(dc, size.cx, size.cy)) return;
  CBitmap* old = mem.SelectObject(&tile);
  mem.FillSolidRect(0, 0, size.cx, size.cy, 0x000000);
  DrawTransparentBitmap(mem.GetSafeHdc(), 0, 0, size.cx, size.cy, bitmap, 0, 0, kMagenta, nullptr);
  // Whole tiles, then the partial column, row and corner.
  for (int y = rect->top; y < rect->bottom; y += size.cy) {
    int h = std::min<int>(size.cy, rect->bottom - y);
    for (int x = rect->left; x < rect->right; x += size.cx) {
      int w = std::min<int>(size.cx, rect->right - x);
      dc->BitBlt(x, y, w, h, &mem, 0, 0, SRCCOPY);
    }
  }
  mem.SelectObject(old);
}

void CQVSkinScrollBar::DrawTrack(CBitmap* picture, CDC* dc) {
  if (m_hTrackCache) {
    ::DeleteObject(m_hTrackCache);
    m_hTrackCache = nullptr;
  }
  if (!picture || !dc || !dc->GetSafeHdc()) return;
  HBITMAP source = static_cast<HBITMAP>(picture->GetSafeHandle());
  SIZE size = BitmapSize(source);
  if (size.cx <= 0 || size.cy <= 0) return;
  CDC mem;
  CBitmap cache;
  if (!mem.CreateCompatibleDC(dc) || !cache.CreateCompatibleBitmap(dc, size.cx, size.cy)) return;
  CBitmap* old = mem.SelectObject(&cache);
  mem.FillSolidRect(0, 0, size.cx, size.cy, 0x000000);
  DrawTransparentBitmap(mem.GetSafeHdc(), 0, 0, size.cx, size.cy, source, 0, 0, kMagenta, nullptr);
  // The track tile over it, its magenta letting the picture show through.
  SIZE tile = BitmapSize(m_spTrack.get());
  if (tile.cx > 0 && tile.cy > 0) {
    for (int y = 0; y < size.cy; y += tile.cy)
      for (int x = 0; x < size.cx; x += tile.cx)
        DrawTransparentBitmap(mem.GetSafeHdc(), x, y, std::min(tile.cx, size.cx - x), std::min(tile.cy, size.cy - y),
                              m_spTrack.get(), 0, 0, kMagenta, nullptr);
  }
  mem.SelectObject(old);
  m_hTrackCache = static_cast<HBITMAP>(cache.Detach());
}

int CQVSkinScrollBar::Draw(CDC* dc) {
  if (m_hTrackCache) {
    SIZE size = BitmapSize(m_hTrackCache);
    DrawTransparentBitmap(dc->GetSafeHdc(), 0, 0, size.cx, size.cy, m_hTrackCache, 0, 0, kMagenta, nullptr);
  } else {
    TileBitmap(dc, &m_rcClient, m_spTrack.get());
  }
  int offset = PlaceThumb();
  DrawArrowsAndThumb(dc);
  return offset;
}

BOOL CQVSkinScrollBar::ArrowPressed(BOOL start) const {
  return m_nRepeatMode == 0 && m_chDirection == (start ? 'H' : 'B');
}

void CQVSkinScrollBar::DrawVArrow(CDC* dc, CRect rect, BOOL start) {
  if (!m_pArrows) return;
  BOOL pressed = ArrowPressed(start);
  int image = start ? (pressed ? 1 : 0) : (pressed ? 3 : 2);
  m_pArrows->Draw(dc, image, rect.TopLeft(), ILD_TRANSPARENT);
}

void CQVSkinScrollBar::DrawHArrow(CDC* dc, CRect rect, BOOL start) {
  if (!m_pArrows) return;
  BOOL pressed = ArrowPressed(start);
  int image = start ? (pressed ? 7 : 6) : (pressed ? 5 : 4);
  m_pArrows->Draw(dc, image, rect.TopLeft(), ILD_TRANSPARENT);
}

void CQVSkinScrollBar::DrawThumb(CDC* dc, CRect rect) {
  HBITMAP thumb = m_spThumb.get();
  if (!thumb) {
    std::unique_ptr<CQVSkin> fallback;
    const CQVSkin* skin = m_pSkin;
    if (!skin) {
      fallback = std::make_unique<CQVSkin>();
      skin = fallback.get();
    }
    dc->FillSolidRect(&rect, skin->GetColor(SKIN_BKG_SCROLL_COLOR));
    return;
  }
  SIZE bmp = BitmapSize(thumb);
  if (bmp.cx <= 0 || bmp.cy <= 0) return;
  HDC hdc = dc->GetSafeHdc();
  // Slices along the bar: the first half of the picture, its middle line
  // stretched, its last half. A picture one pixel long still gives slices.
  int picture = m_bVertical ? bmp.cy : bmp.cx;
  int length = m_bVertical ? rect.Height() : rect.Width();
  int half = std::max(picture / 2, 1);
  int first, middle, last;
  if (picture < length) {
    first = last = picture / 2;
    middle = length - first - last;
  } else {
    first = std::max(length / 2, 1);
    middle = 0;
    last = std::max(length - first, 1);
  }
  int mid = std::min(picture / 2, picture - 1);
  int lastFrom = picture - half;
  QVMaskedPicture* slices = m_thumbSlices;
  if (m_bVertical) {
    int w = rect.Width();
    slices[0].Draw(hdc, rect.left, rect.top, w, first, thumb, 0, 0, bmp.cx, half, kMagenta);
    if (middle > 0) slices[1].Draw(hdc, rect.left, rect.top + first, w, middle, thumb, 0, mid, bmp.cx, 1, kMagenta);
    slices[2].Draw(hdc, rect.left, rect.top + first + middle, w, last, thumb, 0, lastFrom, bmp.cx, half, kMagenta);
  } else {
    int h = rect.Height();
    slices[0].Draw(hdc, rect.left, rect.top, first, h, thumb, 0, 0, half, bmp.cy, kMagenta);
    if (middle > 0) slices[1].Draw(hdc, rect.left + first, rect.top, middle, h, thumb, mid, 0, 1, bmp.cy, kMagenta);
    slices[2].Draw(hdc, rect.left + first + middle, rect.top, last, h, thumb, lastFrom, 0, half, bmp.cy, kMagenta);
  }
}
