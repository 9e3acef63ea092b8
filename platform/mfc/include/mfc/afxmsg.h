#pragma once
// The class library's private message numbers, command notification codes,
// modal-loop flags, and the control-notification structures the window
// classes route (NMHDR, the owner-draw structures) while the windowing layer
// does not declare them yet.

#include "user/winuser.h"

// Messages of the class library (WM_AFXFIRST .. WM_AFXLAST)
#define WM_QUERYAFXWNDPROC 0x0360
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E
#define WM_FORWARDMSG 0x037F

// Reflected messages arrive at the child as WM_REFLECT_BASE + message.
#define WM_REFLECT_BASE 0xBC00

// Command notification codes of OnCmdMsg
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_EVENT ((UINT)(-100))
#define CN_OLEEVENT ((UINT)(-101))

// RunModalLoop flags
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// WM_ENTERIDLE / WM_KICKIDLE wParam
#ifndef MSGF_DIALOGBOX
#define MSGF_DIALOGBOX 0
#endif
#ifndef MSGF_MENU
#define MSGF_MENU 2
#endif

// The button messages CCmdUI uses on controls (the control library defines
// the same values)
#ifndef BM_GETCHECK
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#endif

class CCmdTarget;

// pExtra of OnCmdMsg for WM_NOTIFY codes (nCode is MAKELONG(code, WM_NOTIFY)).
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// With a non-null AFX_CMDHANDLERINFO, OnCmdMsg only tells whether it has a
// handler for the command (and which target) without running it.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// lParam of WM_REFLECT_BASE + WM_CTLCOLOR
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};
