// The window DCs.

#include "mfc/CPaintDC.h"

#include "mfc/CException.h"
#include "mfc/CWnd.h"

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  HDC hDC = m_hWnd ? ::BeginPaint(m_hWnd, &m_ps) : nullptr;
  if (!hDC) AfxThrowResourceException();
  if (!Attach(hDC)) {
    ::EndPaint(m_hWnd, &m_ps);
    AfxThrowResourceException();
  }
}

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  HDC hDC = ::GetDC(m_hWnd);
  if (!hDC) AfxThrowResourceException();
  if (!Attach(hDC)) {
    ::ReleaseDC(m_hWnd, hDC);
    AfxThrowResourceException();
  }
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  HDC hDC = ::GetWindowDC(m_hWnd);
  if (!hDC) AfxThrowResourceException();
  if (!Attach(hDC)) {
    ::ReleaseDC(m_hWnd, hDC);
    AfxThrowResourceException();
  }
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
