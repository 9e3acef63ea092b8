// The clipboard: one per process, opened by one window at a time, owned by
// the window that emptied it last. Delayed formats are rendered by the
// owner on demand (WM_RENDERFORMAT) and all at once before the owner is
// destroyed (WM_RENDERALLFORMATS, caught with a CBT hook on the owner's
// thread). With a presenter that has a host clipboard (x11), a change made
// here takes the host clipboard and offers CF_TEXT to other programs, and
// opening the clipboard while another program holds the host clipboard
// reads its text in as CF_TEXT.

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/crt.h"
#include "base/globalmem.h"
#include "commctrl/controls.h"
#include "dialogs/clipboard.h"
#include "dialogs/dialog.h"
#include "user/user.h"

namespace {

struct Entry {
  UINT format;
  HANDLE data;  // null: delayed
};

struct Clipboard {
  bool open = false;
  HWND opener = nullptr;
  DWORD open_thread = 0;
  HWND owner = nullptr;
  std::vector<Entry> entries;
  UINT rendering = 0;  // format asked of the owner right now
  bool rendering_all = false;
  DWORD sequence = 0;
  DWORD sequence_at_open = 0;
  std::string imported;  // the host text read in last
  std::map<UINT, std::string> names;
};

Clipboard& cb() {
  static Clipboard c;
  return c;
}

thread_local HHOOK t_hook = nullptr;

void free_data(UINT format, HANDLE h) {
  if (!h) return;
  if (format == CF_BITMAP || format == CF_PALETTE || format == CF_DSPBITMAP ||
      (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST)) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(h));
  } else if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) {
    // The owner frees private data on WM_DESTROYCLIPBOARD.
  } else if (format != CF_OWNERDISPLAY) {
    GlobalFree(reinterpret_cast<HGLOBAL>(h));
  }
}

Entry* find(UINT format) {
  for (auto& e : cb().entries)
    if (e.format == format) return &e;
  return nullptr;
}

bool is_open_here() { return cb().open && cb().open_thread == qv::user::current_thread_id(); }

void render_all_formats(HWND owner) {
  auto& c = cb();
  bool delayed = std::any_of(c.entries.begin(), c.entries.end(), [](const Entry& e) { return !e.data; });
  if (delayed && IsWindow(owner)) {
    c.rendering_all = true;
    SendMessageA(owner, WM_RENDERALLFORMATS, 0, 0);
    c.rendering_all = false;
  }
  // Formats the owner did not render are gone with it.
  std::erase_if(c.entries, [](const Entry& e) { return !e.data; });
  if (c.owner == owner) c.owner = nullptr;
}

LRESULT CALLBACK destroy_hook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wp) == cb().owner && cb().owner)
    render_all_formats(cb().owner);
  return CallNextHookEx(t_hook, code, wp, lp);
}

void watch_owner_thread() {
  if (!t_hook) t_hook = SetWindowsHookExA(WH_CBT, destroy_hook, nullptr, 0);
}

// The CF_TEXT text (rendered by the owner when delayed), up to its NUL and
// within its memory block.
std::optional<std::string> current_text() {
  auto& c = cb();
  Entry* e = find(CF_TEXT);
  if (!e) return std::nullopt;
  if (!e->data && c.owner && IsWindow(c.owner) && !c.rendering) {
    c.rendering = CF_TEXT;
    SendMessageA(c.owner, WM_RENDERFORMAT, CF_TEXT, 0);
    c.rendering = 0;
    e = find(CF_TEXT);
  }
  if (!e || !e->data) return std::nullopt;
  HGLOBAL h = reinterpret_cast<HGLOBAL>(e->data);
  auto* p = static_cast<const char*>(GlobalLock(h));
  if (!p) return std::nullopt;
  size_t size = GlobalSize(h);
  std::string text(p, strnlen(p, size));
  GlobalUnlock(h);
  return text;
}

// Reads in the host clipboard's text when another program holds it.
void import_host_text() {
  auto& c = cb();
  auto text = qv::user::presenter()->foreign_clipboard_text();
  if (!text || (*text == c.imported && find(CF_TEXT))) return;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text->size() + 1);
  char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return;
  }
  memcpy(p, text->data(), text->size());
  p[text->size()] = 0;
  GlobalUnlock(h);
  HWND old = c.owner;
  if (old && IsWindow(old)) SendMessageA(old, WM_DESTROYCLIPBOARD, 0, 0);
  auto entries = std::move(c.entries);
  c.entries.clear();
  for (auto& e : entries) free_data(e.format, e.data);
  c.owner = nullptr;
  c.entries.push_back(Entry{CF_TEXT, h});
  c.imported = std::move(*text);
  ++c.sequence;
}

bool require_open() {
  if (is_open_here()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
  auto& c = cb();
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD tid = qv::user::current_thread_id();
  if (c.open && !(c.open_thread == tid && c.opener == hwnd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  bool nested = c.open;
  c.open = true;
  c.opener = hwnd;
  c.open_thread = tid;
  if (!nested) {
    import_host_text();
    c.sequence_at_open = c.sequence;
  }
  return TRUE;
}

BOOL CloseClipboard() {
  if (!require_open()) return FALSE;
  auto& c = cb();
  c.open = false;
  c.opener = nullptr;
  c.open_thread = 0;
  // Changed here: other programs see this clipboard now.
  if (c.sequence != c.sequence_at_open) {
    c.imported.clear();
    qv::user::presenter()->offer_clipboard_text(current_text);
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!require_open()) return FALSE;
  auto& c = cb();
  HWND old = c.owner;
  if (old && IsWindow(old)) SendMessageA(old, WM_DESTROYCLIPBOARD, 0, 0);
  auto entries = std::move(c.entries);
  c.entries.clear();
  for (auto& e : entries) free_data(e.format, e.data);
  c.owner = c.opener;
  if (c.owner) watch_owner_thread();
  ++c.sequence;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& c = cb();
  // The owner may place data while it renders (WM_RENDERFORMAT) without
  // opening the clipboard.
  bool rendering = c.rendering == format && c.owner && GetWindowThreadProcessId(c.owner, nullptr) == qv::user::current_thread_id();
  if (!rendering && !require_open()) return nullptr;
  if (format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!data && !c.owner) {
    // Delayed rendering needs an owner to ask.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Entry* e = find(format)) {
    if (e->data != data) free_data(format, e->data);
    e->data = data;
  } else {
    c.entries.push_back(Entry{format, data});
  }
  ++c.sequence;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!require_open()) return nullptr;
  auto& c = cb();
  Entry* e = find(format);
  if (!e) return nullptr;
  if (!e->data && c.owner && IsWindow(c.owner) && !c.rendering) {
    c.rendering = format;
    SendMessageA(c.owner, WM_RENDERFORMAT, format, 0);
    c.rendering = 0;
    e = find(format);
  }
  return e ? e->data : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (!cb().open) import_host_text();
  return find(format) ? TRUE : FALSE;
}

int CountClipboardFormats() { return static_cast<int>(cb().entries.size()); }

UINT EnumClipboardFormats(UINT format) {
  if (!require_open()) return 0;
  auto& v = cb().entries;
  SetLastError(ERROR_SUCCESS);
  if (format == 0) return v.empty() ? 0 : v.front().format;
  for (size_t i = 0; i + 1 < v.size(); ++i)
    if (v[i].format == format) return v[i + 1].format;
  return 0;
}

UINT RegisterClipboardFormatA(LPCSTR name) {
  UINT id = RegisterWindowMessageA(name);
  if (id) cb().names.emplace(id, name);
  return id;
}

int GetClipboardFormatNameA(UINT format, LPSTR buf, int max) {
  auto& names = cb().names;
  auto it = names.find(format);
  if (it == names.end() || !buf || max <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int n = std::min<int>(static_cast<int>(it->second.size()), max - 1);
  memcpy(buf, it->second.data(), static_cast<size_t>(n));
  buf[n] = 0;
  return n;
}

HWND GetClipboardOwner() {
  HWND o = cb().owner;
  return o && IsWindow(o) ? o : nullptr;
}

HWND GetOpenClipboardWindow() { return cb().open ? cb().opener : nullptr; }

DWORD GetClipboardSequenceNumber() { return cb().sequence; }

namespace qv::dialogs {

// Not file-local: a component library that carries a copy of this layer
// then hands over the program's own functions, never pointers into itself.
void copy_edit_text(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr) {
    memcpy(p, text.data(), text.size());
    p[text.size()] = 0;
    GlobalUnlock(h);
    if (!SetClipboardData(CF_TEXT, h)) GlobalFree(h);
  } else if (h) {
    GlobalFree(h);
  }
  CloseClipboard();
}

std::string paste_edit_text(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  std::string text;
  if (GetClipboardData(CF_TEXT)) text = current_text().value_or(std::string());
  CloseClipboard();
  return text;
}

void install_clipboard() { qv::controls::set_clipboard_functions(copy_edit_text, paste_edit_text); }

}  // namespace qv::dialogs
