// Hit testing: the character, hyperlink, picture, word or bubble text under a
// point, the selection it starts or extends, and the location of a character
// position on its line. Both walk one line with the measuring walk, which
// moves and measures exactly as layout does, so that a position located here
// maps back to itself.

#include <algorithm>
#include <cstring>
#include <vector>

#include "QVPositions.h"
#include "QVTags.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::kTagLength;
using qv::textengine::kBareTagLength;
using qv::textengine::kSimpleTags;

using qv::textengine::Shared;

// The format in force at the start of every 16th line, so that a walk starts
// from the nearest kept format instead of replaying the text from its start.
// Made on first use after a layout and dropped by the next one.
struct QVFormatMarks {
  static constexpr int kStep = 16;
  struct Mark {
    int pos = 0;
    CQVTextFormat fmt;
    bool inDefault = false;
    CQVTextFormat saved;
  };
  const char* text = nullptr;
  int len = 0;
  int lines = 0;
  LOGFONT lf{};
  COLORREF crText = 0, crCite = 0;
  // Line tops, bottoms, starts and ends never decrease (binary searches).
  bool ordered = true;
  std::vector<Mark> marks;
};

struct CQVTextEngine::MeasureWalk {
  HFONT slot = nullptr;
  int shift = 0;
  bool inDefault = false;
  CQVTextFormat savedFmt;
  int lastWidth = 0;   // width added by the last element
  bool select = true;  // false: format replay only, nothing measured
  bool handOffTables = false;  // hit testing: a table read by layout stops the walk
  bool tableHere = false;      // stopped at such a table
  int table = -1;
  COLORREF oldText = 0;
  int oldMode = 0;
  HGDIOBJ oldFont = nullptr;
};

namespace {

inline const RECT& LineRectAt(const CQVTextEngine::LineRectArray& a, int i) { return *static_cast<const RECT*>(a[i]); }

}  // namespace

// ---- The measuring walk ----

void CQVTextEngine::MeasureElement(HDC hdc, MeasureWalk& w) {
  auto& d = Shared();
  w.lastWidth = 0;
  if (m_nPos < 0 || m_nPos >= m_nTextLen) {
    ++m_nPos;
    return;
  }
  auto select = [&]() {
    if (w.select) m_fmtCur.SelectInto(hdc, &w.slot, &w.shift, m_pFonts);
  };
  auto width = [&](const char* p, int n) {
    if (!w.select || n <= 0) return 0;
    SIZE sz{};
    GetTextExtentPoint32(hdc, p, n, &sz);
    m_nLineX += sz.cx;
    w.lastWidth = sz.cx;
    return static_cast<int>(sz.cx);
  };
  auto clamp = [](int v) { return v < -30000 ? -30000 : (v > 30000 ? 30000 : v); };
  const char c = m_pszText[m_nPos];
  int index;
  WORD kind;
  if ((c == '<' || c == '&') && ParseTagAt(m_nPos, &index, &kind)) {
    const int start = m_nPos;
    int st = 0;
    switch (kind) {
      case QVTAG_SIMPLE:
        m_nPos += kSimpleTags[index].length;
        ApplySimpleTag(m_fmtCur, index);
        select();
        break;
      case QVTAG_ENTITY: {
        m_nPos += d.charNames[index].GetLength();
        BYTE code = static_cast<BYTE>(d.charCodes[index] & 0xFF);
        if (code == 0) break;
        if (!w.select) break;
        const auto* lf = static_cast<const LOGFONT*>(d.charFonts[index]);
        m_fmtCur.m_arrFace.Add(CString(lf->lfFaceName));
        m_fmtCur.m_arrCharset.Add(lf->lfCharSet);
        select();
        char ch = static_cast<char>(code);
        width(&ch, 1);
        m_fmtCur.m_arrFace.RemoveAt(m_fmtCur.m_arrFace.GetSize() - 1);
        m_fmtCur.m_arrCharset.RemoveAt(m_fmtCur.m_arrCharset.GetSize() - 1);
        select();
        break;
      }
      case QVTAG_ABBREV: {
        m_nPos += d.abbrevNames[index].GetLength();
        const CString& text = d.abbrevTexts[index];
        width(text, text.GetLength());
        break;
      }
      case QVTAG_NUMERIC: {
        const char* semi = static_cast<const char*>(
            std::memchr(m_pszText + m_nPos, ';', static_cast<size_t>(m_nTextLen - m_nPos)));
        m_nPos = semi ? static_cast<int>(semi - m_pszText) + 1 : m_nTextLen;
        char ch = static_cast<char>(index & 0xFF);
        if (ch) width(&ch, 1);
        break;
      }
      case QVTAG_FONT:
        st = ParseFontTag(m_fmtCur);
        if (st == 0) select();
        break;
      case QVTAG_SPAN:
        st = ReadSpanTag(m_fmtCur);
        if (st == 0) select();
        break;
      case QVTAG_DIV: st = ReadDivTag(m_fmtCur); break;
      case QVTAG_ANCHOR: {
        CString name;
        st = ParseAnchorTag(name);
        break;
      }
      case QVTAG_LINK: st = ParseLinkTag(); break;
      case QVTAG_FONT_END:
        m_nPos += kTagLength<QVTAG_FONT_END>;
        if (w.inDefault) {
          m_fmtCur = w.savedFmt;
          w.inDefault = false;
        } else {
          m_fmtCur.PopFontStacks();
        }
        select();
        break;
      case QVTAG_SPAN_END:
        m_nPos += kTagLength<QVTAG_SPAN_END>;
        m_fmtCur.PopFontStacks();
        select();
        break;
      case QVTAG_DEFAULT:
        m_nPos += kTagLength<QVTAG_DEFAULT>;
        if (!w.inDefault) {
          w.savedFmt = m_fmtCur;
          m_fmtCur = m_fmtBase;
          w.inDefault = true;
          select();
        }
        break;
      case QVTAG_DIV_END:
        m_nPos += kTagLength<QVTAG_DIV_END>;
        m_fmtCur.PopAlign();
        break;
      case QVTAG_IMG:
      case QVTAG_FLASH: {
        char* path = nullptr;
        int h = 0, wd = 0;
        st = kind == QVTAG_IMG ? ParseImgTag(&path, &h, &wd) : ParseFlashTag(&path, &h, &wd);
        delete[] path;
        if (st == 0 && w.select) {
          m_nLineX += clamp(wd < 0 ? 0 : wd);
          w.lastWidth = clamp(wd < 0 ? 0 : wd);
        }
        break;
      }
      case QVTAG_ESP: {
        int wd = 0;
        st = ReadSpaceTag(hdc, &wd);
        if (st == 0 && w.select) {
          m_nLineX = qv::textengine::Position(static_cast<long long>(m_nLineX) + clamp(wd));
          w.lastWidth = clamp(wd);
        } else if (st != 0 && m_nPos != start) {
          // Layout goes on where the reader stopped.
          st = 0;
        }
        break;
      }
      case QVTAG_HR: {
        COLORREF cr = 0;
        int thick = 0, length = 0;
        st = ReadRuleTag(&cr, &thick, &length);
        if (st == 0 && w.select) {
          length = length < 0 ? 0 : clamp(length);
          m_nLineX += length;
          w.lastWidth = length;
        }
        break;
      }
      case QVTAG_A_END: m_nPos += kTagLength<QVTAG_A_END>; break;
      case QVTAG_BULLE_END: m_nPos += kTagLength<QVTAG_BULLE_END>; break;
      case QVTAG_BULLE: st = ParseBubbleTag(FALSE); break;
      case QVTAG_TABLE: {
        const int table = FindTableAt(m_nPos);
        if (table < 0) {
          // Not read as a table: its "<" is a character, as in layout.
          ++m_nPos;
          width("<", 1);
          break;
        }
        if (w.handOffTables) {
          w.tableHere = true;
          w.table = table;
          return;
        }
        // The cells belong to their engines: the walk skips them as layout
        // and drawing do.
        m_nPos += kTagLength<QVTAG_TABLE>;
        SkipToRow();
        break;
      }
      // The other table tags move as layout moves over them.
      case QVTAG_TABLE_END: m_nPos += kTagLength<QVTAG_TABLE_END>; break;
      case QVTAG_TR:
        m_nPos += kBareTagLength<QVTAG_TR>;
        SkipToCell();
        break;
      case QVTAG_TR_END: m_nPos += kBareTagLength<QVTAG_TR_END>; break;
      case QVTAG_TD_END: m_nPos += kBareTagLength<QVTAG_TD_END>; break;
      case QVTAG_TD:
        m_nPos += kTagLength<QVTAG_TD>;
        SkipCellContent();
        break;
      default: ++m_nPos; break;
    }
    if (st != 0) m_nPos = (m_nPos > start ? m_nPos : start) + 1;
    if (m_nPos > m_nTextLen) m_nPos = m_nTextLen;
    if (m_nPos <= start) m_nPos = start + 1;
    return;
  }
  if (c == '<' && m_nPos + 1 < m_nTextLen && IsTagStartChar(m_pszText[m_nPos + 1])) {
    const char* gt =
        static_cast<const char*>(std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
    if (gt) {
      m_nPos = static_cast<int>(gt - m_pszText) + 1;
      return;
    }
  }
  width(m_pszText + m_nPos, 1);
  ++m_nPos;
}

void CQVTextEngine::StartLineWalk(HDC hdc, MeasureWalk& w, int nLine) {
  w.oldText = GetTextColor(hdc);
  w.oldMode = GetBkMode(hdc);
  w.oldFont = GetCurrentObject(hdc, OBJ_FONT);
  const int target = static_cast<int>(m_arrLineStart[nLine]);

  // The kept marks belong to this layout of this text with this base format.
  std::shared_ptr<QVFormatMarks>& fm = m_pFormatMarks;
  if (!fm || fm->text != m_pszText || fm->len != m_nTextLen || fm->lines != m_arrLineStart.GetSize() ||
      std::memcmp(&fm->lf, &m_lfBase, sizeof(LOGFONT)) != 0 || fm->crText != m_crText || fm->crCite != m_crCite) {
    fm = std::make_shared<QVFormatMarks>();
    fm->text = m_pszText;
    fm->len = m_nTextLen;
    fm->lines = m_arrLineStart.GetSize();
    fm->lf = m_lfBase;
    fm->crText = m_crText;
    fm->crCite = m_crCite;
    int n = m_arrLineRects.GetSize();
    if (m_arrLineStart.GetSize() < n) n = m_arrLineStart.GetSize();
    if (m_arrLineEnd.GetSize() < n) n = m_arrLineEnd.GetSize();
    for (int i = 1; i < n && fm->ordered; ++i) {
      const RECT& a = LineRectAt(m_arrLineRects, i - 1);
      const RECT& b = LineRectAt(m_arrLineRects, i);
      fm->ordered = a.top <= b.top && a.bottom <= b.bottom && m_arrLineStart[i - 1] <= m_arrLineStart[i] &&
                    m_arrLineEnd[i - 1] <= m_arrLineEnd[i];
    }
    QVFormatMarks::Mark m0;
    m0.fmt = m_fmtBase;
    fm->marks.push_back(m0);
  }
  // Extends the marks up to the line, then replays from the nearest one.
  MeasureWalk replay;
  replay.select = false;
  const int wanted = fm->ordered ? nLine / QVFormatMarks::kStep : 0;
  while (static_cast<int>(fm->marks.size()) <= wanted) {
    const QVFormatMarks::Mark& prev = fm->marks.back();
    int k = static_cast<int>(fm->marks.size());
    QVFormatMarks::Mark next;
    next.pos = static_cast<int>(m_arrLineStart[k * QVFormatMarks::kStep]);
    m_fmtCur = prev.fmt;
    replay.inDefault = prev.inDefault;
    replay.savedFmt = prev.saved;
    m_nPos = prev.pos;
    while (m_nPos < next.pos && m_nPos < m_nTextLen) MeasureElement(hdc, replay);
    next.fmt = m_fmtCur;
    next.inDefault = replay.inDefault;
    next.saved = replay.savedFmt;
    fm->marks.push_back(std::move(next));
  }
  const QVFormatMarks::Mark& from = fm->marks[static_cast<size_t>(wanted)];
  m_fmtCur = from.fmt;
  replay.inDefault = from.inDefault;
  replay.savedFmt = from.saved;
  m_nPos = from.pos <= target ? from.pos : 0;
  if (from.pos > target) {
    m_fmtCur = m_fmtBase;
    replay.inDefault = false;
  }
  while (m_nPos < target && m_nPos < m_nTextLen) MeasureElement(hdc, replay);
  DropLinkZone(m_pCurLink);  // opened by a link tag of the replay
  m_pCurLink = nullptr;

  w.inDefault = replay.inDefault;
  w.savedFmt = replay.savedFmt;
  w.select = true;
  m_fmtCur.SelectInto(hdc, &w.slot, &w.shift, m_pFonts);
  m_nPos = target;
  m_nLineX = 0;
}

void CQVTextEngine::EndLineWalk(HDC hdc, MeasureWalk& w) {
  if (w.slot) {
    HGDIOBJ last = SelectObject(hdc, w.slot);
    if (last && last != w.slot && !m_pFonts->Owns(last)) DeleteObject(last);
    w.slot = nullptr;
  }
  if (w.oldFont) SelectObject(hdc, w.oldFont);
  ::SetTextColor(hdc, w.oldText);
  SetBkMode(hdc, w.oldMode);
  DropLinkZone(m_pCurLink);  // the walk's link tags open zones layout owns
  m_pCurLink = nullptr;
}

// ---- HitTest ----

namespace {

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchNoCase(const char* t, int len, int p, const char* lit) {
  for (int i = 0; lit[i]; ++i)
    if (p + i >= len || Lower(t[p + i]) != lit[i]) return false;
  return true;
}

}  // namespace

// The character under a point inside the table that starts at m_nPos: the
// cells of the table ("<td" at depth 1 up to the line's end) are asked in
// turn, and the first answer, moved by the cell's offset in this text, is
// the position. The point is in this engine's area coordinates.
static int HitTestCells(CQVTextEngine& e, HDC hdc, int table, int x, int y, int* pnPos, int nLineEnd) {
  *pnPos = -1;
  if (table < 0 || table >= e.m_arrTables.GetSize()) return 1;
  auto* t = static_cast<QV_TABLE*>(e.m_arrTables[table]);
  e.AlignTable(*t);
  const char* text = e.m_pszText;
  const int len = e.m_nTextLen;
  const int end = nLineEnd < len ? nLineEnd : len;
  // Cells hold the layout coordinates of the outermost engine, which draws
  // every table from its area's corner: a cell passes its point on in those
  // coordinates, whatever its own origin (one at the corner included).
  const bool origin = e.m_bIsCell;
  const int cx = origin ? x + e.m_nMinX : x;
  const int cy = origin ? y + e.m_nMinY - e.m_nScrollY : y - e.m_nScrollY;
  int depth = 0, cell = 0;
  for (int p = e.m_nPos; p < end; ++p) {
    if (text[p] != '<') continue;
    if (MatchNoCase(text, len, p, "<table")) {
      ++depth;
    } else if (MatchNoCase(text, len, p, "</table>")) {
      if (--depth <= 0) break;
    } else if (depth == 1 && MatchNoCase(text, len, p, "<td")) {
      if (!std::memchr(text + p, '>', static_cast<size_t>(len - p))) break;
      CQVTextEngine* c = CQVTextEngine::GetTableCell(t, cell++);
      if (!c) continue;
      // Only the cell under the point answers: a line's right edge holds the
      // width it uses plus the area's left, so a cell's lines would reach
      // into the cells on their right.
      int l = 0, tp = 0, r = 0, b = 0;
      if (c->GetRect(&l, &tp, &r, &b) != 0 || cx < l || cx >= r || cy < tp || cy >= b) continue;
      int pos = -1;
      if (c->HitTest(hdc, cx, cy, &pos, CQVTextEngine::QV_HIT_ASK) == 0 && pos >= 0) {
        // From where the cell's text was taken: in damaged markup the cells
        // and the "<td" tags counted here can fall out of step, and the tag's
        // end would then place the answer past the text.
        *pnPos = pos + c->m_startPosForTable;
        return 0;
      }
    }
  }
  return 1;
}

int CQVTextEngine::HitTest(HDC hdc, int x, int y, int* pnPos, WORD nMode) {
  int dummy = -1;
  if (!pnPos) pnPos = &dummy;
  *pnPos = -1;
  if (m_nTextLen == 0 || m_arrPageStarts.GetSize() < 2 || !hdc) return 1;
  if (m_nWalkDepth > 0) return 1;
  int nLines = m_arrLineRects.GetSize();
  if (m_arrLineStart.GetSize() < nLines) nLines = m_arrLineStart.GetSize();
  if (m_arrLineEnd.GetSize() < nLines) nLines = m_arrLineEnd.GetSize();
  if (nLines == 0) return 1;

  // Lines drawn in the view: in both modes a line's rectangle is in area
  // coordinates, its page's offset included, and the view shows them from
  // m_nScrollY (NextPage moves it in page mode).
  const int areaH = m_nMaxY - m_nMinY;
  const int px0 = x - m_nMinX;
  const int py = y + m_nScrollY - m_nMinY;
  int first = 0, last = -1;
  if (m_bRectMode) {
    auto visible = [&](int i) {
      const RECT& rc = LineRectAt(m_arrLineRects, i);
      return rc.bottom >= m_nScrollY && rc.top <= m_nScrollY + areaH;
    };
    {
      // Checks the kept marks (and the line order) against this layout.
      MeasureWalk probe;
      StartLineWalk(hdc, probe, 0);
      EndLineWalk(hdc, probe);
    }
    first = -1;
    if (m_pFormatMarks && m_pFormatMarks->ordered) {
      // Ordered lines: the visible ones form one run, found by two searches;
      // the lines of that run above the point cannot hold it.
      auto firstWhere = [&](auto pred) {
        int lo = 0, hi = nLines;
        while (lo < hi) {
          int mid = (lo + hi) / 2;
          if (pred(LineRectAt(m_arrLineRects, mid))) hi = mid;
          else lo = mid + 1;
        }
        return lo;
      };
      int lo = firstWhere([&](const RECT& rc) { return rc.bottom >= m_nScrollY; });
      if (lo < nLines && visible(lo)) {
        last = firstWhere([&](const RECT& rc) { return rc.top > m_nScrollY + areaH; }) - 1;
        int below = firstWhere([&](const RECT& rc) { return rc.bottom > py; });
        first = below > lo ? below : lo;
      }
    } else {
      for (int i = 0; i < nLines && first < 0; ++i)
        if (visible(i)) first = i;
      if (first >= 0) {
        last = first;
        while (last + 1 < nLines && visible(last + 1)) ++last;
      }
    }
  } else {
    int page = m_nCurPage;
    if (page >= 0 && page + 1 < m_arrPageStarts.GetSize()) {
      first = m_arrPageStarts[page];
      last = m_arrPageStarts[page + 1] - 1;
    }
    if (last >= nLines) last = nLines - 1;
  }

  int answer = -1;
  bool found = false;
  for (int line = first; line >= 0 && line <= last && !found; ++line) {
    const RECT rc = LineRectAt(m_arrLineRects, line);
    if (m_bRectMode && m_pFormatMarks && m_pFormatMarks->ordered && rc.top > py) break;
    if (py < rc.top || py >= rc.bottom) continue;
    // A line's right edge holds the width it uses up to its last break plus
    // the area's left: the characters after that break, and in a slanted
    // polygon the whole end of the line, can lie beyond it. The line's
    // text counts as far as it reaches.
    int right = rc.right;
    if (px0 >= right || nMode != QV_HIT_ASK) {
      MeasureWalk m;
      StartLineWalk(hdc, m, line);
      int lineEnd = static_cast<int>(m_arrLineEnd[line]);
      if (lineEnd > m_nTextLen) lineEnd = m_nTextLen;
      while (m_nPos < lineEnd) MeasureElement(hdc, m);
      EndLineWalk(hdc, m);
      if (rc.left + m_nLineX > right) right = rc.left + m_nLineX;
    }
    int px = px0;
    if (nMode == QV_HIT_START || nMode == QV_HIT_EXTEND) {
      if (px >= right && py >= rc.top && py < rc.bottom) px = right - 1;
      if (px < 1) px = 1;
    }
    if (!(px >= rc.left && px < right && py >= rc.top && py < rc.bottom)) continue;
    const int start = static_cast<int>(m_arrLineStart[line]);
    int end = static_cast<int>(m_arrLineEnd[line]);
    if (end > m_nTextLen) end = m_nTextLen;
    answer = end;
    MeasureWalk w;
    StartLineWalk(hdc, w, line);
    w.handOffTables = m_bRectMode != 0;
    while (m_nPos < end && m_nLineX + rc.left < px) {
      MeasureElement(hdc, w);
      if (w.tableHere) break;
    }
    if (w.tableHere) {
      // The point goes to the table's cells; without an answer from them
      // the line has nothing else under the point.
      int cellPos = -1;
      EndLineWalk(hdc, w);
      if (HitTestCells(*this, hdc, w.table, px, py, &cellPos, end) == 0 && cellPos >= 0) {
        *pnPos = cellPos;
        CQVTextEngine::OnSelectionChange(cellPos, nMode, m_nSelAnchor);
        OnSelectionChange(cellPos, nMode, m_nSelAnchor);
        return 0;
      }
      continue;
    }
    if (m_nLineX + rc.left >= px) {
      answer = m_nPos >= m_nTextLen ? m_nTextLen : m_nPos - 1;
      // The first pixel of a line belongs to the line's first character,
      // never to the line before it (nor to a position before the text).
      if (answer < start) answer = start;
      if (answer < 0) answer = 0;
      found = true;
    }
    EndLineWalk(hdc, w);
    if (found) CQVTextEngine::OnSelectionChange(answer, nMode, m_nSelAnchor);
  }
  *pnPos = answer;
  OnSelectionChange(answer, nMode, m_nSelAnchor);
  return 0;
}

// ---- Links, objects, words, bubbles ----

namespace {

// First exact occurrence of lit in t[from, to), or -1.
int FindExact(const char* t, int from, int to, const char* lit) {
  const int n = static_cast<int>(std::strlen(lit));
  if (from < 0) from = 0;
  for (int i = from; i + n <= to; ++i)
    if (t[i] == lit[0] && std::memcmp(t + i, lit, static_cast<size_t>(n)) == 0) return i;
  return -1;
}

// Last exact occurrence of lit in t[from, to), or -1.
int FindLastExact(const char* t, int from, int to, const char* lit) {
  const int n = static_cast<int>(std::strlen(lit));
  if (from < 0) from = 0;
  for (int i = to - n; i >= from; --i)
    if (t[i] == lit[0] && std::memcmp(t + i, lit, static_cast<size_t>(n)) == 0) return i;
  return -1;
}

int FindLastChar(const char* t, int from, int to, char c) {
  for (int i = to - 1; i >= from; --i)
    if (t[i] == c) return i;
  return -1;
}

// The 24 word delimiters; "&" and ";" belong to entities and do not end a
// word.
bool IsDelimiter(char c) {
  switch (static_cast<unsigned char>(c)) {
    case ' ': case ',': case ';': case '.': case '<': case '>': case '(': case ')': case '[': case ']':
    case '{': case '}': case 0xAB: case 0xBB: case '\'': case '&': case '-': case ':': case '?': case '!':
    case '\t': case '\n': case '"': case '\\':
      return true;
    default:
      return false;
  }
}
bool StopsWord(char c) { return IsDelimiter(c) && c != '&' && c != ';'; }

BSTR NewBstr(const char* p, int n) { return CString(p, n).AllocSysString(); }

}  // namespace

int CQVTextEngine::GetLinkAt(HDC hdc, int x, int y, BSTR* pbstrTarget) {
  if (pbstrTarget) *pbstrTarget = nullptr;
  int p = -1;
  int st = HitTest(hdc, x, y, &p, QV_HIT_ASK);
  if (p < 0 || !pbstrTarget || !m_pszText) return st;
  const char* t = m_pszText;
  const int len = m_nTextLen;
  // A position near the start of the text never looks before it.
  const int from = p - 3 > 0 ? p - 3 : 0;
  const int close = FindExact(t, from, len, "</A>");
  if (close < 0) return st;
  const int open = FindExact(t, from, len, "<A ");
  if (open >= 0 && open < close) return st;
  const int tag = FindLastExact(t, 0, close, "<A HREF=\"");
  if (tag < 0) return st;
  const int target = tag + 9;
  if (p < target) return st;
  const int e = FindExact(t, target, len, "\">");
  if (e < 0) return st;
  *pbstrTarget = NewBstr(t + target, e - target);
  return st;
}

int CQVTextEngine::GetObjectAt(HDC hdc, int x, int y, BSTR* pbstr, int* pnKind, int* pnPos) {
  if (!hdc || !pbstr || !pnKind || !pnPos) return 1;
  *pnPos = 0;
  *pbstr = nullptr;
  BSTR link = nullptr;
  GetLinkAt(hdc, x, y, &link);
  if (link) {
    *pbstr = link;
    *pnKind = 4;
    return 0;
  }
  int p = -1;
  HitTest(hdc, x, y, &p, QV_HIT_ASK);
  if (p < 0 || !m_pszText) {
    *pnKind = 0;
    return 1;
  }
  *pnPos = p;
  const char* t = m_pszText;
  const int len = m_nTextLen;
  auto word = [&]() {
    CString w;
    int pos = p;
    GetWordAt(w, m_strText, &pos);
    *pbstr = w.AllocSysString();
    *pnKind = 3;
    *pnPos = pos;
    return 0;
  };
  // R: the text from the character before p to the end.
  const int r = p - 1 > 0 ? p - 1 : 0;
  const int lastLt = FindLastChar(t, r, len, '<');
  const int quoteGt = FindExact(t, r, len, "\">");
  if (lastLt >= 0 && quoteGt >= 0 && lastLt < quoteGt) return word();
  const int ltBefore = FindLastChar(t, 0, p, '<');
  const int gtBefore = FindLastChar(t, 0, p, '>');
  if (ltBefore < 0 || gtBefore > ltBefore) return word();
  if (quoteGt < 0) return word();
  // p is inside a tag running from ltBefore to the quote before ">".
  const int tagEnd = quoteGt;
  auto source = [&](const char* key, int kind) {
    int k = FindLastExact(t, ltBefore, tagEnd, key);
    if (k < 0) return false;
    int s = k + static_cast<int>(std::strlen(key));
    if (s > tagEnd) return false;
    *pbstr = NewBstr(t + s, tagEnd - s);
    *pnKind = kind;
    return true;
  };
  if (source("IMG SRC=\"", 1)) return 0;
  if (source("FLASH SRC=\"", 2)) return 0;
  return word();
}

int CQVTextEngine::GetWordAt(CString& strWord, const CString& strText, int* pnPos) {
  strWord.Empty();
  const int len = strText.GetLength();
  if (!pnPos || *pnPos < 0 || *pnPos >= len) return 1;
  const char* t = strText;
  const int p = *pnPos;
  bool amp = false;
  int i = p;
  while (i >= 1 && !StopsWord(t[i])) {
    if (t[i] == '&') amp = true;
    --i;
  }
  if (i == 0 && t[0] == '&') amp = true;
  int j = p;
  while (j < len - 1 && !StopsWord(t[j])) {
    if (t[j] == '&') amp = true;
    ++j;
  }
  if (i != j) {
    if (StopsWord(t[i])) ++i;
    if (StopsWord(t[j])) --j;
  }
  if (j >= i && t[j] == ';' && !amp) --j;
  int n = j - i + 1;
  if (n < 0) n = 0;
  if (n > 999) n = 999;
  strWord = CString(t + i, n);
  *pnPos = i;
  return 0;
}

int CQVTextEngine::GetBubbleAt(POINT pt, CString& strText, int* pnIndex, RECT* prc) {
  strText.Empty();
  if (pnIndex) *pnIndex = -1;
  if (prc) *prc = RECT{};
  POINT a{pt.x - m_nMinX, pt.y + m_nScrollY - m_nMinY};
  const bool cellOrigin = m_bIsCell != 0;  // as HitTestCells
  for (int i = 0; i < m_arrBubbleZones.GetSize(); ++i) {
    auto* z = static_cast<CQVBubbleZone*>(m_arrBubbleZones[i]);
    if (!z->HitTest(a)) continue;
    strText = z->GetText();
    if (pnIndex) *pnIndex = i;
    if (prc) {
      int dy = cellOrigin ? m_nMinY - m_nScrollY : -m_nScrollY;
      *prc = RECT{z->m_nLeft + m_nMinX, z->m_nTop + dy, z->m_nRight + m_nMinX, z->m_nBottom + dy};
    }
    return 0;
  }
  POINT c = cellOrigin ? POINT{a.x + m_nMinX, a.y + m_nMinY - m_nScrollY} : POINT{a.x, a.y - m_nScrollY};
  for (int t = 0; t < m_arrTables.GetSize(); ++t) {
    auto* tab = static_cast<QV_TABLE*>(m_arrTables[t]);
    AlignTable(*tab);
    for (int k = 0; k < tab->arrCells.GetSize(); ++k) {
      auto* cell = static_cast<CQVTextEngine*>(tab->arrCells[k]);
      if (cell && cell->GetBubbleAt(c, strText, pnIndex, prc) == 0) return 0;
    }
  }
  return 1;
}

// ---- LocatePosition ----

// The line that holds the character at nPos among the first nLines. A
// line's end is the next line's start: a position there belongs to the next
// line, and only a position no line holds (the text's end) is located at a
// line's end. Ordered lines are searched by halves (the first line whose end
// is after the position is the only one that can hold it), others in turn:
// both find the same line.
int CQVTextEngine::FindLineOf(int nPos, int nLines) const {
  auto holds = [&](int i, bool endToo) {
    const int s = static_cast<int>(m_arrLineStart[i]), e = static_cast<int>(m_arrLineEnd[i]);
    return s <= nPos && (nPos < e || (endToo && nPos == e));
  };
  // Marks are only trusted for the layout they were made for.
  const QVFormatMarks* fm = m_pFormatMarks.get();
  const bool ordered = fm && fm->ordered && fm->text == m_pszText && fm->len == m_nTextLen &&
                       fm->lines == m_arrLineStart.GetSize();
  for (int pass = 0; pass < 2; ++pass) {
    const bool endToo = pass == 1;
    if (ordered) {
      int lo = 0, hi = nLines;  // first line whose end is after (or at) the position
      while (lo < hi) {
        int mid = (lo + hi) / 2;
        const int e = static_cast<int>(m_arrLineEnd[mid]);
        if (endToo ? e < nPos : e <= nPos) lo = mid + 1;
        else hi = mid;
      }
      if (lo < nLines && holds(lo, endToo)) return lo;
    } else {
      for (int i = 0; i < nLines; ++i)
        if (holds(i, endToo)) return i;
    }
  }
  return -1;
}

int CQVTextEngine::LineOfPosition(int nPos) const {
  if (m_nTextLen == 0 || m_arrPageStarts.GetSize() < 2 || m_nWalkDepth > 0) return -1;
  int nLines = m_arrLineRects.GetSize();
  if (m_arrLineStart.GetSize() < nLines) nLines = m_arrLineStart.GetSize();
  if (m_arrLineEnd.GetSize() < nLines) nLines = m_arrLineEnd.GetSize();
  if (nLines == 0 || nPos < 0) return -1;
  return FindLineOf(nPos, nLines);
}

void CQVTextEngine::LocateRange(HDC hdc, int nStart, int nEnd, int* pnX0, int* pnLine0, int* pnX1, int* pnLine1) {
  int y = 0;
  const int line = LineOfPosition(nStart);
  if (!hdc || line < 0 || nEnd < nStart || LineOfPosition(nEnd) != line) {
    LocatePosition(hdc, pnX0, &y, pnLine0, nStart, 0);
    LocatePosition(hdc, pnX1, &y, pnLine1, nEnd, 1);
    return;
  }
  // Both ends on one line: one walk along it gives the start's left edge
  // (as mode 0 finds it) and, going on, the end's (as mode 1 does). The
  // elements before the start are the first ones mode 1 walks too, so its
  // stops are looked for there as well.
  {
    MeasureWalk probe;
    StartLineWalk(hdc, probe, 0);
    EndLineWalk(hdc, probe);
  }
  const RECT rc = LineRectAt(m_arrLineRects, line);
  int end = static_cast<int>(m_arrLineEnd[line]);
  if (end > m_nTextLen) end = m_nTextLen;
  MeasureWalk w;
  StartLineWalk(hdc, w, line);
  bool stopped = false;
  int x1 = 0;
  auto step = [&] {
    MeasureElement(hdc, w);
    if (stopped) return;
    if (w.tableHere) {
      x1 = rc.left + m_nLineX;
      stopped = true;
    } else if (m_nPos >= nEnd + 1) {
      x1 = rc.left + m_nLineX - w.lastWidth;
      if (x1 < 0) x1 = rc.left + m_nLineX;
      stopped = true;
    }
  };
  while (m_nPos < nStart && m_nPos < end) step();
  const int x0 = rc.left + m_nLineX;
  while (!stopped && m_nPos < end) step();
  if (!stopped) x1 = rc.left + m_nLineX;
  EndLineWalk(hdc, w);
  if (pnX0) *pnX0 = x0;
  if (pnLine0) *pnLine0 = line;
  if (pnX1) *pnX1 = x1;
  if (pnLine1) *pnLine1 = line;
}

int CQVTextEngine::LocatePosition(HDC hdc, int* pnX, int* pnY, int* pnLine, int nPos, WORD nMode) {
  if (pnLine) *pnLine = -1;
  if (m_nTextLen == 0 || m_arrPageStarts.GetSize() < 2 || !hdc) return 1;
  if (m_nWalkDepth > 0) return 1;
  int nLines = m_arrLineRects.GetSize();
  if (m_arrLineStart.GetSize() < nLines) nLines = m_arrLineStart.GetSize();
  if (m_arrLineEnd.GetSize() < nLines) nLines = m_arrLineEnd.GetSize();
  if (nLines == 0 || nPos < 0) return 0;
  {
    MeasureWalk probe;
    StartLineWalk(hdc, probe, 0);
    EndLineWalk(hdc, probe);
  }
  const int line = FindLineOf(nPos, nLines);
  if (line < 0) return 0;
  const RECT rc = LineRectAt(m_arrLineRects, line);
  int end = static_cast<int>(m_arrLineEnd[line]);
  if (end > m_nTextLen) end = m_nTextLen;
  MeasureWalk w;
  StartLineWalk(hdc, w, line);
  int x = -1;
  if (nMode == 0) {
    // The left edge of the element at the position (or of the element the
    // position lies in, for a position inside a tag).
    while (m_nPos < nPos && m_nPos < end) MeasureElement(hdc, w);
  } else {
    // The left edge of the element holding the position, found by walking
    // past it: a position that a tag jumps over stops the walk there too.
    while (m_nPos < end) {
      MeasureElement(hdc, w);
      if (w.tableHere) break;
      if (m_nPos >= nPos + 1) {
        x = rc.left + m_nLineX - w.lastWidth;
        break;
      }
    }
  }
  if (x < 0) x = rc.left + m_nLineX;
  EndLineWalk(hdc, w);
  if (pnX) *pnX = x;
  if (pnY) *pnY = nMode == 0 ? rc.top : rc.bottom;
  if (pnLine) *pnLine = line;
  return 0;
}
