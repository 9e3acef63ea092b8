#pragma once
// Per-thread state of the window classes: the handle maps, the message being
// handled, the window being created, and the message loop's last message.

#include <map>
#include <memory>

#include "mfc/CWnd.h"

namespace qv::mfc {

struct WndThreadState {
  std::map<HWND, CWnd*> permanent;
  std::map<HWND, std::unique_ptr<CWnd>> temporary;
  int temp_lock = 0;
  MSG last_sent{};        // the message WindowProc is handling (Default)
  CWnd* wnd_init = nullptr;  // bound at the next HCBT_CREATEWND
  HHOOK cbt_hook = nullptr;
  HWND lockout_notify = nullptr;  // UpdateData in progress
  MSG msg_cur{};          // the message loop's current message
  POINT last_mouse_pt{-1, -1};
  UINT last_mouse_msg = 0;
};

WndThreadState& wnd_state();

// The thread's message pump and idle test when no CWinThread runs it.
BOOL pump_message();
BOOL is_idle_message(MSG* pMsg);
// Frees the temporary CMenu objects when the menu classes are linked in.
void delete_menu_temp_map();

}  // namespace qv::mfc
