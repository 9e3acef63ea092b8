#pragma once
// Shared by the control classes: creating a control window of a class of
// the control library (registered on first use).

#include "controls/controls.h"
#include "mfc/CWnd.h"

namespace qv::mfc {

inline BOOL create_control(CWnd* w, LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  qv::controls::register_classes();
  return w->CreateEx(0, cls, text, style, rect, parent, id);
}

}  // namespace qv::mfc
