#pragma once
// CQVRebBar: the skinned rebar. The rebar control paints the bands; this
// bar repaints the decoration around them in skin colours: separators left
// of fixed bands, grippers, the bar's borders and the lines between band
// rows.

#include "mfc/afxext.h"

class CQVSkin;

class CQVRebBar : public CReBar {
  DECLARE_DYNAMIC(CQVRebBar)

 public:
  CQVRebBar() = default;
  ~CQVRebBar() override;

  // Colours 0, 1, 6 and 5 of the skin and its "grip.bmp"; the owner repaints.
  void SetSkin(CQVSkin* skin);

  COLORREF GetLightEdge() const { return m_crLightEdge; }
  COLORREF GetDarkEdge() const { return m_crDarkEdge; }
  COLORREF GetSeparatorDark() const { return m_crSepDark; }
  COLORREF GetSeparatorLight() const { return m_crSepLight; }
  HBITMAP GetGripperBitmap() const { return m_hGripper; }

 protected:
  void OnPaint() override;
  void OnNcPaint() override;

 private:
  void DrawDecoration(HDC dc);
  void DrawGripper(HDC dc, const RECT& band);

  COLORREF m_crLightEdge = 0xFFC890;
  COLORREF m_crDarkEdge = 0x90672F;
  COLORREF m_crSepDark = 0x90672F;
  COLORREF m_crSepLight = 0xFFC890;
  HBITMAP m_hGripper = nullptr;
};
