#pragma once
// The mode bar: the three ways of working (search, explore, browse) with
// their tab pictures, the search scopes, the world selector and the search
// field. It keeps the viewer's current world, mode and scope; every mode
// change posts the mode's command (1007, 1008, 1009) to the main window.

#include <map>

#include "bars/CQVComboBox.h"
#include "bars/CQVTipEdit.h"
#include "basic/QVBitmapButton.h"
#include "mfc/CGdiObject.h"
#include "skin/CQVDialogBar.h"

class CImageList;

class CQVModeBar : public CQVDialogBar {
 public:
  CQVModeBar();
  ~CQVModeBar() override;

  using CQVDialogBar::Create;
  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT barId);
  void SetSkin(CQVSkin* skin);
  void SetImageList(CImageList* images);
  // 0 search, 1 explore, 2 browse; answers the argument for another value.
  int SetMode(int mode);
  // Returns the previous world.
  int SetWorld(int world);
  int GetWorld() const { return m_nWorld; }
  int GetMode() const { return m_nMode; }
  // -1 outside search mode.
  int GetSearchScope() const { return m_nMode == 0 ? m_nScope : -1; }
  void SetSearchScope(int scope) { m_nScope = scope; }
  CString GetSearchText() const;
  void SetSearchText(const CString& text);
  void SelectInSearchText(const CString& word);

  CQVTipEdit& GetSearchField() { return m_editSearch; }
  CQVComboBox& GetWorldSelector() { return m_comboWorld; }
  QVBitmapButton& GetButton(UINT id);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  void OnPaint() override;
  void OnDestroy() override;

 private:
  void SearchMode();
  void ExploreMode();
  void BrowseMode();
  // Steps shared by the mode commands: the selector refilled with the
  // mode's worlds, the field, the repaint and the posted command.
  void FinishMode(int mode, int selected, UINT command);
  void ChooseScope(int scope);
  void OnWorldChosen();
  void Place(QVBitmapButton& button, BOOL shown, BOOL enabled, BOOL pressed);
  BOOL QuizShown() const;

  CQVSkin* m_pSkin = nullptr;
  QVBitmapButton m_btnSearch;
  QVBitmapButton m_btnScopeSimple;
  QVBitmapButton m_btnScopeExtended;
  QVBitmapButton m_btnScopeFull;
  QVBitmapButton m_btnExplore;
  QVBitmapButton m_btnBrowse;
  QVBitmapButton m_btnOk;
  CQVComboBox m_comboWorld;
  CQVTipEdit m_editSearch;
  HBRUSH m_hHollowBrush = nullptr;
  CBrush m_fieldBrush;
  CFont m_fieldFont;
  int m_nWorld = -1;
  int m_nMode = 0;
  int m_nScope = 0;
  CImageList* m_pImages = nullptr;
  HBITMAP m_hbmTabSearch = nullptr;
  HBITMAP m_hbmTabExplore = nullptr;
  HBITMAP m_hbmTabBrowse = nullptr;
  HBITMAP m_hbmTabInactive = nullptr;
  std::map<int, WORD> m_worldIndex;
};
