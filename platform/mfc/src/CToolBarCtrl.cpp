#include "mfc/CToolBarCtrl.h"

#include "CtlCreate.h"

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!qv::mfc::create_control(this, TOOLBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  SetButtonStructSize(sizeof(TBBUTTON));
  return TRUE;
}

int CToolBarCtrl::AddString(UINT nStringID) {
  // The control refuses resource strings the same way (ERROR_CALL_NOT_IMPLEMENTED).
  return static_cast<int>(SendMessage(TB_ADDSTRING, 1, nStringID));
}

namespace {
CImageList* set_list(CToolBarCtrl* tb, UINT msg, CImageList* list) {
  auto old = reinterpret_cast<HIMAGELIST>(
      tb->SendMessage(msg, 0, reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr)));
  return CImageList::FromHandle(old);
}
}  // namespace

CImageList* CToolBarCtrl::SetImageList(CImageList* p) { return set_list(this, TB_SETIMAGELIST, p); }
CImageList* CToolBarCtrl::SetHotImageList(CImageList* p) { return set_list(this, TB_SETHOTIMAGELIST, p); }
CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* p) { return set_list(this, TB_SETDISABLEDIMAGELIST, p); }
