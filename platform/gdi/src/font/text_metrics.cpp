// Metrics and measuring of the font selected in a DC.

#include <algorithm>
#include <cstring>

#include "base/winerror.h"
#include "font/text_context.h"

using qv::gdi::TextContext;

namespace {

constexpr int kInvalidExtra = static_cast<int>(0x80000000u);

bool check_string(LPCSTR s, int c) {
  if (c < 0 || (c > 0 && !s)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm) {
  if (!lptm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TextContext t;
  if (!t.open(hdc, true)) return FALSE;
  *lptm = t.inst->metrics();
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  if (!psizl || !check_string(lpString, c)) {
    if (!psizl) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TextContext t;
  if (!t.open(hdc, true)) return FALSE;
  const long w = qv::gdi::run_width(t.inst->advances(),
                                    reinterpret_cast<const unsigned char*>(lpString), c,
                                    t.dc->char_extra);
  psizl->cx = static_cast<LONG>(w);
  psizl->cy = t.inst->metrics().tmHeight;
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  return GetTextExtentPoint32(hdc, lpString, c, psizl);
}

BOOL GetTextExtentExPoint(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                          LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
  if (!lpSize || !check_string(lpszString, cchString)) {
    if (!lpSize) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TextContext t;
  if (!t.open(hdc, true)) return FALSE;
  const int* adv = t.inst->advances();
  const int extra = t.dc->char_extra;
  const auto* s = reinterpret_cast<const unsigned char*>(lpszString);
  long w = 0;
  int fit = 0;
  bool fitting = true;
  for (int i = 0; i < cchString; ++i) {
    w += adv[s[i]] + extra;
    if (lpnDx) lpnDx[i] = static_cast<INT>(w);
    if (fitting && (nMaxExtent < 0 || w <= nMaxExtent))
      fit = i + 1;
    else
      fitting = false;
  }
  if (lpnFit) *lpnFit = fit;
  lpSize->cx = static_cast<LONG>(w);
  lpSize->cy = t.inst->metrics().tmHeight;
  return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
  if (!lpBuffer || iFirst > iLast || iLast > 0xFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TextContext t;
  if (!t.open(hdc, true)) return FALSE;
  const int* adv = t.inst->advances();
  for (UINT c = iFirst; c <= iLast; ++c) lpBuffer[c - iFirst] = adv[c];
  return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
  return GetCharWidth32(hdc, iFirst, iLast, lpBuffer);
}

int GetTextFace(HDC hdc, int c, LPSTR lpName) {
  TextContext t;
  if (!t.open(hdc, true)) return 0;
  const std::string& face = t.inst->face_name();
  const int len = static_cast<int>(std::min<size_t>(face.size(), LF_FACESIZE - 1));
  if (!lpName) return len + 1;
  if (c <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int n = std::min(len, c - 1);
  std::memcpy(lpName, face.data(), static_cast<size_t>(n));
  lpName[n] = 0;
  return n + 1;
}

int GetTextCharacterExtra(HDC hdc) {
  auto dc = qv::gdi::dc_from_handle(hdc);
  return dc ? dc->char_extra : kInvalidExtra;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  auto dc = qv::gdi::dc_from_handle(hdc);
  if (!dc) return kInvalidExtra;
  const int old = dc->char_extra;
  dc->char_extra = extra;
  return old;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  auto dc = qv::gdi::dc_from_handle(hdc);
  if (!dc) return GDI_ERROR;
  const UINT old = dc->text_align;
  dc->text_align = align & TA_MASK;
  return old;
}

UINT GetTextAlign(HDC hdc) {
  auto dc = qv::gdi::dc_from_handle(hdc);
  return dc ? dc->text_align : GDI_ERROR;
}
