// The registered window messages of the viewer, registered once at start-up.

#include "shell/common/QVConstants.h"
#include "user/atoms.h"

// One list feeds three expansions: the count check, the variable definitions and the table that
// pairs each name with its variable. A message added here therefore gets all three, in the same
// order, but the count constant must be raised with it. The spelling of an entry is also the
// string that gets registered, so renaming one changes the message other windows must ask for.
#define QV_MESSAGES(X)                                                                                     \
  X(WM_POPUPWITHIDL) X(WM_DOHYPERTEXT) X(WM_OPENTABLEAU) X(WM_OPENCONVERTER) X(WM_OPENBRANCHE)             \
  X(WM_SEARCHFULL_FROMHAB) X(WM_SETASSOCIATEDDOCUMENT) X(WM_SETLOADLEGEND) X(WM_RESIZEFRAME)               \
  X(WM_POPUPCONTEXTMENU) X(WM_USER_CHANGETITLE) X(WM_HYPERTEXT_WND) X(WM_CANCOLLECTITEM) X(WM_COLLECTITEM) \
  X(MSWHEEL_ROLLMSG) X(WM_HYPERLINK) X(IDC_BEFORE_TRACKING) X(IDC_AFTER_TRACKING)                          \
  X(CWndExMsg_ParentSizeChanged_First) X(CWndExMsg_ParentSizeChanged_Last) X(GET_WINDOW__VORNA_MSG)        \
  X(PARSE_VORNA_COMMAND_LINE_MSG) X(WM_USER_CHANGESKIN) X(WM_USER_ALL) X(WM_USER_PAYS) X(WM_USER_WORLD)    \
  X(WM_USER_CHANGEPOS) X(WM_USER_CHANGEPAGE) X(WM_NORESOURCES) X(WM_USER_START) X(WM_USER_END)             \
  X(WM_EXPAND) X(WM_MINIMIZE_TREE) X(WM_MAXIMIZE_TREE) X(WM_MINIMIZE_LIST) X(V2_ISLOADING) X(V2_ISREADY)   \
  X(V2_ISSEARCHING) X(V2_ISASSOCSEARCHING) X(V2_ISPREPAREDISPLAY)

#define QV_COUNT(name) +1
// Each entry expands to +1, so the sum is the list's length, and a mismatch with the constant
// stops the build.
static_assert(0 QV_MESSAGES(QV_COUNT) == QV_REGISTERED_MESSAGE_COUNT);
#undef QV_COUNT

// A number stays 0 until RegisterCommonMessages has run.
#define QV_DEFINE(name) UINT name = 0;
QV_MESSAGES(QV_DEFINE)
#undef QV_DEFINE

#define QV_ENTRY(name) {#name, &name},
const QV_REGISTERED_MESSAGE g_registeredMessages[QV_REGISTERED_MESSAGE_COUNT] = {QV_MESSAGES(QV_ENTRY)};
#undef QV_ENTRY

BOOL RegisterCommonMessages() {
  BOOL ok = TRUE;
  for (const QV_REGISTERED_MESSAGE& m : g_registeredMessages) {
    *m.number = RegisterWindowMessage(m.name);
    // RegisterWindowMessage answers 0 on failure. The loop still goes on, so one failed name does
    // not keep the later ones from being registered.
    if (*m.number == 0) ok = FALSE;
  }
  return ok;
}
