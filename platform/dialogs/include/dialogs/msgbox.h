#pragma once
// Message boxes: plain modal dialogs of the "#32770" class with a text, an
// optional icon and one to three buttons.

#include "dialogs/dialog.h"

// Buttons (MB_OK is the windowing layer's, with the icons)
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_USERICON 0x00000080L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L
#ifndef IDTRYAGAIN
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#endif

// The static control that shows the text.
#define IDC_MSGBOX_TEXT 0xFFFF

// Returns the id of the button chosen, or 0 when the box cannot be made.
// A null caption shows "Error". Who answers (see qv::dialogs below): a test
// script when one drives the modal loops; else, in unattended mode, the
// default button at once; else a box nobody could see (the headless screen)
// is refused: 0 with ERROR_NOT_SUPPORTED and the text on stderr, never a
// wait that nothing can end; else the user.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId);
#define MessageBox MessageBoxA
#define MessageBoxEx MessageBoxExA

#include <string>
#include <vector>

namespace qv::dialogs {

// A message box answered in unattended mode.
struct AnsweredMessageBox {
  HWND owner = nullptr;
  std::string text;
  std::string caption;  // as shown ("Error" for a null caption)
  UINT type = 0;
  int answer = 0;  // the default button
};

// Unattended mode (test mains and the fuzz replay driver turn it on): a box
// that no modal script answers is not shown; it answers its default button
// (MB_DEFBUTTONn, the first when out of range), writes its caption and text
// to stderr and is recorded.
void set_unattended_message_boxes(bool on);
bool unattended_message_boxes();
// The boxes answered so far, oldest first (the last 1000 are kept).
std::vector<AnsweredMessageBox> answered_message_boxes();
void clear_answered_message_boxes();

}  // namespace qv::dialogs
