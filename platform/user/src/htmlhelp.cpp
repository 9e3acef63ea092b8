// HtmlHelp over the help container: the page of a context id is written to
// the temporary folder (with the container's other pages, which it may link
// to) and opened in the system's viewer.

#include "user/htmlhelp.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/winerror.h"
#include "kernel/prefix.h"
#include "kernel/shellapi.h"
#include "kernel/winbase.h"
#include "user/winuser.h"

namespace fs = std::filesystem;

namespace qv::help {

namespace {

// The final zero byte is part of the signature, so it is compared and written by sizeof and never
// as a C string.
constexpr char kMagic[8] = {'Q', 'V', 'H', 'E', 'L', 'P', '1', '\0'};

// A bounded reader over the container's bytes.
class Reader {
 public:
  // Only a view is kept, so the bytes must outlive the reader.
  explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
  bool U16(uint32_t& v) { return Number(2, v); }
  bool U32(uint32_t& v) { return Number(4, v); }
  bool Bytes(size_t n, std::string& out) {
    // Comparing with what is left, instead of adding n to the position, cannot overflow. A failed
    // read changes neither the position nor out.
    if (n > Left()) return false;
    out.assign(m_bytes.data() + m_pos, n);
    m_pos += n;
    return true;
  }
  size_t Left() const { return m_bytes.size() - m_pos; }

 private:
  bool Number(size_t n, uint32_t& v) {
    if (n > Left()) return false;
    v = 0;
    // Little-endian on any host: bytes 34 12 give 0x1234. The cast through unsigned char keeps
    // bytes from 0x80 up from being sign-extended over the higher ones.
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i);
    m_pos += n;
    return true;
  }
  std::string_view m_bytes;
  size_t m_pos = 0;
};

// The inverse of Reader::Number. Bytes above the low n are dropped, so the value must fit; a
// name's length fits in two because IsPageName caps it at 255.
void Put(std::string& out, uint32_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Both parsing and building go through these checks. They guarantee at least one page and an
// existing page for each context, which is why HtmlHelpA can index pages without a check of its
// own.
bool Valid(const HelpContainer& c) {
  if (c.pages.empty() || c.pages.size() > kMaxPages || c.contexts.size() > kMaxContexts) return false;
  for (const auto& [id, page] : c.contexts)
    if (page >= c.pages.size()) return false;
  for (const HelpPage& p : c.pages)
    if (!IsPageName(p.name) || p.data.size() > kMaxContainerSize) return false;
  return true;
}

}  // namespace

bool IsPageName(std::string_view name) {
  // Page names are appended to a folder path, so separators, colons and ".." are refused. The ".."
  // test matches anywhere, so "a..b" fails too.
  if (name.empty() || name.size() > 255 || name == "." || name.find("..") != std::string_view::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '"' || c == '*' || c == '?' || c == '<' || c == '>' ||
        c == '|')
      return false;
  return true;
}

bool ParseContainer(std::string_view bytes, HelpContainer& out) {
  // out is emptied first and filled only at the end from c, so a failed parse leaves an empty
  // container, not a partial one.
  out = HelpContainer{};
  if (bytes.size() > kMaxContainerSize || bytes.size() < sizeof kMagic ||
      std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return false;
  Reader r(bytes.substr(sizeof kMagic));
  HelpContainer c;
  uint32_t n = 0;
  // Eight bytes an entry: a count the rest cannot hold is refused before
  // anything is reserved for it.
  if (!r.U32(n) || n > kMaxContexts || n > r.Left() / 8) return false;
  c.contexts.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t id = 0, page = 0;
    if (!r.U32(id) || !r.U32(page)) return false;
    c.contexts.emplace_back(id, page);
  }
  uint32_t m = 0;
  // A page takes at least six bytes, two for the name's length and four for the data's, so the
  // count is bounded by the remaining input before the resize.
  if (!r.U32(m) || m == 0 || m > kMaxPages || m > r.Left() / 6) return false;
  c.pages.resize(m);
  for (HelpPage& p : c.pages) {
    uint32_t nameSize = 0, dataSize = 0;
    // The order of these reads is the layout of a page record, and the first one that fails ends
    // the parse.
    if (!r.U16(nameSize) || !r.Bytes(nameSize, p.name) || !r.U32(dataSize) || !r.Bytes(dataSize, p.data)) return false;
  }
  // Leftover bytes after the last page make the container invalid.
  if (r.Left() != 0 || !Valid(c)) return false;
  out = std::move(c);
  return true;
}

bool BuildContainer(const HelpContainer& c, std::string& out) {
  out.clear();
  if (!Valid(c)) return false;
  out.append(kMagic, sizeof kMagic);
  Put(out, static_cast<uint32_t>(c.contexts.size()), 4);
  for (const auto& [id, page] : c.contexts) {
    Put(out, id, 4);
    Put(out, page, 4);
  }
  Put(out, static_cast<uint32_t>(c.pages.size()), 4);
  for (const HelpPage& p : c.pages) {
    Put(out, static_cast<uint32_t>(p.name.size()), 2);
    out += p.name;
    Put(out, static_cast<uint32_t>(p.data.size()), 4);
    out += p.data;
  }
  // Valid limits each page alone; headers and pages together can still exceed the limit, so the
  // total is tested here and out is emptied on failure.
  if (out.size() > kMaxContainerSize) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace qv::help

namespace {

HWND Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

bool ReadContainerFile(LPCSTR file, std::string& bytes) {
  fs::path host;
  std::error_code ec;
  if (!file || !*file || !qv::prefix::to_host(file, host) || !fs::is_regular_file(host, ec)) return false;
  const auto size = fs::file_size(host, ec);
  // The size is tested before reading, so an oversized file is never loaded into memory.
  if (ec || size > qv::help::kMaxContainerSize) return false;
  std::ifstream in(host, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The iterators read the stream's buffer directly and leave its state alone, so this test fails
  // when the file could not be opened.
  return in.good() || in.eof();
}

// The folder of a container's pages: the temporary folder's "QVHelp\<name>\".
std::string PageFolder(LPCSTR file) {
  char temp[MAX_PATH] = {};
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  // A result of MAX_PATH or more is the length needed, with no usable path in the buffer. The
  // empty string tells the caller of the failure.
  if (n == 0 || n >= MAX_PATH) return {};
  std::string name(file);
  const size_t cut = name.find_last_of("\\/");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "C:\docs\guide.v2.dat" gives "guide.v2". A dot in first place
  // stays, since cutting there would leave no name.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (!qv::help::IsPageName(name)) name = "help";
  return std::string(temp) + "QVHelp\\" + name + "\\";
}

// Writes every page (a page already there with the same bytes is kept).
bool WritePages(const std::string& folder, const qv::help::HelpContainer& c) {
  fs::path hostFolder;
  std::error_code ec;
  if (!qv::prefix::to_host(folder, hostFolder)) return false;
  fs::create_directories(hostFolder, ec);
  if (ec) return false;
  for (const qv::help::HelpPage& page : c.pages) {
    fs::path target;
    if (!qv::prefix::to_host(folder + page.name, target)) return false;
    // The cheap size test comes first, and contents are read only when the sizes match. If the
    // size cannot be read, the comparison fails and the page is written anew.
    if (fs::is_regular_file(target, ec) && fs::file_size(target, ec) == page.data.size()) {
      std::ifstream in(target, std::ios::binary);
      const std::string there((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (there == page.data) continue;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(page.data.data(), static_cast<std::streamsize>(page.data.size()));
    if (!out) return false;
  }
  return true;
}

}  // namespace

HWND HtmlHelpA(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  if (uCommand != HH_HELP_CONTEXT && uCommand != HH_DISPLAY_TOC) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  std::string bytes;
  if (!ReadContainerFile(pszFile, bytes)) return Fail(ERROR_FILE_NOT_FOUND);
  qv::help::HelpContainer container;
  if (!qv::help::ParseContainer(bytes, container)) return Fail(ERROR_INVALID_DATA);
  // Page 0 serves HH_DISPLAY_TOC; a context id replaces it below.
  size_t page = 0;
  if (uCommand == HH_HELP_CONTEXT) {
    bool found = false;
    // The id is compared as 32 bits, and the first entry wins if an id occurs twice.
    for (const auto& [id, index] : container.contexts)
      if (id == static_cast<DWORD>(dwData)) {
        page = index;
        found = true;
        break;
      }
    if (!found) return Fail(ERROR_NOT_FOUND);
  }
  const std::string folder = PageFolder(pszFile);
  if (folder.empty() || !WritePages(folder, container)) return Fail(ERROR_WRITE_FAULT);
  const std::string path = folder + container.pages[page].name;
  const HINSTANCE started = ShellExecuteA(hwndCaller, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success with a value above 32; the result is not a real instance handle.
  if (reinterpret_cast<UINT_PTR>(started) <= 32) {
    const DWORD error = GetLastError();
    // A failure that left no error code still gets one, so the caller never sees null together
    // with ERROR_SUCCESS.
    return Fail(error ? error : ERROR_NO_ASSOCIATION);
  }
  SetLastError(ERROR_SUCCESS);
  // The result only signals success: it is the caller's window or the desktop, not the viewer's
  // window.
  return hwndCaller ? hwndCaller : GetDesktopWindow();
}
