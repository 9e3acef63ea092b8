#pragma once
// Shared by the control classes: creating a control window of a class of
// the control library (registered on first use), reading an item's text, and
// routing the owner-draw messages a list or combo box sends to its parent.

#include <algorithm>

#include "commctrl/controls.h"
#include "mfc/CWnd.h"

namespace qv::mfc {

inline BOOL create_control(CWnd* w, LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  qv::controls::register_classes();
  return w->CreateEx(0, cls, text, style, rect, parent, id);
}

// Reads item nIndex's text of length n (negative: no such item) with
// read(index, buffer). Lists without strings answer their item data, so the
// buffer has room for either.
template <class Read>
void read_item_text(int nIndex, int n, CString& rString, Read read) {
  if (n < 0) {
    rString.Empty();
    return;
  }
  int room = std::max<int>(n, static_cast<int>(sizeof(ULONG_PTR)));
  read(nIndex, rString.GetBuffer(room + 1));
  rString.ReleaseBuffer(n);
}

// Sends the owner-draw messages reflected from the parent to the control's
// virtual handlers; false for every other message.
template <class Ctl>
bool route_owner_draw(Ctl* ctl, UINT message, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = TRUE;
  switch (message) {
    case WM_DRAWITEM:
      ctl->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      break;
    case WM_MEASUREITEM:
      ctl->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      break;
    case WM_COMPAREITEM:
      r = ctl->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    case WM_DELETEITEM:
      ctl->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      break;
    default:
      return false;
  }
  if (pResult) *pResult = r;
  return true;
}

}  // namespace qv::mfc
