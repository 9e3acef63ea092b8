#pragma once
// HTML Help over a help container of our own: a file that maps context ids
// to pages and holds the pages themselves. HtmlHelp takes the page out of
// the container into the temporary folder and opens it in the system's
// viewer through ShellExecute ("open"), so that the reader's browser shows
// it; tests see the request through the process launcher.
//
// Container format (little-endian):
//   8 bytes  "QVHELP1" and a NUL
//   4 bytes  context count n, then n entries: 4-byte context id, 4-byte page index
//   4 bytes  page count m (at least 1), then m pages: 2-byte name length,
//            the name (cp1252, a plain file name: no folder, no ".."), 4-byte
//            data length, the data
// Page 0 is the contents page (HH_DISPLAY_TOC). A container is outside data:
// every count and length is checked against what is left of the file, and a
// container breaking a limit below is refused whole.

#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"
#include "base/winerror.h"

#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_NOT_FOUND
#define ERROR_NOT_FOUND 1168L
#endif

#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_HELP_CONTEXT 0x000F

// HH_HELP_CONTEXT opens the page of context id dwData, HH_DISPLAY_TOC the
// contents page (dwData ignored). Returns hwndCaller (the desktop window
// when it is null): the page shows in the system's viewer, outside this
// process. Returns null with the last error set when the file cannot be read
// (ERROR_FILE_NOT_FOUND), is no help container (ERROR_INVALID_DATA), names
// no page for the context id (ERROR_NOT_FOUND), the page cannot be written
// to the temporary folder or the viewer cannot start (its error), or for
// any other command (ERROR_CALL_NOT_IMPLEMENTED).
HWND HtmlHelpA(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);
#define HtmlHelp HtmlHelpA

namespace qv::help {

struct HelpPage {
  std::string name;  // a plain file name, such as "articles.htm"
  std::string data;
};

struct HelpContainer {
  std::vector<std::pair<DWORD, DWORD>> contexts;  // context id, page index
  std::vector<HelpPage> pages;
};

// Limits of a container.
inline constexpr size_t kMaxContainerSize = 32u << 20;
inline constexpr size_t kMaxPages = 4096;
inline constexpr size_t kMaxContexts = 65536;

// A page name the container may hold: 1 to 255 characters, no separator,
// drive colon, control character, quote or parent reference.
bool IsPageName(std::string_view name);
// Reads a container; false when the bytes are none (a limit broken, a
// length past the end, a bad name, a context naming no page, bytes left over).
bool ParseContainer(std::string_view bytes, HelpContainer& out);
// The bytes of a container; false when it breaks a limit or holds a bad name
// or context.
bool BuildContainer(const HelpContainer& container, std::string& out);

}  // namespace qv::help
