#pragma once
// CQVListDialog: a small skinned modal dialog that shows a title and a list
// of one-line choices and closes as soon as the reader picks one: the main
// frame offers the spelling corrections of a query with it. Its template
// (163 in the language resource library) holds the close button (control
// 2); the list (control 165) is made by the dialog. A title band of 35
// pixels shows string 61805 and, below it, the title in bold.
//
// Usual use:
//   CQVListDialog dialog(skin, frame);
//   dialog.SetPosition(point);
//   dialog.SetItems(word + "|" + first + "|" + second);
//   if (dialog.DoModal() == IDOK) { int chosen = dialog.GetSelection(); ... }
// DoModal answers IDOK only when a row was picked; GetSelection then gives
// its 1-based number (0 when none).

#include "basic/QVBitmapButton.h"
#include "lists/CQVCheckList.h"
#include "mfc/CGdiObject.h"
#include "skin/CQVSkinDialog.h"

struct IQVtexte;
class CQVSkin;

class CQVListDialog : public CQVSkinDialog {
 public:
  static constexpr UINT kTemplateId = 163;
  static constexpr UINT kListId = 165;
  static constexpr UINT kCloseId = 2;
  static constexpr UINT kHeaderString = 61805;
  static constexpr int kMinWidthChars = 23;
  static constexpr int kCharWidth = 6;
  static constexpr int kHeight = 150;
  static constexpr int kBandHeight = 35;
  static constexpr int kBottomMargin = 30;

  CQVListDialog(CQVSkin* skin, CWnd* parent);
  ~CQVListDialog() override;
  CQVListDialog(const CQVListDialog&) = delete;
  CQVListDialog& operator=(const CQVListDialog&) = delete;

  // Top-left corner of the dialog (screen coordinates).
  void SetPosition(CPoint point) { m_ptPosition = point; }
  // "title|row|row...": the title, then one row per non-empty part. The
  // width grows to the title's length + 3 and every part's length.
  void SetItems(const CString& text);
  // The skin's colour 26 for the title; the list and the close button take
  // the skin; the window is redrawn when it exists.
  void SetSkin(CQVSkin* skin) override;

  // The picked row's number (1 to the row count), 0 when none.
  int GetSelection() const;
  const CString& GetTitle() const { return m_strTitle; }
  int GetWidthChars() const { return m_nWidthChars; }
  CQVCheckList& GetList() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnPaint() override;

  CQVCheckList m_list;
  QVBitmapButton m_btnClose;
  CFont m_font;
  CPoint m_ptPosition{0, 0};
  COLORREF m_crTitle = 0;
  int m_nWidthChars = kMinWidthChars;
  IQVtexte* m_pText = nullptr;
  CString m_strTitle;
};
