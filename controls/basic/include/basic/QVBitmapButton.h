#pragma once
// The skinned push button: an owner-drawn button whose four state pictures
// (normal, pressed, rollover, disabled) are BMP files of the skin folder,
// whose window may take the shape of its picture (every pixel that is not
// magenta), which lights up while the mouse is over it, and which shows a
// delayed rich-text tooltip after 1000 ms or, when the reader switched help
// bubbles on ("InfoBulle" of the options key), a help bubble after 500 ms.
//
// Owners create it (BS_OWNERDRAW) or subclass a dialog item, then call
// SetSkin and UpdateSkin, and UpdateSkin again on every skin change.

#include "imaging/TransparentBitmap.h"
#include "mfc/CBitmapButton.h"

class CQVSkin;
class CQVToolTip;

class QVBitmapButton : public CBitmapButton {
 public:
  // Timers: the tooltip delay and the help bubble delay.
  static constexpr UINT_PTR kTipTimer = 1;
  static constexpr UINT_PTR kHelpTimer = 2;
  static constexpr UINT kTipDelay = 1000;
  static constexpr UINT kHelpDelay = 500;
  // The colour of the pictures' transparent pixels.
  static constexpr COLORREF kKeyColour = 0xFF00FF;

  QVBitmapButton();
  ~QVBitmapButton() override;

  // Keeps the skin UpdateSkin reads; no redraw.
  void SetSkin(CQVSkin* pSkin) { m_pSkin = pSkin; }
  // Text mode: loads the four pictures from the skin folder (empty normal:
  // the default "boutonnor.bmp" family) and shapes the window. hot 0 takes
  // the skin's control text colour for the hot and normal captions;
  // disabledText 0x797979 takes the skin's disabled menu text colour.
  void UpdateSkin(COLORREF hot = 0, CString normal = "", CString selected = "", CString rollover = "",
                  CString disabled = "", COLORREF disabledText = 0x797979, COLORREF normalText = 0);
  // Four file paths (each may be null). TRUE when every given file was
  // loaded; without the normal picture the others are not tried. Outside
  // text mode the window takes the normal picture's size, kept centred.
  BOOL LoadStateBitmaps(LPCSTR normal, LPCSTR selected, LPCSTR rollover, LPCSTR disabled);
  // The window region becomes every pixel of the picture that is not the key
  // colour (the picture stretched to the client area once skinned). FALSE
  // when the file is missing or unreadable or the region cannot be set; the
  // previous window region then stays.
  BOOL SetShapeFromBitmap(LPCSTR path, COLORREF key);
  // Pushed state (BM_SETSTATE); pushing releases the mouse capture unless
  // the left button is down on the button.
  void SetState(BOOL bPushed);
  // Caption font (not owned); sent with WM_SETFONT.
  void SetTextFont(CFont* pFont);
  void SetToolTipText(const CString& text) { m_strToolTip = text; }
  CString GetToolTipText() const { return m_strToolTip; }
  // Text and background colours of the tooltip; the third is kept only.
  void SetToolTipColors(COLORREF text, COLORREF background, COLORREF third);
  // Font given to the tooltip when it is made (not owned).
  void SetToolTipFont(CFont* pFont) { m_pToolTipFont = pFont; }
  void SetHelpText(const CString& text) { m_strHelp = text; }

  // State, for owners and tests.
  BOOL IsHot() const { return m_bHot; }
  CQVToolTip* GetToolTip() const { return m_pToolTip; }
  CQVToolTip* GetHelpBubble() const { return m_pHelpBubble; }
  COLORREF GetHotTextColor() const { return m_crHot; }
  COLORREF GetNormalTextColor() const { return m_crNormal; }
  COLORREF GetDisabledTextColor() const { return m_crDisabled; }
  CRect GetHitRect() const { return m_rcHit; }

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  // Called on every mouse move with the pointer in client coordinates.
  virtual void OnRollover(CPoint point);

 protected:
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnCaptureChanged(CWnd* pWnd) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnTimer(UINT_PTR nIDEvent) override;

  // The folder UpdateSkin loads from (ends with "\"), with its colour rules.
  CString SkinFolder(COLORREF hot, COLORREF disabledText);
  // Loads the four state pictures from folder; an empty normal takes the
  // family's defaults (family + "nor.bmp", "sel.bmp", "rol.bmp", "des.bmp").
  // Returns the normal picture's path.
  CString LoadSkinPictures(const CString& folder, LPCSTR family, CString normal, CString selected, CString rollover,
                           CString disabled);
  // Paints the face into DrawItem's off-screen bitmap (w x h), which already
  // holds the background under the button; hPicture is the state's picture.
  virtual void PaintFace(HDC mem, int w, int h, HBITMAP hPicture, UINT itemState);
  // The state pictures are about to be replaced: what was kept of them goes.
  virtual void OnPicturesChanged() { m_face.Reset(); }
  BOOL HasWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  // The picture of the item's state: rollover when hot, else normal, unless
  // the disabled or pressed picture applies (which clears hot).
  CBitmap* StatePicture(UINT itemState);
  void DestroyToolTip();
  void DestroyHelpBubble();
  void StopTipTimer();
  void StopHelpTimer();
  // The pointer (screen coordinates) lies in the region or the window.
  bool CursorInside() const;

  int m_bTextMode = 0;
  COLORREF m_crHot = 0;
  COLORREF m_crDisabled = 0x797979;
  COLORREF m_crNormal = 0;
  int m_bSkinned = 0;
  HBITMAP m_hShape = nullptr;
  CRgn m_rgn;
  CRect m_rcHit;
  CRect m_rcInitial;
  int m_bHot = 0;
  CFont* m_pTextFont = nullptr;
  CQVToolTip* m_pToolTip = nullptr;
  int m_bTipTimer = 0;
  CString m_strToolTip;
  COLORREF m_crTipText;
  COLORREF m_crTipBack;
  COLORREF m_crTipThird = 0;
  CFont* m_pToolTipFont = nullptr;
  CQVSkin* m_pSkin = nullptr;
  CQVToolTip* m_pHelpBubble = nullptr;
  CString m_strHelp;
  int m_bHelpTimer = 0;
  BYTE m_bLButtonDown = 0;
  // The state picture as last drawn, masked (a button is painted again
  // with the same picture at the same size on every focus or state change).
  QVMaskedPicture m_face;
};
