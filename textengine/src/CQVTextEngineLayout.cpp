// Layout: breaks the markup into lines inside the area (a polygon cut into
// pages, or a scrolling rectangle), gives each line the height of its
// tallest element, cuts pages, and records link and bubble zones.

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "CQVTextEngineLineWalk.h"
#include "QVPositions.h"
#include "QVTags.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::kTagLength;
using qv::textengine::kBareTagLength;
using qv::textengine::kSimpleTags;
using qv::textengine::kBaseFace;
using qv::textengine::SimpleTagOf;
using qv::textengine::QVSimpleTag;
using qv::textengine::IsScriptTag;

using qv::textengine::Shared;

namespace {

// Appends a page's starting format, copied into its place (no temporary
// format): into a format kept from an earlier layout when there is one (its
// storage is reused), else the array grows (by doubling, from the two most
// engines need: table cells have one page, two formats).
void AddPageFormat(QVInlineStack<CQVTextFormat, 2>& formats, int& count, const CQVTextFormat& fmt) {
  if (count < formats.GetSize()) {
    formats.ElementAt(count++) = fmt;
    return;
  }
  formats.Add(fmt);
  count = formats.GetSize();
}

int Clamp(long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

inline int AsInt(DWORD v) { return static_cast<int>(v); }

// What the plain-run loop does at a byte besides measuring it: nothing, note
// a break opportunity before it (space, slash) or after it (hyphen), or stop
// (a tag or an entity starts, or a NUL: the one that ends the text, or one
// inside it, which the general loop measures).
enum : BYTE { kPlain, kBreakBefore, kBreakAfter, kStop };
constexpr std::array<BYTE, 256> kCharKind = [] {
  std::array<BYTE, 256> k{};
  k[' '] = k['/'] = kBreakBefore;
  k['-'] = kBreakAfter;
  k['<'] = k['&'] = k['\0'] = kStop;
  return k;
}();

}  // namespace

RECT* CQVTextEngine::GetLineSpan(int nHeight, int nTop) const {
  int n = m_arrX.GetSize();
  if (n < 2 || m_arrY.GetSize() < n) return nullptr;
  if (m_bRectMode) {
    if (n < 4) return nullptr;
    int x0 = AsInt(m_arrX[0]), x1 = AsInt(m_arrX[1]), x2 = AsInt(m_arrX[2]), x3 = AsInt(m_arrX[3]);
    int l1 = x0 < x1 ? x0 : x1, r1 = x0 < x1 ? x1 : x0;
    int l2 = x3 < x2 ? x3 : x2, r2 = x3 < x2 ? x2 : x3;
    return NewRect(RECT{l1 > l2 ? l1 : l2, nTop, r1 < r2 ? r1 : r2, nTop + nHeight});
  }
  if (!m_pSlopes || !m_pIntercepts) return nullptr;
  int lefts[2], rights[2];
  const int ys[2] = {nTop, nTop + nHeight};
  for (int k = 0; k < 2; ++k) {
    double y = ys[k];
    bool haveFirst = false, haveSecond = false;
    int first = 0, second = 0;
    for (int i = 0; i + 1 < n && !haveSecond; ++i) {
      int xa = AsInt(m_arrX[i]), xb = AsInt(m_arrX[i + 1]);
      int ya = AsInt(m_arrY[i]), yb = AsInt(m_arrY[i + 1]);
      double x;
      if (m_pSlopes[i] == 0.0) {
        x = xa;
      } else {
        x = (y - m_pIntercepts[i]) / m_pSlopes[i];
        if (!(x > -1e9 && x < 1e9)) continue;
        x = std::trunc(x);
      }
      int xi = static_cast<int>(x);
      bool inX = (xi >= (xa < xb ? xa : xb)) && (xi <= (xa < xb ? xb : xa));
      bool inY = (y >= (ya < yb ? ya : yb)) && (y <= (ya < yb ? yb : ya));
      if (!inX || !inY) continue;
      if (!haveFirst) {
        haveFirst = true;
        first = xi;
      } else if (xi != first) {
        haveSecond = true;
        second = xi;
      }
    }
    if (!haveSecond) return nullptr;
    lefts[k] = first < second ? first : second;
    rights[k] = first < second ? second : first;
  }
  return NewRect(RECT{lefts[0] > lefts[1] ? lefts[0] : lefts[1], nTop, rights[0] < rights[1] ? rights[0] : rights[1],
                       nTop + nHeight});
}

void CQVTextEngine::RestartLine(HDC hdc, HFONT* pSlot, int* pShift) {
  // The caller has put the line's starting format back into m_fmtCur.
  m_nPos = m_nLineStartPos;
  m_nLineX = 0;
  m_nBreakPos = m_nLineStartPos - 1;
  m_fmtCur.SelectInto(hdc, pSlot, pShift, m_pFonts);
}

int CQVTextEngine::StartNewPage(HDC /*hdc*/, int nHeight, RECT** ppSpan) {
  int lines = m_arrLineRects.GetSize();
  m_arrPageStarts.Add(static_cast<WORD>(lines));
  AddPageFormat(m_arrPageFormats, m_nPageFormats, m_fmtCur);
  int np = m_arrPageStarts.GetSize();
  if (np > 2) {
    int a = m_arrPageStarts[np - 2], b = m_arrPageStarts[np - 1];
    if (a != 0 && b != 0 && a - 1 < m_arrLineEnd.GetSize() && b - 1 < m_arrLineEnd.GetSize() &&
        m_arrLineEnd[a - 1] == m_arrLineEnd[b - 1]) {
      m_arrPageStarts.RemoveAll();
      m_arrLineEnd.RemoveAll();
      return 1;
    }
  }
  if (lines == 0) {
    m_arrPageStarts.RemoveAll();
    m_arrLineEnd.RemoveAll();
    return 1;
  }
  int areaH = m_nMaxY - m_nMinY;
  if (!m_bRectMode) {
    m_nLineY = 0;
  } else {
    const RECT* last = static_cast<RECT*>(m_arrLineRects[lines - 1]);
    m_nLineY = qv::textengine::Position(static_cast<long long>(last->bottom) -
                                        static_cast<long long>(areaH) * (np - 1) - m_nPageShift);
    // Below a line taller than a page (a long table) the page starts where
    // that line ends: the next line lies inside it, not pages beyond its
    // bottom where nothing could ever fit.
    if (m_nLineY > 0 && last->bottom - last->top > areaH) {
      m_nPageShift = qv::textengine::Position(static_cast<long long>(m_nPageShift) + m_nLineY);
      m_nLineY = 0;
    }
  }
  ReleaseRect(*ppSpan);
  *ppSpan = nullptr;
  for (;;) {
    RECT* span = GetLineSpan(nHeight, m_nLineY);
    if (span) {
      *ppSpan = span;
      return 0;
    }
    if (m_nLineY >= m_nMaxY) break;
    ++m_nLineY;
  }
  m_arrPageStarts.RemoveAll();
  m_arrLineEnd.RemoveAll();
  return 1;
}

void CQVTextEngine::PrepareArea() {
  int n = m_arrVertX.GetSize() < m_arrVertY.GetSize() ? m_arrVertX.GetSize() : m_arrVertY.GetSize();
  // The bounding box starts from the first vertex: a table cell far down a
  // long article lies well beyond any fixed starting value.
  m_nMaxY = m_nMinY = n > 0 ? AsInt(m_arrVertY[0]) : 0;
  m_nMaxX = m_nMinX = n > 0 ? AsInt(m_arrVertX[0]) : 0;
  for (int i = 0; i < n; ++i) {
    int x = AsInt(m_arrVertX[i]), y = AsInt(m_arrVertY[i]);
    if (y > m_nMaxY) m_nMaxY = y;
    if (y < m_nMinY) m_nMinY = y;
    if (x > m_nMaxX) m_nMaxX = x;
    if (x < m_nMinX) m_nMinX = x;
  }
  m_nCurPage = 0;
  m_nScrollY = 0;
  m_nTopLine = 0;

  // The working vertices, the polygon closed with its first vertex when the
  // last one differs (straight into their arrays, which keep their storage).
  const bool closeIt = n > 0 && (m_arrVertX[0] != m_arrVertX[n - 1] || m_arrVertY[0] != m_arrVertY[n - 1]);
  int m = n + (closeIt ? 1 : 0);
  m_arrX.SetSize(m);
  m_arrY.SetSize(m);
  for (int i = 0; i < m; ++i) {
    const int k = i < n ? i : 0;
    m_arrX[i] = static_cast<DWORD>(AsInt(m_arrVertX[k]) - m_nMinX);
    m_arrY[i] = static_cast<DWORD>(AsInt(m_arrVertY[k]) - m_nMinY);
  }
  // The edge equations serve polygons only: a rectangle's lines span it
  // from side to side.
  if (!m_bRectMode) {
    const size_t edges = static_cast<size_t>(m > 0 ? m : 1);
    std::vector<double>& store = Extra().edgeStore;
    store.assign(2 * edges, 0.0);
    m_pSlopes = store.data();
    m_pIntercepts = store.data() + edges;
    for (int i = 0; i + 1 < m; ++i) {
      double x0 = AsInt(m_arrX[i]), x1 = AsInt(m_arrX[i + 1]);
      double y0 = AsInt(m_arrY[i]), y1 = AsInt(m_arrY[i + 1]);
      if (x0 == x1) {
        m_pSlopes[i] = 0.0;
        m_pIntercepts[i] = x0;
      } else {
        m_pSlopes[i] = (y1 - y0) / (x1 - x0);
        m_pIntercepts[i] = y0 - x0 * m_pSlopes[i];
      }
    }
  }
}

int CQVTextEngine::LayoutArea(HDC hdc) {
  if (m_nWalkDepth > 0) return 1;
  // A layout made here (not by the table step) is not one to keep.
  m_cellMemo = CellMemo{};
  // An empty text has no lines: what the previous text laid out must not be
  // read or drawn as this one's.
  const bool noText = m_strText.IsEmpty();
  if (!noText && (m_arrVertX.GetSize() == 0 || m_arrVertY.GetSize() == 0)) return 1;
  FreeLayoutResults();
  FreeZones();
  // Left by a layout of the text alone (LayoutText).
  DropClaim();
  ReleaseKeptTables(0x7FFFFFFF);
  if (noText) {
    FreeTables();
    return 1;
  }

  m_strText.TrimRight();
  m_strText.TrimLeft();
  RefreshTextPointer();
  if (!m_bIsCell && !m_pKept) m_pKept = std::make_unique<KeptTables>();
  const bool sameText = m_pKept && m_pKept->laidText.size() == static_cast<size_t>(m_nTextLen) &&
                        std::memcmp(m_pKept->laidText.data(), m_pszText, m_pKept->laidText.size()) == 0;
  if (sameText && m_arrTables.GetSize() > 0) {
    // Kept tables go back to where layout placed them: the new layout
    // starts unscrolled.
    m_nTablesDy = m_nCellsDy = 0;
    AlignTables();
    KeepTables();
  } else {
    FreeTables();
    if (m_pKept && !sameText) m_pKept->laidText.assign(m_pszText, static_cast<size_t>(m_nTextLen));
  }

  PrepareArea();

  int st = 13;
  if (m_nTextLen != 0) {
    if (m_hbmBack) DeleteObject(m_hbmBack);
    m_hbmBack = nullptr;
    st = LayoutText(hdc);
  }
  DropClaim();
  ReleaseKeptTables(0x7FFFFFFF);
  // The cells the new text did not take back: a few wait for the next
  // layout, the others go.
  while (m_pExtras && m_pExtras->cellPool.size() > kCellPoolLimit) {
    EndCell(m_pExtras->cellPool.back());
    m_pExtras->cellPool.pop_back();
  }
  TrimTablePool();
  return st;
}

void CQVTextEngine::DropTables(LineWalk& w, int nKeep) {
  // Tables read past the place the walk goes back to are read again from
  // there: each "<TABLE" is read once a layout, in text order.
  if (m_arrTables.GetSize() > nKeep) DropClaim();
  while (m_arrTables.GetSize() > nKeep) {
    auto* t = static_cast<QV_TABLE*>(m_arrTables[m_arrTables.GetSize() - 1]);
    m_arrTables.RemoveAt(m_arrTables.GetSize() - 1);
    if (m_pKept && t->bFinished && t->bKeepable) {
      // Laid out whole (a line grows to a table's height and starts again):
      // read again at the same place, it takes its cells back as they stand.
      if (m_pKept->next > 0)
        m_pKept->tables[--m_pKept->next] = t;
      else
        m_pKept->tables.insert(m_pKept->tables.begin(), t);
      w.tableOpen = false;
      m_nRow = m_nCol = 0;
      continue;
    }
    for (int c = t->arrCells.GetSize() - 1; c >= 0; --c) {
      auto* cell = static_cast<CQVTextEngine*>(t->arrCells.Held(c));
      // Back to the pool: taken again, it is looked at again.
      if (cell->m_bCellPending) {
        cell->m_bCellPending = false;
        --m_nPendingCells;
      }
      Extra().cellPool.push_back(cell);
    }
    RecycleTable(t);
    w.tableOpen = false;
    m_nRow = m_nCol = 0;
  }
}

int CQVTextEngine::GrowLine(HDC hdc, LineWalk& w, int nHeight) {
  w.lineH = nHeight;
  bool newPage = w.newPage;
  w.newPage = false;
  ReleaseRect(w.span);
  w.span = nullptr;
  // Zones recorded since the line's start are recorded again by the new walk.
  int line = m_arrLineRects.GetSize();
  if (m_pCurBubble && m_pCurBubble->m_nStartLine == line) {
    delete m_pCurBubble;
    m_pCurBubble = nullptr;
  }
  while (m_arrBubbleZones.GetSize() > w.bubbleCount) {
    auto* z = static_cast<CQVBubbleZone*>(m_arrBubbleZones[m_arrBubbleZones.GetSize() - 1]);
    m_arrBubbleZones.RemoveAt(m_arrBubbleZones.GetSize() - 1);
    if (z->m_nStartLine < line && !m_pCurBubble) {
      z->m_nRight = -1;
      m_pCurBubble = z;
    } else {
      delete z;
    }
  }
  if (m_pCurLink && m_pCurLink->m_nStartLine == line) {
    DropLinkZone(m_pCurLink);
    m_pCurLink = nullptr;
  }
  while (m_arrLinkZones.GetSize() > w.linkCount) {
    auto* z = static_cast<CQVLinkZone*>(m_arrLinkZones[m_arrLinkZones.GetSize() - 1]);
    m_arrLinkZones.RemoveAt(m_arrLinkZones.GetSize() - 1);
    if (z->m_nStartLine < line && !m_pCurLink)
      m_pCurLink = z;
    else
      DropLinkZone(z);
  }
  DropTables(w, w.lineTableCount);
  // The line starts again in its starting format: a font this walk resolved
  // before needs no select into the DC (the positions go back as
  // RestartLine puts them).
  w.Restore(w.lineStart, m_fmtCur);
  if (w.SelectCached(hdc, m_fmtCur)) {
    m_nPos = m_nLineStartPos;
    m_nLineX = 0;
    m_nBreakPos = m_nLineStartPos - 1;
  } else {
    w.Sync(hdc);
    RestartLine(hdc, &w.slot, &w.shift);
    w.Selected(hdc, m_fmtCur);
  }
  w.breakIsCur = true;
  w.breakX = 0;
  w.forced = false;
  w.inDefault = w.lineStartInDefault;
  if (w.inDefault) w.savedFmt = w.lineStartSaved;
  w.span = newPage ? nullptr : GetLineSpan(w.lineH, m_nLineY);
  if (!w.span) {
    int st = StartNewPage(hdc, w.lineH, &w.span);
    if (st) {
      w.stop = true;
      w.status = st;
      return st;
    }
  }
  return 0;
}

namespace {

template <class Walk>
void SelectFormat(HDC hdc, CQVTextFormat& fmt, Walk& w, CQVFontCache& /*cache*/) {
  w.Select(hdc, fmt);
}

}  // namespace

int CQVTextEngine::LayoutObject(HDC hdc, LineWalk& w, WORD nKind, int nWidth, int nHeight) {
  int spanW = w.SpanWidth();
  if (nHeight > w.lineH && (nKind == QVTAG_HR || m_nLineX + nWidth < spanW)) {
    if (nKind != QVTAG_HR) {
      w.charHeight.push_back(static_cast<DWORD>(nHeight));
      w.charObject.push_back(1);
      if (nKind == QVTAG_FLASH) w.charDescent.push_back(static_cast<DWORD>(w.descent));
    }
    RECT* test = GetLineSpan(nHeight, m_nLineY);
    int areaH = m_nMaxY - m_nMinY;
    bool fits = test && m_nLineY + nHeight <= areaH;
    ReleaseRect(test);
    if (!fits) {
      SIZE sx = w.Measure(hdc, 'X');
      w.charHeight.push_back(static_cast<DWORD>(sx.cy));
      w.charObject.push_back(0);
      w.charDescent.push_back(static_cast<DWORD>(w.descent));
      w.newPage = true;
    }
    GrowLine(hdc, w, nHeight);
    if (w.stop && !fits && nKind == QVTAG_IMG && m_arrVertX.GetSize() >= 4) {
      // Give the owner an area tall enough for the picture.
      SetVertex(2, AsInt(m_arrVertX[1]), nHeight + 1);
      SetVertex(3, AsInt(m_arrVertX[0]), nHeight + 1);
    }
    if (w.stop) w.status = 1;
    return w.stop ? 1 : 0;
  }
  if (w.breakX + nWidth < spanW) w.breakX += nWidth;
  m_nLineX += nWidth;
  if (m_nLineX < spanW) m_nBreakPos = m_nPos - 1;
  return 0;
}

int CQVTextEngine::LayoutKind(HDC hdc, LineWalk& w, int nIndex, WORD nKind) {
  auto& d = Shared();
  auto select = [&]() { SelectFormat(hdc, m_fmtCur, w, *m_pFonts); };
  // The character where a failed reader stopped: a character's width only,
  // or full handling (IMG, FLASH, HR and the table tag).
  auto plain = [&](bool full) -> int {
    if (m_nPos >= m_nTextLen) return 0;
    char c = m_pszText[m_nPos];
    SIZE sz = w.Measure(hdc, c);
    if (full) {
      w.charHeight.push_back(static_cast<DWORD>(sz.cy));
      w.charObject.push_back(0);
      w.charDescent.push_back(static_cast<DWORD>(w.descent));
      if (sz.cy > w.lineH) return GrowLine(hdc, w, sz.cy);
      if (w.breakX + sz.cx < w.SpanWidth()) {
        if (c == ' ' || c == '/') w.breakX = m_nLineX;
        else if (c == '-') w.breakX = m_nLineX + sz.cx;
      }
    }
    m_nLineX += sz.cx;
    ++m_nPos;
    return 0;
  };
  auto setBreakBefore = [&]() {
    m_nBreakPos = m_nPos - 1;
    w.breakX = m_nLineX;
  };
  const int start = m_nPos;
  // The format changes: the line's start and the break taken before the tag
  // keep what it changes.
  switch (nKind) {
    case QVTAG_SIMPLE:
      // <BR> takes the break after itself below.
      if (SimpleTagOf(nIndex) != QVSimpleTag::LineBreak)
        w.BeforeFormatChange(m_fmtCur, IsScriptTag(SimpleTagOf(nIndex)) ? unsigned{CQVTextFormat::kScript} : 0u);
      break;
    case QVTAG_FONT:
    case QVTAG_SPAN:
    case QVTAG_SPAN_END:
      w.BeforeFormatChange(m_fmtCur, CQVTextFormat::kFontStacks);
      break;
    case QVTAG_FONT_END:
      // Ends the default style by taking back the whole format before it.
      w.BeforeFormatChange(m_fmtCur, w.inDefault ? CQVTextFormat::kAllParts : CQVTextFormat::kFontStacks);
      break;
    case QVTAG_DEFAULT:
      w.BeforeFormatChange(m_fmtCur, CQVTextFormat::kAllParts);
      break;
    case QVTAG_DIV:
    case QVTAG_DIV_END:
      w.BeforeFormatChange(m_fmtCur, CQVTextFormat::kAlign);
      break;
    default:
      break;
  }

  switch (nKind) {
    case QVTAG_SIMPLE:
      m_nPos += kSimpleTags[nIndex].length;
      ApplySimpleTag(m_fmtCur, nIndex);
      select();
      if (SimpleTagOf(nIndex) == QVSimpleTag::LineBreak) {
        m_nBreakPos = m_nPos - 1;
        w.breakX = m_nLineX;
        w.TakeBreakFormat(m_fmtCur);
        w.forced = true;
      }
      return 0;
    case QVTAG_ENTITY: {
      const CString& name = d.charNames[nIndex];
      m_nPos += name.GetLength();
      BYTE code = static_cast<BYTE>(d.charCodes[nIndex] & 0xFF);
      if (code == 0) {
        // Once a walk is enough: the dump keeps each name once anyway, but
        // finding where it lies costs more than the entity.
        if (std::find(w.dumped.begin(), w.dumped.end(), nIndex) == w.dumped.end()) {
          w.dumped.push_back(nIndex);
          qv::textengine::DumpEntityWithoutChar(name);
        }
        return 0;
      }
      const auto* lf = static_cast<const LOGFONT*>(d.charFonts[nIndex]);
      // Taken back below, unless the line starts again from its start.
      w.lineStart.Keep(m_fmtCur, CQVTextFormat::kFontStacks | CQVTextFormat::kCharset);
      if (nIndex < d.charFaces.GetSize())
        m_fmtCur.m_arrFace.Add(d.charFaces[nIndex]);
      else
        m_fmtCur.m_arrFace.Add(CString(lf->lfFaceName));
      m_fmtCur.m_arrCharset.Add(lf->lfCharSet);
      w.FaceChanged();
      select();
      SIZE sz = w.Measure(hdc, static_cast<char>(code));
      m_nLineX += sz.cx;
      w.charHeight.push_back(static_cast<DWORD>(sz.cy));
      w.charObject.push_back(0);
      w.charDescent.push_back(static_cast<DWORD>(w.descent));
      if (sz.cy > w.lineH) return GrowLine(hdc, w, sz.cy);
      m_fmtCur.m_arrFace.RemoveAt(m_fmtCur.m_arrFace.GetSize() - 1);
      m_fmtCur.m_arrCharset.RemoveAt(m_fmtCur.m_arrCharset.GetSize() - 1);
      w.FaceChanged();
      select();
      return 0;
    }
    case QVTAG_FONT:
      if (ParseFontTag(m_fmtCur) != 0) return plain(false);
      select();
      return 0;
    case QVTAG_FONT_END:
      m_nPos += kTagLength<QVTAG_FONT_END>;
      if (w.inDefault) {
        m_fmtCur = *w.savedFmt;
        w.inDefault = false;
        setBreakBefore();
        w.TakeBreakFormat(m_fmtCur);
      } else {
        m_fmtCur.PopFontStacks();
      }
      select();
      return 0;
    case QVTAG_ABBREV: {
      m_nPos += d.abbrevNames[nIndex].GetLength();
      const CString& text = d.abbrevTexts[nIndex];
      // The walk's measures give the same width as the DC, without a
      // select into it.
      SIZE sz{};
      if (w.cur) {
        for (int i = 0; i < text.GetLength(); ++i) sz.cx += w.cur->adv[static_cast<BYTE>(text[i])];
      } else {
        w.Sync(hdc);
        if (text.GetLength()) GetTextExtentPoint32(hdc, text, text.GetLength(), &sz);
      }
      m_nLineX += sz.cx;
      return 0;
    }
    case QVTAG_IMG:
    case QVTAG_FLASH: {
      setBreakBefore();
      char* path = nullptr;
      int h = 0, wd = 0;
      int st = nKind == QVTAG_IMG ? ParseImgTag(&path, &h, &wd) : ParseFlashTag(&path, &h, &wd);
      delete[] path;
      if (st != 0) return plain(true);
      if (nKind == QVTAG_IMG) w.charDescent.push_back(static_cast<DWORD>(w.descent));
      return LayoutObject(hdc, w, nKind, Clamp(wd, 0, 30000), Clamp(h, 0, 30000));
    }
    case QVTAG_LINK:
      setBreakBefore();
      if (ParseLinkTag() != 0) return plain(false);
      return 0;
    case QVTAG_A_END:
      m_nPos += kTagLength<QVTAG_A_END>;
      if (m_pCurLink) {
        m_pCurLink->m_nEndX = m_nLineX;
        m_pCurLink->m_nEndLine = m_arrLineRects.GetSize();
        m_arrLinkZones.Add(m_pCurLink);
        m_pCurLink = nullptr;
      }
      return 0;
    case QVTAG_TABLE: {
      // A table always starts a line: after other content the line ends
      // before the tag, which the next line reads again.
      if (m_nLineX != 0) {
        setBreakBefore();
        w.TakeBreakFormat(m_fmtCur);
        w.forced = true;
        return 0;
      }
      RECT rc = w.span ? *w.span : RECT{};
      if (ReadTableTag(rc) != 0) return plain(true);
      ClaimKeptTable(hdc, *static_cast<const QV_TABLE*>(m_arrTables[m_arrTables.GetSize() - 1]));
      w.tableOpen = true;
      SkipToRow();
      return 0;
    }
    case QVTAG_TABLE_END:
      m_nPos += kTagLength<QVTAG_TABLE_END>;
      if (w.tableOpen && m_arrTables.GetSize() > 0) {
        // A stray "</TABLE>" finishes nothing: only the table read last,
        // once.
        w.tableOpen = false;
        auto* t = static_cast<QV_TABLE*>(m_arrTables[m_arrTables.GetSize() - 1]);
        w.Sync(hdc);  // the cells start from the DC's font
        const int height = FinishTable(hdc, t);
        select();  // the cells' layouts used the same device context
        if (height > w.lineH) w.lineH = height;
        w.charHeight.push_back(static_cast<DWORD>(height), t->nCols);
        w.charObject.push_back(0, t->nCols);
        w.charDescent.push_back(static_cast<DWORD>(w.descent), t->nCols);
        if (w.span) {
          const long long bottom = static_cast<long long>(w.span->top) + m_nCellPadding + t->nBorder + height + 2;
          w.span->bottom = bottom > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<int>(bottom);
        }
        m_nLineX = w.SpanWidth();
      }
      m_nBreakPos = m_nPos - 1;
      w.breakX = m_nLineX;
      w.TakeBreakFormat(m_fmtCur);
      w.forced = true;
      m_nRow = m_nCol = 0;
      return 0;
    case QVTAG_TR:
      m_nPos += kBareTagLength<QVTAG_TR>;
      m_nCol = 0;
      SkipToCell();
      return 0;
    case QVTAG_TR_END:
      m_nPos += kBareTagLength<QVTAG_TR_END>;
      m_nCol = 0;
      if (m_nRow < QV_TABLE_MAX_SLOTS + 1) ++m_nRow;
      return 0;
    case QVTAG_TD:
      w.cellStart = m_nPos;
      m_nPos += kTagLength<QVTAG_TD>;
      SkipCellContent();
      return 0;
    case QVTAG_TD_END:
      // Cells belong to the table read last, while it is open.
      if (w.tableOpen) ReadCellEnd(w.cellStart >= 0 ? w.cellStart : m_nPos, m_nPos);
      w.cellStart = -1;
      m_nPos += kBareTagLength<QVTAG_TD_END>;
      return 0;
    case QVTAG_SPAN:
      if (ReadSpanTag(m_fmtCur) != 0) return plain(false);
      select();
      return 0;
    case QVTAG_SPAN_END:
      m_nPos += kTagLength<QVTAG_SPAN_END>;
      m_fmtCur.PopFontStacks();
      select();
      return 0;
    case QVTAG_ESP: {
      setBreakBefore();
      int width = 0;
      if (ReadSpaceTag(hdc, &width) != 0) {
        // Goes on where the reader stopped; a reader that did not move leaves
        // its "<" as a character so that the walk always progresses.
        if (m_nPos == start) return plain(false);
        return 0;
      }
      m_nLineX = qv::textengine::Position(static_cast<long long>(m_nLineX) + Clamp(width, -30000, 30000));
      return 0;
    }
    case QVTAG_DEFAULT:
      m_nPos += kTagLength<QVTAG_DEFAULT>;
      if (!w.inDefault) {
        w.savedFmt = m_fmtCur;
        m_fmtCur = m_fmtBase;
        select();
        w.inDefault = true;
      }
      return 0;
    case QVTAG_DIV:
      if (m_nLineX != 0) {
        setBreakBefore();
        w.TakeBreakFormat(m_fmtCur);
        w.forced = true;
        return 0;
      }
      if (ReadDivTag(m_fmtCur) != 0) return plain(false);
      return 0;
    case QVTAG_DIV_END:
      if (m_nLineX != 0) {
        setBreakBefore();
        w.TakeBreakFormat(m_fmtCur);
        w.forced = true;
        return 0;
      }
      m_nPos += kTagLength<QVTAG_DIV_END>;
      m_fmtCur.PopAlign();
      return 0;
    case QVTAG_ANCHOR: {
      CString name;
      if (ParseAnchorTag(name) != 0) return plain(false);
      return 0;
    }
    case QVTAG_NUMERIC: {
      const char* semi = static_cast<const char*>(std::memchr(m_pszText + m_nPos, ';', static_cast<size_t>(m_nTextLen - m_nPos)));
      m_nPos = semi ? static_cast<int>(semi - m_pszText) + 1 : m_nTextLen;
      BYTE code = static_cast<BYTE>(nIndex & 0xFF);
      if (code == 0) return 0;
      SIZE sz = w.Measure(hdc, static_cast<char>(code));
      m_nLineX += sz.cx;
      w.charHeight.push_back(static_cast<DWORD>(sz.cy));
      w.charObject.push_back(0);
      w.charDescent.push_back(static_cast<DWORD>(w.descent));
      if (sz.cy > w.lineH) return GrowLine(hdc, w, sz.cy);
      return 0;
    }
    case QVTAG_HR: {
      setBreakBefore();
      COLORREF cr = 0;
      int thickness = 0, length = 0;
      if (ReadRuleTag(&cr, &thickness, &length) != 0) return plain(true);
      thickness = Clamp(thickness, 0, 30000);
      length = Clamp(length, 0, 30000);
      w.charHeight.push_back(static_cast<DWORD>(thickness));
      w.charObject.push_back(1);
      w.charDescent.push_back(static_cast<DWORD>(w.descent));
      return LayoutObject(hdc, w, nKind, length, thickness);
    }
    case QVTAG_BULLE:
      if (ParseBubbleTag(TRUE) != 0) return plain(false);
      return 0;
    case QVTAG_BULLE_END:
      m_nPos += kTagLength<QVTAG_BULLE_END>;
      if (m_pCurBubble) {
        m_pCurBubble->SetRight(m_nLineX);
        m_pCurBubble->m_nEndLine = m_arrLineRects.GetSize();
        m_arrBubbleZones.Add(m_pCurBubble);
        m_pCurBubble = nullptr;
      }
      return 0;
    default:
      return plain(false);
  }
}

void CQVTextEngine::LayoutPlainRun(LineWalk& w) {
  // The characters up to the next tag, measured from the walk's table, with
  // the state in locals: the same steps as the general loop, which takes
  // over at a tag, or at once when the font is taller than the line (all of
  // a font's characters have its height).
  const LineWalk::Metrics& m = *w.cur;
  if (m.height > w.lineH) return;
  // The text's string ends it with a NUL, which stops the loop like a tag:
  // the end needs no check of its own.
  const char* const text = m_pszText;
  const int spanW = w.SpanWidth();
  int pos = m_nPos, x = m_nLineX, breakPos = m_nBreakPos, breakX = w.breakX;
  bool breakSeen = false;
  const int start = pos;
  while (x < spanW) {
    const BYTE b = static_cast<BYTE>(text[pos]);
    const int cx = m.adv[b];
    if (const BYTE kind = kCharKind[b]) {
      if (kind == kStop) break;
      breakPos = pos;
      breakSeen = true;
      if (breakX + cx < spanW) breakX = kind == kBreakAfter ? x + cx : x;
    }
    x += cx;
    ++pos;
  }
  if (pos == start) return;
  w.charHeight.push_back(static_cast<DWORD>(m.height), pos - start);
  w.charObject.push_back(0, pos - start);
  w.charDescent.push_back(static_cast<DWORD>(w.descent), pos - start);
  m_nPos = pos;
  m_nLineX = x;
  m_nBreakPos = breakPos;
  w.breakX = breakX;
  if (breakSeen) w.breakIsCur = true;
}

void CQVTextEngine::FinishLine(LineWalk& w) {
  RECT* rc = w.span;
  w.span = nullptr;
  int areaH = m_nMaxY - m_nMinY;
  int page = m_arrPageStarts.GetSize() - 1;
  if (page < 0) page = 0;
  const long long offset = static_cast<long long>(areaH) * page + m_nPageShift;
  rc->top = qv::textengine::Position(rc->top + offset);
  rc->bottom = qv::textengine::Position(rc->bottom + offset);
  int spanW = rc->right - rc->left;
  bool broken = m_nLineX >= spanW;
  // A line cut inside a word (no break opportunity) keeps the width it uses.
  rc->right = (broken && !w.cut) ? w.breakX : m_nLineX;
  rc->right += m_nMinX;
  int shift = GetAlignShift(m_fmtCur, rc->right);
  rc->left += shift;
  rc->right += shift;
  m_arrLineRects.Add(rc);

  // The text height starts from the first height when that is the average,
  // else from 1: both candidates are followed in the same pass. Within a run
  // of equal heights only the first one can change anything, and the
  // tallest is the last of the last run of the greatest height.
  const int n = static_cast<int>(w.charHeight.size());
  const int first = n > 0 ? AsInt(w.charHeight.runs.front().value) : 0;
  int tallest = -1, maxH = -1;
  long sum = 0;
  int textFirst = first, textOne = 1, running = 0;
  int index = 0;
  for (const QVValueRuns::Run& r : w.charHeight.runs) {
    const int h = AsInt(r.value);
    sum += static_cast<long>(h) * r.count;
    index += r.count;
    if (h >= maxH) {
      maxH = h;
      tallest = index - 1;
    }
    if (h < running) {
      if (h > textFirst) textFirst = h;
      if (h > textOne) textOne = h;
    }
    if (h > running) running = h;
  }
  const int textH = (n > 0 && sum / n == first) ? textFirst : textOne;
  DWORD obj = (tallest >= 0 && tallest < static_cast<int>(w.charObject.size())) ? w.charObject[tallest] : 0;
  DWORD desc = 0;
  for (const QVValueRuns::Run& r : w.charDescent.runs)
    if (r.value > desc) desc = r.value;
  m_arrLineObject.Add(obj);
  m_arrLineDescent.Add(desc);
  m_arrLineTextHeight.Add(static_cast<DWORD>(textH));
  // Emptied keeping their storage: the next line refills them.
  w.charHeight.clear();
  w.charDescent.clear();
  w.charObject.clear();
}

int CQVTextEngine::LayoutText(HDC hdc) {
  if (m_nTextLen == 0) return 1;
  if (m_nWalkDepth > 0) return 1;
  assert(m_pszText[m_nTextLen] == '\0');  // LayoutPlainRun stops there
  ++m_nWalkDepth;
  LineWalk w;
  w.fonts = m_pFonts;
  // A cell's walk runs inside the walk of its table's engine, which checked
  // whether the shared measures still hold when it started.
  if (m_pOwnFonts && m_pFonts == m_pOwnFonts.get()) m_pOwnFonts->StartWalk(hdc);
  ForgetFinds();
  if (m_pExtras) m_pExtras->tableScans.clear();
  m_fmtCur = m_fmtBase;
  w.Begin(hdc);
  SelectFormat(hdc, m_fmtCur, w, *m_pFonts);
  m_nPos = 0;
  m_nLineY = 0;
  m_nPageShift = 0;
  FreeTables();
  m_nPendingCells = 0;
  m_bLookChecked = false;
  m_arrPageStarts.RemoveAt(0, m_arrPageStarts.GetSize());
  m_arrPageStarts.Add(0);
  // The first page starts with the base format (kept equal to the one made
  // from the base font and colours): copied onto the previous layout's
  // first page format, which mostly finds it equal already.
  if (m_arrPageFormats.GetSize() == 0) m_arrPageFormats.SetSize(1);
  m_nPageFormats = 1;
  m_arrPageFormats.ElementAt(0) = m_fmtBase;
  // Emptied keeping their storage (see FreeLayoutResults).
  ReuseRects();
  m_arrLineRects.RemoveAt(0, m_arrLineRects.GetSize());
  m_arrLineStart.RemoveAt(0, m_arrLineStart.GetSize());
  m_arrLineEnd.RemoveAt(0, m_arrLineEnd.GetSize());
  m_arrLineTextHeight.RemoveAt(0, m_arrLineTextHeight.GetSize());
  m_arrLineDescent.RemoveAt(0, m_arrLineDescent.GetSize());
  m_arrLineObject.RemoveAt(0, m_arrLineObject.GetSize());
  w.charHeight.clear();
  w.charDescent.clear();
  w.charObject.clear();
  m_nTableIndex = 0;
  const int areaH = m_nMaxY - m_nMinY;

  m_nRow = m_nCol = 0;
  while (!w.stop) {
    w.breakIsCur = true;
    w.lineTableCount = m_arrTables.GetSize();
    w.lineStart.Take(m_fmtCur);
    w.lineStartInDefault = w.inDefault;
    if (w.inDefault) w.lineStartSaved = w.savedFmt;
    w.bubbleCount = m_arrBubbleZones.GetSize();
    w.linkCount = m_arrLinkZones.GetSize();
    SIZE sx = w.Measure(hdc, 'X');
    w.lineH = sx.cy > 0 ? sx.cy : 1;

    if (w.pageSpan && w.pageSpan->bottom - w.pageSpan->top >= w.lineH) {
      w.span = w.pageSpan;
      w.pageSpan = nullptr;
    } else {
      ReleaseRect(w.pageSpan);
      w.pageSpan = nullptr;
      w.span = GetLineSpan(w.lineH, m_nLineY);
    }
    // A rectangle without width (a table cell narrower than its borders)
    // holds no character at any height: its lines would never reach the end
    // of the text, and a cell's open bottom never ends the page. Such an
    // area is not laid out, as when no page makes progress.
    if (w.span && m_bRectMode && w.SpanWidth() <= 0) {
      m_arrPageStarts.RemoveAll();
      m_arrLineEnd.RemoveAll();
      w.stop = true;
      w.status = 1;
      break;
    }
    int advance;
    if (w.span) {
      m_nLineX = 0;
      m_nLineStartPos = m_nPos;
      m_nBreakPos = m_nPos - 1;
      w.breakX = 0;
      w.forced = false;
      m_arrLineStart.Add(static_cast<DWORD>(m_nPos));

      while (!w.stop && w.span && m_nLineX < w.SpanWidth() && m_nPos < m_nTextLen && !w.forced) {
        char c = m_pszText[m_nPos];
        if (w.cur && c != '<' && c != '&') {
          LayoutPlainRun(w);
          if (m_nPos >= m_nTextLen || m_nLineX >= w.SpanWidth()) continue;
          c = m_pszText[m_nPos];
        }
        if (c == ' ' || c == '/' || c == '-') {
          m_nBreakPos = m_nPos;
          w.breakIsCur = true;
        }
        if (c == '<' || c == '&') {
          int index;
          WORD kind;
          if (ParseTagAt(m_nPos, &index, &kind)) {
            LayoutKind(hdc, w, index, kind);
            if (m_nPos > m_nTextLen) m_nPos = m_nTextLen;
            continue;
          }
          if (c == '<' && m_nPos + 1 < m_nTextLen && IsTagStartChar(m_pszText[m_nPos + 1])) {
            const char* gt = static_cast<const char*>(
                std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
            if (gt) {
              m_nPos = static_cast<int>(gt - m_pszText) + 1;
              continue;
            }
          }
        }
        SIZE sz = w.Measure(hdc, c);
        w.charHeight.push_back(static_cast<DWORD>(sz.cy));
        w.charObject.push_back(0);
        w.charDescent.push_back(static_cast<DWORD>(w.descent));
        if (sz.cy > w.lineH) {
          GrowLine(hdc, w, sz.cy);
          continue;
        }
        if (w.breakX + sz.cx < w.SpanWidth()) {
          if (c == ' ' || c == '/') w.breakX = m_nLineX;
          else if (c == '-') w.breakX = m_nLineX + sz.cx;
        }
        m_nLineX += sz.cx;
        ++m_nPos;
      }
      if (w.stop || !w.span) break;

      int end;
      w.cut = false;
      if (m_nLineX < w.SpanWidth()) {
        end = m_nPos;
      } else if (m_nBreakPos + 1 == m_nLineStartPos) {
        end = m_nPos;
        w.cut = true;
      } else {
        m_nPos = m_nBreakPos + 1;
        // The font in the DC is already the break format's when no tag
        // changed the format after the break.
        if (!w.breakIsCur) {
          w.Restore(w.breakFmt, m_fmtCur);
          SelectFormat(hdc, m_fmtCur, w, *m_pFonts);
        }
        end = m_nBreakPos + 1;
        // A table read after the break (zero-width content before it kept
        // the line open) belongs to the next line.
        int keep = m_arrTables.GetSize();
        while (keep > w.lineTableCount && static_cast<const QV_TABLE*>(m_arrTables[keep - 1])->nTextPos >= end) --keep;
        DropTables(w, keep);
      }
      m_arrLineEnd.Add(static_cast<DWORD>(end));
      int spanH = w.span->bottom - w.span->top;
      FinishLine(w);
      advance = spanH > w.lineH ? spanH : w.lineH;
    } else {
      advance = w.lineH;
    }

    m_nLineY = qv::textengine::Position(static_cast<long long>(m_nLineY) + advance);
    if (m_nLineY > areaH) {
      w.charHeight.clear();
      if (StartNewPage(hdc, 1, &w.pageSpan) != 0) {
        w.stop = true;
        w.status = 1;
        break;
      }
    }
    if (m_arrLineEnd.GetSize() && static_cast<int>(m_arrLineEnd[m_arrLineEnd.GetSize() - 1]) >= m_nTextLen) break;
  }
  ReleaseRect(w.span);
  ReleaseRect(w.pageSpan);
  // Cells of a table that was never finished.
  ResolvePendingCells();

  // A table cell's walk mostly measured everything from the cache: the DC
  // still holds the table's font, and the table's walk sets its own colours
  // again before it uses the DC.
  if (w.slot && hdc && !w.dcUntouched) {
    w.Sync(hdc);
    HGDIOBJ last = SelectObject(hdc, w.slot);
    if (last && last != w.slot && !m_pFonts->Owns(last)) DeleteObject(last);
  }
  --m_nWalkDepth;
  if (w.stop) {
    DropLinkZone(m_pCurLink);
    m_pCurLink = nullptr;
    delete m_pCurBubble;
    m_pCurBubble = nullptr;
    return w.status;
  }
  if (m_nLineY != 0) {
    m_arrPageStarts.Add(static_cast<WORD>(m_arrLineRects.GetSize()));
    AddPageFormat(m_arrPageFormats, m_nPageFormats, m_fmtCur);
  }
  BuildBubbleRegions();
  RebuildHighlightRegions();
  return 0;
}

void CQVTextEngine::BuildBubbleRegions() {
  // Each zone takes a copy of its span's region: the spans are built in two
  // scratch regions made once for all the zones.
  HRGN rgn = nullptr, part = nullptr;
  for (int i = m_arrBubbleZones.GetSize() - 1; i >= 0; --i) {
    auto* z = static_cast<CQVBubbleZone*>(m_arrBubbleZones[i]);
    int s = z->m_nStartLine, e = z->m_nEndLine;
    int nLines = m_arrLineRects.GetSize();
    bool spanned = false;
    int top = 0, bottom = 0;
    if (s >= 0 && e >= s && e < nLines) {
      if (!rgn) rgn = CreateRectRgn(0, 0, 0, 0);
      if (!part) part = CreateRectRgn(0, 0, 0, 0);
      const RECT* first = static_cast<RECT*>(m_arrLineRects[s]);
      const RECT* last = static_cast<RECT*>(m_arrLineRects[e]);
      top = first->top;
      bottom = last->bottom;
      spanned = rgn && part;
      if (spanned && s == e) {
        SetRectRgn(rgn, z->m_nLeft, first->top, z->m_nRight, first->bottom);
      } else if (spanned) {
        SetRectRgn(rgn, z->m_nLeft, first->top, first->right, first->bottom);
        for (int l = s + 1; l < e; ++l) {
          const RECT* mid = static_cast<RECT*>(m_arrLineRects[l]);
          SetRectRgn(part, mid->left, mid->top, mid->right - m_nMinX, mid->bottom);
          CombineRgn(rgn, rgn, part, RGN_OR);
        }
        SetRectRgn(part, last->left, last->top, z->m_nRight, last->bottom);
        CombineRgn(rgn, rgn, part, RGN_OR);
      }
    }
    if (!z->SetRegion(spanned ? rgn : nullptr, top, bottom)) {
      delete z;
      m_arrBubbleZones.RemoveAt(i);
    }
  }
  if (rgn) DeleteObject(rgn);
  if (part) DeleteObject(part);
}
