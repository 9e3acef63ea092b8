// The side panel's skinned non-client frame: sixteen parts per state,
// composed off-screen, key-colour pixels cut out of the window's shape, and
// the four frame bands cached so that ordinary repaints do not recompose.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gdi/usergdi.h"
#include "gdi/wingdi.h"
#include "layout/CQVSidePanel.h"

namespace {

constexpr DWORD kRopDSna = 0x00220326;  // dest AND NOT source

// A 32-bit top-down DIB section of w x h; *bits receives its pixels.
HBITMAP CreateCanvas(HDC dc, int w, int h, DWORD** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP bm = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<DWORD*>(p);
  return bm;
}

// COLORREF 0x00BBGGRR as a 32-bit DIB pixel 0x00RRGGBB.
DWORD PixelOf(COLORREF cr) { return (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr); }

// Inside (x, y, cx, cy), clipped to the canvas, key pixels become colour.
void ReplaceKeyColor(DWORD* bits, int W, int H, int x, int y, int cx, int cy, COLORREF key, COLORREF colour) {
  if (key == CLR_INVALID) return;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + cx, W), y1 = std::min(y + cy, H);
  DWORD k = PixelOf(key), c = PixelOf(colour);
  for (int row = y0; row < y1; ++row) {
    DWORD* line = bits + static_cast<size_t>(row) * W;
    // Written unconditionally so that the loop vectorises.
    for (int col = x0; col < x1; ++col) line[col] = (line[col] & 0xFFFFFF) == k ? c : line[col];
  }
}

// Every canvas pixel outside hole (clipped to the canvas) becomes pixel.
void FillOutside(DWORD* bits, int W, int H, CRect hole, DWORD pixel) {
  hole.IntersectRect(&hole, CRect(0, 0, W, H));
  if (hole.IsRectEmpty()) {
    std::fill_n(bits, static_cast<size_t>(W) * H, pixel);
    return;
  }
  std::fill_n(bits, static_cast<size_t>(hole.top) * W, pixel);
  for (int row = hole.top; row < hole.bottom; ++row) {
    DWORD* line = bits + static_cast<size_t>(row) * W;
    std::fill(line, line + hole.left, pixel);
    std::fill(line + hole.right, line + W, pixel);
  }
  std::fill(bits + static_cast<size_t>(hole.bottom) * W, bits + static_cast<size_t>(H) * W, pixel);
}

// The window's shape: the base rectangle plus every frame pixel outside it
// that is not the key colour, as runs of one row each.
HRGN BuildShape(const DWORD* bits, int W, int H, CRect base, COLORREF key) {
  base.IntersectRect(&base, CRect(0, 0, W, H));
  std::vector<RECT> runs;
  auto scan = [&](int row, int from, int to) {
    const DWORD* line = bits + static_cast<size_t>(row) * W;
    DWORD k = PixelOf(key);
    int start = -1;
    for (int col = from; col <= to; ++col) {
      bool opaque = col < to && (key == CLR_INVALID || (line[col] & 0xFFFFFF) != k);
      if (opaque && start < 0) start = col;
      if (!opaque && start >= 0) {
        runs.push_back(RECT{start, row, col, row + 1});
        start = -1;
      }
    }
  };
  for (int row = 0; row < H; ++row) {
    if (base.IsRectEmpty() || row < base.top || row >= base.bottom) {
      scan(row, 0, W);
    } else {
      scan(row, 0, base.left);
      scan(row, base.right, W);
    }
  }
  HRGN shape = base.IsRectEmpty() ? ::CreateRectRgn(0, 0, 0, 0) : ::CreateRectRgnIndirect(&base);
  if (!shape || runs.empty()) return shape;
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(runs.size());
  header.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  header.rcBound = RECT{0, 0, W, H};
  std::copy_n(reinterpret_cast<const BYTE*>(&header), sizeof(header), data.data());
  std::copy_n(reinterpret_cast<const BYTE*>(runs.data()), runs.size() * sizeof(RECT), data.data() + sizeof(header));
  HRGN pixels = ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
  if (pixels) {
    ::CombineRgn(shape, shape, pixels, RGN_OR);
    ::DeleteObject(pixels);
  }
  return shape;
}

}  // namespace

// Parts -------------------------------------------------------------------------

const CQVFileBitmap& CQVSidePanel::GetPartBitmap(int part) const {
  int state = std::clamp(m_nState, 0, 2);
  const CQVFileBitmap* tried = &m_parts[part * 3 + state];
  if (tried->Exists()) return *tried;
  if (state != SIDEPANEL_CLOSED) {
    tried = &m_parts[part * 3 + (state == SIDEPANEL_FLOATING ? SIDEPANEL_PINNED : SIDEPANEL_FLOATING)];
    if (tried->Exists()) return *tried;
  }
  for (int v = 0; v < 3; ++v) {
    tried = &m_parts[part * 3 + v];
    if (tried->Exists()) return *tried;
  }
  return *tried;
}

const CQVFileBitmap& CQVSidePanel::GetButtonBitmap() const {
  int state = std::clamp(m_nButtonState, 0, 3);
  if (m_buttonLooks[state].Exists()) return m_buttonLooks[state];
  int other = state >= 2 ? state - 2 : state + 2;
  if (m_buttonLooks[other].Exists()) return m_buttonLooks[other];
  for (const CQVFileBitmap& look : m_buttonLooks)
    if (look.Exists()) return look;
  return m_buttonLooks[state];
}

BOOL CQVSidePanel::LoadSkinBitmaps(const CString parts[kParts * 3], const CString buttons[4], BOOL bRepaint) {
  EndResizeDrag();
  BOOL ok = TRUE;
  for (int i = 0; i < kParts * 3; ++i)
    if (!m_parts[i].LoadFile(parts ? parts[i] : CString())) ok = FALSE;
  for (int i = 0; i < 4; ++i)
    if (!m_buttonLooks[i].LoadFile(buttons ? buttons[i] : CString())) ok = FALSE;

  auto widest = [&](std::initializer_list<int> list) {
    int m = 0;
    for (int part : list)
      for (int v = 0; v < 3; ++v) m = std::max(m, m_parts[part * 3 + v].Width());
    return m;
  };
  auto tallest = [&](std::initializer_list<int> list) {
    int m = 0;
    for (int part : list)
      for (int v = 0; v < 3; ++v) m = std::max(m, m_parts[part * 3 + v].Height());
    return m;
  };
  int L = widest({13, 14, 15}), R = widest({5, 6, 7});
  int T = tallest({1, 2, 3}), B = tallest({9, 10, 11});
  // The corners count towards a side band only when that band has pieces of
  // its own or when there is no top or bottom band to hold them.
  if (L != 0 || (T == 0 && B == 0)) L = std::max(L, widest({0, 12}));
  if (R != 0 || (T == 0 && B == 0)) R = std::max(R, widest({4, 8}));
  CRect insets(-L, -T, -R, -B);
  BOOL frameChanged = insets != m_rcInsets;
  m_rcInsets = insets;
  m_bFrameDirty = m_bCacheDirty = TRUE;

  if (m_hWnd && frameChanged)  // the client area follows the new thicknesses
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  EnforceSizeLimits(FALSE);
  if (m_nState == SIDEPANEL_CLOSED)
    Close(FALSE, TRUE, FALSE);
  else
    SetPinned(TRUE, FALSE);
  if (bRepaint) ComposeFrame(TRUE);
  return ok;
}

void CQVSidePanel::SetButtonPlacement(CRect placement, BOOL bRepaint) {
  m_rcButtonPlacement = placement;
  if (bRepaint) ComposeFrame(TRUE);
}

void CQVSidePanel::SetCaption(BOOL bRepaint, CString text, COLORREF colour, int edge, CString face, int height,
                              int weight) {
  if (text == m_strCaption && colour == m_crCaption && edge == m_nCaptionEdge && face == m_strCaptionFace &&
      height == m_nCaptionHeight && weight == m_nCaptionWeight)
    return;
  m_strCaption = text;
  m_crCaption = colour;
  m_nCaptionEdge = edge;
  m_strCaptionFace = face;
  m_nCaptionHeight = height;
  m_nCaptionWeight = weight;
  if (bRepaint && m_hWnd) Invalidate(TRUE);
}

// Drawing -------------------------------------------------------------------------

void CQVSidePanel::DrawSkinPart(HDC dc, int x, int y, const CQVFileBitmap& part, int cx, int cy, int mode,
                                COLORREF key) {
  if (!part.Exists() || cx == 0 || cy == 0) return;
  int pw = part.Width(), ph = part.Height();
  if (cx < 0) cx = pw;
  if (cy < 0) cy = ph;
  if (mode & 1) mode &= ~4;
  if (mode & 2) mode &= ~8;
  struct Span {
    int dst, len, src, srcLen;
  };
  // The tiles along one axis: full tiles of the part (or one stretched copy)
  // and a partial one, first or last, taken from the end that meets the edge.
  // Only the first full tile is listed when repeat is set: the others are
  // copies of it, made afterwards by Repeat from the destination itself.
  struct Axis {
    std::vector<Span> drawn;
    int fullStart = 0, fullCount = 0, tileLen = 0;
  };
  auto axis = [](int extent, int partLen, bool stretch, bool partialFirst, bool repeat) {
    Axis out;
    if (stretch) {
      out.drawn.push_back({0, extent, 0, partLen});
      return out;
    }
    int full = extent / partLen, partial = extent % partLen, pos = 0;
    if (partial && partialFirst) {
      out.drawn.push_back({0, partial, partLen - partial, partial});
      pos = partial;
    }
    if (repeat && full > 1) {
      out.fullStart = pos;
      out.fullCount = full;
      out.tileLen = partLen;
      out.drawn.push_back({pos, partLen, 0, partLen});
      pos += full * partLen;
    } else {
      for (int i = 0; i < full; ++i, pos += partLen) out.drawn.push_back({pos, partLen, 0, partLen});
    }
    if (partial && !partialFirst) out.drawn.push_back({pos, partial, 0, partial});
    return out;
  };
  // Fills the rest of an axis's full tiles by copying what is already done,
  // doubling each time: copy(done, n) copies the first n pixels to done.
  auto repeat = [](const Axis& a, auto copy) {
    int total = a.fullCount * a.tileLen;
    for (int done = a.tileLen, n = 0; done < total; done += n) {
      n = std::min(done, total - done);
      copy(done, n);
    }
  };

  HDC src = ::CreateCompatibleDC(dc);
  if (!src) return;
  HGDIOBJ oldSrc = ::SelectObject(src, part.GetHandle());
  // Puts the tiles from the part into target, whose (0, 0) is at (ox, oy).
  // Copying within target is only done from on-surface origins, where the
  // first tile is sure to have landed.
  auto tile = [&](HDC target, int ox, int oy) {
    Axis cols = axis(cx, pw, mode & 1, mode & 4, ox >= 0);
    Axis rows = axis(cy, ph, mode & 2, mode & 8, oy >= 0);
    int oldMode = ::SetStretchBltMode(target, COLORONCOLOR);
    for (const Span& c : cols.drawn)
      for (const Span& r : rows.drawn) {
        if (c.len == c.srcLen && r.len == r.srcLen)
          ::BitBlt(target, ox + c.dst, oy + r.dst, c.len, r.len, src, c.src, r.src, SRCCOPY);
        else
          ::StretchBlt(target, ox + c.dst, oy + r.dst, c.len, r.len, src, c.src, r.src, c.srcLen, r.srcLen, SRCCOPY);
      }
    if (oldMode) ::SetStretchBltMode(target, oldMode);
    int y0 = oy + rows.fullStart, x0 = ox + cols.fullStart;
    for (const Span& c : cols.drawn)
      repeat(rows, [&](int done, int n) { ::BitBlt(target, ox + c.dst, y0 + done, c.len, n, target, ox + c.dst, y0, SRCCOPY); });
    repeat(cols, [&](int done, int n) { ::BitBlt(target, x0 + done, oy, n, cy, target, x0, oy, SRCCOPY); });
  };

  if (key == CLR_INVALID) {
    // Opaque: the tiles go straight to the destination, no intermediate copy.
    tile(dc, x, y);
    ::SelectObject(src, oldSrc);
    ::DeleteDC(src);
    return;
  }

  HDC img = ::CreateCompatibleDC(dc);
  HBITMAP imgBm = img ? ::CreateCompatibleBitmap(dc, cx, cy) : nullptr;
  HDC maskDc = imgBm ? ::CreateCompatibleDC(dc) : nullptr;
  HBITMAP maskBm = maskDc ? ::CreateBitmap(cx, cy, 1, 1, nullptr) : nullptr;
  HDC bgDc = maskBm ? ::CreateCompatibleDC(dc) : nullptr;
  HBITMAP bgBm = bgDc ? ::CreateCompatibleBitmap(dc, cx, cy) : nullptr;
  if (bgBm) {
    HGDIOBJ oldImg = ::SelectObject(img, imgBm);
    HGDIOBJ oldMask = ::SelectObject(maskDc, maskBm);
    HGDIOBJ oldBg = ::SelectObject(bgDc, bgBm);
    tile(img, 0, 0);
    ::SetBkColor(img, key);  // key pixels become 1 in the mask
    ::BitBlt(maskDc, 0, 0, cx, cy, img, 0, 0, SRCCOPY);
    ::SetBkColor(img, RGB(255, 255, 255));
    ::SetTextColor(img, RGB(0, 0, 0));
    ::BitBlt(img, 0, 0, cx, cy, maskDc, 0, 0, kRopDSna);
    ::BitBlt(bgDc, 0, 0, cx, cy, dc, x, y, SRCCOPY);
    ::SetBkColor(bgDc, RGB(255, 255, 255));
    ::SetTextColor(bgDc, RGB(0, 0, 0));
    ::BitBlt(bgDc, 0, 0, cx, cy, maskDc, 0, 0, SRCAND);
    ::BitBlt(bgDc, 0, 0, cx, cy, img, 0, 0, SRCINVERT);
    ::BitBlt(dc, x, y, cx, cy, bgDc, 0, 0, SRCCOPY);
    ::SelectObject(bgDc, oldBg);
    ::SelectObject(maskDc, oldMask);
    ::SelectObject(img, oldImg);
  }
  if (bgBm) ::DeleteObject(bgBm);
  if (bgDc) ::DeleteDC(bgDc);
  if (maskBm) ::DeleteObject(maskBm);
  if (maskDc) ::DeleteDC(maskDc);
  if (imgBm) ::DeleteObject(imgBm);
  if (img) ::DeleteDC(img);
  ::SelectObject(src, oldSrc);
  ::DeleteDC(src);
}

void CQVSidePanel::DrawHorizontalEdge(HDC dc, int x, int y, int cx, int cy, int first, int middle, int last) const {
  if (cx <= 0 || cy <= 0) return;
  const CQVFileBitmap& f = GetPartBitmap(first);
  const CQVFileBitmap& m = GetPartBitmap(middle);
  const CQVFileBitmap& l = GetPartBitmap(last);
  int extra = cx - m.Width();
  if (extra > 0 && (f.Exists() || l.Exists())) {
    int lastLen = !l.Exists() ? 0 : f.Exists() ? extra / 2 : extra;
    int firstLen = !f.Exists() ? 0 : lastLen != 0 ? lastLen + extra % 2 : extra;
    DrawSkinPart(dc, x, y, f, firstLen, cy, 2, CLR_INVALID);
    DrawSkinPart(dc, x + firstLen + m.Width(), y, l, lastLen, cy, 6, CLR_INVALID);
    DrawSkinPart(dc, x + firstLen, y, m, m.Width(), cy, 3, CLR_INVALID);
  } else {
    DrawSkinPart(dc, x, y, m, cx, cy, 3, CLR_INVALID);
  }
}

void CQVSidePanel::DrawVerticalEdge(HDC dc, int x, int y, int cx, int cy, int first, int middle, int last) const {
  if (cx <= 0 || cy <= 0) return;
  const CQVFileBitmap& f = GetPartBitmap(first);
  const CQVFileBitmap& m = GetPartBitmap(middle);
  const CQVFileBitmap& l = GetPartBitmap(last);
  int extra = cy - m.Height();
  if (extra > 0 && (f.Exists() || l.Exists())) {
    int lastLen = !l.Exists() ? 0 : f.Exists() ? extra / 2 : extra;
    int firstLen = !f.Exists() ? 0 : lastLen != 0 ? lastLen + extra % 2 : extra;
    DrawSkinPart(dc, x, y, f, cx, firstLen, 1, CLR_INVALID);
    DrawSkinPart(dc, x, y + firstLen + m.Height(), l, cx, lastLen, 9, CLR_INVALID);
    DrawSkinPart(dc, x, y + firstLen, m, cx, m.Height(), 3, CLR_INVALID);
  } else {
    DrawSkinPart(dc, x, y, m, cx, cy, 3, CLR_INVALID);
  }
}

void CQVSidePanel::ComposeSkinParts(HDC dc, int W, int H) const {
  CRect t = GetFrameThickness();
  const CQVFileBitmap& p0 = GetPartBitmap(0);
  const CQVFileBitmap& p4 = GetPartBitmap(4);
  const CQVFileBitmap& p8 = GetPartBitmap(8);
  const CQVFileBitmap& p12 = GetPartBitmap(12);
  int tl = t.left ? t.left : p0.Width();
  int tr = t.right ? t.right : p4.Width();
  int bl = t.left ? t.left : p12.Width();
  int br = t.right ? t.right : p8.Width();
  DrawHorizontalEdge(dc, tl, 0, W - tl - tr, t.top, 1, 2, 3);
  DrawHorizontalEdge(dc, bl, H - t.bottom, W - bl - br, t.bottom, 11, 10, 9);
  DrawVerticalEdge(dc, 0, p0.Height(), t.left, H - p0.Height() - p12.Height(), 15, 14, 13);
  DrawVerticalEdge(dc, W - t.right, p4.Height(), t.right, H - p4.Height() - p8.Height(), 5, 6, 7);
  DrawSkinPart(dc, 0, 0, p0, tl, p0.Height(), 3, CLR_INVALID);
  DrawSkinPart(dc, W - tr, 0, p4, tr, p4.Height(), 3, CLR_INVALID);
  DrawSkinPart(dc, 0, H - p12.Height(), p12, bl, p12.Height(), 3, CLR_INVALID);
  DrawSkinPart(dc, W - br, H - p8.Height(), p8, br, p8.Height(), 3, CLR_INVALID);
}

CPoint CQVSidePanel::ButtonOrigin(int W, int H) const {
  const CRect& p = m_rcButtonPlacement;
  return CPoint(p.left >= 0 ? p.left : W - p.right, p.top >= 0 ? p.top : H - p.bottom);
}

CRect CQVSidePanel::GetButtonRect(int index) const {
  const CRect& p = m_rcButtonPlacement;
  if (index != 0 || !m_hWnd || !((p.left >= 0 || p.right >= 0) && (p.top >= 0 || p.bottom >= 0)))
    return CRect(0, 0, 0, 0);
  CRect r = GetWindowRectOf();
  CPoint o = ButtonOrigin(r.Width(), r.Height());
  CSize size = GetButtonBitmap().GetSize();
  return CRect(CPoint(r.left + o.x, r.top + o.y), size);
}

void CQVSidePanel::DrawButtons(HDC dc, int W, int H) const {
  const CRect& p = m_rcButtonPlacement;
  if (!((p.left >= 0 || p.right >= 0) && (p.top >= 0 || p.bottom >= 0))) return;
  CPoint o = ButtonOrigin(W, H);
  DrawSkinPart(dc, o.x, o.y, GetButtonBitmap(), -1, -1, 3, m_crKey);
}

void CQVSidePanel::DrawCaption(HDC dc, int W, int H) const {
  if (m_strCaption.IsEmpty()) return;
  LOGFONT lf{};
  lf.lfHeight = m_nCaptionHeight;
  lf.lfWeight = m_nCaptionWeight;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", static_cast<LPCSTR>(m_strCaptionFace));
  BOOL vertical = m_nCaptionEdge == 1 || m_nCaptionEdge == 2;
  if (vertical) lf.lfEscapement = lf.lfOrientation = 900;
  HFONT font = ::CreateFontIndirect(&lf);
  if (!font) return;
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetTextColor(dc, m_crCaption);
  ::SetTextAlign(dc, 0);
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  SIZE ext{};
  int len = m_strCaption.GetLength();
  ::GetTextExtentPoint32(dc, static_cast<LPCSTR>(m_strCaption), len, &ext);
  CRect t = GetFrameThickness();
  int L = t.left, T = t.top, R = t.right, B = t.bottom;
  int x = 0, y = 0;
  switch (m_nCaptionEdge) {
    case 3:
      x = (W - R + L - ext.cx) / 2;
      y = B ? H - (B + ext.cy) / 2 : H - ext.cy;
      break;
    case 1:
      x = L ? (L - ext.cy) / 2 : 0;
      y = (H - B + T + ext.cx) / 2;
      break;
    case 2:
      x = R ? W - (R + ext.cy) / 2 : W - ext.cy;
      y = (H - B + T + ext.cx) / 2;
      break;
    default:
      x = (W - R + L - ext.cx) / 2;
      y = T ? (T - ext.cy) / 2 : 0;
      break;
  }
  ::TextOut(dc, x, y, static_cast<LPCSTR>(m_strCaption), len);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
}

void CQVSidePanel::DeleteCaches() {
  for (HBITMAP& cache : m_hCache) {
    if (cache) ::DeleteObject(cache);
    cache = nullptr;
  }
}

void CQVSidePanel::DeleteCanvas() {
  if (m_hCanvas) ::DeleteObject(m_hCanvas);
  m_hCanvas = nullptr;
  m_pCanvasBits = nullptr;
  m_szCanvas = CSize(0, 0);
}

void CQVSidePanel::ComposeFrame(BOOL bPaint) {
  if (!m_hWnd) return;
  CRect wr;
  GetWindowRect(&wr);
  int W = wr.Width(), H = wr.Height();
  if (W <= 0 || H <= 0) return;
  CRect t = GetFrameThickness();
  CRect CA(t.left, t.top, W - t.right, H - t.bottom);
  HDC wdc = ::GetWindowDC(m_hWnd);
  if (!wdc) return;
  ::ExcludeClipRect(wdc, CA.left, CA.top, CA.right, CA.bottom);
  if (!m_hCanvas || m_szCanvas != CSize(W, H)) {
    DeleteCanvas();
    m_hCanvas = CreateCanvas(wdc, W, H, &m_pCanvasBits);
    if (m_hCanvas && m_pCanvasBits)
      m_szCanvas = CSize(W, H);
    else
      DeleteCanvas();
    // The frame lost with the old canvas is not in the band caches yet.
    if (m_bCacheStale) m_bFrameDirty = TRUE;
  }
  HDC mem = m_hCanvas ? ::CreateCompatibleDC(wdc) : nullptr;
  if (!mem) {
    ::ReleaseDC(m_hWnd, wdc);
    return;
  }
  DWORD* bits = m_pCanvasBits;
  HGDIOBJ oldCanvas = ::SelectObject(mem, m_hCanvas);
  ::SetBkMode(mem, OPAQUE);
  // Band places: left, top, right, bottom.
  const CRect bands[4] = {CRect(0, CA.top, CA.left, CA.bottom), CRect(0, 0, W, CA.top),
                          CRect(CA.right, CA.top, W, CA.bottom), CRect(0, CA.bottom, W, H)};
  HDC cacheDc = ::CreateCompatibleDC(wdc);

  BOOL wasDirty = m_bFrameDirty;
  if (wasDirty) {
    m_bFrameDirty = FALSE;
    if (m_bCacheDirty) DeleteCaches();
    BOOL background = m_crBack != CLR_INVALID && m_nState != SIDEPANEL_FLOATING;
    CRect o(std::abs(m_rcOpen.left), std::abs(m_rcOpen.top), std::abs(m_rcOpen.right), std::abs(m_rcOpen.bottom));
    CRect I(o.left, o.top, W - o.right, H - o.bottom);
    CRect O(CA.left - o.left, CA.top - o.top, CA.right + o.right, CA.bottom + o.bottom);
    CRect base = background ? I : CA;

    // Where no part lies the frame is see-through, as a key pixel would be.
    // Pixels inside both the client area and the shape's base rectangle are
    // never read (not scanned, cached nor shown), so only the rest is filled.
    if (m_crKey != CLR_INVALID) FillOutside(bits, W, H, CA & base, PixelOf(m_crKey));
    ComposeSkinParts(mem, W, H);
    ::GdiFlush();

    if (background && !I.IsRectEmpty()) {
      if (O.top > 0) ReplaceKeyColor(bits, W, H, I.left, I.top, I.Width(), O.top, m_crKey, m_crBack);
      if (O.Height() > 0) {
        if (O.left > 0) ReplaceKeyColor(bits, W, H, I.left, O.top, O.left, O.Height(), m_crKey, m_crBack);
        if (O.right < I.right)
          ReplaceKeyColor(bits, W, H, O.right, O.top, I.right - O.right, O.Height(), m_crKey, m_crBack);
      }
      if (O.bottom < I.bottom)
        ReplaceKeyColor(bits, W, H, I.left, O.bottom, I.Width(), I.bottom - O.bottom, m_crKey, m_crBack);
    }

    HRGN shape = BuildShape(bits, W, H, base, m_crKey);
    if (shape && !::SetWindowRgn(m_hWnd, shape, FALSE)) ::DeleteObject(shape);

    if (m_bCacheDirty) {
      m_bCacheDirty = FALSE;
      for (int i = 0; i < 4; ++i)
        if (!bands[i].IsRectEmpty()) m_hCache[i] = ::CreateCompatibleBitmap(wdc, bands[i].Width(), bands[i].Height());
    }
    // The bands are copied to their caches only when a paint is about to
    // draw over them: building the region alone does not need them.
    m_bCacheStale = TRUE;
  }

  if (bPaint) {
    for (int i = 0; i < 4 && cacheDc; ++i) {
      if (!m_hCache[i] || bands[i].IsRectEmpty()) continue;
      HGDIOBJ old = ::SelectObject(cacheDc, m_hCache[i]);
      const CRect& b = bands[i];
      if (m_bCacheStale)
        ::BitBlt(cacheDc, 0, 0, b.Width(), b.Height(), mem, b.left, b.top, SRCCOPY);
      else
        ::BitBlt(mem, b.left, b.top, b.Width(), b.Height(), cacheDc, 0, 0, SRCCOPY);
      ::SelectObject(cacheDc, old);
    }
    m_bCacheStale = FALSE;
    DrawButtons(mem, W, H);
    DrawCaption(mem, W, H);
    ::BitBlt(wdc, 0, 0, W, H, mem, 0, 0, SRCCOPY);
  }
  if (cacheDc) ::DeleteDC(cacheDc);
  ::SelectObject(mem, oldCanvas);
  ::DeleteDC(mem);
  ::ReleaseDC(m_hWnd, wdc);
}

// Messages ------------------------------------------------------------------------

void CQVSidePanel::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  if (!lpncsp) return;
  RECT& r = lpncsp->rgrc[0];
  CRect t = GetFrameThickness();
  r.left += t.left;
  r.top += t.top;
  r.right = std::max(r.left, r.right - t.right);
  r.bottom = std::max(r.top, r.bottom - t.bottom);
}

void CQVSidePanel::OnSize(UINT nType, int cx, int cy) {
  m_bFrameDirty = m_bCacheDirty = TRUE;
  CPanel::OnSize(nType, cx, cy);
}

void CQVSidePanel::OnNcPaint() { ComposeFrame(TRUE); }
