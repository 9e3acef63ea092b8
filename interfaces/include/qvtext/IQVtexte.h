#pragma once
// The text-drawing component QVText: measures and draws one line of tagged
// text (the markup of the tagged-text engine) in a device context.
//
// Callers create it in-process by its class id, which is a setting of the
// installation; the sample installation registers the class under
// CLSID_QVText below (library QVText.dll in the shared components' bin
// folder, registered in the sample registry and self-registering through
// DllRegisterServer):
//   CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
//                    IID_IQVtexte, (void**)&p)
// A failed creation leaves the pointer null; callers then draw with GDI.
//
// IQVtexte derives from IDispatch like the maker's other interfaces. The
// viewer calls five of its methods, through the interface only (GetIDsOfNames
// knows no names and Invoke no ids). The methods it never calls keep their
// places, so that the ones it calls sit in the slots the maker gave them
// (SetColor 8, SetFont 14, DrawText 23, GetMetricsLine 36); they answer
// E_NOTIMPL.
//
// Calling order: SetFont after creation and whenever the owner's font
// changes; before each line SetColor, then GetMetricsLine where a size is
// needed, then DrawText.

#include "base/windef.h"
#include "com/oaidl.h"

// {A0DAC4C5-A19A-48C2-8E23-3244E923E8BC}
QV_DEFINE_GUID(IID_IQVtexte, 0xA0DAC4C5, 0xA19A, 0x48C2, 0x8E, 0x23, 0x32, 0x44, 0xE9, 0x23, 0xE8, 0xBC);
// {6EA4AF70-AE50-4382-9475-D09DF4170AC9}
QV_DEFINE_GUID(CLSID_QVText, 0x6EA4AF70, 0xAE50, 0x4382, 0x94, 0x75, 0xD0, 0x9D, 0xF4, 0x17, 0x0A, 0xC9);

// Setting (qv::settings) that makes the creation of the object fail, so that
// callers' fallbacks to plain GDI text can be tested.
#define QVTEXT_FAIL_SETTING "FailQVText"

struct IQVtexte : public IDispatch {
  virtual HRESULT Unused07() = 0;
  // Colour of the following drawing (initially black).
  virtual HRESULT SetColor(BYTE red, BYTE green, BYTE blue) = 0;
  virtual HRESULT Unused09() = 0;
  virtual HRESULT Unused10() = 0;
  virtual HRESULT Unused11() = 0;
  virtual HRESULT Unused12() = 0;
  virtual HRESULT Unused13() = 0;
  // The base font: the LOGFONT fields of a CFont, each as a 32-bit value,
  // and the face (the caller keeps and frees the BSTR). Until it is called
  // the text is drawn in the engine's default font.
  virtual HRESULT SetFont(LONG lfHeight, LONG lfWidth, LONG lfEscapement, LONG lfOrientation, LONG lfWeight,
                          LONG lfItalic, LONG lfUnderline, LONG lfStrikeOut, LONG lfCharSet, LONG lfOutPrecision,
                          LONG lfClipPrecision, LONG lfQuality, LONG lfPitchAndFamily, BSTR bstrFaceName) = 0;
  virtual HRESULT Unused15() = 0;
  virtual HRESULT Unused16() = 0;
  virtual HRESULT Unused17() = 0;
  virtual HRESULT Unused18() = 0;
  virtual HRESULT Unused19() = 0;
  virtual HRESULT Unused20() = 0;
  virtual HRESULT Unused21() = 0;
  virtual HRESULT Unused22() = 0;
  // Draws the markup as one line whose top-left corner is (left, top), in
  // the current colour and font, with a transparent background, clipped to
  // the rectangle (see SetMode). A line break tag starts a new line below.
  // S_OK; S_FALSE for an empty text (nothing drawn); E_INVALIDARG for a
  // device context that is not one.
  virtual HRESULT DrawText(HDC hdc, BSTR text, LONG left, LONG top, LONG right, LONG bottom) = 0;
  virtual HRESULT Unused24() = 0;
  virtual HRESULT Unused25() = 0;
  virtual HRESULT Unused26() = 0;
  virtual HRESULT Unused27() = 0;
  virtual HRESULT Unused28() = 0;
  virtual HRESULT Unused29() = 0;
  virtual HRESULT Unused30() = 0;
  virtual HRESULT Unused31() = 0;
  virtual HRESULT Unused32() = 0;
  virtual HRESULT Unused33() = 0;
  virtual HRESULT Unused34() = 0;
  virtual HRESULT Unused35() = 0;
  // Lays the markup out as DrawText would and answers its width and height
  // in pixels: DrawText with the same rectangle draws nothing right of
  // left + *width or below top + *height. The line is never wrapped at the
  // rectangle's width. S_OK (0); an empty text measures 0 by 0 and answers
  // S_FALSE; E_POINTER without width or height (they are left as they are),
  // E_INVALIDARG for a bad device context (both results left as they are).
  virtual HRESULT GetMetricsLine(HDC hdc, BSTR text, LONG left, LONG top, LONG right, LONG bottom, LONG* width,
                                 LONG* height) = 0;
  // Clipping of DrawText: mode 0 (the default) clips to the rectangle, mode
  // 1 draws the whole text whatever the rectangle. The second argument must
  // be 0. E_INVALIDARG for anything else (the mode is then unchanged).
  virtual HRESULT SetMode(LONG mode, LONG reserved) = 0;

 protected:
  ~IQVtexte() = default;
};
