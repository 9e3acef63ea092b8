#pragma once
// CToolBarCtrl: the "ToolbarWindow32" control.

#include "commctrl/commctrl.h"
#include "mfc/CImageList.h"
#include "mfc/CWnd.h"

class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)

 public:
  CToolBarCtrl() = default;
  using CWnd::Create;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(nID), MAKELONG(bEnable, 0))); }
  BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(nID), MAKELONG(bCheck, 0))); }
  BOOL PressButton(int nID, BOOL bPress = TRUE) { return static_cast<BOOL>(SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(nID), MAKELONG(bPress, 0))); }
  BOOL HideButton(int nID, BOOL bHide = TRUE) { return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(nID), MAKELONG(bHide, 0))); }
  BOOL IsButtonEnabled(int nID) const { return SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(nID)) > 0; }
  BOOL IsButtonChecked(int nID) const { return SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(nID)) > 0; }
  BOOL IsButtonPressed(int nID) const { return SendMessage(TB_ISBUTTONPRESSED, static_cast<WPARAM>(nID)) > 0; }
  BOOL IsButtonHidden(int nID) const { return SendMessage(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(nID)) > 0; }
  BOOL SetState(int nID, UINT nState) { return static_cast<BOOL>(SendMessage(TB_SETSTATE, static_cast<WPARAM>(nID), MAKELONG(nState, 0))); }
  int GetState(int nID) const { return static_cast<int>(SendMessage(TB_GETSTATE, static_cast<WPARAM>(nID))); }
  BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const {
    return static_cast<BOOL>(SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
  }
  int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
  }
  BOOL GetRect(int nID, LPRECT lpRect) const {
    return static_cast<BOOL>(SendMessage(TB_GETRECT, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(lpRect)));
  }
  void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(nSize)); }
  BOOL SetButtonSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(size.cx, size.cy))); }
  BOOL SetBitmapSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(size.cx, size.cy))); }
  DWORD GetButtonSize() const { return static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE)); }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
    return static_cast<BOOL>(SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(lpButtons)));
  }
  BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) {
    return static_cast<BOOL>(SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
  }
  BOOL DeleteButton(int nIndex) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex))); }
  // Strings of the resource module (fails until the resource library is reached from here).
  int AddString(UINT nStringID);
  // Strings one after another, each ended by a zero, the list by a second zero.
  int AddStrings(LPCSTR lpszStrings) { return static_cast<int>(SendMessage(TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszStrings))); }
  int CommandToIndex(UINT nID) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nID)); }
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST))); }
  CImageList* SetHotImageList(CImageList* pImageList);
  CImageList* SetDisabledImageList(CImageList* pImageList);
  int HitTest(LPPOINT ppt) const { return static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(ppt))); }
  int GetHotItem() const { return static_cast<int>(SendMessage(TB_GETHOTITEM)); }
  int SetHotItem(int nHot) { return static_cast<int>(SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(nHot))); }
  BOOL GetMaxSize(LPSIZE pSize) const { return static_cast<BOOL>(SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(pSize))); }
  DWORD SetExtendedStyle(DWORD dwExStyle) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(dwExStyle))); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE)); }
  BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) {
    return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi)));
  }
  int GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const {
    return static_cast<int>(SendMessage(TB_GETBUTTONINFO, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi)));
  }
  BOOL SetIndent(int iIndent) { return static_cast<BOOL>(SendMessage(TB_SETINDENT, static_cast<WPARAM>(iIndent))); }
  void SetStyle(DWORD dwStyle) { SendMessage(TB_SETSTYLE, 0, static_cast<LPARAM>(dwStyle)); }
  DWORD GetStyle() const { return static_cast<DWORD>(SendMessage(TB_GETSTYLE)); }
};
