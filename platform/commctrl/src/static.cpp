// The "Static" class: text, bitmaps, icons, rectangles, frames and etched lines.

#include "common.h"

namespace qv::controls {
namespace {

// Paints a static control by its style type and answers the text, font and image messages that
// change what it shows. The state holds just two handles, the font and the image; the text stays
// with the window and is fetched at each paint. Most changes store a value and invalidate, leaving
// the drawing to paint. A new bitmap may also resize the window through fit_image. Clicks and
// enabling are reported to the parent only under SS_NOTIFY.
struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // SS_BITMAP: HBITMAP; SS_ICON: HICON (not owned)
};

// The type is a number held in the low style bits, not a set of flags, so callers compare it for
// equality.
UINT type_of(HWND h) { return style_of(h) & SS_TYPEMASK; }

void paint(HWND h, StaticState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  DWORD st = style_of(h);
  UINT t = type_of(h);
  // The font goes in first: the parent may choose another one in WM_CTLCOLORSTATIC.
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  // Sent for every type, though only text, bitmaps, icons and unknown types use the brush. Without
  // a brush those leave the background as it is.
  HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORSTATIC);
  switch (t) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: {
      if (bg) FillRect(dc, &rc, bg);
      std::string text = window_text(h);
      // Leaves the switch rather than the function, so the sunken edge is still drawn and the old
      // font restored.
      if (text.empty()) break;
      UINT fmt = DT_EXPANDTABS;
      // Centred, right and plain left text wraps; SS_SIMPLE and SS_LEFTNOWORDWRAP stay on one
      // line.
      if (t == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
      else if (t == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
      else if (t == SS_LEFT) fmt |= DT_LEFT | DT_WORDBREAK;
      else fmt |= DT_LEFT | DT_SINGLELINE;
      // Without this flag DrawText takes an ampersand as the mark for an underlined letter.
      if (st & SS_NOPREFIX) fmt |= DT_NOPREFIX;
      if (st & SS_CENTERIMAGE) {
        // DT_VCENTER works only together with DT_SINGLELINE, so vertical centring gives up
        // wrapping.
        fmt |= DT_VCENTER | DT_SINGLELINE;
        fmt &= ~static_cast<UINT>(DT_WORDBREAK);
      }
      // The ellipsis styles share two bits, and SS_WORDELLIPSIS has both set. Masking and
      // comparing picks out SS_ENDELLIPSIS; a plain bit test would match SS_WORDELLIPSIS too.
      if ((st & SS_WORDELLIPSIS) == SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS | DT_SINGLELINE;
      // Keeps the text from painting its own background over the brush.
      SetBkMode(dc, TRANSPARENT);
      if (IsWindowEnabled(h)) DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, fmt);
      else draw_disabled_text(dc, text.c_str(), static_cast<int>(text.size()), &rc, fmt);
      break;
    }
    case SS_BITMAP: {
      if (bg) FillRect(dc, &rc, bg);
      BITMAP bm{};
      if (!s->image || !GetObject(s->image, sizeof(bm), &bm)) break;
      int x = 0, y = 0;
      if (st & SS_CENTERIMAGE) {
        // In a client area 100 wide, a bitmap of 40 starts at 30. One of 140 starts at -20 and so
        // loses the same amount on both sides.
        x = (rc.right - bm.bmWidth) / 2;
        y = (rc.bottom - std::abs(bm.bmHeight)) / 2;
      }
      blit_bitmap(dc, static_cast<HBITMAP>(s->image), x, y, bm.bmWidth, std::abs(bm.bmHeight));
      break;
    }
    case SS_ICON:
      // Icons carry no pixels in the windowing layer yet: only the background.
      if (bg) FillRect(dc, &rc, bg);
      break;
    case SS_BLACKRECT:
      FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
      break;
    case SS_GRAYRECT:
      FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
      break;
    case SS_WHITERECT:
      FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
      break;
    case SS_BLACKFRAME:
      FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
      break;
    case SS_GRAYFRAME:
      FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
      break;
    case SS_WHITEFRAME:
      FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
      break;
    case SS_ETCHEDHORZ: {
      // The line takes just the top two pixel rows, however tall the control is.
      RECT r{rc.left, rc.top, rc.right, rc.top + 2};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT r{rc.left, rc.top, rc.left + 2, rc.bottom};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
      break;
    }
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
      break;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_STATIC;
      dis.CtlID = static_cast<UINT>(id_of(h));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = rc;
      // Sent rather than posted, because dis and the device context are valid only during this
      // paint.
      if (HWND p = notify_target(h)) SendMessageA(p, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      break;
    }
    default:
      if (bg) FillRect(dc, &rc, bg);
      break;
  }
  // Comes after the switch so that the edge lies on top of the content, whatever the type.
  if (st & SS_SUNKEN) DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(dc, old_font);
}

// A bitmap static takes its bitmap's size unless told otherwise.
void fit_image(HWND h, StaticState* s) {
  // SS_CENTERIMAGE alone keeps the window's size and centres the bitmap in it; with
  // SS_REALSIZEIMAGE added, the window is resized after all.
  if (type_of(h) != SS_BITMAP || (style_of(h) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) == SS_CENTERIMAGE) return;
  BITMAP bm{};
  // With no image, or a handle GetObject rejects, the size stays as it was.
  if (s->image && GetObject(s->image, sizeof(bm), &bm))
    SetWindowPos(h, nullptr, 0, 0, bm.bmWidth, std::abs(bm.bmHeight), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<StaticState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_NCDESTROY:
      return free_state(h, s, msg, wp, lp);
    case WM_NCHITTEST:
      // HTTRANSPARENT passes the mouse on to the window beneath in the same thread, so a label
      // without SS_NOTIFY does not swallow clicks.
      return (style_of(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (style_of(h) & SS_NOTIFY) notify_command(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style_of(h) & SS_NOTIFY) notify_command(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (style_of(h) & SS_NOTIFY) notify_command(h, wp ? STN_ENABLE : STN_DISABLE);
      // Text looks different when disabled, so the repaint is needed with or without SS_NOTIFY.
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      // The default procedure stores the text; this case only adds the repaint.
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case STM_SETIMAGE: {
      UINT t = type_of(h);
      // The image kind must match the control's type. A mismatch returns 0 and keeps the current
      // image.
      if ((wp == IMAGE_BITMAP && t != SS_BITMAP) || (wp == IMAGE_ICON && t != SS_ICON) ||
          (wp != IMAGE_BITMAP && wp != IMAGE_ICON))
        return 0;
      // The previous handle goes back to the sender, which is then responsible for it.
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      fit_image(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      if ((wp == IMAGE_BITMAP && type_of(h) == SS_BITMAP) || (wp == IMAGE_ICON && type_of(h) == SS_ICON))
        return reinterpret_cast<LRESULT>(s->image);
      return 0;
    case STM_SETICON:
      // STM_SETICON carries the icon in wp but STM_SETIMAGE expects it in lp, so it is moved over
      // and the same path is reused.
      return type_of(h) == SS_ICON ? static_proc(h, STM_SETIMAGE, IMAGE_ICON, static_cast<LPARAM>(wp)) : 0;
    case STM_GETICON:
      return type_of(h) == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_static_class() { register_control_class(WC_STATIC, static_proc, CS_DBLCLKS, nullptr, nullptr); }

}  // namespace qv::controls
