// Dialog creation from templates: the window of the dialog class, its font
// and base units, its controls, WM_INITDIALOG and the first focus.

#include <cstring>
#include <map>
#include <mutex>
#include <span>

#include "commctrl/controls.h"
#include "dialogs/menu.h"
#include "internal.h"
#include "resource/resource.h"
#include "resource/templates.h"

namespace qv::dialogs {

namespace {

using qv::resource::DialogTemplate;
using qv::resource::NameOrOrdinal;

// Dialog records by window. Dialogs live on the user-interface thread; the
// lock only protects the map's structure.
std::mutex g_m;
std::map<HWND, DialogState>& states() {
  static std::map<HWND, DialogState> m;
  return m;
}

const char* predefined_class(uint16_t atom) {
  switch (atom) {
    case qv::resource::kClassButton: return WC_BUTTON;
    case qv::resource::kClassEdit: return WC_EDIT;
    case qv::resource::kClassStatic: return WC_STATIC;
    case qv::resource::kClassListBox: return WC_LISTBOX;
    case qv::resource::kClassScrollBar: return WC_SCROLLBAR;
    case qv::resource::kClassComboBox: return WC_COMBOBOX;
  }
  return nullptr;
}

// The font of a DS_SETFONT template and its base units.
HFONT make_font(const DialogTemplate& t, int* bx, int* by) {
  HDC dc = GetDC(nullptr);
  LOGFONTA lf{};
  lf.lfHeight = -MulDiv(t.point_size, GetDeviceCaps(dc, LOGPIXELSY), 72);
  lf.lfWeight = t.extended ? t.weight : FW_NORMAL;
  lf.lfItalic = t.extended ? t.italic : 0;
  lf.lfCharSet = t.extended ? t.charset : DEFAULT_CHARSET;
  strncpy(lf.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
  HFONT f = CreateFontIndirect(&lf);
  if (f) {
    HGDIOBJ old = SelectObject(dc, f);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz{};
    TEXTMETRICA tm{};
    if (GetTextExtentPoint32(dc, kLetters, 52, &sz) && GetTextMetrics(dc, &tm) && sz.cx > 0 && tm.tmHeight > 0) {
      *bx = (sz.cx / 26 + 1) / 2;
      *by = tm.tmHeight;
    }
    SelectObject(dc, old);
  }
  ReleaseDC(nullptr, dc);
  return f;
}

RECT work_area() {
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

HWND create_dialog(const DialogTemplate& t, const CreateArgs& a) {
  if (!register_classes()) return nullptr;
  std::string cls = "#32770";
  LPCSTR cls_name = nullptr;
  if (t.window_class.kind == NameOrOrdinal::Kind::String) cls = t.window_class.text;
  if (t.window_class.kind == NameOrOrdinal::Kind::Ordinal)
    cls_name = MAKEINTATOM(t.window_class.ordinal);
  else
    cls_name = cls.c_str();

  int bx = 6, by = 13;
  HFONT font = nullptr;
  if ((t.style & DS_SETFONT) && t.point_size && t.point_size != 0x7FFF) font = make_font(t, &bx, &by);

  DWORD style = t.style;
  DWORD ex = t.ex_style;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
    ex |= WS_EX_CONTROLPARENT;
  }
  HMENU menu = nullptr;
  if (!(style & WS_CHILD) && t.menu.kind != NameOrOrdinal::Kind::None) {
    LPCSTR name = t.menu.kind == NameOrOrdinal::Kind::Ordinal ? MAKEINTRESOURCEA(t.menu.ordinal) : t.menu.text.c_str();
    menu = LoadMenuA(a.inst, name);
  }

  RECT r{0, 0, MulDiv(t.cx, bx, 4), MulDiv(t.cy, by, 8)};
  AdjustWindowRectEx(&r, style, menu != nullptr, ex);
  POINT pos{MulDiv(t.x, bx, 4) + r.left, MulDiv(t.y, by, 8) + r.top};
  int w = r.right - r.left, h = r.bottom - r.top;
  HWND parent = a.parent;
  if (!(style & WS_CHILD)) {
    if (a.modal || !parent) parent = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    RECT wa = work_area();
    if (style & DS_CENTER) {
      pos.x = wa.left + (wa.right - wa.left - w) / 2;
      pos.y = wa.top + (wa.bottom - wa.top - h) / 2;
    } else if (parent && !(style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ClientToScreen(parent, &o);
      pos.x += o.x;
      pos.y += o.y;
    }
    // Top-level dialogs stay on the screen.
    if (pos.x + w > wa.right) pos.x = wa.right - w;
    if (pos.y + h > wa.bottom) pos.y = wa.bottom - h;
    if (pos.x < wa.left) pos.x = wa.left;
    if (pos.y < wa.top) pos.y = wa.top;
  }

  HWND dlg = CreateWindowExA(ex, cls_name, t.title.c_str(), style & ~static_cast<DWORD>(WS_VISIBLE), pos.x, pos.y, w,
                             h, parent, menu, a.inst, nullptr);
  if (!dlg) {
    if (font) DeleteObject(font);
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  DialogState* st = dialog_state(dlg);
  if (!st) st = create_dialog_state(dlg);
  st->font = font;
  st->base_x = bx;
  st->base_y = by;
  st->modal = a.modal;
  SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(a.proc));
  if (font) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const auto& it : t.items) {
    std::string icls;
    LPCSTR icls_name;
    if (it.window_class.kind == NameOrOrdinal::Kind::Ordinal) {
      icls_name = predefined_class(it.window_class.ordinal);
      if (!icls_name) icls_name = MAKEINTATOM(it.window_class.ordinal);
    } else {
      icls = it.window_class.text;
      icls_name = icls.c_str();
    }
    std::string title;
    if (it.title.kind == NameOrOrdinal::Kind::String) title = it.title.text;
    if (it.title.kind == NameOrOrdinal::Kind::Ordinal) title = "#" + std::to_string(it.title.ordinal);
    // Creation data reaches WM_CREATE as on Windows: a WORD size, then the bytes.
    std::vector<uint8_t> data;
    if (!it.creation_data.empty()) {
      uint16_t n = static_cast<uint16_t>(it.creation_data.size() + 2);
      data.resize(n);
      memcpy(data.data(), &n, 2);
      memcpy(data.data() + 2, it.creation_data.data(), it.creation_data.size());
    }
    int x = MulDiv(it.x, bx, 4), y = MulDiv(it.y, by, 8);
    int cw = MulDiv(it.cx, bx, 4), ch = MulDiv(it.cy, by, 8);
    HWND c = CreateWindowExA(it.ex_style | WS_EX_NOPARENTNOTIFY, icls_name, title.c_str(), it.style | WS_CHILD, x, y,
                             cw, ch, dlg, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), a.inst,
                             data.empty() ? nullptr : data.data());
    if (!c) {
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    if (font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  st = dialog_state(dlg);
  if (!st) return nullptr;
  st->saved_focus = first;
  // The template's first BS_DEFPUSHBUTTON is the default button until DM_SETDEFID.
  if (!st->has_def) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
        st->def_id = static_cast<UINT>(GetDlgCtrlID(c));
        st->has_def = true;
        break;
      }
    }
  }
  LRESULT r_init = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), a.param);
  if (!IsWindow(dlg)) return nullptr;
  if (r_init && first && IsWindow(first)) {
    set_dialog_focus(dlg, first);
  } else if ((st = dialog_state(dlg)) != nullptr) {
    HWND f = GetFocus();
    if (f && IsChild(dlg, f)) st->saved_focus = f;
  }
  if ((t.style & WS_VISIBLE) && !a.modal) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

}  // namespace

DialogState* dialog_state(HWND hwnd) {
  std::lock_guard lock(g_m);
  auto it = states().find(hwnd);
  return it == states().end() ? nullptr : &it->second;
}

DialogState* create_dialog_state(HWND hwnd) {
  std::lock_guard lock(g_m);
  return &states()[hwnd];
}

void free_dialog_state(HWND hwnd) {
  HFONT font = nullptr;
  {
    std::lock_guard lock(g_m);
    auto it = states().find(hwnd);
    if (it == states().end()) return;
    font = it->second.font;
    states().erase(it);
  }
  if (font) DeleteObject(font);
}

HWND modal_owner(HWND parent) { return parent ? GetAncestor(parent, GA_ROOT) : nullptr; }

HWND create_from_bytes(std::span<const uint8_t> bytes, const CreateArgs& a) {
  auto t = qv::resource::parse_dialog_template(bytes);
  if (!t) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return create_dialog(*t, a);
}

HWND create_dialog_indirect(std::span<const uint8_t> bytes, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param) {
  return create_from_bytes(bytes, CreateArgs{inst, parent, proc, param, false});
}

}  // namespace qv::dialogs

using qv::dialogs::CreateArgs;

HWND CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CreateArgs a{inst, parent, proc, param, false};
  return qv::dialogs::create_from_bytes(
      std::span(reinterpret_cast<const uint8_t*>(tmpl), qv::dialogs::kMemoryTemplateSpan), a);
}

HWND CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  auto bytes = qv::resource::find_data(inst, name, RT_DIALOG);
  if (bytes.empty()) return nullptr;
  CreateArgs a{inst, parent, proc, param, false};
  return qv::dialogs::create_from_bytes(bytes, a);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  CreateArgs a{inst, parent, proc, param, true};
  HWND dlg = qv::dialogs::create_from_bytes(
      std::span(reinterpret_cast<const uint8_t*>(tmpl), qv::dialogs::kMemoryTemplateSpan), a);
  if (!dlg) return -1;
  return qv::dialogs::run_modal(dlg, qv::dialogs::modal_owner(parent));
}

INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  auto bytes = qv::resource::find_data(inst, name, RT_DIALOG);
  if (bytes.empty()) return -1;
  CreateArgs a{inst, parent, proc, param, true};
  HWND dlg = qv::dialogs::create_from_bytes(bytes, a);
  if (!dlg) return -1;
  return qv::dialogs::run_modal(dlg, qv::dialogs::modal_owner(parent));
}
