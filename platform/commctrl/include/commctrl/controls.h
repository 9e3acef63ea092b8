#pragma once
// The control library's own functions (namespace qv::controls).

#include <string>

#include "commctrl/commctrl.h"

namespace qv::controls {

// Registers every window class of the library (the standard controls and the
// common controls) once per process; InitCommonControls calls it too.
// Returns false when a class could not be registered.
bool register_classes();

// The edit controls' clipboard: text copied by Ctrl+C / Ctrl+X / WM_COPY and
// pasted by Ctrl+V / WM_PASTE. The clipboard API lives in a library built on
// this one, which plugs itself in with set_clipboard_functions (CF_TEXT);
// until then (and after a reset with nulls) a store inside the process
// holds the text.
void copy_text(HWND owner, const std::string& text);
std::string paste_text(HWND owner);
using CopyTextFn = void (*)(HWND owner, const std::string& text);
using PasteTextFn = std::string (*)(HWND owner);
void set_clipboard_functions(CopyTextFn copy, PasteTextFn paste);

}  // namespace qv::controls
