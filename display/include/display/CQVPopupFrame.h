#pragma once
// CQVPopupFrame: the word look-up popup, a skinned tool window (caption
// string 61804 until a document is shown, then its title) around its
// content, CQVRendererPopup. The main frame keeps at most one, reuses it
// for the next look-up, and reaches the content through GetContent.
//
// It tells its owner (the main frame) through the registered
// WM_HYPERTEXT_WND (wParam 3011, lParam NMHDR {popup, 3011, code}): code 1
// the open-in-view button, -1 the close button or the caption's close
// button. After either it touches nothing of its own: the owner must
// destroy it from a message it posts to itself.

#include "layout/base/CQVPopupWnd.h"

class CQVRendererPopup;

class CQVPopupFrame : public CQVPopupWnd {
 public:
  CQVPopupFrame(CQVSkin* skin, CWnd* owner);
  ~CQVPopupFrame() override;
  CQVPopupFrame(const CQVPopupFrame&) = delete;
  CQVPopupFrame& operator=(const CQVPopupFrame&) = delete;

  // The window at the content's size, centred and shown; the content's size
  // then becomes the client size.
  BOOL Create();
  using CQVPopupWnd::Create;
  // The skin of the frame and of the content (list, splitter, buttons,
  // renderer).
  void SetSkin(CQVSkin* skin) override;
  void ApplyDisplayOptions();
  void RouteMouseWheel(WORD keys, short delta, int x, int y);

  CQVRendererPopup* GetContent() const { return m_pContent; }
  CWnd* GetOwnerWnd() const { return m_pOwner; }

  // Two values the main frame keeps with the popup.
  int m_nStored1 = 0;
  int m_nStored2 = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnSizing(UINT side, LPRECT rect) override;
  void OnNcLButtonUp(UINT hitTest, CPoint point) override;
  void OnDestroy() override;

 private:
  void NotifyOwner(int code);

  CQVRendererPopup* m_pContent;  // owned
  CWnd* m_pOwner;
};
