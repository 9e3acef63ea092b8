// The Flash container: the control's life, its dispatch calls and the
// movie's FSCommand table.

#include "display/CQVFlashContainer.h"

#include <cstdlib>

#include "com/objbase.h"
#include "display/CQVShockwaveFlash.h"
#include "display/IQVDisplayHost.h"
#include "kernel/shellapi.h"
#include "mfc/COleException.h"
#include "mfc/afxdisp.h"
#include "shell/common/QVConstants.h"
#include "user/htmlhelp.h"

namespace {

// A refused call of the control is a failed step, not a crash.
template <class F>
BOOL Try(F call) {
  try {
    call();
    return TRUE;
  } catch (CException* e) {
    // MFC throws its exceptions by pointer, so the handler frees the object with Delete before it
    // reports FALSE.
    e->Delete();
    return FALSE;
  }
}

// An argument that becomes part of a path or a parameter names a file of the
// program folder and nothing else.
bool IsPlainName(const CString& s) {
  // Separators, quotes and ".." are refused, and so is an empty name: "intro" passes, "..\intro"
  // does not.
  return !s.IsEmpty() && s.FindOneOf("\\/\"'") < 0 && s.Find("..") < 0;
}

}  // namespace

// ---- The wrapper ----

BOOL CQVShockwaveFlash::Create(LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  CLSID clsid{};
  // The lookup fails when the control is not registered on the machine; the caller then gets FALSE
  // and no window has been made.
  if (FAILED(CLSIDFromProgID(u"ShockwaveFlash.ShockwaveFlash", &clsid))) return FALSE;
  return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CQVShockwaveFlash::GotoFrame(LONG frame) {
  // The type string tells InvokeHelper how to read the variable arguments after it, so it must
  // match them in number and type.
  static const BYTE parms[] = VTS_I4;
  InvokeHelper(kGotoFrame, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, frame);
}

void CQVShockwaveFlash::SetVariable(LPCSTR name, LPCSTR value) {
  static const BYTE parms[] = VTS_BSTR VTS_BSTR;
  InvokeHelper(kSetVariable, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, name, value);
}

// ---- The container ----

BEGIN_EVENTSINK_MAP(CQVFlashContainer, CWnd)
ON_EVENT(CQVFlashContainer, CQVFlashContainer::kControlId, CQVShockwaveFlash::kFSCommand, OnFSCommand,
         VTS_BSTR VTS_BSTR)
END_EVENTSINK_MAP()

CQVFlashContainer::CQVFlashContainer() {
  // The message numbers are registered at run time; a zero means that has not happened yet.
  if (!WM_USER_ALL || !WM_POPUPCONTEXTMENU) RegisterCommonMessages();
}

CQVFlashContainer::CQVFlashContainer(const CString& moviePath, const CString& programFolder)
    : CQVFlashContainer() {
  m_strMoviePath = moviePath;
  m_strProgramFolder = programFolder;
}

CQVFlashContainer::~CQVFlashContainer() {
  // The control goes first, while its parent window still exists.
  DeleteControl();
  if (m_hWnd) CWnd::DestroyWindow();
}

void CQVFlashContainer::DeleteControl() {
  if (!m_pFlash) return;
  if (m_pFlash->GetSafeHwnd()) m_pFlash->DestroyWindow();
  delete m_pFlash;
  m_pFlash = nullptr;
}

// Replaces any earlier control. The container's own window must exist already, otherwise the
// result is FALSE and no control is kept.
BOOL CQVFlashContainer::CreateMovie(CWnd* view, int width, int height, int frame) {
  m_pView = view;
  DeleteControl();
  m_pFlash = new CQVShockwaveFlash;
  const RECT rect{0, 0, width, height};
  // The control id must be the one in the event sink map, or OnFSCommand gets no events.
  // WS_VISIBLE is left out: the control shows only once movie and frame are set.
  BOOL ok = m_hWnd && m_pFlash->Create("", WS_CHILD, rect, this, kControlId);
  if (ok) {
    ok = Try([&] {
      m_pFlash->SetShowMenu(FALSE);
      m_pFlash->SetMovie(m_strMoviePath);
      m_pFlash->SetScaleMode(0);
      m_pFlash->GotoFrame(frame);
      m_pFlash->SetLoop(TRUE);
      m_pFlash->ShowWindow(SW_SHOW);
      m_pFlash->Play();
    });
  }
  // A control that refused one of the steps is removed, so the other methods do not meet a
  // half-prepared one.
  if (!ok) DeleteControl();
  return ok;
}

void CQVFlashContainer::GotoFrame(int frame) {
  if (!m_pFlash) return;
  Try([&] {
    // Frame 234 alone uses scale mode 2, so the mode is set again at each jump. A refused call is
    // ignored and the window is still shown.
    m_pFlash->SetScaleMode(frame == 234 ? 2 : 0);
    m_pFlash->GotoFrame(frame);
  });
  if (m_pFlash->GetSafeHwnd() && !m_pFlash->IsWindowVisible()) m_pFlash->ShowWindow(SW_SHOW);
}

void CQVFlashContainer::Play() {
  if (m_pFlash) Try([&] { m_pFlash->Play(); });
}

BOOL CQVFlashContainer::SetVariable(LPCSTR name, LPCSTR value) {
  return m_pFlash && Try([&] { m_pFlash->SetVariable(name, value); });
}

BOOL CQVFlashContainer::DestroyWindow() {
  DeleteControl();
  return m_hWnd ? CWnd::DestroyWindow() : FALSE;
}

void CQVFlashContainer::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_pFlash && m_pFlash->GetSafeHwnd()) {
    CRect r;
    // The control keeps its top left corner and takes only the new size; MoveWindow wants that
    // corner in the container's client coordinates.
    m_pFlash->GetWindowRect(&r);
    ScreenToClient(&r);
    m_pFlash->MoveWindow(r.left, r.top, cx, cy, TRUE);
  }
}

// Command names are compared without regard to case, and unknown ones do nothing. "clic" with
// "1234" posts WM_COMMAND 1234 to the main frame, with this window as lParam. Posting lets the
// control's event return before the frame acts.
void CQVFlashContainer::OnFSCommand(LPCSTR command, LPCSTR args) {
  const CString cmd(command ? command : "");
  const CString arg(args ? args : "");
  IQVDisplayHost* host = GetDisplayHost();
  CWnd* main = host ? host->GetMainFrame() : nullptr;
  const HWND mainWnd = main ? main->GetSafeHwnd() : nullptr;
  const LPARAM self = reinterpret_cast<LPARAM>(m_hWnd);
  if (cmd.CompareNoCase("clic") == 0) {
    if (mainWnd) ::PostMessageA(mainWnd, WM_COMMAND, static_cast<WPARAM>(atoi(arg)), self);
  } else if (cmd.CompareNoCase("aide") == 0) {
    const CString help = m_strProgramFolder + kHelpFile;
    HtmlHelpA(m_hWnd, help, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(static_cast<DWORD>(atoi(arg))));
  } else if (cmd.CompareNoCase("tutorial") == 0) {
    if (!IsPlainName(arg)) return;
    CString parameters;
    // The folder is joined without a separator, so it must end in one: "C:\Prog\" and "intro" give
    // "C:\Prog\intro.dbd".
    parameters.Format("%s%s.dbd", static_cast<LPCSTR>(m_strProgramFolder), static_cast<LPCSTR>(arg));
    // Quoted: the program folder holds blanks.
    ShellExecuteA(mainWnd, nullptr, m_strProgramFolder + "demo32.exe", "\"" + parameters + "\"", m_strProgramFolder,
                  SW_SHOW);
  } else if (cmd.CompareNoCase("all") == 0) {
    if (mainWnd) ::PostMessageA(mainWnd, WM_COMMAND, WM_USER_ALL, self);
  } else if (cmd.CompareNoCase("pays") == 0) {
    if (mainWnd) ::PostMessageA(mainWnd, WM_COMMAND, WM_USER_PAYS, self);
  } else if (cmd.CompareNoCase("world") == 0) {
    if (mainWnd) ::PostMessageA(mainWnd, WM_COMMAND, WM_USER_WORLD, self);
  } else if (cmd.CompareNoCase("menu") == 0) {
    // Here the number travels in lParam, where the other commands pass this window.
    if (mainWnd) ::PostMessageA(mainWnd, WM_POPUPCONTEXTMENU, 0, static_cast<LPARAM>(atol(arg)));
  }
}
