#pragma once
// CQVRepeatButton: an arrow button of the media strip. It draws one of four
// bitmap files (normal, disabled, hot, pressed) at its size, reacts inside a
// rounded region a little smaller than itself, and posts WM_COMMAND (its
// control id, its window) to its parent: once on a release inside the
// region, and every 400 ms while it is held there. A short click therefore
// sends one command; holding it for a second sends two while held (at 400
// and 800 ms) and one on release.

#include <memory>

#include "mfc/CGdiObject.h"
#include "mfc/afxwin.h"
#include "panes/QVKeptBitmaps.h"

class CQVRepeatButton : public CWnd {
 public:
  static constexpr UINT_PTR kRepeatTimer = 1;
  static constexpr UINT kRepeatMs = 400;

  CQVRepeatButton() = default;
  ~CQVRepeatButton() override;
  CQVRepeatButton(const CQVRepeatButton&) = delete;
  CQVRepeatButton& operator=(const CQVRepeatButton&) = delete;

  // Bitmap files of the four looks; a missing file draws nothing.
  void SetBitmaps(const CString& normal, const CString& disabled, const CString& hot, const CString& pressed);
  // The set the looks are read through (the button's own by default).
  void ShareBitmaps(std::shared_ptr<QVKeptBitmaps> bitmaps) { m_pBitmaps = std::move(bitmaps); }
  // Off stops the repeat and clears the hot and pressed looks; both repaint.
  void Enable(BOOL bOn);
  BOOL IsEnabled() const { return m_bEnabled; }
  BOOL IsHot() const { return m_bHot; }
  BOOL IsPressed() const { return m_bPressed; }
  // The client point lies in the rounded region the button reacts in.
  BOOL HitTest(CPoint point) const;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  void PostCommand();
  void StopRepeat();
  void RepaintNow();
  // The bitmap of a look's file, read once through the set (null when it
  // cannot be read).
  HBITMAP Look(int state);

  // ---- Fields ----
 public:
  CString m_strNormal, m_strDisabled, m_strHot, m_strPressed;
  BOOL m_bEnabled = TRUE;
  BOOL m_bHot = FALSE;
  BOOL m_bPressed = FALSE;

 private:
  std::shared_ptr<QVKeptBitmaps> m_pBitmaps;
  BOOL m_bTimer = FALSE;
};
