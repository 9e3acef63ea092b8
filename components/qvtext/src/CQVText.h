#pragma once
// The object behind CLSID_QVText: one tagged-text engine that lays out and
// draws each line it is given.

#include <memory>
#include <span>
#include <string>

#include "com/component.h"
#include "com/dispatch.h"
#include "qvtext/IQVtexte.h"

class CQVTextEngine;

class CQVText : public qv::com::DispatchImpl<CQVText, IQVtexte> {
 public:
  CQVText();
  ~CQVText();

  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  // Empty: see IQVtexte.h.
  static std::span<const qv::com::DispatchEntry> DispatchTable();

  // Fails while the setting QVTEXT_FAIL_SETTING is on.
  HRESULT FinalConstruct();

  HRESULT SetColor(BYTE red, BYTE green, BYTE blue) override;
  HRESULT SetFont(LONG lfHeight, LONG lfWidth, LONG lfEscapement, LONG lfOrientation, LONG lfWeight, LONG lfItalic,
                  LONG lfUnderline, LONG lfStrikeOut, LONG lfCharSet, LONG lfOutPrecision, LONG lfClipPrecision,
                  LONG lfQuality, LONG lfPitchAndFamily, BSTR bstrFaceName) override;
  HRESULT DrawText(HDC hdc, BSTR text, LONG left, LONG top, LONG right, LONG bottom) override;
  HRESULT GetMetricsLine(HDC hdc, BSTR text, LONG left, LONG top, LONG right, LONG bottom, LONG* width,
                         LONG* height) override;
  HRESULT SetMode(LONG mode, LONG reserved) override;

  HRESULT Unused07() override { return E_NOTIMPL; }
  HRESULT Unused09() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT Unused12() override { return E_NOTIMPL; }
  HRESULT Unused13() override { return E_NOTIMPL; }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HRESULT Unused16() override { return E_NOTIMPL; }
  HRESULT Unused17() override { return E_NOTIMPL; }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT Unused20() override { return E_NOTIMPL; }
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT Unused22() override { return E_NOTIMPL; }
  HRESULT Unused24() override { return E_NOTIMPL; }
  HRESULT Unused25() override { return E_NOTIMPL; }
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT Unused27() override { return E_NOTIMPL; }
  HRESULT Unused28() override { return E_NOTIMPL; }
  HRESULT Unused29() override { return E_NOTIMPL; }
  HRESULT Unused30() override { return E_NOTIMPL; }
  HRESULT Unused31() override { return E_NOTIMPL; }
  HRESULT Unused32() override { return E_NOTIMPL; }
  HRESULT Unused33() override { return E_NOTIMPL; }
  HRESULT Unused34() override { return E_NOTIMPL; }
  HRESULT Unused35() override { return E_NOTIMPL; }

 private:
  struct Extent {
    LONG width = 0;
    LONG height = 0;
  };
  // Lays the text out with its top-left corner at (left, top), on one line
  // unless the markup breaks it. S_FALSE for an empty text.
  HRESULT LayOut(HDC hdc, BSTR text, LONG left, LONG top, Extent& extent);

  // What the last GetMetricsLine laid out. A DrawText of the same text at
  // the same place, in the same colour, font and DC, draws that layout
  // instead of making it again (callers measure each line, then draw it).
  struct Measured {
    bool valid = false;
    HDC hdc = nullptr;
    LONG left = 0, top = 0;
    BYTE red = 0, green = 0, blue = 0;
    HRESULT hr = S_FALSE;
    std::u16string text;
  };
  bool IsMeasured(HDC hdc, BSTR text, LONG left, LONG top) const;

  std::unique_ptr<CQVTextEngine> m_engine;
  Measured m_measured;
  BYTE m_red = 0, m_green = 0, m_blue = 0;
  LONG m_mode = 0;
};
