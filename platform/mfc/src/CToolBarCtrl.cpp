#include "mfc/CToolBarCtrl.h"

#include "CtlCreate.h"
#include "mfc/AfxResourceHandle.h"
#include "resource/resource.h"

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!qv::mfc::create_control(this, TOOLBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  SetButtonStructSize(sizeof(TBBUTTON));
  return TRUE;
}

int CToolBarCtrl::AddString(UINT nStringID) {
  // A string of the resource module ("/New/Open//": see TB_ADDSTRING).
  HINSTANCE inst = AfxGetResourceHandle();
  if (!inst) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);  // the program itself has no resources
    return -1;
  }
  return static_cast<int>(SendMessage(TB_ADDSTRING, reinterpret_cast<WPARAM>(inst), nStringID));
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
