#pragma once
// Records the dialog manager keeps per dialog window, and helpers shared by
// the dialog, message box and menu sources.

#include <cstdint>
#include <span>
#include <string>

#include "base/crt.h"
#include "commctrl/commctrl.h"
#include "dialogs/dialog.h"
#include "user/user.h"

namespace qv::dialogs {

struct DialogState {
  HFONT font = nullptr;        // DS_SETFONT font (owned) or null: the system font
  int base_x = 6, base_y = 13; // dialog base units of that font
  UINT def_id = 0;             // DM_SETDEFID id, or the first BS_DEFPUSHBUTTON's
  bool has_def = false;
  HWND saved_focus = nullptr;  // the control that had the focus when the dialog was left
  bool modal = false;
  bool owner_disabled = false; // the modal loop disabled the owner
  bool ended = false;
  INT_PTR result = 0;
};

// The record of a window of the dialog class (null for other windows).
DialogState* dialog_state(HWND hwnd);
// Made when the window is created, freed at WM_NCDESTROY.
DialogState* create_dialog_state(HWND hwnd);
void free_dialog_state(HWND hwnd);

// Creates a dialog from a parsed template (see dialog_create.cpp).
struct CreateArgs {
  HINSTANCE inst = nullptr;
  HWND parent = nullptr;
  DLGPROC proc = nullptr;
  LPARAM param = 0;
  bool modal = false;
  bool owner_disabled = false; // the modal loop disabled the owner
};

// A well-formed template in memory is read only as far as it goes; this is
// just the span's nominal end (item counts are 16-bit, so no template comes
// near it).
inline constexpr size_t kMemoryTemplateSpan = 1u << 22;
HWND create_from_bytes(std::span<const uint8_t> bytes, const CreateArgs& a);

// The focus moves to ctl inside dlg, and the default push button follows it
// (a push button with the focus is the default one; elsewhere the DM_SETDEFID
// button is).
void set_dialog_focus(HWND dlg, HWND ctl);

// The modal loop of DialogBox: runs until EndDialog; the owner is disabled
// meanwhile. Returns the EndDialog result (-1 when the dialog went away).
INT_PTR run_modal(HWND dlg, HWND owner);

// The owner a modal dialog disables: the top-level window of parent.
HWND modal_owner(HWND parent);

// "#32768", the class of popup menu windows (menu_track.cpp).
bool register_menu_class();
// Gives the windowing layer the menu bar's painter and loop (set_menu_hooks).
void install_menu_hooks();
// What install_clipboard and install_menu_hooks hand over (not file-local,
// so that a component library carrying a copy of this layer hands over the
// program's functions rather than pointers into itself).
void copy_edit_text(HWND owner, const std::string& text);
std::string paste_edit_text(HWND owner);
void track_menu_bar(HWND hwnd, bool mouse, POINT pt, UINT key);
UINT menu_command_state(HMENU menu, UINT cmd);

// Control text helpers
std::string window_text(HWND hwnd);
// The character after a single "&" of text (upper-cased), or 0.
char mnemonic_of(const std::string& text);

}  // namespace qv::dialogs
