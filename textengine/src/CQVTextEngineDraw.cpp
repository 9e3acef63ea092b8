// Drawing: paints the laid-out lines of the current page (page mode) or the
// visible lines (rectangle mode) with their runs, entities, pictures and
// rules; the format replay that finds the format in force at a position; and
// the run drawing with selection colours.

#include <cstring>

#include "QVPositions.h"
#include "QVTags.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::kTagLength;
using qv::textengine::kBareTagLength;
using qv::textengine::kSimpleTags;
using qv::textengine::kBaseFace;

using qv::textengine::Shared;

// State of a single Draw call, handed to DrawKind and DrawEntityChar. The text position and the
// current format are not here but in the engine, as m_nPos and m_fmtCur, because the tag readers
// work on those.
struct CQVTextEngine::DrawWalk {
  // Filled through SelectInto and selected back into the target when the walk ends, so that the
  // last run font can be deleted.
  HFONT slot = nullptr;
  // Subtracted from the bottom of a run's rectangle: a positive value raises the text.
  int shift = 0;
  // Where the next run starts; each piece drawn moves it on by its own width.
  int x = 0;
  int line = 0;
  // The current line in the target's coordinates, with the scroll and area offsets already added.
  RECT rcLine{};
  // There is one saved format and no stack: while this is set, a further default tag changes
  // nothing, and the next closing font tag brings savedFmt back.
  bool inDefault = false;
  CQVTextFormat savedFmt;
  int selLo = -1;
  int selHi = -1;
  int cellCounter = 0;
  int table = -1;  // the table whose cells the "</TD" tags draw
  // Where table records are drawn from: the area's corner when drawing
  // straight into the target of an engine that is not a cell (tables and
  // cells hold layout coordinates), nothing in the snapshot.
  int tableDx = 0;
  int tableDy = 0;
};

namespace {
// Runs are placed by their rectangle's left and bottom. A line's right edge
// holds the width the line uses (plus the area's left), not its right end,
// so in a polygon it can lie left of the line's start: runs are not clipped
// to it.
constexpr UINT kRunFormat = DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
// Returns the array's own rectangle, so a caller that wants to shift it must copy it first, as
// Draw does.
inline RECT* LineRect(const CQVTextEngine::LineRectArray& a, int i) { return static_cast<RECT*>(a[i]); }
}  // namespace

// Moves the top only. A line from 10 to 50 and a height of 20 give a top of 20; a height above the
// line's own puts the top above the line.
RECT CQVTextEngine::CenterRectVertically(RECT rc, int nHeight) {
  rc.top = rc.top + ((rc.bottom - rc.top) - nHeight) / 2;
  return rc;
}

// Measures the font selected in hdc at the moment, so the run's font must be selected before the
// call.
int CQVTextEngine::GetDescent(HDC hdc) const {
  TEXTMETRIC tm{};
  return GetTextMetrics(hdc, &tm) ? tm.tmDescent : 0;
}

// Runs are drawn against the bottom of their rectangle, so this lifts the bottom until fonts of
// different depth share a baseline. For a line from 0 to 40 with text height 20 and an object, the
// bottom goes to 30; with a font descent of 3 against a line descent of 5 it then goes to 28.
RECT CQVTextEngine::GetRunRect(HDC hdc, int /*nPos*/, int /*nCount*/, RECT rc, int nLine) {
  if (nLine < 0 || nLine >= m_arrLineTextHeight.GetSize()) return rc;
  int textH = static_cast<int>(m_arrLineTextHeight[nLine]);
  if (rc.bottom - rc.top < textH) return rc;
  // In a line flagged as holding an object, the text is centred in the height instead of standing
  // at the bottom.
  if (nLine < m_arrLineObject.GetSize() && m_arrLineObject[nLine]) rc.bottom -= (rc.bottom - textH - rc.top) / 2;
  int desc = GetDescent(hdc);
  int lineDesc = nLine < m_arrLineDescent.GetSize() ? static_cast<int>(m_arrLineDescent[nLine]) : 0;
  if (desc < lineDesc) rc.bottom -= lineDesc - desc;
  return rc;
}

// The opaque mode makes the text call fill the background behind the characters. Mode and colours
// are put back afterwards, or the plain runs that follow would be painted with the selection's
// background.
void CQVTextEngine::DrawSelectedRun(HDC hdc, LPCSTR pszText, int nCount, RECT rc, UINT nFormat) {
  COLORREF oldText = ::SetTextColor(hdc, m_crSelText);
  int oldMode = SetBkMode(hdc, OPAQUE);
  COLORREF oldBack = SetBkColor(hdc, m_crSelBack);
  DrawText(hdc, pszText, nCount, &rc, nFormat);
  ::SetTextColor(hdc, oldText);
  SetBkMode(hdc, oldMode);
  SetBkColor(hdc, oldBack);
}

// Splits the run at the selection borders into up to three pieces. The size is measured over the
// whole run beforehand, so the caller's advance does not depend on the split. A range outside the
// text draws nothing and gives a zero size.
int CQVTextEngine::DrawRunWithSelection(HDC hdc, int nPos, int nCount, RECT rc, UINT nFormat, SIZE* pSize) {
  *pSize = SIZE{};
  if (nCount <= 0 || nPos < 0 || nPos + nCount > m_nTextLen) return 0;
  const char* t = m_pszText + nPos;
  GetTextExtentPoint32(hdc, t, nCount, pSize);
  // The anchor lies behind the end when the selection was made backwards, so the two are sorted.
  int S = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  int E = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  int r = nPos, re = nPos + nCount;
  auto width = [&](const char* p, int n) {
    SIZE s{};
    if (n > 0) GetTextExtentPoint32(hdc, p, n, &s);
    return s.cx;
  };
  if (S == -1 || S == E) {
    DrawText(hdc, t, nCount, &rc, nFormat);
  } else if (r >= S && re <= E) {
    DrawSelectedRun(hdc, t, nCount, rc, nFormat);
  } else if (r <= S && re >= S && re <= E) {
    // Run 10 to 20 with selection 14 to 30: four characters plain, then six selected. If the run
    // merely touches the start of the selection, the second piece is empty.
    int a = S - r;
    DrawText(hdc, t, a, &rc, nFormat);
    rc.left += width(t, a);
    DrawSelectedRun(hdc, t + a, nCount - a, rc, nFormat);
  } else if (r >= S && r <= E && re > E) {
    // Run 10 to 20 with selection 5 to 13: three characters selected, then seven plain.
    int a = E - r;
    DrawSelectedRun(hdc, t, a, rc, nFormat);
    rc.left += width(t, a);
    DrawText(hdc, t + a, nCount - a, &rc, nFormat);
  } else if (r < S && re > E) {
    // Run 10 to 20 with selection 12 to 15: two plain, three selected, five plain.
    int a = S - r, b = E - S;
    DrawText(hdc, t, a, &rc, nFormat);
    rc.left += width(t, a);
    DrawSelectedRun(hdc, t + a, b, rc, nFormat);
    rc.left += width(t + a, b);
    DrawText(hdc, t + a + b, nCount - a - b, &rc, nFormat);
  } else {
    DrawText(hdc, t, nCount, &rc, nFormat);
  }
  return 0;
}

// The rectangle is fitted to the line with the font now in hdc, so the format must be selected
// before this is called.
int CQVTextEngine::DrawRun(HDC hdc, int nPos, int nCount, RECT rc, UINT nFormat, int nLine, SIZE* pSize) {
  return DrawRunWithSelection(hdc, nPos, nCount, GetRunRect(hdc, nPos, nCount, rc, nLine), nFormat, pSize);
}

// LineTo leaves out its end point, so a thin rule covers x to x + nLength - 1. The pen has to
// leave the device context before it is deleted.
int CQVTextEngine::DrawRule(HDC hdc, COLORREF cr, int x, int y, int nPenWidth, int nLength) {
  HPEN pen = CreatePen(PS_SOLID, nPenWidth, cr);
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, x, y, nullptr);
  LineTo(hdc, x + nLength, y);
  SelectObject(hdc, old);
  DeleteObject(pen);
  return 0;
}

// Finds the format at nPos by replaying the tags from the start of the text without drawing, or
// copies the format stored for a page. The replay moves m_nPos, so a caller must set its own
// position afterwards.
int CQVTextEngine::SeekFormat(HDC hdc, int nPos, CQVTextFormat& fmt, int* pnPage) {
  (void)hdc;
  // A null pointer or a page of -1 forces the replay. Rectangle mode passes -1 because its first
  // visible line need not be the first line of a page.
  if (pnPage && *pnPage != -1 && *pnPage >= 0 && *pnPage < m_nPageFormats && *pnPage < m_arrPageFormats.GetSize()) {
    fmt = m_arrPageFormats.GetData()[*pnPage];
    return 0;
  }
  auto& d = Shared();
  ForgetFinds();
  fmt = m_fmtBase;
  bool inDefault = false;
  CQVTextFormat saved;
  m_nPos = 0;
  if (nPos > m_nTextLen) nPos = m_nTextLen;
  while (m_nPos < nPos) {
    char c = m_pszText[m_nPos];
    int index;
    WORD kind;
    if ((c == '<' || c == '&') && ParseTagAt(m_nPos, &index, &kind)) {
      int start = m_nPos;
      int st = 0;
      switch (kind) {
        case QVTAG_SIMPLE:
          m_nPos += kSimpleTags[index].length;
          ApplySimpleTag(fmt, index);
          break;
        case QVTAG_ENTITY: m_nPos += d.charNames[index].GetLength(); break;
        case QVTAG_ABBREV: m_nPos += d.abbrevNames[index].GetLength(); break;
        case QVTAG_FONT: st = ParseFontTag(fmt); break;
        case QVTAG_SPAN: st = ReadSpanTag(fmt); break;
        case QVTAG_DIV: st = ReadDivTag(fmt); break;
        case QVTAG_FONT_END:
          m_nPos += kTagLength<QVTAG_FONT_END>;
          // Inside a default stretch the closing tag restores the whole saved format; popping
          // instead would take entries from the base format's stacks.
          if (inDefault) {
            fmt = saved;
            inDefault = false;
          } else {
            fmt.PopFontStacks();
          }
          break;
        case QVTAG_SPAN_END:
          m_nPos += kTagLength<QVTAG_SPAN_END>;
          fmt.PopFontStacks();
          break;
        case QVTAG_DEFAULT:
          m_nPos += kTagLength<QVTAG_DEFAULT>;
          // A second default tag must not save again, or the base format would overwrite the one
          // to be restored.
          if (!inDefault) {
            saved = fmt;
            fmt = m_fmtBase;
            inDefault = true;
          }
          break;
        case QVTAG_DIV_END:
          m_nPos += kTagLength<QVTAG_DIV_END>;
          fmt.PopAlign();
          break;
        case QVTAG_IMG:
        case QVTAG_FLASH: {
          char* path = nullptr;
          int h, w;
          st = kind == QVTAG_IMG ? ParseImgTag(&path, &h, &w) : ParseFlashTag(&path, &h, &w);
          // The path from the reader is owned here and is released even when the reader failed; it
          // starts as null, which delete[] accepts.
          delete[] path;
          break;
        }
        case QVTAG_LINK: st = ParseLinkTag(); break;
        case QVTAG_ESP: {
          int w;
          st = ReadSpaceTag(hdc, &w);
          break;
        }
        case QVTAG_ANCHOR: {
          CString name;
          st = ParseAnchorTag(name);
          break;
        }
        case QVTAG_HR: {
          COLORREF cr;
          int t, l;
          st = ReadRuleTag(&cr, &t, &l);
          break;
        }
        case QVTAG_BULLE: st = ParseBubbleTag(FALSE); break;
        case QVTAG_TABLE: {
          // A table that layout read is skipped as the walks skip it; any
          // other "<TABLE" is text.
          const int table = FindTableAt(m_nPos);
          if (table < 0) {
            ++m_nPos;
            break;
          }
          // Counts the table as passed at its opening tag, while DrawKind moves the index on at
          // the closing one.
          m_nTableIndex = table + 1;
          m_nPos += kTagLength<QVTAG_TABLE>;
          SkipToRow();
          break;
        }
        case QVTAG_TR:
          m_nPos += kBareTagLength<QVTAG_TR>;
          SkipToCell();
          break;
        case QVTAG_TD:
          m_nPos += kTagLength<QVTAG_TD>;
          SkipCellContent();
          break;
        case QVTAG_A_END: m_nPos += kTagLength<QVTAG_A_END>; break;
        case QVTAG_TR_END: m_nPos += kBareTagLength<QVTAG_TR_END>; break;
        case QVTAG_TD_END: m_nPos += kBareTagLength<QVTAG_TD_END>; break;
        case QVTAG_TABLE_END: m_nPos += kTagLength<QVTAG_TABLE_END>; break;
        case QVTAG_BULLE_END: m_nPos += kTagLength<QVTAG_BULLE_END>; break;
        case QVTAG_NUMERIC: {
          const char* semi = static_cast<const char*>(std::memchr(m_pszText + m_nPos, ';', static_cast<size_t>(m_nTextLen - m_nPos)));
          m_nPos = semi ? static_cast<int>(semi - m_pszText) + 1 : m_nTextLen;
          break;
        }
        default: ++m_nPos; break;
      }
      // Goes on one character behind the tag's start or the reader's stopping place, whichever is
      // further, so the loop advances even when a reader restored the position: from 40, a
      // restored reader gives 41 and one that stopped at 45 gives 46.
      if (st != 0) m_nPos = (m_nPos > start ? m_nPos : start) + 1;
      continue;
    }
    // An unknown tag is skipped up to its closing bracket; without one, the opening bracket counts
    // as an ordinary character. Draw applies the same rule.
    if (c == '<' && m_nPos + 1 < m_nTextLen && IsTagStartChar(m_pszText[m_nPos + 1])) {
      const char* gt = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
      if (gt) {
        m_nPos = static_cast<int>(gt - m_pszText) + 1;
        continue;
      }
    }
    ++m_nPos;
  }
  return 0;
}

// Draws one character that stands for an entity. With bOwnFont it pushes a face and a charset for
// this character and pops both afterwards; without it the font in force is used and pszFace may be
// null.
void CQVTextEngine::DrawEntityChar(HDC hdc, DrawWalk& w, char ch, LPCSTR pszFace, int nCharset, bool bOwnFont) {
  if (bOwnFont) {
    m_fmtCur.m_arrFace.Add(CString(pszFace));
    m_fmtCur.m_arrCharset.Add(static_cast<WORD>(nCharset));
  }
  m_fmtCur.SelectInto(hdc, &w.slot, &w.shift, m_pFonts);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int newDesc = tm.tmDescent + tm.tmExternalLeading;
  RECT box = w.rcLine;
  box.left = w.x;
  // Moves the bottom by the difference in depth between this font and the previous one: 5 against
  // 3 puts it two lower. GetRunRect then fits it to the line.
  box.bottom += newDesc - m_fmtCur.m_nPrevDescent - w.shift;
  box = GetRunRect(hdc, m_nPos, 1, box, w.line);
  SIZE sz{};
  GetTextExtentPoint32(hdc, &ch, 1, &sz);
  if (w.selLo <= m_nPos && m_nPos <= w.selHi && w.selHi >= 1)
    DrawSelectedRun(hdc, &ch, 1, box, kRunFormat);
  else
    DrawText(hdc, &ch, 1, &box, kRunFormat);
  w.x += sz.cx;
  if (bOwnFont) {
    m_fmtCur.m_arrFace.RemoveAt(m_fmtCur.m_arrFace.GetSize() - 1);
    m_fmtCur.m_arrCharset.RemoveAt(m_fmtCur.m_arrCharset.GetSize() - 1);
  }
  // Brings back the font of the surrounding text now that the pushed entries are gone, since the
  // next plain run is drawn without selecting again.
  m_fmtCur.SelectInto(hdc, &w.slot, &w.shift, m_pFonts);
}

// Carries out one tag or entity. Draw has already painted the pending run, so a format change
// touches only what follows. Each kind must move m_nPos on, because Draw's loop resumes from there
// and would otherwise meet the same tag again.
void CQVTextEngine::DrawKind(HDC hdc, DrawWalk& w, int nIndex, WORD nKind) {
  auto& d = Shared();
  // Must follow a change to the font, size or colour in m_fmtCur, since runs are drawn with
  // whatever the device context holds.
  auto select = [&]() { m_fmtCur.SelectInto(hdc, &w.slot, &w.shift, m_pFonts); };
  // A reader that fails drops the character where it stopped.
  auto drop = [&]() {
    if (m_nPos < m_nTextLen) ++m_nPos;
  };
  switch (nKind) {
    case QVTAG_SIMPLE:
      m_nPos += kSimpleTags[nIndex].length;
      ApplySimpleTag(m_fmtCur, nIndex);
      select();
      break;
    case QVTAG_ENTITY: {
      m_nPos += d.charNames[nIndex].GetLength();
      BYTE code = static_cast<BYTE>(d.charCodes[nIndex] & 0xFF);
      // A zero code has no character to show; the entity's name has already been skipped.
      if (code == 0) break;
      const auto* lf = static_cast<const LOGFONT*>(d.charFonts[nIndex]);
      char face[LF_FACESIZE];
      std::memcpy(face, lf->lfFaceName, LF_FACESIZE);
      face[LF_FACESIZE - 1] = '\0';
      // When the base face is missing, an entity whose face name contains it takes the face of
      // m_lfBase instead.
      if (m_bFaceMissing && std::strstr(face, kBaseFace)) {
        std::memcpy(face, m_lfBase.lfFaceName, LF_FACESIZE);
        face[LF_FACESIZE - 1] = '\0';
      }
      DrawEntityChar(hdc, w, static_cast<char>(code), face, lf->lfCharSet, true);
      break;
    }
    case QVTAG_FONT:
      if (ParseFontTag(m_fmtCur) != 0) {
        drop();
        break;
      }
      select();
      break;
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
    case QVTAG_ABBREV: {
      m_nPos += d.abbrevNames[nIndex].GetLength();
      const CString& text = d.abbrevTexts[nIndex];
      if (text.IsEmpty()) break;
      RECT rc = w.rcLine;
      rc.left = w.x;
      rc.bottom -= w.shift;
      rc = GetRunRect(hdc, m_nPos, text.GetLength(), rc, w.line);
      SIZE sz{};
      GetTextExtentPoint32(hdc, text, text.GetLength(), &sz);
      // The replacement text has no positions of its own in m_pszText, so it is shown either
      // wholly selected or wholly plain.
      if (w.selLo <= m_nPos && m_nPos <= w.selHi && w.selHi >= 1)
        DrawSelectedRun(hdc, text, text.GetLength(), rc, kRunFormat);
      else
        DrawText(hdc, text, text.GetLength(), &rc, kRunFormat);
      w.x += sz.cx;
      break;
    }
    case QVTAG_IMG:
    case QVTAG_FLASH: {
      char* path = nullptr;
      int h = 0, wd = 0;
      int st = nKind == QVTAG_IMG ? ParseImgTag(&path, &h, &wd) : ParseFlashTag(&path, &h, &wd);
      if (st != 0) {
        delete[] path;
        drop();
        break;
      }
      // Only the top of this box is used: the picture is centred in the line and may stick out
      // above it when it is taller.
      RECT box = CenterRectVertically(w.rcLine, h);
      DrawPicture(hdc, path, w.x, box.top, h, wd, w.rcLine.bottom - w.rcLine.top);
      delete[] path;
      w.x += wd;
      break;
    }
    case QVTAG_LINK:
      if (ParseLinkTag() != 0) {
        drop();
        break;
      }
      // Pushed for the length of the link; the closing tag removes it again.
      m_fmtCur.m_arrColor.Add(m_crLink);
      if (m_bUnderlineLinks) ++m_fmtCur.m_nUnderline;
      select();
      break;
    case QVTAG_A_END:
      if (m_bUnderlineLinks) --m_fmtCur.m_nUnderline;
      // The size test lets a stray closing tag pass without taking from an empty stack.
      if (m_fmtCur.m_arrColor.GetSize()) m_fmtCur.m_arrColor.RemoveAt(m_fmtCur.m_arrColor.GetSize() - 1);
      select();
      m_nPos += kTagLength<QVTAG_A_END>;
      break;
    case QVTAG_TABLE: {
      // Only a table that layout read comes here (Draw shows any other
      // "<TABLE" as text).
      const int table = FindTableAt(m_nPos);
      m_nPos += kTagLength<QVTAG_TABLE>;
      SkipToRow();
      w.cellCounter = 0;
      w.table = table;
      m_nTableIndex = table;
      if (table >= 0 && m_arrTables.GetSize() > 0) {
        OffsetViewportOrgEx(hdc, w.tableDx, w.tableDy, nullptr);
        FillTable(hdc, table);
        // The shift must be undone before more text is drawn, because the line rectangles already
        // contain the area's corner.
        OffsetViewportOrgEx(hdc, -w.tableDx, -w.tableDy, nullptr);
      }
      break;
    }
    case QVTAG_TABLE_END:
      m_nPos += kTagLength<QVTAG_TABLE_END>;
      ++m_nTableIndex;
      w.table = -1;
      break;
    case QVTAG_TR:
      m_nPos += kBareTagLength<QVTAG_TR>;
      SkipToCell();
      break;
    case QVTAG_TR_END: m_nPos += kBareTagLength<QVTAG_TR_END>; break;
    case QVTAG_TD:
      m_nPos += kTagLength<QVTAG_TD>;
      SkipCellContent();
      break;
    case QVTAG_TD_END:
      // A cell is drawn when its closing tag is met, and the counter pairs those tags with
      // arrCells in order. Closing tags beyond the table's cells, or outside a table, are merely
      // skipped.
      if (w.table >= 0 && w.table < m_arrTables.GetSize() &&
          w.cellCounter < static_cast<QV_TABLE*>(m_arrTables[w.table])->arrCells.GetSize()) {
        CQVTextFormat keep = m_fmtCur;
        OffsetViewportOrgEx(hdc, w.tableDx, w.tableDy, nullptr);
        DrawTableCell(hdc, w.table, w.cellCounter);
        OffsetViewportOrgEx(hdc, -w.tableDx, -w.tableDy, nullptr);
        // The saved format is put back and selected again, so the text behind the cell does not
        // depend on what the cell's drawing left in the device context.
        m_fmtCur = keep;
        select();
        ++w.cellCounter;
      }
      m_nPos += kBareTagLength<QVTAG_TD_END>;
      break;
    case QVTAG_SPAN:
      if (ReadSpanTag(m_fmtCur) != 0) {
        drop();
        break;
      }
      select();
      break;
    case QVTAG_SPAN_END:
      m_nPos += kTagLength<QVTAG_SPAN_END>;
      m_fmtCur.PopFontStacks();
      select();
      break;
    case QVTAG_ESP: {
      int width = 0;
      if (ReadSpaceTag(hdc, &width) != 0) {
        drop();
        break;
      }
      // The width comes straight from the text and may be huge or negative. It is held within
      // 30000 either way, and the sum is formed in 64 bits so that it cannot overflow an int.
      w.x = qv::textengine::Position(static_cast<long long>(w.x) +
                                     (width < -30000 ? -30000 : (width > 30000 ? 30000 : width)));
      break;
    }
    case QVTAG_DEFAULT:
      m_nPos += kTagLength<QVTAG_DEFAULT>;
      if (!w.inDefault) {
        w.savedFmt = m_fmtCur;
        m_fmtCur = m_fmtBase;
        select();
        w.inDefault = true;
      }
      break;
    case QVTAG_DIV:
      // No font is selected and the pen does not move: layout has already placed the lines. The
      // entry is kept so that the closing tag has something to pop.
      if (ReadDivTag(m_fmtCur) != 0) drop();
      break;
    case QVTAG_DIV_END:
      m_fmtCur.PopAlign();
      m_nPos += kTagLength<QVTAG_DIV_END>;
      break;
    case QVTAG_ANCHOR: {
      CString name;
      if (ParseAnchorTag(name) != 0) {
        drop();
        break;
      }
      // Anchors and links share a closing tag that removes one colour, so an anchor pushes a copy
      // of the colour in force, or black when there is none.
      m_fmtCur.m_arrColor.Add(m_fmtCur.m_arrColor.GetSize() ? m_fmtCur.m_arrColor[m_fmtCur.m_arrColor.GetSize() - 1] : 0);
      select();
      break;
    }
    case QVTAG_NUMERIC: {
      const char* semi = static_cast<const char*>(std::memchr(m_pszText + m_nPos, ';', static_cast<size_t>(m_nTextLen - m_nPos)));
      m_nPos = semi ? static_cast<int>(semi - m_pszText) + 1 : m_nTextLen;
      // For a numeric entity nIndex carries the character code, not a catalogue index; only its
      // low byte is drawn, and zero draws nothing.
      BYTE code = static_cast<BYTE>(nIndex & 0xFF);
      if (code) DrawEntityChar(hdc, w, static_cast<char>(code), nullptr, 0, false);
      break;
    }
    case QVTAG_HR: {
      COLORREF cr = 0;
      int thickness = 0, length = 0;
      if (ReadRuleTag(&cr, &thickness, &length) != 0) {
        drop();
        break;
      }
      thickness = thickness < 0 ? 0 : (thickness > 30000 ? 30000 : thickness);
      // Unlike a space tag, a rule cannot move the pen backwards: a negative length becomes 0.
      length = length < 0 ? 0 : (length > 30000 ? 30000 : length);
      DrawRule(hdc, cr, w.x, (w.rcLine.top + w.rcLine.bottom) / 2, thickness, length);
      w.x += length;
      break;
    }
    case QVTAG_BULLE:
      if (ParseBubbleTag(FALSE) != 0) drop();
      break;
    case QVTAG_BULLE_END: m_nPos += kTagLength<QVTAG_BULLE_END>; break;
    default: drop(); break;
  }
}

// Chooses the lines to show, finds the format at the first of them, then walks their text,
// gathering plain characters into runs and passing tags to DrawKind. It returns 1 when nothing was
// painted, which includes the case where a layout had to be made first.
int CQVTextEngine::Draw(HDC hdc) {
  if (!hdc) return 1;
  // A paint that arrives while a walk of this engine runs (a modal box inside
  // it pumping messages) draws nothing; the owner's next paint draws.
  if (m_nWalkDepth > 0) return 1;
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  // Each return after this point has to call it. The text colour goes to black, not to its former
  // value, and the pen is deselected before it is deleted.
  auto restore = [&]() {
    ::SetTextColor(hdc, 0);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
  };
  DrawWalk w;
  w.selLo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  w.selHi = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  // Page p runs from entry p up to the line before entry p + 1, so fewer than two entries means
  // there is no usable layout. One is made here, and the caller has to draw again.
  if (m_arrPageStarts.GetSize() < 2) {
    restore();
    Layout(hdc);
    return 1;
  }
  if (m_strText.IsEmpty()) {
    restore();
    return 1;
  }
  // Paired with the decrement at the end. The early returns stand before it, since leaving with
  // the count raised would block later paints.
  ++m_nWalkDepth;
  // A cell's walk runs inside the walk of its table's engine, which checked
  // whether the shared measures still hold when it started.
  if (m_pOwnFonts && m_pFonts == m_pOwnFonts.get()) m_pOwnFonts->StartWalk(hdc);
  ForgetFinds();
  HDC target = hdc;
  HDC mem = nullptr;
  HGDIOBJ oldBmp = nullptr;
  int boxW = m_nMaxX - m_nMinX, boxH = m_nMaxY - m_nMinY;
  if (m_hbmBack) {
    mem = CreateCompatibleDC(hdc);
    if (mem) {
      oldBmp = SelectObject(mem, m_hbmBack);
      // The snapshot starts with what the target already shows, because text is drawn
      // transparently over it and the whole box is copied back. If the memory context cannot be
      // made, drawing goes straight to the target.
      BitBlt(mem, 0, 0, boxW, boxH, hdc, m_nMinX, m_nMinY, SRCCOPY);
      target = mem;
      SetBkMode(mem, TRANSPARENT);
    }
  }
  m_nPos = 0;
  m_nTableIndex = 0;
  // Highlights under the text, moved as the lines are and kept in the area.
  PaintHighlights(target, mem ? -m_nMinX : 0, mem ? -m_nScrollY : m_nMinY - m_nScrollY,
                  mem ? RECT{0, 0, boxW, boxH} : RECT{m_nMinX, m_nMinY, m_nMaxX, m_nMaxY});

  // The three line arrays are indexed together, so the shortest one sets the limit.
  int nLines = m_arrLineRects.GetSize();
  if (m_arrLineStart.GetSize() < nLines) nLines = m_arrLineStart.GetSize();
  if (m_arrLineEnd.GetSize() < nLines) nLines = m_arrLineEnd.GetSize();
  int first = 0, last = -1, page = -1;
  if (m_bRectMode) {
    auto pass = [&](int i) {
      const RECT* rc = LineRect(m_arrLineRects, i);
      // A line counts as visible when it touches the scrolled band: with scroll 100 and height
      // 200, its bottom must be at least 100 and its top at most 300.
      return rc->bottom >= m_nScrollY && rc->top <= m_nScrollY + boxH;
    };
    int from = 0;
    // The search begins one page before the current one, not at the first line of the text.
    if (m_nCurPage > 0 && m_nCurPage - 1 < m_arrPageStarts.GetSize()) from = m_arrPageStarts[m_nCurPage - 1];
    first = -1;
    // The last line is left out of the search. It is taken when no other line is visible, or when
    // the line just before it is the last visible one.
    for (int i = from; i < nLines - 1; ++i)
      if (pass(i)) {
        first = i;
        break;
      }
    if (first < 0) {
      // With no lines at all this gives -1, which the range test before the walk rejects.
      first = last = nLines - 1;
    } else {
      last = first;
      while (last + 1 < nLines - 1 && pass(last + 1)) ++last;
      if (last == nLines - 2) last = nLines - 1;
    }
  } else {
    page = m_nCurPage;
    if (page >= 0 && page + 1 < m_arrPageStarts.GetSize()) {
      first = m_arrPageStarts[page];
      last = m_arrPageStarts[page + 1] - 1;
    }
    if (last >= nLines) last = nLines - 1;
  }
  if (first >= 0 && first <= last && first < nLines) {
    int seekPage = m_bRectMode ? -1 : page;
    // The stored page formats serve page mode only. The line loop sets m_nPos itself, so it does
    // not matter where the replay left it.
    SeekFormat(target, static_cast<int>(m_arrLineStart[first]), m_fmtCur, &seekPage);
    m_fmtCur.SelectInto(target, &w.slot, &w.shift, m_pFonts);
    int ox = mem ? 0 : m_nMinX;
    // With m_nMinY 50 and scroll 30, a line at 40 is drawn at 60 directly. In the snapshot it is
    // drawn at 10, and the final copy to 50 brings it to 60 as well.
    int oy = mem ? -m_nScrollY : m_nMinY - m_nScrollY;
    if (!mem && !m_bIsCell) {
      w.tableDx = m_nMinX;
      w.tableDy = m_nMinY;
    }
    for (int line = first; line <= last; ++line) {
      int start = static_cast<int>(m_arrLineStart[line]);
      int end = static_cast<int>(m_arrLineEnd[line]);
      if (end > m_nTextLen) end = m_nTextLen;
      if (start == end || start < 0 || start > end) continue;
      RECT rc = *LineRect(m_arrLineRects, line);
      rc.left += ox;
      rc.right += ox;
      rc.top += oy;
      rc.bottom += oy;
      w.rcLine = rc;
      w.line = line;
      w.x = rc.left;
      int runStart = start;
      m_nPos = start;
      // Draws the plain characters gathered since runStart. It must run before m_nPos passes a tag
      // and before the format changes, or tag text would be shown or the run would get the wrong
      // font.
      auto flush = [&]() {
        if (m_nPos > runStart) {
          RECT rr{w.x, w.rcLine.top, w.rcLine.right, w.rcLine.bottom - w.shift};
          SIZE sz{};
          DrawRun(target, runStart, m_nPos - runStart, rr, kRunFormat, line, &sz);
          w.x += sz.cx;
        }
      };
      while (m_nPos < end) {
        char c = m_pszText[m_nPos];
        int index;
        WORD kind;
        if ((c == '<' || c == '&') && ParseTagAt(m_nPos, &index, &kind)) {
          if (kind == QVTAG_TABLE && FindTableAt(m_nPos) < 0) {
            // A table layout did not read: its "<" is a character of the run
            // and the rest of the tag text, as layout placed them.
            ++m_nPos;
            continue;
          }
          flush();
          DrawKind(target, w, index, kind);
          if (m_nPos > m_nTextLen) m_nPos = m_nTextLen;
          // The next run begins behind the tag, which keeps the tag's own characters out of it.
          runStart = m_nPos;
          continue;
        }
        if (c == '<' && m_nPos + 1 < m_nTextLen && IsTagStartChar(m_pszText[m_nPos + 1])) {
          const char* gt = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
          if (gt) {
            flush();
            m_nPos = static_cast<int>(gt - m_pszText) + 1;
            runStart = m_nPos;
            continue;
          }
        }
        ++m_nPos;
      }
      // A tag can carry the position past the line's end; pulling it back leaves nothing for the
      // last flush, since runStart then lies at or behind the end.
      if (m_nPos > end) m_nPos = end;
      flush();
    }
  }
  if (mem) {
    BitBlt(hdc, m_nMinX, m_nMinY, boxW, boxH, mem, 0, 0, SRCCOPY);
    // The bitmap belongs to the engine and must leave the memory context before that is deleted,
    // so that the next paint can select it again.
    SelectObject(mem, oldBmp);
  }
  if (w.slot) {
    // The first font goes back into the target while the memory context still exists. The font it
    // replaces is deleted unless m_pFonts owns it and may hand it out again.
    HGDIOBJ lastFont = SelectObject(target, w.slot);
    if (lastFont && lastFont != w.slot && !m_pFonts->Owns(lastFont)) DeleteObject(lastFont);
  }
  if (mem) DeleteDC(mem);
  --m_nWalkDepth;
  restore();
  return 0;
}
