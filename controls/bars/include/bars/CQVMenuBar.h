#pragma once
// CQVMenuBar: the skinned menu bar: a tool bar with one drop-down text
// button per top-level item of a menu. Pressing a button tracks that item's
// popup as a skinned CQVMenu under the button; while a popup is open, the
// pointer over another button or the left and right arrow keys switch to the
// neighbouring popup. Mnemonics (the letter after "&", accents folded) press
// the matching button.
//
// Button of top-level item i has the command id QV_MENUBAR_FIRST + i
// (separators get no button but keep their number), and buttons and menu
// positions are converted through that id.

#include <map>

#include "mfc/afxext.h"

class CQVSkin;
class CImageList;

#define QV_MENUBAR_FIRST 65000
#define QV_MENUBAR_LAST 65100

class CQVMenuBar : public CToolBar {
 public:
  CQVMenuBar() = default;
  ~CQVMenuBar() override;

  void SetSkin(CQVSkin* skin);
  // Nothing when the menu or its handle is null.
  void LoadMenu(CMenu* menu);
  // 1 when a button has that mnemonic (its popup then drops down), else 0.
  int TranslateMnemonic(int ch);
  void SetImageList(CImageList* images) { m_pImages = images; }

  // Position in the menu of the popup shown (or shown last).
  int GetCurrentIndex() const { return m_nCurrent; }
  BOOL IsTracking() const { return m_bTracking; }
  HMENU GetMenuHandle() const { return m_hMenu; }
  // The button of a menu position, -1 for none (a separator or out of range).
  int PositionToButton(int position) const;
  // The menu position of a button, -1 for none.
  int ButtonToPosition(int button) const;
  int GetButtonCount() const;

  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  LRESULT OnDropDown(NMTOOLBAR* nm);
  LRESULT OnCustomDraw(NMTBCUSTOMDRAW* cd);
  void ClickButton(int button);
  void ClosePopups();

  int m_nCurrent = 0;
  int m_bSwitching = 0;
  int m_bTracking = 0;
  HMENU m_hMenu = nullptr;
  CQVSkin* m_pSkin = nullptr;
  std::map<BYTE, UINT> m_mnemonics;
  BYTE m_nLastKey = 0;
  CPoint m_ptLast{0, 0};
  CImageList* m_pImages = nullptr;
};
