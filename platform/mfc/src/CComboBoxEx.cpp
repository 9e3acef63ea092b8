#include "mfc/CComboBoxEx.h"

#include "CtlCreate.h"

IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)

BOOL CComboBoxEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return qv::mfc::create_control(this, WC_COMBOBOXEX, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CComboBoxEx::SetImageList(CImageList* pImageList) {
  auto old = reinterpret_cast<HIMAGELIST>(
      SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  return CImageList::FromHandle(old);
}

CImageList* CComboBoxEx::GetImageList() const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_GETIMAGELIST)));
}

namespace {
// The object bound to an inner control, or the given wrapper bound to it.
template <class T, class W>
T* wrap(HWND h, W& wrapper) {
  if (!h) return nullptr;
  if (auto* bound = dynamic_cast<T*>(CWnd::FromHandlePermanent(h))) return bound;
  if (wrapper.m_hWnd != h) {
    if (wrapper.m_hWnd) wrapper.Detach();
    if (CWnd::FromHandlePermanent(h) || !wrapper.Attach(h)) return nullptr;
  }
  return &wrapper;
}
}  // namespace

CComboBoxEx::~CComboBoxEx() {
  // The inner controls die with this window; their wrappers never destroy them.
  if (m_comboCtrl.m_hWnd) m_comboCtrl.Detach();
  if (m_editCtrl.m_hWnd) m_editCtrl.Detach();
}

CComboBox* CComboBoxEx::GetComboBoxCtrl() {
  return wrap<CComboBox>(reinterpret_cast<HWND>(SendMessage(CBEM_GETCOMBOCONTROL)), m_comboCtrl);
}

CEdit* CComboBoxEx::GetEditCtrl() { return wrap<CEdit>(reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL)), m_editCtrl); }
