// System metrics and parameters: the classic Windows values, with the screen
// size taken from the framebuffer (setting "ScreenSize").

#include <cstdio>
#include <cstring>
#include <string>

#include "base/winerror.h"
#include "gdi/gdi.h"
#include "internal.h"
#include "kernel/settings.h"

namespace qv::user {

bool apply_screen_size_setting() {
  std::string v = qv::settings::get_string("ScreenSize", "");
  if (v.empty()) return true;
  int w = 0, h = 0;
  char extra = 0;
  if (sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 320 || h < 200 || w > 8192 || h > 8192) {
    fprintf(stderr, "qv_user: setting ScreenSize=\"%s\" is not WIDTHxHEIGHT (320x200 to 8192x8192)\n", v.c_str());
    return false;
  }
  SIZE cur = qv::gdi::screen_size();
  if (cur.cx == w && cur.cy == h) return true;
  if (!qv::gdi::set_screen_size(w, h)) return false;
  sync_desktop_size();
  return true;
}

}  // namespace qv::user

int GetSystemMetrics(int index) {
  SIZE s = qv::gdi::screen_size();
  switch (index) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXFULLSCREEN: return s.cx;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return s.cy;
    case SM_CYFULLSCREEN: return s.cy - 19;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 16;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CYMENU: return 19;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 15;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXMAXTRACK: return s.cx + 12;
    case SM_CYMAXTRACK: return s.cy + 12;
    case SM_CXMAXIMIZED: return s.cx + 8;
    case SM_CYMAXIMIZED: return s.cy + 8;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: case SM_CMONITORS: case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON: case SM_DEBUG: case SM_NETWORK: case SM_CLEANBOOT: case SM_SHOWSOUNDS:
    case SM_SLOWMACHINE: case SM_MIDEASTENABLED: case SM_CYKANJIWINDOW: case SM_MENUDROPALIGNMENT:
    case SM_ARRANGE:
      return 0;
  }
  return 0;
}

namespace {
void caption_font(LOGFONTA* lf, int height, bool bold) {
  memset(lf, 0, sizeof *lf);
  lf->lfHeight = height;
  lf->lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf->lfCharSet = ANSI_CHARSET;
  strcpy(lf->lfFaceName, "Tahoma");
}
}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT param, PVOID pv, UINT) {
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!pv) break;
      SIZE s = qv::gdi::screen_size();
      *static_cast<RECT*>(pv) = RECT{0, 0, s.cx, s.cy};
      return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(pv);
      // The size is the caller's promise about the structure it passes.
      if (!m || (param != sizeof(NONCLIENTMETRICSA) && param != 0) || m->cbSize != sizeof(NONCLIENTMETRICSA)) break;
      m->iBorderWidth = 1;
      m->iScrollWidth = m->iScrollHeight = 16;
      m->iCaptionWidth = m->iCaptionHeight = 18;
      caption_font(&m->lfCaptionFont, -11, true);
      m->iSmCaptionWidth = 12;
      m->iSmCaptionHeight = 15;
      caption_font(&m->lfSmCaptionFont, -11, true);
      m->iMenuWidth = m->iMenuHeight = 18;
      caption_font(&m->lfMenuFont, -11, false);
      caption_font(&m->lfStatusFont, -11, false);
      caption_font(&m->lfMessageFont, -11, false);
      return TRUE;
    }
    case SPI_GETBORDER:
      if (!pv) break;
      *static_cast<int*>(pv) = 1;
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!pv) break;
      *static_cast<UINT*>(pv) = 3;
      return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
      if (!pv) break;
      *static_cast<BOOL*>(pv) = TRUE;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      if (!pv) break;
      *static_cast<int*>(pv) = 1;
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      if (!pv) break;
      *static_cast<DWORD*>(pv) = 31;
      return TRUE;
    case SPI_GETMOUSEHOVERTIME:
      if (!pv) break;
      *static_cast<UINT*>(pv) = 400;
      return TRUE;
    default:
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return FALSE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
