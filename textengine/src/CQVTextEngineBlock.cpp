// The block and spacing tags: SPAN (face, size, colour in CSS-like words),
// ESP (a horizontal space), DIV ALIGN (alignment of the following lines) and
// HR (an inline rule), with the alignment shift layout gives a line. Every
// reader stays inside the text and answers 13 for a tag it cannot read.

#include <cstdlib>
#include <cstring>

#include "QVTagNumbers.h"
#include "QVTags.h"
#include "base/crt.h"
#include "textengine/CQVTextEngine.h"

using qv::textengine::Atol;
using qv::textengine::HexPair;
using qv::textengine::kBaseFace;
using qv::textengine::kTagLength;
using qv::textengine::kTagName;

namespace {

// The attributes the readers look for, in the order they take them.
constexpr char kStyle[] = "STYLE=\"";
// The space after the colon belongs to the literal, so the value starts right behind the match.
constexpr char kFamily[] = "Font-family: ";
constexpr char kFontSize[] = "Font-Size: ";
constexpr char kColor[] = "Color: #";
// A rule's tag: its literal and the space before its attributes.
constexpr char kRule[] = "<HR ";

// Takes the length from the array type, without the terminator: kRule has five chars and gives 4.
// A plain pointer does not fit here, so ReadRuleTag measures its names with strlen.
template <size_t N>
constexpr int Length(const char (&)[N]) {
  return static_cast<int>(N) - 1;
}

}  // namespace

// Starts from the face, size and colour in force, lets the style replace them, then pushes one
// entry on each of the three stacks even if only one property was given. The properties are taken
// in the fixed order family, size, colour. A failure pushes nothing and leaves m_nPos at the tag.
int CQVTextEngine::ReadSpanTag(CQVTextFormat& fmt) {
  if (m_nPos >= m_nTextLen || !std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos))) return 13;
  if (!MatchAt(m_nPos, kTagLength<QVTAG_SPAN>, kTagName<QVTAG_SPAN>, 0)) return 13;
  int start = m_nPos;
  CString face = fmt.m_arrFace.GetSize() ? fmt.m_arrFace[fmt.m_arrFace.GetSize() - 1] : CString(kBaseFace);
  // With no size pushed yet, the third entry of m_arrSizes is the default, or 12 when there are
  // fewer than three; ResetBaseFont makes the same choice.
  int size = fmt.m_arrSize.GetSize() ? fmt.m_arrSize[fmt.m_arrSize.GetSize() - 1]
                                     : (m_arrSizes.GetSize() >= 3 ? static_cast<int>(m_arrSizes[2]) : 12);
  COLORREF cr = fmt.m_arrColor.GetSize() ? fmt.m_arrColor[fmt.m_arrColor.GetSize() - 1] : 0;
  m_nPos += kTagLength<QVTAG_SPAN>;
  if (MatchAt(m_nPos, Length(kStyle), kStyle, 0)) {
    m_nPos += Length(kStyle);
    if (MatchAt(m_nPos, Length(kFamily), kFamily, 0)) {
      int s = m_nPos + Length(kFamily);
      int e = s;
      while (e < m_nTextLen && m_pszText[e] != ';') ++e;
      if (e < m_nTextLen) {
        face = CString(m_pszText + s, e - s);
        // Steps over the semicolon and the space behind it, onto the next property name.
        m_nPos = e + 2;
      } else {
        e = s;
        while (e < m_nTextLen && m_pszText[e] != '"') ++e;
        if (e >= m_nTextLen) {
          m_nPos = start;
          return 13;
        }
        face = CString(m_pszText + s, e - s);
        m_nPos = e + 2;
      }
    }
    if (MatchAt(m_nPos, Length(kFontSize), kFontSize, 0)) {
      int s = m_nPos + Length(kFontSize);
      int e = s;
      while (e < m_nTextLen && m_pszText[e] != 'p') ++e;
      if (e >= m_nTextLen) {
        m_nPos = start;
        return 13;
      }
      size = static_cast<int>(Atol(m_pszText + s, e - s));
      // From the p, four characters are passed: in 12pt; they are p, t, the semicolon and a space,
      // and when the size comes last they are p, t, the quote and the closing bracket.
      m_nPos = e + 4;
    }
    if (MatchAt(m_nPos, Length(kColor), kColor, 0)) {
      int s = m_nPos + Length(kColor);
      // The three HexPair calls below read six digits, which must lie inside the text.
      if (s + 6 > m_nTextLen) {
        m_nPos = start;
        return 13;
      }
      int e = s;
      while (e < m_nTextLen && m_pszText[e] != '"') ++e;
      if (e >= m_nTextLen) {
        m_nPos = start;
        return 13;
      }
      // The digits come in the order red, green, blue: FF8000 gives RGB(255, 128, 0).
      cr = RGB(HexPair(m_pszText + s), HexPair(m_pszText + s + 2), HexPair(m_pszText + s + 4));
      m_nPos = e + 2;
    }
  }
  // The fixed steps above can pass the end of a text that breaks off early; callers subtract
  // m_nPos from m_nTextLen and need a result that is not negative.
  if (m_nPos > m_nTextLen) m_nPos = m_nTextLen;
  fmt.m_arrFace.Add(face);
  fmt.m_arrSize.Add(static_cast<short>(size));
  fmt.m_arrColor.Add(cr);
  return 0;
}

// Hands back the number between the tag name and the closing bracket without limiting it; DrawKind
// clamps it before moving the pen.
int CQVTextEngine::ReadSpaceTag(HDC /*hdc*/, int* pnWidth) {
  if (m_nPos >= m_nTextLen || !std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos))) return 13;
  if (!MatchAt(m_nPos, kTagLength<QVTAG_ESP>, kTagName<QVTAG_ESP>, 0)) return 13;
  m_nPos += kTagLength<QVTAG_ESP>;
  int e = m_nPos;
  while (e < m_nTextLen && m_pszText[e] != '>') ++e;
  if (e >= m_nTextLen) return 13;
  *pnWidth = static_cast<int>(Atol(m_pszText + m_nPos, e - m_nPos));
  m_nPos = e + 1;
  return 0;
}

// Pushes 0, 1 or 2 for left, centre or right, the codes GetAlignShift reads. An unknown word
// pushes nothing, but m_nPos already stands behind the tag by then.
int CQVTextEngine::ReadDivTag(CQVTextFormat& fmt) {
  if (m_nPos >= m_nTextLen || !std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos))) return 13;
  if (!MatchAt(m_nPos, kTagLength<QVTAG_DIV>, kTagName<QVTAG_DIV>, 0)) return 13;
  m_nPos += kTagLength<QVTAG_DIV>;
  int e = m_nPos;
  while (e < m_nTextLen && m_pszText[e] != '>') ++e;
  if (e >= m_nTextLen) return 13;
  // The value alone or in double quotes, read in place.
  const char* v = m_pszText + m_nPos;
  int n = e - m_nPos;
  m_nPos = e + 1;
  // At least two characters are needed, or a lone quote would count as both the opening and the
  // closing one.
  if (n >= 2 && v[0] == '"' && v[n - 1] == '"') {
    ++v;
    n -= 2;
  }
  // The value has no terminator of its own, so its length is compared first: CENTERED or CENT does
  // not pass for CENTER.
  auto is = [&](const char* word) { return static_cast<int>(std::strlen(word)) == n && _strnicmp(v, word, static_cast<size_t>(n)) == 0; };
  if (is("LEFT"))
    fmt.m_arrAlign.Add(0);
  else if (is("CENTER"))
    fmt.m_arrAlign.Add(1);
  else if (is("RIGHT"))
    fmt.m_arrAlign.Add(2);
  else
    return 13;
  return 0;
}

// The three results are written only on success. An attribute that is absent keeps its default:
// thickness 2, length 25, black.
int CQVTextEngine::ReadRuleTag(COLORREF* pcr, int* pnThickness, int* pnLength) {
  if (m_nPos >= m_nTextLen || !std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos))) return 13;
  if (!MatchAt(m_nPos, Length(kRule), kRule, 0)) return 13;
  int start = m_nPos;
  int thickness = 2, length = 25;
  COLORREF cr = 0;
  m_nPos += Length(kRule);
  // SIZE= then WIDTH=: each number ends at a space, or at ">" to end the tag.
  const char* names[2] = {"SIZE=", "WIDTH="};
  int* values[2] = {&thickness, &length};
  for (int k = 0; k < 2; ++k) {
    int nl = static_cast<int>(std::strlen(names[k]));
    if (!MatchAt(m_nPos, nl, names[k], 0)) continue;
    int s = m_nPos + nl;
    int sp = s, gt = s;
    while (sp < m_nTextLen && m_pszText[sp] != ' ') ++sp;
    while (gt < m_nTextLen && m_pszText[gt] != '>') ++gt;
    // Whichever comes first ends the number. In SIZE=3 WIDTH=40 the 3 ends at the space and the
    // loop goes on; the 40 ends at the bracket and finishes the tag.
    if (sp < m_nTextLen && sp < gt) {
      *values[k] = static_cast<int>(Atol(m_pszText + s, sp - s));
      m_nPos = sp + 1;
    } else if (gt < m_nTextLen) {
      *values[k] = static_cast<int>(Atol(m_pszText + s, gt - s));
      // The tag is over, so returning here keeps the colour test below from reading the text
      // behind it.
      m_nPos = gt + 1;
      *pcr = cr;
      *pnThickness = thickness;
      *pnLength = length;
      return 0;
    } else {
      m_nPos = start;
      return 13;
    }
  }
  if (MatchAt(m_nPos, 8, "COLOR=\"#", 0)) {
    int s = m_nPos + 8;
    if (s + 6 >= m_nTextLen || m_pszText[s + 6] != '"') {
      m_nPos = start;
      return 13;
    }
    cr = RGB(HexPair(m_pszText + s), HexPair(m_pszText + s + 2), HexPair(m_pszText + s + 4));
    // Passes six digits, the quote and the closing bracket. If the quote was the last character of
    // the text this lands one past the end, which the clamp below corrects.
    m_nPos = s + 8;
  }
  if (m_nPos > m_nTextLen) m_nPos = m_nTextLen;
  *pcr = cr;
  *pnThickness = thickness;
  *pnLength = length;
  return 0;
}

int CQVTextEngine::GetAlignShift(const CQVTextFormat& fmt, int nWidth) const {
  if (fmt.m_arrAlign.GetSize() == 0) return 0;
  switch (fmt.m_arrAlign[fmt.m_arrAlign.GetSize() - 1]) {
    case 1: return (m_nMaxX - nWidth) / 2;
    case 2: return m_nMaxX - nWidth;
    default: return 0;
  }
}
