// PageSetupDlg over the GDI's printer: paper size and orientation.

#include <cstring>

#include "base/globalmem.h"
#include "dialogs/commdlg.h"
#include "gdi/printer.h"
#include "internal.h"
#include "resource/templates.h"

namespace {

struct Paper {
  short id;
  const char* name;
  int w, h;  // tenths of a millimetre, portrait
};
constexpr Paper kPapers[] = {
    {DMPAPER_A4, "A4", 2100, 2970},       {DMPAPER_LETTER, "Letter", 2159, 2794},
    {DMPAPER_LEGAL, "Legal", 2159, 3556}, {DMPAPER_A3, "A3", 2970, 4200},
    {DMPAPER_A5, "A5", 1480, 2100},
};
constexpr int kPaperCount = static_cast<int>(sizeof kPapers / sizeof kPapers[0]);

struct Choice {
  int paper = 0;
  bool landscape = false;
  DWORD flags = 0;
};

DWORD g_last_error = 0;

int paper_of_size(int w, int h) {
  for (int i = 0; i < kPaperCount; ++i)
    if ((kPapers[i].w == w && kPapers[i].h == h) || (kPapers[i].w == h && kPapers[i].h == w)) return i;
  return 0;
}

int paper_of_id(short id) {
  for (int i = 0; i < kPaperCount; ++i)
    if (kPapers[i].id == id) return i;
  return 0;
}

INT_PTR CALLBACK page_setup_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<Choice*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      c = reinterpret_cast<Choice*>(lp);
      HWND combo = GetDlgItem(dlg, IDC_PSD_PAPER);
      for (const auto& p : kPapers) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
      SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(c->paper), 0);
      CheckRadioButton(dlg, IDC_PSD_PORTRAIT, IDC_PSD_LANDSCAPE, c->landscape ? IDC_PSD_LANDSCAPE : IDC_PSD_PORTRAIT);
      if (c->flags & PSD_DISABLEPAPER) EnableWindow(combo, FALSE);
      if (c->flags & PSD_DISABLEORIENTATION) {
        EnableWindow(GetDlgItem(dlg, IDC_PSD_PORTRAIT), FALSE);
        EnableWindow(GetDlgItem(dlg, IDC_PSD_LANDSCAPE), FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK && c) {
        LRESULT sel = SendDlgItemMessageA(dlg, IDC_PSD_PAPER, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel < kPaperCount) c->paper = static_cast<int>(sel);
        c->landscape = IsDlgButtonChecked(dlg, IDC_PSD_LANDSCAPE) == BST_CHECKED;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

std::vector<uint8_t> page_setup_template() {
  using namespace qv::resource;
  auto item = [](uint16_t cls, const char* text, uint32_t id, uint32_t style, int16_t x, int16_t y, int16_t cx,
                 int16_t cy) {
    DialogItem it;
    it.window_class = NameOrOrdinal::of(cls);
    it.title = NameOrOrdinal::of(std::string(text));
    it.id = id;
    it.style = style | WS_CHILD | WS_VISIBLE;
    it.x = x, it.y = y, it.cx = cx, it.cy = cy;
    return it;
  };
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 180, t.cy = 96;
  t.title = "Page Setup";
  t.items = {
      item(kClassStatic, "&Size:", 0xFFFF, SS_LEFT, 8, 10, 30, 8),
      item(kClassComboBox, "", IDC_PSD_PAPER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 42, 8, 130, 80),
      item(kClassButton, "Orientation", 0xFFFF, BS_GROUPBOX, 8, 28, 164, 38),
      item(kClassButton, "P&ortrait", IDC_PSD_PORTRAIT, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 40, 70, 10),
      item(kClassButton, "L&andscape", IDC_PSD_LANDSCAPE, BS_AUTORADIOBUTTON, 16, 52, 70, 10),
      item(kClassButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 68, 76, 50, 14),
      item(kClassButton, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 122, 76, 50, 14),
  };
  return write_dialog_template(t);
}

}  // namespace

DWORD CommDlgExtendedError() { return g_last_error; }

BOOL PageSetupDlgA(LPPAGESETUPDLGA psd) {
  g_last_error = 0;
  if (!psd || psd->lStructSize != sizeof(PAGESETUPDLGA)) {
    g_last_error = 0x0001;  // CDERR_STRUCTSIZE
    return FALSE;
  }
  if (psd->Flags & (PSD_ENABLEPAGESETUPHOOK | PSD_ENABLEPAGESETUPTEMPLATE | PSD_ENABLEPAGESETUPTEMPLATEHANDLE |
                    PSD_ENABLEPAGEPAINTHOOK)) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    g_last_error = 0x0002;  // CDERR_INITIALIZATION
    return FALSE;
  }
  auto settings = qv::gdi::printer_settings();
  Choice c;
  c.flags = psd->Flags;
  c.paper = paper_of_size(settings.paper_width_mm10, settings.paper_length_mm10);
  c.landscape = settings.paper_width_mm10 > settings.paper_length_mm10;
  if (psd->hDevMode) {
    if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(psd->hDevMode))) {
      if (dm->dmFields & DM_PAPERSIZE) c.paper = paper_of_id(dm->dmPaperSize);
      if (dm->dmFields & DM_ORIENTATION) c.landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
      GlobalUnlock(psd->hDevMode);
    }
  }
  if (!(psd->Flags & PSD_RETURNDEFAULT)) {
    auto bytes = page_setup_template();
    INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), psd->hwndOwner,
                                        page_setup_proc, reinterpret_cast<LPARAM>(&c));
    if (r != IDOK) return FALSE;
  }
  const Paper& p = kPapers[c.paper];
  if (!psd->hDevMode) psd->hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(psd->hDevMode))) {
    strncpy(reinterpret_cast<char*>(dm->dmDeviceName), settings.name.c_str(), CCHDEVICENAME - 1);
    dm->dmSize = sizeof(DEVMODEA);
    dm->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
    dm->dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
    dm->dmPaperSize = p.id;
    dm->dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    GlobalUnlock(psd->hDevMode);
  }
  int w = c.landscape ? p.h : p.w, h = c.landscape ? p.w : p.h;
  bool inches = psd->Flags & PSD_INTHOUSANDTHSOFINCHES;
  auto unit = [&](int mm10) { return inches ? (mm10 * 1000 + 127) / 254 : mm10 * 10; };
  psd->ptPaperSize = POINT{unit(w), unit(h)};
  if (!(psd->Flags & PSD_MINMARGINS)) {
    int m = unit(settings.margin_mm10);
    psd->rtMinMargin = RECT{m, m, m, m};
  }
  if (!(psd->Flags & PSD_MARGINS)) {
    int m = inches ? 1000 : 2500;  // one inch, 25 mm
    psd->rtMargin = RECT{m, m, m, m};
  }
  settings.paper_width_mm10 = w;
  settings.paper_length_mm10 = h;
  qv::gdi::set_printer_settings(settings);
  return TRUE;
}
