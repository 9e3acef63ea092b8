// The tag parser: what stands at a "<" or "&" of the markup, and the readers
// of the tags that carry attributes (FONT, IMG, FLASH, A HREF, A NAME,
// BULLE; SPAN, ESP, DIV and HR are in CQVTextEngineBlock.cpp). Every reader
// stays inside the text: positions are checked against m_nTextLen before any
// character is read.

#include <cstdlib>
#include <cstring>

#include "base/crt.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"

using qv::textengine::Shared;

namespace {

const char kDefaultLiteral[] = "<FONT STYLE=\"#DEFAULT\">";  // 23 characters

struct KindLiteral {
  const char* literal;
  WORD kind;
};

// Tested in this order after the SubInf table.
const KindLiteral kKindLiterals[] = {
    {kDefaultLiteral, QVTAG_DEFAULT}, {"<FONT ", QVTAG_FONT},     {"</FONT>", QVTAG_FONT_END},
    {"<IMG ", QVTAG_IMG},             {"<A HREF=", QVTAG_LINK},   {"</A>", QVTAG_A_END},
    {"<TABLE", QVTAG_TABLE},          {"</TABLE>", QVTAG_TABLE_END}, {"<TR", QVTAG_TR},
    {"</TR", QVTAG_TR_END},           {"<TD", QVTAG_TD},          {"</TD", QVTAG_TD_END},
    {"<SPAN ", QVTAG_SPAN},           {"</SPAN>", QVTAG_SPAN_END}, {"<ESP=", QVTAG_ESP},
    {"<FLASH ", QVTAG_FLASH},         {"<DIV ALIGN=", QVTAG_DIV}, {"</DIV>", QVTAG_DIV_END},
    {"<A NAME=", QVTAG_ANCHOR},       {"<HR", QVTAG_HR},          {"<BULLE=", QVTAG_BULLE},
    {"</BULLE>", QVTAG_BULLE_END},
};

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int HexPair(const char* p) {
  char buf[3] = {p[0], p[1], 0};
  return static_cast<int>(std::strtol(buf, nullptr, 16));
}

// Decimal value of the leading digits (atol), bounded to the given length.
long Atol(const char* p, int n) {
  char buf[32];
  if (n > 31) n = 31;
  if (n < 0) n = 0;
  std::memcpy(buf, p, static_cast<size_t>(n));
  buf[n] = '\0';
  return std::atol(buf);
}

}  // namespace

int CQVTextEngine::IsTagStartChar(char c) {
  return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/') ? 1 : 0;
}

int CQVTextEngine::IndexOfChar(LPCSTR psz, char c) {
  if (!psz) return -1;
  const char* p = std::strchr(psz, c);
  return p ? static_cast<int>(p - psz) : -1;
}

int CQVTextEngine::MatchAt(int nPos, int nLen, LPCSTR pszLiteral, int bCaseSensitive) const {
  if (nPos < 0 || nLen < 0 || nPos > m_nTextLen - nLen) return 0;
  const char* t = m_pszText + nPos;
  for (int i = 0; i < nLen; ++i) {
    char a = t[i], b = pszLiteral[i];
    if (b == '\0') return 0;
    if (bCaseSensitive ? a != b : Upper(a) != Upper(b)) return 0;
  }
  return 1;
}

int CQVTextEngine::FindFrom(LPCSTR pszLiteral) const {
  if (m_nPos > m_nTextLen) return m_nPos;
  if (m_nPos == m_nTextLen || m_nPos < 0) return -1;
  int n = static_cast<int>(std::strlen(pszLiteral));
  if (n == 0) return m_nPos;
  char first = Upper(pszLiteral[0]);
  for (int p = m_nPos; p + n <= m_nTextLen; ++p)
    if (Upper(m_pszText[p]) == first && MatchAt(p, n, pszLiteral, 0)) return p;
  return -1;
}

int CQVTextEngine::FindFromBefore(LPCSTR pszLiteral, int nLimit) const {
  if (m_nPos > m_nTextLen) return m_nPos < nLimit ? m_nPos : -1;
  if (m_nPos == m_nTextLen || m_nPos < 0) return -1;
  int n = static_cast<int>(std::strlen(pszLiteral));
  if (n == 0) return m_nPos < nLimit ? m_nPos : -1;
  char first = Upper(pszLiteral[0]);
  for (int p = m_nPos; p < nLimit && p + n <= m_nTextLen; ++p)
    if (Upper(m_pszText[p]) == first && MatchAt(p, n, pszLiteral, 0)) return p;
  return -1;
}

int CQVTextEngine::ParseTagAt(int nPos, int* pnIndex, WORD* pnKind) const {
  *pnIndex = -1;
  *pnKind = 0;
  if (nPos < 0 || nPos >= m_nTextLen) return 0;
  const char c = m_pszText[nPos];
  const auto& d = Shared();
  if (c == '&') {
    // The second character rules out almost every name before the full match.
    const char c1 = nPos + 1 < m_nTextLen ? m_pszText[nPos + 1] : '\0';
    int nc = d.CharCount();
    for (int i = 0; i < nc; ++i) {
      const CString& name = d.charNames.GetData()[i];  // no copy
      if (name.GetLength() >= 2 && static_cast<LPCSTR>(name)[1] != c1) continue;
      if (MatchAt(nPos, name.GetLength(), name, 1)) {
        *pnIndex = i;
        *pnKind = QVTAG_ENTITY;
        return 1;
      }
    }
    int na = d.AbbrevCount();
    for (int i = 0; i < na; ++i) {
      const CString& name = d.abbrevNames.GetData()[i];
      if (name.GetLength() >= 2 && static_cast<LPCSTR>(name)[1] != c1) continue;
      if (MatchAt(nPos, name.GetLength(), name, 1)) {
        *pnIndex = i;
        *pnKind = QVTAG_ABBREV;
        return 1;
      }
    }
    if (nPos + 1 < m_nTextLen && m_pszText[nPos + 1] == '#') {
      const char* start = m_pszText + nPos + 2;
      const void* semi = std::memchr(start, ';', static_cast<size_t>(m_nTextLen - nPos - 2));
      if (!semi) return 0;
      long v = Atol(start, static_cast<int>(static_cast<const char*>(semi) - start));
      if (v != 0) {
        *pnIndex = static_cast<int>(v);
        *pnKind = QVTAG_NUMERIC;
        return 1;
      }
    }
    return 0;
  }
  if (c != '<') return 0;
  const char u1 = nPos + 1 < m_nTextLen ? Upper(m_pszText[nPos + 1]) : '\0';
  for (int i = 0; i < d.subInf.GetSize(); ++i) {
    const CString& tag = d.subInf.GetData()[i];
    if (tag.GetLength() >= 2 && Upper(static_cast<LPCSTR>(tag)[1]) != u1) continue;
    if (MatchAt(nPos, tag.GetLength(), tag, 0)) {
      *pnIndex = i;
      *pnKind = QVTAG_SIMPLE;
      return 1;
    }
  }
  for (const auto& k : kKindLiterals) {
    if (k.literal[0] && k.literal[1] && Upper(k.literal[1]) != u1) continue;
    if (MatchAt(nPos, static_cast<int>(std::strlen(k.literal)), k.literal, 0)) {
      *pnKind = k.kind;
      return 1;
    }
  }
  return 0;
}

void CQVTextEngine::ApplySimpleTag(CQVTextFormat& fmt, int nIndex) const {
  switch (nIndex) {
    case 0: fmt.m_arrScript.Add(2); break;
    case 2: fmt.m_arrScript.Add(1); break;
    case 1:
    case 3: fmt.PopScript(); break;
    case 4:
    case 10: ++fmt.m_nBold; break;
    case 5:
    case 11: --fmt.m_nBold; break;
    case 6:
    case 15: ++fmt.m_nItalic; break;
    case 7:
    case 16: --fmt.m_nItalic; break;
    case 8: ++fmt.m_nUnderline; break;
    case 9: --fmt.m_nUnderline; break;
    case 13: ++fmt.m_nCite; break;
    case 14: --fmt.m_nCite; break;
    default: break;  // <BR> is a line break, not a format change
  }
}

int CQVTextEngine::MapFontSize(int* pnSize) const {
  int n = *pnSize;
  if (n >= 1 && n <= m_arrSizes.GetSize()) {
    *pnSize = static_cast<int>(m_arrSizes[n - 1]);
    return 1;
  }
  return 0;
}

int CQVTextEngine::ParseFontTag(CQVTextFormat& fmt) {
  if (m_nPos < 0 || m_nPos >= m_nTextLen) return 13;
  const char* gt = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
  if (!gt) return 13;
  int tagLen = static_cast<int>(gt - (m_pszText + m_nPos)) + 1;
  CString tag(m_pszText + m_nPos, tagLen);
  tag.MakeUpper();

  CString face;
  int i = tag.Find("FACE=\"");
  if (i >= 0) {
    int s = i + 6, e = tag.Find('"', s);
    if (e < 0) return 13;
    face = tag.Mid(s, e - s);
  } else {
    face = fmt.m_arrFace.GetSize() ? fmt.m_arrFace[fmt.m_arrFace.GetSize() - 1] : CString("News Gothic MT");
  }

  COLORREF cr;
  i = tag.Find("COLOR=\"#");
  if (i >= 0) {
    int s = i + 8, e = tag.Find('"', s);
    if (e < 0) return 13;
    CString v = tag.Mid(s, e - s) + "000000";
    cr = RGB(HexPair(v), HexPair(static_cast<LPCSTR>(v) + 2), HexPair(static_cast<LPCSTR>(v) + 4));
  } else {
    cr = fmt.m_arrColor.GetSize() ? fmt.m_arrColor[fmt.m_arrColor.GetSize() - 1] : 0;
  }

  int fallback = m_arrSizes.GetSize() >= 3 ? static_cast<int>(m_arrSizes[2]) : 12;
  int size;
  i = tag.Find("SIZE=");
  if (i >= 0) {
    int s = i + 5, e;
    if (s < tag.GetLength() && tag[s] == '"') {
      ++s;
      e = tag.Find('"', s);
      if (e < 0) return 13;
    } else {
      e = tag.Find(' ', s);
      if (e < 0) e = tag.Find('>', s);
      if (e < 0) return 13;
    }
    int n = static_cast<int>(Atol(static_cast<LPCSTR>(tag) + s, e - s));
    size = n;
    if (!MapFontSize(&size)) size = fallback;
  } else {
    size = fmt.m_arrSize.GetSize() ? fmt.m_arrSize[fmt.m_arrSize.GetSize() - 1] : fallback;
  }

  fmt.m_arrFace.Add(face);
  fmt.m_arrSize.Add(static_cast<short>(size));
  fmt.m_arrColor.Add(cr);
  m_nPos += tagLen;
  return 0;
}

int CQVTextEngine::ReadPictureTag(LPCSTR pszKeyword, char** ppszPath, int* pnHeight, int* pnWidth, bool bFlash) {
  *ppszPath = nullptr;
  int kwLen = static_cast<int>(std::strlen(pszKeyword));
  if (!MatchAt(m_nPos, kwLen, pszKeyword, 0)) return 13;
  if (!std::memchr(m_pszText + m_nPos + kwLen, '>', static_cast<size_t>(m_nTextLen - m_nPos - kwLen))) return 13;
  m_nPos += kwLen;
  if (!MatchAt(m_nPos, 5, "SRC=\"", 0)) return 13;
  m_nPos += 5;
  const char* q = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '"', static_cast<size_t>(m_nTextLen - m_nPos)));
  if (!q) return 13;
  int srcLen = static_cast<int>(q - (m_pszText + m_nPos));
  CString path = m_strDataPath + CString(m_pszText + m_nPos, srcLen);
  m_nPos += srcLen + 1;  // past the closing quote
  if (bFlash && path.GetLength() >= 3) path = path.Left(path.GetLength() - 3) + "jpg";

  int width = -1, height = -1;
  if (!bFlash && MatchAt(m_nPos + 1, 6, "WIDTH=", 0)) {
    int s = m_nPos + 7;
    int e = s;
    while (e < m_nTextLen && m_pszText[e] != ' ') ++e;
    if (e >= m_nTextLen) return 13;
    width = static_cast<int>(Atol(m_pszText + s, e - s));
    if (!MatchAt(e + 1, 7, "HEIGHT=", 0)) return 13;
    s = e + 8;
    e = s;
    while (e < m_nTextLen && m_pszText[e] != '>') ++e;
    if (e >= m_nTextLen) return 13;
    height = static_cast<int>(Atol(m_pszText + s, e - s));
    m_nPos = e + 1;
  } else {
    const char* gt = static_cast<const char*>(std::memchr(m_pszText + m_nPos, '>', static_cast<size_t>(m_nTextLen - m_nPos)));
    if (!gt) return 13;
    m_nPos = static_cast<int>(gt - m_pszText) + 1;
    if (GetPictureSize(path, &width, &height) != 0) {
      const CQVEnginePicture* def = Shared().defaultPicture;
      if (def && def->GetWidth() > 0) {
        width = def->GetWidth();
        height = def->GetHeight();
      } else {
        width = height = 20;
      }
    }
  }
  *ppszPath = new char[static_cast<size_t>(path.GetLength()) + 1];
  std::memcpy(*ppszPath, static_cast<LPCSTR>(path), static_cast<size_t>(path.GetLength()) + 1);
  *pnHeight = height;
  *pnWidth = width;
  return 0;
}

int CQVTextEngine::ParseImgTag(char** ppszPath, int* pnHeight, int* pnWidth) {
  return ReadPictureTag("<IMG ", ppszPath, pnHeight, pnWidth, false);
}

int CQVTextEngine::ParseFlashTag(char** ppszPath, int* pnHeight, int* pnWidth) {
  return ReadPictureTag("<FLASH ", ppszPath, pnHeight, pnWidth, true);
}

namespace {
// End tags the readers look for (one literal each, for the remembered searches).
const char kLinkEnd[] = "</A>";
const char kBubbleEnd[] = "</BULLE>";
// Position of the first '"' followed by '>' at or after p, or -1.
int FindQuoteGt(const char* t, int len, int p) {
  for (int i = p; i + 1 < len; ++i)
    if (t[i] == '"' && t[i + 1] == '>') return i;
  return -1;
}
}  // namespace

int CQVTextEngine::ParseLinkTag() {
  delete m_pCurLink;
  m_pCurLink = nullptr;
  if (FindFromMemo(kLinkEnd) < 0) return 13;
  if (!MatchAt(m_nPos, 9, "<A HREF=\"", 0)) return 13;
  int e = FindQuoteGt(m_pszText, m_nTextLen, m_nPos + 9);
  if (e < 0) return 13;
  int len = e - (m_nPos + 9);
  m_nPos += 9 + len + 2;
  if (len > 0) {
    m_pCurLink = new CQVLinkZone;
    m_pCurLink->m_nStartX = m_nLineX;
    m_pCurLink->m_nStartLine = m_arrLineRects.GetSize();
  }
  return 0;
}

int CQVTextEngine::ParseAnchorTag(CString& strName) {
  if (FindFromMemo(kLinkEnd) < 0) return 13;
  if (!MatchAt(m_nPos, 9, "<A NAME=\"", 0)) return 13;
  int e = FindQuoteGt(m_pszText, m_nTextLen, m_nPos + 9);
  if (e < 0) return 13;
  int len = e - (m_nPos + 9);
  strName = CString(m_pszText + m_nPos + 9, len);
  m_nPos += 9 + len + 2;
  return 0;
}

int CQVTextEngine::ParseBubbleTag(BOOL bOpenZone) {
  if (FindFromMemo(kBubbleEnd) < 0) return 13;
  if (!MatchAt(m_nPos, 8, "<BULLE=\"", 0)) return 13;
  int e = FindQuoteGt(m_pszText, m_nTextLen, m_nPos + 8);
  if (e < 0) return 13;
  int len = e - (m_nPos + 8);
  if (len > 0 && !m_pCurBubble && bOpenZone) {
    m_pCurBubble = new CQVBubbleZone;
    m_pCurBubble->SetTextSpan(m_pszText + m_nPos + 8, m_pszText + e);
    m_pCurBubble->SetLeft(m_nLineX);
    m_pCurBubble->m_nStartLine = m_arrLineRects.GetSize();
  }
  m_nPos += 8 + len + 2;
  return 0;
}
