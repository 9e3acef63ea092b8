#pragma once
// CComboBoxEx: the "ComboBoxEx32" control: items with images.

#include "commctrl/commctrl.h"
#include "mfc/CComboBox.h"
#include "mfc/CEdit.h"
#include "mfc/CImageList.h"

class CComboBoxEx : public CComboBox {
  DECLARE_DYNAMIC(CComboBoxEx)

 public:
  CComboBoxEx() = default;
  ~CComboBoxEx() override;
  using CComboBox::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

  int InsertItem(const COMBOBOXEXITEM* pCBItem) {
    return static_cast<int>(SendMessage(CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pCBItem)));
  }
  BOOL GetItem(COMBOBOXEXITEM* pCBItem) {
    return static_cast<BOOL>(SendMessage(CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(pCBItem)));
  }
  BOOL SetItem(const COMBOBOXEXITEM* pCBItem) {
    return static_cast<BOOL>(SendMessage(CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(pCBItem)));
  }
  using CComboBox::DeleteItem;
  int DeleteItem(int iIndex) { return static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(iIndex))); }
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const;
  CComboBox* GetComboBoxCtrl();
  CEdit* GetEditCtrl();
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(CBEM_GETEXTENDEDSTYLE)); }
  DWORD SetExtendedStyle(DWORD dwExMask, DWORD dwExStyles) {
    return static_cast<DWORD>(SendMessage(CBEM_SETEXTENDEDSTYLE, dwExMask, static_cast<LPARAM>(dwExStyles)));
  }

  // Items go in with InsertItem: the plain string operations are refused.
  int AddString(LPCSTR) = delete;
  int InsertString(int, LPCSTR) = delete;
  int DeleteString(UINT) = delete;

 private:
  // Objects for the inner controls when no other object is bound to them.
  // The inner combo box's items are drawn by this control's window, so its
  // object takes no owner-draw reflections.
  class CInnerComboBox : public CComboBox {
   protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
      return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
  };
  CInnerComboBox m_comboCtrl;
  CEdit m_editCtrl;
};
