#pragma once
// For callers of IQVtexte: SetFont from a LOGFONT.

#include <cstring>
#include <string>
#include <string_view>

#include "base/bstr.h"
#include "base/codepage.h"
#include "gdi/font.h"
#include "qvtext/IQVtexte.h"

// Hands lf to renderer->SetFont, the face name (Windows-1252 bytes, at most
// LF_FACESIZE) as a BSTR freed afterwards.
inline HRESULT SetQVTextFont(IQVtexte* renderer, const LOGFONT& lf) {
  const std::u16string face = qv::cp1252_to_utf16(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
  BSTR bface = SysAllocStringLen(face.data(), static_cast<UINT>(face.size()));
  HRESULT hr = renderer->SetFont(lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight, lf.lfItalic,
                                 lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                                 lf.lfQuality, lf.lfPitchAndFamily, bface);
  SysFreeString(bface);
  return hr;
}
