#pragma once
// Dialog boxes: creation from templates (in memory or in a module), the
// default dialog procedure, modal loops, the dialog manager's keyboard
// interface (IsDialogMessage) and the helpers on dialog items. Windows
// names, values and argument orders; narrow entry points only.

#include <cstdint>
#include <span>

#include "user/winuser.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// The binary template headers. The variable-length fields (menu, class,
// title, font, items) follow them as in a resource; items start on DWORD
// boundaries.
#pragma pack(push, 2)
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEA, *LPDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE, *LPDLGITEMTEMPLATE;
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);

// Dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#ifndef DS_MODALFRAME
#define DS_MODALFRAME 0x80L
#endif
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog box command ids
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#endif


// Dialog messages
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// The dialog class's window extra bytes: the message result, the dialog
// procedure and a user value.
#define DWLP_DLGPROC ((int)sizeof(LONG_PTR))
#define DWLP_USER ((int)(2 * sizeof(LONG_PTR)))
#define DLGWINDOWEXTRA ((int)(3 * sizeof(LONG_PTR)))

// WM_ENTERIDLE wParam
#ifndef MSGF_DIALOGBOX
#define MSGF_DIALOGBOX 0
#endif
#ifndef MSGF_MENU
#define MSGF_MENU 2
#endif


// Creation. A template in memory is read like Windows reads it (it must be
// well formed); templates from a module are checked against their size.
HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
#define CreateDialogIndirect(i, t, p, f) CreateDialogIndirectParamA(i, t, p, f, 0)
#define CreateDialog(i, n, p, f) CreateDialogParamA(i, n, p, f, 0)
#define DialogBoxIndirect(i, t, p, f) DialogBoxIndirectParamA(i, t, p, f, 0)
#define DialogBox(i, n, p, f) DialogBoxParamA(i, n, p, f, 0)
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define CreateDialogParam CreateDialogParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DialogBoxParam DialogBoxParamA

BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
#define DefDlgProc DefDlgProcA

// The dialog manager
BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
#define IsDialogMessage IsDialogMessageA
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
LONG GetDialogBaseUnits();

// Items
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
#define GetDlgItemText GetDlgItemTextA
#define SetDlgItemText SetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA

namespace qv::dialogs {

// A modeless dialog from a template of known size (a resource's bytes):
// damaged or truncated templates fail with ERROR_RESOURCE_DATA_NOT_FOUND.
HWND create_dialog_indirect(std::span<const uint8_t> bytes, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param);

// Registers "#32770" (and the menu class "#32768") once per process, with
// the standard and common controls, and plugs the layer into the windowing
// layer (menu bar hooks) and into the edit controls (the clipboard; see
// install_clipboard); the hooks are set at start-up too. False when a class
// cannot be made.
bool register_classes();
// Makes the edit controls copy and paste through this clipboard (CF_TEXT).
void install_clipboard();

}  // namespace qv::dialogs
