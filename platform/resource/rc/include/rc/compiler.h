#pragma once
// The resource script compiler: a small .rc-like text (cp1252) becomes the
// resource container of a language resource library.
//
// Statements: STRINGTABLE, MENU (POPUP, MENUITEM, SEPARATOR and the flags
// CHECKED, GRAYED, INACTIVE, MENUBREAK, MENUBARBREAK, HELP), DIALOG and
// DIALOGEX (STYLE, EXSTYLE, CAPTION, FONT, MENU, CLASS, and the controls
// CONTROL, DEFPUSHBUTTON, PUSHBUTTON, LTEXT, CTEXT, RTEXT, EDITTEXT,
// GROUPBOX, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, COMBOBOX,
// LISTBOX, ICON, SCROLLBAR), ACCELERATORS, ICON, CURSOR and BITMAP files,
// VERSIONINFO (the fixed part, then BLOCK and VALUE of texts or numbers),
// LANGUAGE, and the directives #include and #define. Numbers, defined names
// and the Windows style constants combine with |, +, - and ~; NOT clears
// bits from a control's default style.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::rc {

// "file(line): message".
class CompileError : public std::runtime_error {
 public:
  CompileError(std::string file, int line, const std::string& message);
  const std::string& file() const { return m_file; }
  int line() const { return m_line; }
  const std::string& message() const { return m_message; }

 private:
  std::string m_file;
  int m_line;
  std::string m_message;
};

struct Options {
  // Reads a file named by #include, ICON, CURSOR or BITMAP, relative to the
  // including script's folder and then to include_dirs; nullopt when
  // missing. The default reads the host file system.
  std::function<std::optional<std::string>(const std::filesystem::path&)> read_file;
  std::vector<std::filesystem::path> include_dirs;
  // Every file read, for build dependencies.
  std::vector<std::filesystem::path>* dependencies = nullptr;
};

// The value of a Windows constant the scripts may name (WS_*, DS_*, BS_*,
// ES_*, SS_*, CBS_*, LBS_*, SBS_*, VK_*, IDOK...), or nullopt.
std::optional<uint32_t> builtin_constant(std::string_view name);

// Compiles a script into a container blob. `path` names the script in
// messages and is the base of relative file names. Throws CompileError.
std::vector<uint8_t> compile(std::string_view text, const std::filesystem::path& path, const Options& options = {});

// A C++ source defining the exported container symbol with the blob.
std::string emit_cpp(const std::vector<uint8_t>& blob);

}  // namespace qv::rc
