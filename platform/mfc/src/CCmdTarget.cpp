// CCmdTarget: the command-routing base, and the counted wait cursor.

#include "mfc/CCmdTarget.h"

#include "mfc/CWinApp.h"
#include "user/winuser.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) { return FALSE; }

static void wait_cursor(int nCode) {
  if (CWinApp* pApp = AfxGetApp())
    pApp->DoWaitCursor(nCode);
  else
    qv::mfc::do_wait_cursor(nCode);
}

void CCmdTarget::BeginWaitCursor() { wait_cursor(1); }
void CCmdTarget::EndWaitCursor() { wait_cursor(-1); }
void CCmdTarget::RestoreWaitCursor() { wait_cursor(0); }

namespace qv::mfc {

namespace {
struct WaitState {
  int count = 0;
  HCURSOR restore = nullptr;
};
WaitState& wait_state() {
  thread_local WaitState state;
  return state;
}
}  // namespace

void do_wait_cursor(int nCode) {
  auto& st = wait_state();
  HCURSOR hcurWait = ::LoadCursorA(nullptr, IDC_WAIT);
  if (nCode > 0) {
    HCURSOR prev = ::SetCursor(hcurWait);
    if (st.count++ == 0) st.restore = prev;
  } else if (nCode < 0) {
    if (st.count == 0) return;  // unbalanced end: nothing to restore
    if (--st.count == 0) {
      ::SetCursor(st.restore);
      st.restore = nullptr;
    }
  } else if (st.count > 0) {
    ::SetCursor(hcurWait);
  }
}

int wait_cursor_count() { return wait_state().count; }

}  // namespace qv::mfc
