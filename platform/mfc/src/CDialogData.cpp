// The DDX_ and DDV_ routines of dialog data exchange.

#include <cstdio>
#include <cstdlib>

#include "commctrl/stdctrl.h"
#include "dialogs/msgbox.h"
#include "mfc/CDialog.h"
#include "mfc/CException.h"

namespace {

CString text_of(HWND h) {
  CString s;
  int n = ::GetWindowTextLengthA(h);
  if (n > 0) {
    ::GetWindowTextA(h, s.GetBuffer(n + 1), n + 1);
    s.ReleaseBuffer();
  }
  return s;
}

void fail_with(CDataExchange* pDX, const char* message) {
  ::MessageBoxA(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->m_hWnd : nullptr, message, nullptr, MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Whole-text integer parse (leading and trailing blanks allowed).
bool parse_long(const CString& s, bool is_signed, long long* out) {
  const char* p = s;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  if (!is_signed && *p == '-') return false;
  char* end = nullptr;
  long long v = strtoll(p, &end, 10);
  if (end == p) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = text_of(h);
  else
    ::SetWindowTextA(h, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!parse_long(text_of(h), true, &v) || v < INT32_MIN || v > INT32_MAX) fail_with(pDX, "Please enter an integer.");
    value = static_cast<int>(v);
  } else {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    ::SetWindowTextA(h, buf);
  }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!parse_long(text_of(h), false, &v) || v > UINT32_MAX) fail_with(pDX, "Please enter a positive integer.");
    value = static_cast<UINT>(v);
  } else {
    char buf[16];
    snprintf(buf, sizeof buf, "%u", value);
    ::SetWindowTextA(h, buf);
  }
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
  else
    ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) != 0) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? 1 : 0, 0);
    }
    ++index;
  }
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    char buf[64];
    snprintf(buf, sizeof buf, "Enter no more than %d characters.", nChars);
    fail_with(pDX, buf);
  } else if (!pDX->m_bSaveAndValidate && pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
    ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
  }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char buf[80];
  snprintf(buf, sizeof buf, "Enter an integer between %d and %d.", minVal, maxVal);
  fail_with(pDX, buf);
}

// List and combo boxes -----------------------------------------------------------

namespace {

CString item_text(HWND h, UINT len_msg, UINT text_msg, LRESULT index) {
  CString s;
  LRESULT n = ::SendMessageA(h, len_msg, static_cast<WPARAM>(index), 0);
  if (n > 0) {
    ::SendMessageA(h, text_msg, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(s.GetBuffer(static_cast<int>(n) + 1)));
    s.ReleaseBuffer(static_cast<int>(n));
  }
  return s;
}

bool is_drop_list(HWND h) { return (::GetWindowLongA(h, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST; }

// The combo box's text: its edit field's, or the selected item's for a drop-down list.
CString combo_text(HWND h) {
  if (!is_drop_list(h)) return text_of(h);
  LRESULT sel = ::SendMessageA(h, CB_GETCURSEL, 0, 0);
  return sel == CB_ERR ? CString() : item_text(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel);
}

}  // namespace

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    LRESULT sel = ::SendMessageA(h, LB_GETCURSEL, 0, 0);
    value = sel == LB_ERR ? CString() : item_text(h, LB_GETTEXTLEN, LB_GETTEXT, sel);
  } else {
    // Without an item that starts with it the selection stays as it was.
    ::SendMessageA(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(LPCSTR(value)));
  }
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, nIDC, value);
    return;
  }
  LRESULT i = ::SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(LPCSTR(value)));
  if (i != LB_ERR) ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = combo_text(h);
  } else if (::SendMessageA(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(LPCSTR(value))) ==
             CB_ERR) {
    // No item starts with it: the edit field shows it as it is.
    if (!is_drop_list(h)) ::SetWindowTextA(h, value);
  }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = combo_text(h);
    return;
  }
  LRESULT i = ::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(LPCSTR(value)));
  if (i != CB_ERR)
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  else if (!is_drop_list(h))
    ::SetWindowTextA(h, value);
}
