#include "textengine/CQVTextFormat.h"

#include <cstring>

#include "QVTags.h"
#include "base/crt.h"
#include "textengine/CQVFontCache.h"

namespace {

// Whether two elements are already equal; strings only when they share
// their buffer (anything else is simply assigned).
template <class T>
inline bool Same(const T& a, const T& b) {
  return a == b;
}
inline bool Same(const CString& a, const CString& b) { return static_cast<LPCSTR>(a) == static_cast<LPCSTR>(b); }

template <class A>
[[gnu::always_inline]] inline void CopyArray(A& dst, const A& src) {
  // The walks copy formats at every line and break opportunity, mostly onto
  // a format that differs in one stack or not at all: equal arrays are left
  // alone, and storage is kept (emptying with RemoveAt keeps it too).
  const int n = src.GetSize();
  if (dst.GetSize() == n) {
    const auto* s = src.GetData();
    const auto* d = dst.GetData();
    int i = 0;
    while (i < n && Same(d[i], s[i])) ++i;
    if (i == n) return;
  }
  if (n == 0)
    dst.RemoveAt(0, dst.GetSize());
  else
    dst.Copy(src);
}

void SelectReplacing(HDC hdc, HFONT* pSlot, HFONT hNew, const CQVFontCache* pCache) {
  // Put the DC's own font back (deleting the one made by the previous call
  // unless the cache keeps it), then select the new one and remember what it
  // replaced.
  if (*pSlot && hdc && hNew) {
    // Straight to the new font: the slot keeps the DC's own.
    HGDIOBJ prev = SelectObject(hdc, hNew);
    if (prev && prev != *pSlot && prev != hNew && !(pCache && pCache->Owns(prev))) DeleteObject(prev);
    return;
  }
  if (*pSlot && hdc) {
    HGDIOBJ prev = SelectObject(hdc, *pSlot);
    if (prev && prev != *pSlot && !(pCache && pCache->Owns(prev))) DeleteObject(prev);
    *pSlot = nullptr;
  }
  if (hNew && hdc) {
    HGDIOBJ replaced = SelectObject(hdc, hNew);
    *pSlot = static_cast<HFONT>(replaced);
  }
}

}  // namespace

void QVCopyFaceName(LOGFONT& lf, LPCSTR face) {
  std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
  if (!face) return;
  size_t n = std::strlen(face);
  if (n > LF_FACESIZE - 1) n = LF_FACESIZE - 1;
  std::memcpy(lf.lfFaceName, face, n);
}

CQVTextFormat::CQVTextFormat()
    : m_nBold(0), m_nItalic(0), m_nUnderline(0), m_nCite(0), m_crCiteBack(0x00C8C8), m_nPrevDescent(0) {}

CQVTextFormat::CQVTextFormat(const CQVTextFormat& src) : CQVTextFormat() { *this = src; }

CQVTextFormat& CQVTextFormat::operator=(const CQVTextFormat& src) {
  if (this != &src) CopyParts(src, kAllParts);
  return *this;
}

void CQVTextFormat::CopyStacks(const CQVTextFormat& src, unsigned parts) {
  if (this == &src) return;
  if (parts & kFontStacks) {
    CopyArray(m_arrSize, src.m_arrSize);
    CopyArray(m_arrFace, src.m_arrFace);
    CopyArray(m_arrColor, src.m_arrColor);
  }
  if (parts & kScript) CopyArray(m_arrScript, src.m_arrScript);
  if (parts & kAlign) CopyArray(m_arrAlign, src.m_arrAlign);
  if (parts & kCharset) CopyArray(m_arrCharset, src.m_arrCharset);
}

// The stacks free their storage themselves.
CQVTextFormat::~CQVTextFormat() = default;

void CQVTextFormat::Reset(const LOGFONT& lf, COLORREF crText, COLORREF crCiteBack) {
  // Emptied keeping their storage (a format is reset at every layout).
  m_arrSize.RemoveAt(0, m_arrSize.GetSize());
  m_arrScript.RemoveAt(0, m_arrScript.GetSize());
  m_arrAlign.RemoveAt(0, m_arrAlign.GetSize());
  m_arrCharset.RemoveAt(0, m_arrCharset.GetSize());
  m_arrColor.RemoveAt(0, m_arrColor.GetSize());
  m_arrSize.Add(static_cast<short>(lf.lfHeight));
  m_arrAlign.Add(0);
  m_nBold = lf.lfWeight == 700 ? 1 : 0;
  m_nItalic = lf.lfItalic ? 1 : 0;
  m_nUnderline = lf.lfUnderline ? 1 : 0;
  // The face at the bottom of the stack is mostly the one already there (a
  // format is reset to the same base at every layout): it is kept.
  const int faceLen = static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE));
  const bool keepFace = m_arrFace.GetSize() > 0 && m_arrFace[0].GetLength() == faceLen &&
                        std::memcmp(static_cast<LPCSTR>(m_arrFace[0]), lf.lfFaceName, static_cast<size_t>(faceLen)) == 0;
  if (keepFace) {
    m_arrFace.RemoveAt(1, m_arrFace.GetSize() - 1);
  } else {
    m_arrFace.RemoveAt(0, m_arrFace.GetSize());
    m_arrFace.Add(CString(lf.lfFaceName, faceLen));
  }
  m_arrCharset.Add(lf.lfCharSet);
  m_arrColor.Add(crText);
  m_nCite = 0;
  m_crCiteBack = crCiteBack;
  m_nPrevDescent = 0;
}

void CQVTextFormat::PopFontStacks() {
  if (m_arrFace.GetSize() > 0) m_arrFace.RemoveAt(m_arrFace.GetSize() - 1);
  if (m_arrSize.GetSize() > 0) m_arrSize.RemoveAt(m_arrSize.GetSize() - 1);
  if (m_arrColor.GetSize() > 0) m_arrColor.RemoveAt(m_arrColor.GetSize() - 1);
}

void CQVTextFormat::PopScript() {
  if (m_arrScript.GetSize() > 0) m_arrScript.RemoveAt(m_arrScript.GetSize() - 1);
}

void CQVTextFormat::PopAlign() {
  if (m_arrAlign.GetSize() > 0) m_arrAlign.RemoveAt(m_arrAlign.GetSize() - 1);
}

int CQVTextFormat::SelectInto(HDC hdc, HFONT* pSlot, int* pShift, CQVFontCache* pCache) {
  const HGDIOBJ hCur = hdc ? GetCurrentObject(hdc, OBJ_FONT) : nullptr;
  if (hdc) {
    int desc = 0;
    if (pCache && pCache->FindDescent(hCur, hdc, &desc)) {
      m_nPrevDescent = desc;
    } else {
      TEXTMETRIC tm{};
      if (GetTextMetrics(hdc, &tm)) {
        m_nPrevDescent = tm.tmDescent + tm.tmExternalLeading;
        if (pCache) pCache->KeepDescent(hCur, hdc, m_nPrevDescent);
      }
    }
  }

  const int k0 = m_arrScript.GetSize();
  LOGFONT lf{};
  int n = m_arrSize.GetSize() ? m_arrSize[m_arrSize.GetSize() - 1] : 12;
  lf.lfHeight = n > 0 ? -MulDiv(n, GetDeviceCaps(hdc, LOGPIXELSY), 72) : n;
  lf.lfWeight = m_nBold > 0 ? 700 : 400;
  lf.lfItalic = m_nItalic > 0 ? 1 : 0;
  lf.lfUnderline = m_nUnderline > 0 ? 1 : 0;
  // The rest of the face stays zero, as QVCopyFaceName leaves it.
  const LPCSTR face =
      m_arrFace.GetSize() ? static_cast<LPCSTR>(m_arrFace.GetData()[m_arrFace.GetSize() - 1]) : qv::textengine::kBaseFace;
  // lf is zeroed: copying the face up to its end is what strncpy does.
  std::memcpy(lf.lfFaceName, face, strnlen(face, LF_FACESIZE - 1));
  lf.lfCharSet = static_cast<BYTE>(m_arrCharset.GetSize() ? m_arrCharset[m_arrCharset.GetSize() - 1] : DEFAULT_CHARSET);

  // The font this walk selected last is kept when the format asks for the
  // same one (a colour or cite change): creating it again changes nothing.
  // A kept font is the same font exactly when it is the same handle.
  HFONT hKept = pCache ? pCache->Get(lf) : nullptr;
  if (*pSlot && hdc && k0 == 0) {
    LOGFONT cur;
    std::memset(&cur, 0, sizeof(cur));
    const bool same = pCache ? (hKept && hCur == hKept && pCache->Owns(hKept))
                             : (hCur && GetObject(hCur, sizeof(cur), &cur) == sizeof(cur) &&
                                std::memcmp(&cur, &lf, sizeof(lf)) == 0);
    if (same) {
      SetTextColor(hdc, m_arrColor.GetSize() ? m_arrColor[m_arrColor.GetSize() - 1] : 0);
      if (m_nCite > 0) {
        SetTextColor(hdc, 0);
        SetBkMode(hdc, OPAQUE);
        SetBkColor(hdc, m_crCiteBack);
      } else {
        SetBkMode(hdc, TRANSPARENT);
      }
      if (pShift) *pShift = 0;
      return 0;
    }
  }
  HFONT hFont = pCache ? hKept : CreateFontIndirect(&lf);
  if (hFont) {
    SelectReplacing(hdc, pSlot, hFont, pCache);
    if (!hdc && !(pCache && pCache->Owns(hFont))) DeleteObject(hFont);
  } else if (*pSlot && hdc) {
    SelectReplacing(hdc, pSlot, nullptr, pCache);
  }

  if (hdc) SetTextColor(hdc, m_arrColor.GetSize() ? m_arrColor[m_arrColor.GetSize() - 1] : 0);

  int shift = 0;
  int k = m_arrScript.GetSize();
  if (k > 0 && hdc && hFont) {
    SIZE sz{};
    GetTextExtentPoint32(hdc, "X", 1, &sz);
    int hX = sz.cy;
    int scaled;
    if (hX < 16)
      scaled = n * 2;
    else if (hX < 20)
      scaled = static_cast<int>(n * 1.82);
    else
      scaled = static_cast<int>(n * 1.4);
    scaled /= (1 << (k > 30 ? 30 : k));
    lf.lfHeight = scaled;
    lf.lfWidth = 0;
    HFONT hSmall = pCache ? pCache->Get(lf) : CreateFontIndirect(&lf);
    if (hSmall) SelectReplacing(hdc, pSlot, hSmall, pCache);
    int m = hX;
    for (int i = 0; i < k; ++i) {
      m /= 3;
      if (m_arrScript[i] == 1) shift += m;
    }
  }

  if (hdc) {
    if (m_nCite > 0) {
      SetTextColor(hdc, 0);
      SetBkMode(hdc, OPAQUE);
      SetBkColor(hdc, m_crCiteBack);
    } else {
      SetBkMode(hdc, TRANSPARENT);
    }
  }
  if (pShift) *pShift = shift;
  return 0;
}
