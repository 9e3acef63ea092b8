// Single-line markup: labels of lists and message boxes drawn (or measured)
// on one line straight into a device context, with the engine's tag rules,
// leaving the engine's own text and layout as they are.

#include <cstring>

#include "base/codepage.h"
#include "QVPositions.h"
#include "QVTags.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::kTagLength;
using qv::textengine::kSimpleTags;
using qv::textengine::kBaseFace;

using qv::textengine::Shared;

// State of one walk over the markup. The same walk draws or measures depending on draw, x is where
// the next piece starts, and slot and shift are filled by SelectInto each time the format changes.
struct CQVTextEngine::MarkupWalk {
  bool draw = true;
  // DT_NOPREFIX keeps DrawText from taking a literal "&" in a label as an underline prefix.
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  int x = 0;
  RECT rc{};
  int height = 0;  // the greatest height met (measuring)
  HFONT slot = nullptr;
  int shift = 0;
  bool inDefault = false;
  // Holds a valid format only while inDefault is true.
  CQVTextFormat savedFmt;
};

namespace {

// Converts in two passes, the first to get the byte count and the second to fill the buffer. The
// length is passed explicitly, so no terminator is counted. A null or empty BSTR gives an empty
// string, which the callers turn into status 1.
CString MarkupFromBstr(BSTR b) {
  CString s;
  if (!b) return s;
  int len = static_cast<int>(SysStringLen(b));
  if (len <= 0) return s;
  int n = WideCharToMultiByte(CP_ACP, 0, b, len, nullptr, 0, nullptr, nullptr);
  if (n > 0) {
    LPSTR p = s.GetBufferSetLength(n);
    WideCharToMultiByte(CP_ACP, 0, b, len, p, n, nullptr, nullptr);
    s.ReleaseBuffer(n);
  }
  return s;
}

// Every "<BR>" becomes a space: the markup is drawn on one line.
void BreaksToSpaces(CString& s) {
  const int n = s.GetLength();
  // Rewritten in place: w never passes r, because four characters shrink to one. "a<br>b" goes
  // from 6 characters to "a b", and ReleaseBuffer then sets the length to 3.
  LPSTR p = s.GetBuffer(n);
  int w = 0;
  for (int r = 0; r < n;) {
    if (r + 4 <= n && p[r] == '<' && (p[r + 1] == 'B' || p[r + 1] == 'b') && (p[r + 2] == 'R' || p[r + 2] == 'r') &&
        p[r + 3] == '>') {
      p[w++] = ' ';
      r += 4;
    } else {
      p[w++] = p[r++];
    }
  }
  s.ReleaseBuffer(w);
}

}  // namespace

// Walks m_pszText once from left to right. Plain text gathers into runs, and each tag first sends
// out the run before it, then changes m_fmtCur or moves w.x. The caller must have put the markup
// in place as the engine's text. Returns 0, or the status of SeekFormat if that fails; a malformed
// tag does not stop the walk.
int CQVTextEngine::WalkMarkup(HDC hdc, MarkupWalk& w) {
  auto& d = Shared();
  // The selection may have been made backwards: anchor 12 and end 5 give lo 5 and hi 12, with hi
  // itself outside the selection.
  const int lo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  const int hi = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  const bool hasSel = lo != -1 && lo != hi;
  auto select = [&]() { m_fmtCur.SelectInto(hdc, &w.slot, &w.shift, m_pFonts); };
  // Sizes come from the markup and may be negative or huge, so -1 becomes 0 and 99999 becomes
  // 30000.
  auto clamp = [](int v) { return v < 0 ? 0 : (v > 30000 ? 30000 : v); };
  // The shift is taken off the bottom only. With vertical centring, a rectangle from 0 to 20 and a
  // shift of 6 ends at 14, so the text centres on 7 instead of 10.
  auto runRect = [&]() { return RECT{w.x, w.rc.top, w.rc.right, w.rc.bottom - w.shift}; };
  auto grow = [&](int h) {
    if (h > w.height) w.height = h;
  };
  // A run of plain text (or a character or text standing for a tag).
  auto text = [&](LPCSTR p, int n, int pos, bool fromText) {
    if (n <= 0) return;
    SIZE sz{};
    if (!w.draw) {
      GetTextExtentPoint32(hdc, p, n, &sz);
      grow(sz.cy);
    } else if (fromText) {
      // Text taken from the markup has one position per character, so a selection can begin or end
      // inside the run.
      DrawRunWithSelection(hdc, pos, n, runRect(), w.format, &sz);
    } else {
      GetTextExtentPoint32(hdc, p, n, &sz);
      RECT rc = runRect();
      // Text standing for a tag has just the position of the tag's first character, so it is shown
      // selected as a whole or not at all.
      if (hasSel && lo <= pos && pos < hi)
        DrawSelectedRun(hdc, p, n, rc, w.format);
      else
        DrawText(hdc, p, n, &rc, w.format);
    }
    // Added up in long long so that the sum cannot overflow an int before Position converts it.
    w.x = qv::textengine::Position(static_cast<long long>(w.x) + sz.cx);
  };
  // With a font given, its face and charset are pushed for this one character and popped again, so
  // both stacks end at the depth they had. The second select() brings the earlier font back for
  // the text that follows.
  auto entityChar = [&](char ch, const LOGFONT* lf, int pos) {
    if (lf) {
      CString face(lf->lfFaceName);
      if (m_bFaceMissing && face.Find(kBaseFace) >= 0) face = m_lfBase.lfFaceName;
      m_fmtCur.m_arrFace.Add(face);
      m_fmtCur.m_arrCharset.Add(lf->lfCharSet);
      select();
    }
    text(&ch, 1, pos, false);
    if (lf) {
      m_fmtCur.m_arrFace.RemoveAt(m_fmtCur.m_arrFace.GetSize() - 1);
      m_fmtCur.m_arrCharset.RemoveAt(m_fmtCur.m_arrCharset.GetSize() - 1);
      select();
    }
  };
  // Tags a single line does not show: passed over up to their ">".
  auto skipTag = [&]() {
    const char* gt = static_cast<const char*>(
        std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
    // Without a ">" just one character is passed, and the rest of the tag is then read as ordinary
    // text.
    m_nPos = gt ? static_cast<int>(gt - m_pszText) + 1 : m_nPos + 1;
  };

  // The device context's state comes back at the end.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldText = GetTextColor(hdc);
  const HGDIOBJ oldFont = GetCurrentObject(hdc, OBJ_FONT);
  auto restore = [&]() {
    // Putting slot back takes the walk's last font out of the device context, which must happen
    // before it is deleted. Fonts owned by m_pFonts are left alone, as they outlive the walk.
    if (w.slot) {
      HGDIOBJ last = SelectObject(hdc, w.slot);
      if (last && last != w.slot && !m_pFonts->Owns(last)) DeleteObject(last);
      w.slot = nullptr;
    }
    if (oldFont) SelectObject(hdc, oldFont);
    ::SetTextColor(hdc, oldText);
    SetBkMode(hdc, oldMode);
    // The pen has to leave the device context before it can be deleted.
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
    DropLinkZone(m_pCurLink);  // opened by the walk's link tags
    m_pCurLink = nullptr;
  };
  int status = SeekFormat(hdc, 0, m_fmtCur, nullptr);
  // The pen and background mode are already changed here, so even this early exit goes through
  // restore().
  if (status != 0) {
    restore();
    return status;
  }
  select();

  int runStart = 0;
  m_nPos = 0;
  // Sends out the text from runStart up to m_nPos. It must run before a tag moves m_nPos or
  // changes the format, or the run would swallow the tag or take the wrong font.
  auto flush = [&]() {
    if (m_nPos > runStart) text(m_pszText + runStart, m_nPos - runStart, runStart, true);
  };
  while (m_nPos < m_nTextLen) {
    const char c = m_pszText[m_nPos];
    int index;
    WORD kind;
    if ((c == '<' || c == '&') && ParseTagAt(m_nPos, &index, &kind)) {
      flush();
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
          // A code whose low byte is zero shows nothing, but the entity's name is still passed
          // over.
          BYTE code = static_cast<BYTE>(d.charCodes[index] & 0xFF);
          if (code) entityChar(static_cast<char>(code), static_cast<const LOGFONT*>(d.charFonts[index]), start);
          break;
        }
        case QVTAG_ABBREV: {
          m_nPos += d.abbrevNames[index].GetLength();
          const CString& t = d.abbrevTexts[index];
          text(t, t.GetLength(), start, false);
          break;
        }
        case QVTAG_NUMERIC: {
          const char* semi = static_cast<const char*>(
              std::memchr(m_pszText + m_nPos, ';', static_cast<size_t>(m_nTextLen - m_nPos)));
          // For "&#65;" ParseTagAt hands back 65 as the index, so only the position after ";" is
          // needed here, and the character drawn is "A".
          m_nPos = semi ? static_cast<int>(semi - m_pszText) + 1 : m_nTextLen;
          if (index & 0xFF) entityChar(static_cast<char>(index & 0xFF), nullptr, start);
          break;
        }
        case QVTAG_FONT:
          // On failure ParseFontTag has pushed nothing and left m_nPos where it was, so the font
          // needs no new selection.
          st = ParseFontTag(m_fmtCur);
          if (st == 0) select();
          break;
        case QVTAG_SPAN:
          st = ReadSpanTag(m_fmtCur);
          if (st == 0) select();
          break;
        case QVTAG_FONT_END:
          m_nPos += kTagLength<QVTAG_FONT_END>;
          // After a DEFAULT tag, the next font end tag restores the whole saved format instead of
          // popping one level.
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
        case QVTAG_LINK:
          st = ParseLinkTag();
          if (st == 0) {
            m_fmtCur.m_arrColor.Add(m_crLink);
            if (m_bUnderlineLinks) ++m_fmtCur.m_nUnderline;
            select();
          }
          break;
        case QVTAG_A_END:
          m_nPos += kTagLength<QVTAG_A_END>;
          if (m_bUnderlineLinks && m_fmtCur.m_nUnderline > 0) --m_fmtCur.m_nUnderline;
          // The check lets a stray end tag pass without popping an empty stack.
          if (m_fmtCur.m_arrColor.GetSize()) m_fmtCur.m_arrColor.RemoveAt(m_fmtCur.m_arrColor.GetSize() - 1);
          select();
          break;
        case QVTAG_ANCHOR: {
          CString name;
          st = ParseAnchorTag(name);
          if (st == 0) {
            int n = m_fmtCur.m_arrColor.GetSize();
            // The current colour is pushed again, which changes nothing on screen but gives the
            // shared end tag an entry to pop. Without it, closing a named anchor would remove the
            // colour of the text around it.
            m_fmtCur.m_arrColor.Add(n ? m_fmtCur.m_arrColor[n - 1] : m_crText);
            select();
          }
          break;
        }
        case QVTAG_DIV: st = ReadDivTag(m_fmtCur); break;
        case QVTAG_DIV_END:
          m_nPos += kTagLength<QVTAG_DIV_END>;
          m_fmtCur.PopAlign();
          break;
        case QVTAG_DEFAULT:
          m_nPos += kTagLength<QVTAG_DEFAULT>;
          // A second DEFAULT inside the first is ignored; saving again would overwrite the outer
          // format with the base one.
          if (!w.inDefault) {
            w.savedFmt = m_fmtCur;
            m_fmtCur = m_fmtBase;
            w.inDefault = true;
            select();
          }
          break;
        case QVTAG_IMG:
        case QVTAG_FLASH: {
          char* path = nullptr;
          int h = 0, wd = 0;
          st = kind == QVTAG_IMG ? ParseImgTag(&path, &h, &wd) : ParseFlashTag(&path, &h, &wd);
          if (st == 0) {
            h = clamp(h);
            wd = clamp(wd);
            if (w.draw)
              DrawPicture(hdc, path, w.x, w.rc.top, h, wd, w.rc.bottom - w.rc.top);
            else
              grow(h);
            w.x = qv::textengine::Position(static_cast<long long>(w.x) + wd);
          }
          // The reader hands over a buffer the caller owns. It is null when the tag failed, and
          // delete[] accepts that.
          delete[] path;
          break;
        }
        case QVTAG_ESP: {
          int wd = 0;
          // Unlike picture sizes, a space may be negative and move x back to the left, so it is
          // limited on both sides.
          st = ReadSpaceTag(hdc, &wd);
          if (st == 0)
            w.x = qv::textengine::Position(static_cast<long long>(w.x) + (wd < -30000 ? -30000 : (wd > 30000 ? 30000 : wd)));
          break;
        }
        case QVTAG_HR: {
          COLORREF cr = 0;
          int thick = 0, length = 0;
          st = ReadRuleTag(&cr, &thick, &length);
          if (st == 0) {
            thick = clamp(thick);
            length = clamp(length);
            if (w.draw)
              DrawRule(hdc, cr, w.x, (w.rc.top + w.rc.bottom) / 2, thick, length);
            else
              grow(thick);
            w.x = qv::textengine::Position(static_cast<long long>(w.x) + length);
          }
          break;
        }
        // With FALSE no bubble zone is opened; the tag is merely checked and passed, and its inner
        // text is drawn like any other.
        case QVTAG_BULLE: st = ParseBubbleTag(FALSE); break;
        case QVTAG_BULLE_END: m_nPos += kTagLength<QVTAG_BULLE_END>; break;
        // Table tags have no place on one line.
        case QVTAG_TABLE:
        case QVTAG_TABLE_END:
        case QVTAG_TR:
        case QVTAG_TR_END:
        case QVTAG_TD:
        case QVTAG_TD_END: skipTag(); break;
        default: ++m_nPos; break;
      }
      // A reader may fail after moving m_nPos, as the picture reader does past its keyword, so the
      // walk goes on one character after the farther of the two places. A FONT tag failing at 10
      // resumes at 11: its "<" is dropped and the rest appears as text.
      if (st != 0) m_nPos = (m_nPos > start ? m_nPos : start) + 1;
      // Guarantees progress, so that no tag can hold the loop at the same place.
      if (m_nPos <= start) m_nPos = start + 1;
      if (m_nPos > m_nTextLen) m_nPos = m_nTextLen;
      runStart = m_nPos;
      continue;
    }
    // An unknown tag such as "<xyz>" is dropped whole. "a < b" stays as text because a space
    // cannot start a tag, and so does "<xyz" with no ">" after it.
    if (c == '<' && m_nPos + 1 < m_nTextLen && IsTagStartChar(m_pszText[m_nPos + 1])) {
      const char* gt = static_cast<const char*>(
          std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
      if (gt) {
        flush();
        m_nPos = static_cast<int>(gt - m_pszText) + 1;
        runStart = m_nPos;
        continue;
      }
    }
    ++m_nPos;
  }
  // The last run has no tag after it to send it out.
  flush();
  restore();
  return 0;
}

namespace {

// Sets the markup as the engine's text for one walk and puts the engine's
// own text back after it.
class BorrowedText {
 public:
  // m_keep copies the engine's text before the body replaces it. The raw pointer and the length
  // mirror the string, so both are taken again after each assignment.
  BorrowedText(CString& text, char*& psz, int& len, const CString& markup)
      : m_text(text), m_psz(psz), m_len(len), m_keep(text) {
    m_text = markup;
    m_len = m_text.GetLength();
    m_psz = const_cast<char*>(static_cast<LPCSTR>(m_text));
  }
  // Runs on leaving the scope, whatever the walk returned. The pointer is read afresh because the
  // restored string may sit in another buffer.
  ~BorrowedText() {
    m_text = m_keep;
    m_len = m_text.GetLength();
    m_psz = const_cast<char*>(static_cast<LPCSTR>(m_text));
  }
  // A copy would put the text back a second time, perhaps over newer text.
  BorrowedText(const BorrowedText&) = delete;
  BorrowedText& operator=(const BorrowedText&) = delete;

 private:
  CString& m_text;
  char*& m_psz;
  int& m_len;
  CString m_keep;
};

}  // namespace

// Returns 1 for empty markup, a null device context or a call made during another walk, otherwise
// the status of the walk.
int CQVTextEngine::DrawMarkup(HDC hdc, BSTR bstrMarkup, int left, int top, int right, int bottom) {
  CString markup = MarkupFromBstr(bstrMarkup);
  if (markup.IsEmpty() || !hdc) return 1;
  // A walk uses the engine's own text, position and current format, so a nested one would
  // overwrite those of the walk in progress.
  if (m_nWalkDepth > 0) return 1;
  BreaksToSpaces(markup);
  ++m_nWalkDepth;
  int status;
  {
    BorrowedText borrow(m_strText, m_pszText, m_nTextLen, markup);
    // The markup's pictures join the engine's list and stay in it.
    CPtrArray kept;
    // Only the pointers are copied. The list is emptied so that what LoadPictures adds can be told
    // from the entries already there.
    kept.Copy(m_arrPictures);
    m_arrPictures.RemoveAll();
    LoadPictures();
    for (int i = 0; i < m_arrPictures.GetSize(); ++i) {
      auto* e = static_cast<QV_PICTURE_ENTRY*>(m_arrPictures[i]);
      bool listed = false;
      // File names are compared without case. As kept grows in this loop, a picture named twice in
      // the markup is also caught: the first entry is added and the second deleted.
      for (int k = 0; k < kept.GetSize() && !listed; ++k)
        listed = static_cast<QV_PICTURE_ENTRY*>(kept[k])->pPicture->GetFileName().CompareNoCase(
                     e->pPicture->GetFileName()) == 0;
      if (listed) {
        delete e->pPicture;
        delete e;
      } else {
        kept.Add(e);
      }
    }
    // Drops the pointers without deleting the entries, which now all belong to kept.
    m_arrPictures.RemoveAll();
    m_arrPictures.Copy(kept);
    if (m_hbmBack) DeleteObject(m_hbmBack);
    m_hbmBack = nullptr;
    MarkupWalk w;
    w.rc = RECT{left, top, right, bottom};
    w.x = left;
    status = WalkMarkup(hdc, w);
  }
  --m_nWalkDepth;
  return status;
}

// Keeps left and top, sets right to the x reached and bottom to top plus the greatest height. From
// left 10 and top 5, text 50 wide and 16 high followed by a picture 30 wide and 40 high give right
// 90 and bottom 45. On failure the four values stay unchanged.
int CQVTextEngine::MeasureMarkup(HDC hdc, BSTR bstrMarkup, int* left, int* top, int* right, int* bottom) {
  CString markup = MarkupFromBstr(bstrMarkup);
  if (markup.IsEmpty() || !hdc || !left || !top || !right || !bottom) return 1;
  if (m_nWalkDepth > 0) return 1;
  BreaksToSpaces(markup);
  ++m_nWalkDepth;
  int status;
  {
    BorrowedText borrow(m_strText, m_pszText, m_nTextLen, markup);
    MarkupWalk w;
    w.draw = false;
    w.rc = RECT{*left, *top, *right, *bottom};
    w.x = *left;
    status = WalkMarkup(hdc, w);
    if (status == 0) {
      *right = w.x;
      *bottom = *top + w.height;
    }
  }
  --m_nWalkDepth;
  return status;
}

int CQVTextEngine::DrawMarkupInRect(HDC hdc, BSTR bstrMarkup, int* left, int* top, int* right, int* bottom) {
  // A zero status also proves that the four pointers are not null, so they can be read below. The
  // caller gets the measured rectangle back as well as the drawing.
  const int status = MeasureMarkup(hdc, bstrMarkup, left, top, right, bottom);
  if (status != 0) return status;
  return DrawMeasuredMarkup(hdc, bstrMarkup, *left, *top, *right, *bottom);
}

// Draws into a rectangle that is already known. Unlike DrawMarkup, it does not add the markup's
// pictures to the engine's list.
int CQVTextEngine::DrawMeasuredMarkup(HDC hdc, BSTR bstrMarkup, int left, int top, int right, int bottom) {
  CString markup = MarkupFromBstr(bstrMarkup);
  if (markup.IsEmpty() || !hdc) return 1;
  if (m_nWalkDepth > 0) return 1;
  BreaksToSpaces(markup);
  ++m_nWalkDepth;
  int status;
  {
    BorrowedText borrow(m_strText, m_pszText, m_nTextLen, markup);
    MarkupWalk w;
    // Centres text of different heights on the middle of the rectangle; DT_VCENTER works only
    // together with DT_SINGLELINE.
    w.format = DT_VCENTER | DT_SINGLELINE | DT_EXTERNALLEADING | DT_NOPREFIX;
    w.rc = RECT{left, top, right, bottom};
    w.x = left;
    status = WalkMarkup(hdc, w);
  }
  --m_nWalkDepth;
  return status;
}
