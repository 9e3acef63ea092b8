// The side panel's skinned non-client frame: sixteen parts per state,
// composed off-screen, key-colour pixels cut out of the window's shape, and
// the four frame bands cached so that ordinary repaints do not recompose.
// The shape does not need the colours: it is built from the parts' key
// masks laid out as the composition lays out the parts, and the colour frame
// is composed only when a paint is about to show it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/gdi.h"
#include "user/usergdi.h"
#include "gdi/wingdi.h"
#include "layout/sidepanel/CQVSidePanel.h"

namespace {

constexpr DWORD kRopDSna = 0x00220326;  // dest AND NOT source

// A 32-bit top-down DIB section of w x h; *bits receives its pixels.
HBITMAP CreateCanvas(HDC dc, int w, int h, DWORD** bits) {
  BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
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

// The window's shape read from the composed pixels: the base rectangle plus
// every frame pixel outside it that is not the key colour, as runs of one
// row each.
HRGN ScanShape(const DWORD* bits, int W, int H, CRect base, COLORREF key) {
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

// One run of tiles along an axis: destination offset and length, source
// offset and length (lengths differ when the part is stretched).
struct Span {
  int dst, len, src, srcLen;
};
// The tiles along one axis: full tiles of the part (or one stretched copy)
// and a partial one, first or last, taken from the end that meets the edge.
// With repeat, only the first full tile is listed: the others are copies of
// it, made afterwards from the destination itself.
struct Axis {
  std::vector<Span> drawn;
  int fullStart = 0, fullCount = 0, tileLen = 0;
};
Axis TileAxis(int extent, int partLen, bool stretch, bool partialFirst, bool repeat) {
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
}

// The source position of destination position k of a span, as the nearest-
// pixel stretch (COLORONCOLOR) picks it: the centre of the destination pixel
// mapped back into the source.
int SourceOf(const Span& s, int k) {
  if (s.len == s.srcLen) return s.src + k;
  return s.src + static_cast<int>(((2LL * k + 1) * s.srcLen) / (2LL * s.len));
}

// Eight mask bytes at once.
constexpr uint64_t kAllOpaque8 = 0x0101010101010101ULL;
inline uint64_t Load8(const BYTE* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
inline void Store8(BYTE* p, uint64_t v) { std::memcpy(p, &v, sizeof(v)); }
// Copies or fills n bytes: frame tiles and bands are narrow, so inline
// stores of eight bytes beat a library call per row.
inline void CopyBytes(BYTE* to, const BYTE* from, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) Store8(to + i, Load8(from + i));
  for (; i < n; ++i) to[i] = from[i];
}
inline void FillBytes(BYTE* to, int n, BYTE value) {
  uint64_t v = kAllOpaque8 * value;
  int i = 0;
  for (; i + 8 <= n; i += 8) Store8(to + i, v);
  for (; i < n; ++i) to[i] = value;
}
// The first n bytes of a and b are equal. (Mask row pieces are short: an
// inline loop, no library call.)
inline bool SameBytes(const BYTE* a, const BYTE* b, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    if (Load8(a + i) != Load8(b + i)) return false;
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
inline bool SameRuns(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Calls fn(x0, y0, x1, y1) for the pieces of rc (clipped to W x H) that lie
// outside hole: the shape reads the frame only there.
template <typename Fn>
void ForEachPieceOutside(const CRect& rc, const CRect& hole, int W, int H, Fn&& fn) {
  int x0 = std::max<int>(rc.left, 0), x1 = std::min<int>(rc.right, W);
  int y0 = std::max<int>(rc.top, 0), y1 = std::min<int>(rc.bottom, H);
  if (x0 >= x1 || y0 >= y1) return;
  if (hole.IsRectEmpty() || hole.right <= x0 || hole.left >= x1 || hole.bottom <= y0 || hole.top >= y1) {
    fn(x0, y0, x1, y1);
    return;
  }
  int t = std::max<int>(hole.top, y0), b = std::min<int>(hole.bottom, y1);
  if (y0 < t) fn(x0, y0, x1, t);
  if (x0 < hole.left) fn(x0, t, static_cast<int>(hole.left), b);
  if (hole.right < x1) fn(static_cast<int>(hole.right), t, x1, b);
  if (b < y1) fn(x0, b, x1, y1);
}

// Copies the part's mask (pw wide) from the spans' source to their
// destination at (x, y) in mask (W wide), inside (x0, y0)-(x1, y1).
void CopyMask(BYTE* mask, int W, int x, int y, const Span& c, const Span& r, const BYTE* part, int pw, int x0, int y0,
              int x1, int y1, std::vector<int>& map) {
  bool stretchX = c.len != c.srcLen;
  if (stretchX) {
    map.resize(static_cast<size_t>(x1 - x0));
    for (int col = x0; col < x1; ++col) map[static_cast<size_t>(col - x0)] = SourceOf(c, col - x - c.dst);
  }
  int first = SourceOf(c, x0 - x - c.dst);
  int lastSource = -1;
  for (int row = y0; row < y1; ++row) {
    int source = SourceOf(r, row - y - r.dst);
    BYTE* to = mask + static_cast<size_t>(row) * W + x0;
    if (source == lastSource) {  // a row stretched over several: as the one above
      CopyBytes(to, to - W, x1 - x0);
      continue;
    }
    lastSource = source;
    const BYTE* from = part + static_cast<size_t>(source) * pw;
    if (!stretchX) {
      CopyBytes(to, from + first, x1 - x0);
    } else {
      const int* m = map.data();
      for (int i = 0; i < x1 - x0; ++i) to[i] = from[m[i]];
    }
  }
}

}  // namespace

// Parts -------------------------------------------------------------------------

const CQVFileBitmap& CQVSidePanel::GetPartBitmap(int part) const {
  int state = std::clamp(m_look.state, 0, 2);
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
  m_bFrameDirty = m_bShapeDirty = m_bCacheDirty = TRUE;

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
    Axis cols = TileAxis(cx, pw, mode & 1, mode & 4, ox >= 0);
    Axis rows = TileAxis(cy, ph, mode & 2, mode & 8, oy >= 0);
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

void CQVSidePanel::DrawHorizontalEdge(const PartDrawer& draw, int x, int y, int cx, int cy, int first, int middle, int last) const {
  if (cx <= 0 || cy <= 0) return;
  const CQVFileBitmap& f = GetPartBitmap(first);
  const CQVFileBitmap& m = GetPartBitmap(middle);
  const CQVFileBitmap& l = GetPartBitmap(last);
  int extra = cx - m.Width();
  if (extra > 0 && (f.Exists() || l.Exists())) {
    int lastLen = !l.Exists() ? 0 : f.Exists() ? extra / 2 : extra;
    int firstLen = !f.Exists() ? 0 : lastLen != 0 ? lastLen + extra % 2 : extra;
    draw(x, y, f, firstLen, cy, 2);
    draw(x + firstLen + m.Width(), y, l, lastLen, cy, 6);
    draw(x + firstLen, y, m, m.Width(), cy, 3);
  } else {
    draw(x, y, m, cx, cy, 3);
  }
}

void CQVSidePanel::DrawVerticalEdge(const PartDrawer& draw, int x, int y, int cx, int cy, int first, int middle, int last) const {
  if (cx <= 0 || cy <= 0) return;
  const CQVFileBitmap& f = GetPartBitmap(first);
  const CQVFileBitmap& m = GetPartBitmap(middle);
  const CQVFileBitmap& l = GetPartBitmap(last);
  int extra = cy - m.Height();
  if (extra > 0 && (f.Exists() || l.Exists())) {
    int lastLen = !l.Exists() ? 0 : f.Exists() ? extra / 2 : extra;
    int firstLen = !f.Exists() ? 0 : lastLen != 0 ? lastLen + extra % 2 : extra;
    draw(x, y, f, cx, firstLen, 1);
    draw(x, y + firstLen + m.Height(), l, cx, lastLen, 9);
    draw(x, y + firstLen, m, cx, m.Height(), 3);
  } else {
    draw(x, y, m, cx, cy, 3);
  }
}

void CQVSidePanel::ComposeSkinParts(const PartDrawer& draw, int W, int H) const {
  CRect t = GetFrameThickness();
  const CQVFileBitmap& p0 = GetPartBitmap(0);
  const CQVFileBitmap& p4 = GetPartBitmap(4);
  const CQVFileBitmap& p8 = GetPartBitmap(8);
  const CQVFileBitmap& p12 = GetPartBitmap(12);
  int tl = t.left ? t.left : p0.Width();
  int tr = t.right ? t.right : p4.Width();
  int bl = t.left ? t.left : p12.Width();
  int br = t.right ? t.right : p8.Width();
  DrawHorizontalEdge(draw, tl, 0, W - tl - tr, t.top, 1, 2, 3);
  DrawHorizontalEdge(draw, bl, H - t.bottom, W - bl - br, t.bottom, 11, 10, 9);
  DrawVerticalEdge(draw, 0, p0.Height(), t.left, H - p0.Height() - p12.Height(), 15, 14, 13);
  DrawVerticalEdge(draw, W - t.right, p4.Height(), t.right, H - p4.Height() - p8.Height(), 5, 6, 7);
  draw(0, 0, p0, tl, p0.Height(), 3);
  draw(W - tr, 0, p4, tr, p4.Height(), 3);
  draw(0, H - p12.Height(), p12, bl, p12.Height(), 3);
  draw(W - br, H - p8.Height(), p8, br, p8.Height(), 3);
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

CQVSidePanel::FramePlaces CQVSidePanel::GetFramePlaces(int W, int H) const {
  CRect t = GetFrameThickness();
  FramePlaces p;
  p.client = CRect(t.left, t.top, W - t.right, H - t.bottom);
  p.background = m_look.back != CLR_INVALID && m_look.state != SIDEPANEL_FLOATING;
  const CRect& m = m_look.open;
  CRect o(std::abs(m.left), std::abs(m.top), std::abs(m.right), std::abs(m.bottom));
  p.inner = CRect(o.left, o.top, W - o.right, H - o.bottom);
  p.outer = CRect(p.client.left - o.left, p.client.top - o.top, p.client.right + o.right, p.client.bottom + o.bottom);
  p.base = p.background ? p.inner : p.client;
  return p;
}

void CQVSidePanel::ComposeColours(HDC mem, DWORD* bits, int W, int H) const {
  FramePlaces p = GetFramePlaces(W, H);
  COLORREF key = m_look.key;
  // Where no part lies the frame is see-through, as a key pixel would be.
  // Pixels inside both the client area and the shape's base rectangle are
  // never read (not scanned, cached nor shown), so only the rest is filled.
  if (key != CLR_INVALID) FillOutside(bits, W, H, p.client & p.base, PixelOf(key));
  ComposeSkinParts([&](int x, int y, const CQVFileBitmap& part, int cx, int cy,
                       int mode) { DrawSkinPart(mem, x, y, part, cx, cy, mode, CLR_INVALID); },
                   W, H);
  ::GdiFlush();
  ForEachBackgroundArea(p, [&](int x, int y, int cx, int cy) { ReplaceKeyColor(bits, W, H, x, y, cx, cy, key, m_look.back); });
}

void CQVSidePanel::ForEachBackgroundArea(const FramePlaces& p, const std::function<void(int, int, int, int)>& area) {
  const CRect &I = p.inner, &O = p.outer;
  if (!p.background || I.IsRectEmpty()) return;
  // The margins between the open rectangle and the client area. (Where an
  // open margin is wider than the frame, the side areas reach beyond the
  // inner rectangle, over the frame.)
  if (O.top > 0) area(I.left, I.top, I.Width(), O.top);
  if (O.Height() > 0) {
    if (O.left > 0) area(I.left, O.top, O.left, O.Height());
    if (O.right < I.right) area(O.right, O.top, I.right - O.right, O.Height());
  }
  if (O.bottom < I.bottom) area(I.left, O.bottom, I.Width(), I.bottom - O.bottom);
}

HRGN CQVSidePanel::BuildShapeFromMasks(int W, int H) {
  FramePlaces p = GetFramePlaces(W, H);
  CRect base = p.base;
  base.IntersectRect(&base, CRect(0, 0, W, H));
  COLORREF key = m_look.key;
  if (key == CLR_INVALID) return ::CreateRectRgn(0, 0, W, H);  // every pixel is opaque

  if (base == CRect(0, 0, W, H)) return ::CreateRectRgnIndirect(&base);  // the frame is not read

  // The key mask of the frame, outside the base rectangle only (the shape
  // holds the base whatever lies there): key where no part lies, then each
  // part's mask copied where the composition copies the part, then the
  // background colour's areas, where no pixel keeps the key (unless the
  // background is the key colour).
  size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
  if (m_shapeMask.size() < n) m_shapeMask.resize(n);
  BYTE* mask = m_shapeMask.data();
  ForEachPieceOutside(CRect(0, 0, W, H), base, W, H, [&](int x0, int y0, int x1, int y1) {
    for (int row = y0; row < y1; ++row) FillBytes(mask + static_cast<size_t>(row) * W + x0, x1 - x0, 0);
  });
  ComposeSkinParts(
      [&](int x, int y, const CQVFileBitmap& part, int cx, int cy, int mode) {
        if (!part.Exists() || cx == 0 || cy == 0) return;
        const BYTE* bits = part.GetOpaqueMask(key);
        if (!bits) return;
        int pw = part.Width(), ph = part.Height();
        if (cx < 0) cx = pw;
        if (cy < 0) cy = ph;
        if (mode & 1) mode &= ~4;
        if (mode & 2) mode &= ~8;
        // Every tile copied from the part: what the composition's copies
        // from tiles already drawn amount to.
        Axis cols = TileAxis(cx, pw, mode & 1, mode & 4, false);
        Axis rows = TileAxis(cy, ph, mode & 2, mode & 8, false);
        for (const Span& c : cols.drawn)
          for (const Span& r : rows.drawn) {
            CRect to(x + c.dst, y + r.dst, x + c.dst + c.len, y + r.dst + r.len);
            ForEachPieceOutside(to, base, W, H, [&](int x0, int y0, int x1, int y1) {
              CopyMask(mask, W, x, y, c, r, bits, pw, x0, y0, x1, y1, m_shapeMap);
            });
          }
      },
      W, H);
  if (PixelOf(m_look.back) != PixelOf(key))
    ForEachBackgroundArea(p, [&](int x, int y, int cx, int cy) {
      ForEachPieceOutside(CRect(x, y, x + cx, y + cy), base, W, H, [&](int x0, int y0, int x1, int y1) {
        for (int row = y0; row < y1; ++row) FillBytes(mask + static_cast<size_t>(row) * W + x0, x1 - x0, 1);
      });
    });

  // Opaque runs of each row (the base rectangle as one of them); rows with
  // the same runs as the row above extend its band. A row whose mask
  // outside the base equals the row above's has its runs: it is not
  // scanned. The bands go to the region in one call, already in the
  // region's own banded order.
  std::vector<int>* band = &m_shapeRuns[0];
  std::vector<int>* cur = &m_shapeRuns[1];
  band->clear();
  std::vector<RECT> rects;
  auto emit = [&](const std::vector<int>& runs, int top, int bottom) {
    for (size_t i = 0; i + 1 < runs.size(); i += 2) rects.push_back(RECT{runs[i], top, runs[i + 1], bottom});
  };
  auto add = [&](int from, int to) {
    if (!cur->empty() && cur->back() == from)
      cur->back() = to;
    else {
      cur->push_back(from);
      cur->push_back(to);
    }
  };
  auto scan = [&](const BYTE* line, int from, int to) {
    int col = from;
    while (col < to) {
      while (col + 8 <= to && Load8(line + col) == 0) col += 8;
      while (col < to && !line[col]) ++col;
      if (col == to) break;
      int start = col;
      while (col + 8 <= to && Load8(line + col) == kAllOpaque8) col += 8;
      while (col < to && line[col]) ++col;
      add(start, col);
    }
  };
  int bandTop = 0;
  bool inBaseAbove = false;
  for (int row = 0; row < H; ++row) {
    const BYTE* line = mask + static_cast<size_t>(row) * W;
    bool inBase = !base.IsRectEmpty() && row >= base.top && row < base.bottom;
    if (row > 0 && inBase == inBaseAbove) {
      const BYTE* above = line - W;
      bool same = inBase ? SameBytes(line, above, base.left) &&
                               SameBytes(line + base.right, above + base.right, W - base.right)
                         : SameBytes(line, above, W);
      if (same) continue;
    }
    inBaseAbove = inBase;
    cur->clear();
    if (inBase) {
      scan(line, 0, base.left);
      add(base.left, base.right);
      scan(line, base.right, W);
    } else {
      scan(line, 0, W);
    }
    if (row > 0 && SameRuns(*cur, *band)) continue;
    emit(*band, bandTop, row);
    std::swap(band, cur);
    bandTop = row;
  }
  emit(*band, bandTop, H);
  if (rects.empty()) return ::CreateRectRgn(0, 0, 0, 0);
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  header.rcBound = RECT{0, 0, W, H};
  std::memcpy(data.data(), &header, sizeof(header));
  std::memcpy(data.data() + sizeof(header), rects.data(), rects.size() * sizeof(RECT));
  return ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

BOOL CQVSidePanel::UpdateShape() {
  CRect wr;
  GetWindowRect(&wr);
  int W = wr.Width(), H = wr.Height();
  if (W <= 0 || H <= 0) return FALSE;
  m_look = FrameLook{m_nState, m_crKey, m_crBack, m_rcOpen};
  m_bShapeDirty = FALSE;
  HRGN shape = BuildShapeFromMasks(W, H);
  if (shape && !::SetWindowRgn(m_hWnd, shape, FALSE)) ::DeleteObject(shape);
  return shape != nullptr;
}

BOOL CQVSidePanel::GetComposedShape(CRgn& rgn) {
  rgn.DeleteObject();
  if (!m_hWnd) return FALSE;
  if (m_bShapeDirty) UpdateShape();
  CRect wr;
  GetWindowRect(&wr);
  int W = wr.Width(), H = wr.Height();
  if (W <= 0 || H <= 0) return FALSE;
  HDC mem = ::CreateCompatibleDC(nullptr);
  DWORD* bits = nullptr;
  HBITMAP canvas = mem ? CreateCanvas(mem, W, H, &bits) : nullptr;
  HRGN shape = nullptr;
  if (canvas && bits) {
    HGDIOBJ old = ::SelectObject(mem, canvas);
    ::SetBkMode(mem, OPAQUE);
    ComposeColours(mem, bits, W, H);
    shape = ScanShape(bits, W, H, GetFramePlaces(W, H).base, m_look.key);
    ::SelectObject(mem, old);
  }
  if (canvas) ::DeleteObject(canvas);
  if (mem) ::DeleteDC(mem);
  return shape && rgn.Attach(shape);
}

void CQVSidePanel::ComposeFrame(BOOL bPaint) {
  if (!m_hWnd) return;
  if (m_bShapeDirty) UpdateShape();
  // The colour frame waits for a paint: the shape does not need it.
  if (!bPaint) return;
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
    m_bFrameDirty = TRUE;  // a new canvas holds no frame yet
  }
  HDC mem = m_hCanvas ? ::CreateCompatibleDC(wdc) : nullptr;
  if (!mem) {
    ::ReleaseDC(m_hWnd, wdc);
    return;
  }
  HGDIOBJ oldCanvas = ::SelectObject(mem, m_hCanvas);
  ::SetBkMode(mem, OPAQUE);
  // Band places: left, top, right, bottom.
  const CRect bands[4] = {CRect(0, CA.top, CA.left, CA.bottom), CRect(0, 0, W, CA.top),
                          CRect(CA.right, CA.top, W, CA.bottom), CRect(0, CA.bottom, W, H)};
  BOOL composed = m_bFrameDirty;
  if (composed) {
    m_bFrameDirty = FALSE;
    if (m_bCacheDirty) {
      m_bCacheDirty = FALSE;
      DeleteCaches();
      for (int i = 0; i < 4; ++i)
        if (!bands[i].IsRectEmpty()) m_hCache[i] = ::CreateCompatibleBitmap(wdc, bands[i].Width(), bands[i].Height());
    }
    ComposeColours(mem, m_pCanvasBits, W, H);
  }
  // A new frame goes to the band caches; otherwise the caches restore the
  // bands under the button and caption drawn by the last paint.
  HDC cacheDc = ::CreateCompatibleDC(wdc);
  for (int i = 0; i < 4 && cacheDc; ++i) {
    if (!m_hCache[i] || bands[i].IsRectEmpty()) continue;
    HGDIOBJ old = ::SelectObject(cacheDc, m_hCache[i]);
    const CRect& b = bands[i];
    if (composed)
      ::BitBlt(cacheDc, 0, 0, b.Width(), b.Height(), mem, b.left, b.top, SRCCOPY);
    else
      ::BitBlt(mem, b.left, b.top, b.Width(), b.Height(), cacheDc, 0, 0, SRCCOPY);
    ::SelectObject(cacheDc, old);
  }
  if (cacheDc) ::DeleteDC(cacheDc);
  DrawButtons(mem, W, H);
  DrawCaption(mem, W, H);
  ::BitBlt(wdc, 0, 0, W, H, mem, 0, 0, SRCCOPY);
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
  m_bFrameDirty = m_bShapeDirty = m_bCacheDirty = TRUE;
  CPanel::OnSize(nType, cx, cy);
}

void CQVSidePanel::OnNcPaint() { ComposeFrame(TRUE); }
