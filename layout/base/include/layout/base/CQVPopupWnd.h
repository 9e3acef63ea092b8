#pragma once
// CQVPopupWnd: the skinned floating tool window of the viewer. Its caption
// (a skin bitmap or skin colour, with the caption written in the tagged-text
// markup), its border and its close button are drawn from the skin; it hosts
// one skinnable child window, its view, keeps it filling the client area and
// passes skins on to it. Not modal; created centred on the screen and
// destroyed by its close button. WM_HYPERLINK from inside goes on to the
// window that created it.

#include "mfc/CImageList.h"
#include "skin/CQVSkinWnd.h"

class CQVTextEngine;

class CQVPopupWnd : public CQVSkinWnd {
 public:
  // Minimum size the user can drag the window to.
  static constexpr int kMinWidth = 300;
  static constexpr int kMinHeight = 150;

  CQVPopupWnd();
  ~CQVPopupWnd() override;

  using CQVSkinWnd::Create;
  // A tool window of cx x cy around view (not owned; its window is created
  // as the child "ViewText"), centred and shown. "#000000" in the caption
  // markup becomes "#FFFFFF".
  BOOL Create(CWnd* parent, CQVSkinWnd* view, CQVSkin* skin, const char* caption, int cx, int cy);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Reloads the caption bitmap and the close-button images, sets the
  // caption font and colour, and gives the skin to the view.
  void SetSkin(CQVSkin* skin) override;
  // Caption, border and close button.
  void OnNcPaint() override;
  LRESULT OnHyperlink(WPARAM wParam, LPARAM lParam);

  CQVSkinWnd* GetView() const { return m_pView; }
  const CString& GetCaption() const { return m_strCaption; }
  // A new caption (the same "#000000" rule as Create), repainted at once
  // when the window exists.
  void SetCaption(const char* caption);
  // The window Create was given as owner (null without one).
  HWND GetOwnerHwnd() const { return m_hOwner; }
  // In window coordinates, as the last frame paint placed it.
  CRect GetCloseRect() const { return m_rcClose; }
  int GetCloseState() const { return m_nCloseState; }
  HBITMAP GetCaptionBitmap() const { return m_hCaption; }
  int GetCloseImageCount() const { return m_images.GetImageCount(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnPaint() override;
  BOOL OnNcActivate(BOOL bActive) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnNcLButtonDown(UINT nHitTest, CPoint point) override;
  void OnNcLButtonUp(UINT nHitTest, CPoint point) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnSizing(UINT fwSide, LPRECT pRect) override;
  void OnDestroy() override;

  // Whether a screen point lies on the close button.
  BOOL OnCloseButton(CPoint screen) const;
  // The close button's image: 0 normal, 2 pressed; redrawn when it changes.
  void SetCloseState(int state);
  void RedrawClose();

 private:
  void ForgetView();

  CQVSkinWnd* m_pView = nullptr;
  HWND m_hOwner = nullptr;
  HBITMAP m_hCaption = nullptr;
  CSize m_szCaption;
  BOOL m_bFramePending = TRUE;
  CImageList m_images;
  int m_nCloseState = 0;  // 0 normal, 2 pressed: the image drawn
  CRect m_rcClose;
  CQVTextEngine* m_pCaptionEngine = nullptr;
  CString m_strCaption;
};
