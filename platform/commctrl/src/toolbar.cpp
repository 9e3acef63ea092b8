// The "ToolbarWindow32" class: a row of image and text buttons with check
// groups, drop-down buttons, hot tracking and custom drawing.

#include <cstring>
#include <vector>

#include "common.h"
#include "resource/resource.h"

namespace qv::controls {
namespace {

// Added to the width by layout, tested by in_arrow and cut off the body by draw_button, so the
// click area and the drawn arrow agree while the three use this one value.
constexpr int kDropArrow = 14;  // width of the separate arrow part (TBSTYLE_EX_DRAWDDARROWS)
// Upper bound on the button count. insert_buttons refuses a whole batch that would pass it, so no
// part of the batch is added.
constexpr int kMaxButtons = 4096;

// One button or separator as the caller described it, plus the rectangle that layout computes for
// it.
struct Button {
  // Index into the image lists, where a negative value draws no image. On a separator this field
  // is the width in pixels instead.
  int image = 0;
  int id = 0;
  BYTE state = TBSTATE_ENABLED;
  BYTE style = 0;
  DWORD_PTR data = 0;
  INT_PTR string = -1;   // index into the string pool, or -1
  // Wins over the pool index when it is not empty; see text_of. It is a copy, so the caller's
  // buffer need not outlive the call.
  std::string text;      // text given as a pointer
  int cx = 0;            // width set with TBIF_SIZE, 0 = computed
  // Client coordinates written by layout and read by hit testing, painting and the rectangle
  // queries. It is out of date after a change to text, style or size until layout runs again.
  RECT rc{};
};

// State of one toolbar window, released on WM_NCDESTROY. The hot and pressed fields are indexes
// into buttons, not ids, so inserting or erasing buttons must reset them.
struct ToolbarState {
  std::vector<Button> buttons;
  std::vector<std::string> strings;
  // Image size assumed while there is no image list, and the size given to a list that
  // TB_ADDBITMAP creates.
  SIZE bitmap{16, 15};
  // Takes effect once button_size_set is true. Until then default_button computes the size from
  // the image and the font.
  SIZE button{23, 22};
  bool button_size_set = false;
  HIMAGELIST images = nullptr, hot_images = nullptr, disabled_images = nullptr;
  DWORD ex_style = 0;
  int hot = -1;
  int pressed = -1;       // index of the button held by the mouse
  bool pressed_inside = false;
  bool tracking_leave = false;
  HFONT font = nullptr;
  HWND notify = nullptr;  // TB_SETPARENT
  int indent = 0;
  int max_text_rows = 1;
  // Distance in bytes between the caller's button records, set by TB_BUTTONSTRUCTSIZE and used by
  // insert_buttons.
  UINT struct_size = sizeof(TBBUTTON);
  bool owns_images = false;  // made by TB_ADDBITMAP: destroyed with the toolbar
};


DWORD st(HWND h) { return style_of(h); }
// The window that receives notifications and commands. It is looked up for each send, so a
// TB_SETPARENT takes effect at once.
HWND target(HWND h, ToolbarState* s) { return s->notify ? s->notify : notify_target(h); }

// Fills in the header and sends it synchronously, so the receiver can call back into the toolbar
// before this returns. The header must be the first member of the larger record, because the
// receiver casts the pointer back. With no target the result is 0, which callers read as the
// default answer.
LRESULT tb_notify(HWND h, ToolbarState* s, NMHDR* hdr, UINT code) {
  hdr->hwndFrom = h;
  hdr->idFrom = static_cast<UINT_PTR>(id_of(h));
  hdr->code = code;
  HWND t = target(h, s);
  return t ? SendMessageA(t, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// Looks at the button's own text first, then at the string pool. An index of -1 or one past the
// pool gives an empty string, so buttons may be added before their strings.
std::string text_of(ToolbarState* s, const Button& b) {
  if (!b.text.empty()) return b.text;
  if (b.string >= 0 && b.string < static_cast<INT_PTR>(s->strings.size())) return s->strings[static_cast<size_t>(b.string)];
  return {};
}

// Separators are passed over, so text on them does not make the whole bar taller.
bool any_text(ToolbarState* s) {
  for (auto& b : s->buttons)
    if (!(b.style & BTNS_SEP) && !text_of(s, b).empty()) return true;
  return false;
}

// Measures with the same font that draw_button uses, otherwise text would be clipped or loosely
// spaced. The rectangle starts at 0,0, so after DT_CALCRECT its right and bottom are the width and
// height.
SIZE text_size(HWND h, ToolbarState* s, const std::string& t) {
  SIZE sz{0, 0};
  if (t.empty()) return sz;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  RECT r{0, 0, 1000, 1000};
  DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  // The font has to leave the device context before the context is released.
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return SIZE{r.right, r.bottom};
}

bool list_style(HWND h) { return (st(h) & TBSTYLE_LIST) != 0; }
// Zero when there is no main list, which lets draw_button place text without leaving a gap. Hot
// and disabled images are positioned by the main list's size too.
SIZE image_size(ToolbarState* s) {
  if (!s->images) return SIZE{0, 0};
  int cx = 0, cy = 0;
  ImageList_GetIconSize(s->images, &cx, &cy);
  return SIZE{cx, cy};
}

// Button height and the width of a button without its own size.
SIZE default_button(HWND h, ToolbarState* s) {
  // A size set with TB_SETBUTTONSIZE overrides everything computed from images and text.
  if (s->button_size_set) return s->button;
  SIZE img = s->images ? image_size(s) : s->bitmap;
  bool text = any_text(s);
  int th = text ? font_line_height(s->font) : 0;
  // The initial 16 by 15 bitmap gives a 23 by 22 button.
  if (!text) return SIZE{img.cx + 7, img.cy + 7};
  if (list_style(h)) return SIZE{img.cx + 7, std::max(img.cy, th) + 7};
  // Text goes under the image. The 9 extra pixels cover the 3 above the image and the 1 between
  // image and text that draw_button uses, and leave 5 below.
  return SIZE{img.cx + 7, img.cy + th + 9};
}

// Places the buttons left to right in a single row starting at the indent, and stores each
// rectangle. Nothing is invalidated here, so callers redraw when the change is visible.
void layout(HWND h, ToolbarState* s) {
  SIZE def = default_button(h, s);
  int x = s->indent;
  // A list-style bar that has text but no image list reserves no image width. Otherwise the
  // nominal bitmap size keeps room for images that may be set later.
  SIZE img = s->images ? image_size(s) : (any_text(s) && list_style(h) ? SIZE{0, 0} : s->bitmap);
  for (auto& b : s->buttons) {
    if (b.state & TBSTATE_HIDDEN) {
      // A hidden button keeps an empty rectangle at the current position, and the next visible one
      // starts at the same x.
      b.rc = RECT{x, 0, x, 0};
      continue;
    }
    int w;
    if (b.style & BTNS_SEP) {
      // A separator's width is its image field, or 8 when that is zero or negative.
      w = b.image > 0 ? b.image : 8;
    } else if (b.cx > 0) {
      w = b.cx;
    } else {
      std::string t = text_of(s, b);
      SIZE ts = text_size(h, s, t);
      if (b.style & BTNS_AUTOSIZE) {
        // With a 16 pixel image and 30 pixels of text, list style gives 16 + 4 + 30 + 8 = 58, and
        // text under the image gives 30 + 8 = 38. The 4 pixel gap is dropped when either part is
        // missing.
        w = list_style(h) ? img.cx + (img.cx && ts.cx ? 4 : 0) + ts.cx + 8 : std::max(img.cx, ts.cx) + 8;
      } else {
        w = def.cx;
        // Without autosize the default width is a minimum that longer text can exceed: 30 pixels
        // of text under an image turn 23 into 38.
        if (!t.empty()) w = std::max(w, list_style(h) ? img.cx + ts.cx + 12 : ts.cx + 8);
      }
      // Arrow room is added to computed widths alone. A width given with TBIF_SIZE is taken as the
      // full width, arrow included.
      if ((b.style & BTNS_DROPDOWN) && (s->ex_style & TBSTYLE_EX_DRAWDDARROWS)) w += kDropArrow;
      else if (b.style & BTNS_WHOLEDROPDOWN) w += kDropArrow - 4;
    }
    b.rc = RECT{x, 0, x + w, def.cy};
    x += w;
  }
}

// Linear search that returns the first match, so with duplicate ids the later buttons cannot be
// reached by id.
int index_of(ToolbarState* s, int id) {
  for (size_t i = 0; i < s->buttons.size(); ++i)
    if (s->buttons[i].id == id) return static_cast<int>(i);
  return -1;
}

// Returns the index of the button under the point. A separator at index i gives -i - 1 and a miss
// gives -1 minus the count: among four buttons, the separator at 1 gives -2 and empty space gives
// -5. Callers can therefore take any negative result as "no button".
int hit(ToolbarState* s, POINT p) {
  for (size_t i = 0; i < s->buttons.size(); ++i) {
    const Button& b = s->buttons[i];
    if ((b.state & TBSTATE_HIDDEN) || !PtInRect(&b.rc, p)) continue;
    return (b.style & BTNS_SEP) ? -static_cast<int>(i) - 1 : static_cast<int>(i);
  }
  return -1 - static_cast<int>(s->buttons.size());
}

bool in_arrow(ToolbarState* s, const Button& b, POINT p) {
  if (!(b.style & BTNS_DROPDOWN)) return false;
  if (!(s->ex_style & TBSTYLE_EX_DRAWDDARROWS)) return true;  // the whole button drops down
  // The point is known to be inside the button, so the left edge of the arrow is the one limit to
  // test. For a button from 29 to 66 the arrow starts at x = 52.
  return p.x >= b.rc.right - kDropArrow;
}

// Accepts -1 and other invalid indexes as "nothing to do", which lets set_hot pass the old and new
// hot index unchecked. Painting happens later, with the next WM_PAINT.
void redraw_button(HWND h, ToolbarState* s, int i) {
  if (i < 0 || i >= static_cast<int>(s->buttons.size())) return;
  InvalidateRect(h, &s->buttons[static_cast<size_t>(i)].rc, TRUE);
}

// Moves the highlight after asking the parent. An index that is out of range, disabled or a
// separator counts as "no hot button".
void set_hot(HWND h, ToolbarState* s, int i, DWORD flags) {
  if (i == s->hot) return;
  if (i >= 0 && (i >= static_cast<int>(s->buttons.size()) ||
                 (s->buttons[static_cast<size_t>(i)].style & BTNS_SEP) ||
                 !(s->buttons[static_cast<size_t>(i)].state & TBSTATE_ENABLED)))
    i = -1;
  // Tested again because the index may just have become -1, and moving from no button to no button
  // must not notify.
  if (i == s->hot) return;
  NMTBHOTITEM nm{};
  // Id 0 is sent when there is no button on that side. The entering and leaving flags tell this
  // apart from a real button whose id is 0.
  nm.idOld = s->hot >= 0 ? s->buttons[static_cast<size_t>(s->hot)].id : 0;
  nm.idNew = i >= 0 ? s->buttons[static_cast<size_t>(i)].id : 0;
  nm.dwFlags = flags | (s->hot < 0 ? HICF_ENTERING : 0) | (i < 0 ? HICF_LEAVING : 0);
  if (tb_notify(h, s, &nm.hdr, TBN_HOTITEMCHANGE)) return;  // the parent refused
  redraw_button(h, s, s->hot);
  // The old and the new button are both invalidated, the old one before its index is overwritten.
  s->hot = i;
  redraw_button(h, s, s->hot);
}

// Translates toolbar state bits to custom-draw bits. Enabled is reported inverted, as
// CDIS_DISABLED, and hot comes from the tracked index because it is not stored in the button.
UINT item_state(ToolbarState* s, int i) {
  const Button& b = s->buttons[static_cast<size_t>(i)];
  UINT r = 0;
  if (b.state & TBSTATE_PRESSED) r |= CDIS_SELECTED;
  if (b.state & TBSTATE_CHECKED) r |= CDIS_CHECKED;
  if (!(b.state & TBSTATE_ENABLED)) r |= CDIS_DISABLED;
  if (b.state & TBSTATE_INDETERMINATE) r |= CDIS_INDETERMINATE;
  if (b.state & TBSTATE_MARKED) r |= CDIS_MARKED;
  if (i == s->hot) r |= CDIS_HOT;
  return r;
}

// Paints one button from back to front: checked background, edges, image, text, arrow. The flags
// are the parent's answer to the item prepaint stage, and cd is the record the parent may have
// edited.
void draw_button(HWND h, ToolbarState* s, HDC dc, int i, const NMTBCUSTOMDRAW& cd, DWORD flags) {
  const Button& b = s->buttons[static_cast<size_t>(i)];
  RECT r = b.rc;
  bool flat = (st(h) & TBSTYLE_FLAT) != 0;
  // A separator draws a line on flat bars and is plain space on others.
  if (b.style & BTNS_SEP) {
    if (flat) {
      // A strip two pixels wide in the middle, 2 pixels short at top and bottom. A separator from
      // 23 to 29 gets the strip from 25 to 27.
      RECT e{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
      DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
    }
    return;
  }
  bool enabled = (b.state & TBSTATE_ENABLED) != 0;
  bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
  bool hot = i == s->hot && enabled;
  bool split = (b.style & BTNS_DROPDOWN) && (s->ex_style & TBSTYLE_EX_DRAWDDARROWS);
  RECT body = r, arrow = r;
  if (split) {
    // Body and arrow share this boundary, so together they cover the whole rectangle without
    // overlap.
    body.right -= kDropArrow;
    arrow.left = body.right;
  }
  // The lighter fill shows a checked button at rest and is left out under the mouse. It is inset
  // by one pixel to leave room for the edge.
  if ((b.state & TBSTATE_CHECKED) && !hot) {
    RECT f = body;
    InflateRect(&f, -1, -1);
    FillRect(dc, &f, GetSysColorBrush(COLOR_3DLIGHT));
  }
  if (!(flags & TBCDRF_NOEDGES)) {
    // Checked and pressed share the sunken edge. A flat button that is neither down nor hot gets
    // no edge at all.
    if (down) {
      RECT e = body;
      DrawEdge(dc, &e, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    } else if (!flat || hot) {
      RECT e = body;
      DrawEdge(dc, &e, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    if (split && (!flat || hot || down)) {
      RECT e = arrow;
      DrawEdge(dc, &e, (b.state & TBSTATE_PRESSED) && !flat ? EDGE_SUNKEN : (flat ? BDR_RAISEDINNER : EDGE_RAISED),
               BF_RECT | BF_SOFT);
    }
  }
  // Image and text move one pixel right and down while the button is down, unless the parent asked
  // for no offset.
  int off = (down && !(flags & TBCDRF_NOOFFSET)) ? 1 : 0;
  SIZE img = image_size(s);
  std::string t = text_of(s, b);
  HIMAGELIST il = s->images;
  if (hot && s->hot_images) il = s->hot_images;
  // Cannot conflict with the hot list, since hot already requires an enabled button.
  if (!enabled && s->disabled_images) il = s->disabled_images;
  int x, y;
  if (list_style(h)) {
    x = body.left + 4 + off;
    y = body.top + (body.bottom - body.top - img.cy) / 2 + off;
  } else {
    x = body.left + (body.right - body.left - img.cx) / 2 + off;
    y = body.top + 3 + off;
  }
  if (il && b.image >= 0) {
    UINT style = ILD_TRANSPARENT;
    // Without a disabled list the normal image is blended instead, so a disabled button still
    // looks different.
    if (!enabled && !s->disabled_images) style |= ILD_BLEND50;
    ImageList_DrawEx(il, b.image, dc, x, y, 0, 0, CLR_NONE, GetSysColor(COLOR_BTNFACE), style);
  }
  if (!t.empty()) {
    RECT tr = body;
    if (list_style(h)) {
      tr.left = x + img.cx + (img.cx ? 4 : 0);
      // The left side was derived from x, which already contains the offset, so just the vertical
      // shift is left to add.
      OffsetRect(&tr, 0, off);
    } else {
      tr.top = y + img.cy + 1;
      // Here the top came from y, which already contains the offset, so just the horizontal shift
      // is left.
      OffsetRect(&tr, off, 0);
    }
    HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
    SetBkMode(dc, TRANSPARENT);
    UINT fmt = DT_SINGLELINE | (list_style(h) ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_TOP);
    if (enabled) {
      // Uses the colour from the record, so a parent that changed clrText during item prepaint
      // gets its colour.
      SetTextColor(dc, cd.clrText);
      DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, fmt);
    } else {
      draw_disabled_text(dc, t.c_str(), static_cast<int>(t.size()), &tr, fmt);
    }
    SelectObject(dc, old);
  }
  if (b.style & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) {
    // A split button centres the arrow in its own part; a whole drop-down uses the last 12 pixels
    // of the body. A plain drop-down without the extended style draws no arrow.
    RECT ar = split ? arrow : RECT{body.right - kDropArrow + 2, body.top, body.right, body.bottom};
    if (split || (b.style & BTNS_WHOLEDROPDOWN)) draw_down_triangle(dc, ar, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
}

void init_cd(HWND h, NMTBCUSTOMDRAW& cd, DWORD stage, HDC dc, RECT rc) {
  (void)h;
  // The record is rebuilt from scratch, so colours the parent changed in an earlier stage or for
  // another button do not carry over.
  cd = NMTBCUSTOMDRAW{};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.clrText = GetSysColor(COLOR_BTNTEXT);
  cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
  cd.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
  cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
  cd.clrMark = GetSysColor(COLOR_HIGHLIGHT);
  cd.nStringBkMode = TRANSPARENT;
  cd.nHLStringBkMode = OPAQUE;
}

// Runs the custom-draw sequence: prepaint for the bar, then the stages of each button, then
// postpaint. The answer to the first stage decides which later stages are sent.
void paint(HWND h, ToolbarState* s, HDC dc, const RECT& update) {
  RECT rc;
  GetClientRect(h, &rc);
  NMTBCUSTOMDRAW cd;
  init_cd(h, cd, CDDS_PREPAINT, dc, rc);
  LRESULT r = tb_notify(h, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  // The parent has drawn everything itself, so there are no item stages and no postpaint.
  if (r & CDRF_SKIPDEFAULT) return;
  for (int i = 0; i < static_cast<int>(s->buttons.size()); ++i) {
    const Button& b = s->buttons[static_cast<size_t>(i)];
    RECT tmp;
    // Buttons outside the update area are neither drawn nor announced to the parent.
    if ((b.state & TBSTATE_HIDDEN) || !IntersectRect(&tmp, &b.rc, &update)) continue;
    NMTBCUSTOMDRAW item;
    init_cd(h, item, CDDS_ITEMPREPAINT, dc, b.rc);
    item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(b.id);
    item.nmcd.uItemState = item_state(s, i);
    item.nmcd.lItemlParam = static_cast<LPARAM>(b.data);
    LRESULT ri = CDRF_DODEFAULT;
    // Separators are drawn without asking. Their answer stays CDRF_DODEFAULT, so they get no
    // post-paint stage either.
    if ((r & CDRF_NOTIFYITEMDRAW) && !(b.style & BTNS_SEP)) ri = tb_notify(h, s, &item.nmcd.hdr, NM_CUSTOMDRAW);
    if (!(ri & CDRF_SKIPDEFAULT)) {
      // Keeps colours, background mode and font set by the parent or by drawing one button from
      // reaching the next.
      int saved = SaveDC(dc);
      draw_button(h, s, dc, i, item, static_cast<DWORD>(ri));
      RestoreDC(dc, saved);
    }
    if (ri & CDRF_NOTIFYPOSTPAINT) {
      // The same record is sent again with just the stage changed, so the state bits still
      // describe the button as it was drawn.
      item.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      tb_notify(h, s, &item.nmcd.hdr, NM_CUSTOMDRAW);
    }
  }
  if (r & CDRF_NOTIFYPOSTPAINT) {
    init_cd(h, cd, CDDS_POSTPAINT, dc, rc);
    tb_notify(h, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  }
}

void erase(HWND h, ToolbarState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  LRESULT r = CDRF_DODEFAULT;
  NMTBCUSTOMDRAW cd;
  // Erase stages are sent to the parent when the bar has TBSTYLE_CUSTOMERASE; otherwise the
  // default background is used directly.
  if (st(h) & TBSTYLE_CUSTOMERASE) {
    init_cd(h, cd, CDDS_PREERASE, dc, rc);
    r = tb_notify(h, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  }
  if (!(r & CDRF_SKIPDEFAULT)) {
    HWND parent = GetParent(h);
    if ((st(h) & TBSTYLE_TRANSPARENT) && parent) {
      // The parent paints its own background through us.
      POINT o{0, 0};
      // Finds the bar's origin in parent coordinates and shifts the window origin by it. With the
      // bar at 0,40 in the parent, what the parent paints at 10,45 lands at 10,5 in the bar.
      MapWindowPoints(h, parent, &o, 1);
      POINT old;
      OffsetWindowOrgEx(dc, o.x, o.y, &old);
      SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      // The origin goes back before anything else draws, since the post-erase stage and later
      // painting use the bar's own coordinates.
      SetWindowOrgEx(dc, old.x, old.y, nullptr);
    } else {
      FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  if (r & CDRF_NOTIFYPOSTERASE) {
    init_cd(h, cd, CDDS_POSTERASE, dc, rc);
    tb_notify(h, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  }
}

// Button positions are refreshed even when the styles forbid resizing or there is no parent.
void autosize(HWND h, ToolbarState* s) {
  layout(h, s);
  DWORD style = st(h);
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(h);
  if (!parent) return;
  RECT pr;
  GetClientRect(parent, &pr);
  // Adds 4 pixels of margin and 2 for the divider: a 22 pixel button gives a bar of 28, or 26 with
  // CCS_NODIVIDER.
  int height = default_button(h, s).cy + ((style & CCS_NODIVIDER) ? 0 : 2) + 4;
  if (style & CCS_NOPARENTALIGN) {
    SetWindowPos(h, nullptr, 0, 0, pr.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // The low two style bits select the edge. CCS_BOTTOM puts a 28 pixel bar at y = 172 in a
    // client area 200 high, and the other values put it at 0.
    int y = (style & 3) == CCS_BOTTOM ? pr.bottom - height : 0;
    SetWindowPos(h, nullptr, 0, y, pr.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Inserts n caller records before index at. A negative or too large index appends, which is how
// TB_ADDBUTTONSA uses it.
bool insert_buttons(HWND h, ToolbarState* s, int at, int n, const BYTE* src) {
  if (n <= 0 || !src || s->buttons.size() + static_cast<size_t>(n) > kMaxButtons) return false;
  // Steps by the caller's record size, with this build's TBBUTTON size standing in for a declared
  // size under 20.
  size_t stride = s->struct_size >= 20 ? s->struct_size : sizeof(TBBUTTON);
  if (at < 0 || at > static_cast<int>(s->buttons.size())) at = static_cast<int>(s->buttons.size());
  for (int k = 0; k < n; ++k) {
    TBBUTTON tb{};
    // Copies no more than a TBBUTTON holds. When the caller's record is shorter, the remaining
    // fields stay zero.
    std::memcpy(&tb, src + stride * static_cast<size_t>(k), std::min(stride, sizeof(TBBUTTON)));
    Button b;
    b.image = tb.iBitmap;
    b.id = tb.idCommand;
    b.state = tb.fsState;
    b.style = tb.fsStyle;
    b.data = tb.dwData;
    // Values from 0x10000 up are text pointers and are copied. Smaller values are pool indexes,
    // and -1 passes through as "no text".
    if (tb.iString >= 0x10000) b.text = reinterpret_cast<const char*>(tb.iString);
    else b.string = tb.iString;
    // Adding k keeps the batch in the caller's order.
    s->buttons.insert(s->buttons.begin() + at + k, std::move(b));
  }
  // A hot button at or after the insertion point has moved, so its index is dropped. The press is
  // dropped wherever the insertion was.
  if (s->hot >= at) s->hot = -1;
  s->pressed = -1;
  layout(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

void fill_tbbutton(ToolbarState* s, const Button& b, TBBUTTON* out) {
  *out = TBBUTTON{};
  out->iBitmap = b.image;
  out->idCommand = b.id;
  out->fsState = b.state;
  out->fsStyle = b.style;
  out->dwData = b.data;
  // Own text is lent as a pointer into the button, not copied for the receiver. It is valid until
  // that text changes or the button is moved or removed.
  out->iString = b.text.empty() ? b.string : reinterpret_cast<INT_PTR>(b.text.c_str());
  (void)s;
}

// The click: check buttons toggle (a group keeps one checked), then WM_COMMAND.
void click(HWND h, ToolbarState* s, int i) {
  Button& b = s->buttons[static_cast<size_t>(i)];
  if (b.style & BTNS_CHECK) {
    // The check bit is already known to be set, so this finds buttons that are both check and
    // group.
    if ((b.style & BTNS_GROUP) == BTNS_GROUP) {
      if (!(b.state & TBSTATE_CHECKED)) {
        // Clears outward in both directions until a button without the check-group style, so a
        // separator ends the group. Clicking 3 in a group of 2 to 4 clears 2 and 4. A click on the
        // one already checked changes nothing.
        for (int k = i - 1; k >= 0 && (s->buttons[static_cast<size_t>(k)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; --k)
          s->buttons[static_cast<size_t>(k)].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
        for (size_t k = static_cast<size_t>(i) + 1;
             k < s->buttons.size() && (s->buttons[k].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; ++k)
          s->buttons[k].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
        b.state |= TBSTATE_CHECKED;
      }
    } else {
      b.state ^= TBSTATE_CHECKED;
    }
    InvalidateRect(h, nullptr, TRUE);
  }
  // Sent last: the handler sees the new check state, and it may change the buttons because none is
  // touched afterwards.
  if (HWND t = target(h, s))
    SendMessageA(t, WM_COMMAND, MAKEWPARAM(b.id, BN_CLICKED), reinterpret_cast<LPARAM>(h));
}

// Shared by the messages that set or clear one state bit. TRUE means the id exists, even when the
// bit already had that value.
LRESULT set_state_bits(HWND h, ToolbarState* s, int id, BYTE bits, bool on) {
  int i = index_of(s, id);
  if (i < 0) return FALSE;
  Button& b = s->buttons[static_cast<size_t>(i)];
  BYTE old = b.state;
  b.state = on ? static_cast<BYTE>(b.state | bits) : static_cast<BYTE>(b.state & ~bits);
  // Hiding is the one state change here that moves other buttons.
  if (bits & TBSTATE_HIDDEN) layout(h, s);
  if (old != b.state) {
    // A disabled button cannot stay hot. The index is dropped directly, without TBN_HOTITEMCHANGE.
    if (!(b.state & TBSTATE_ENABLED) && s->hot == i) s->hot = -1;
    InvalidateRect(h, nullptr, TRUE);
  }
  return TRUE;
}

// TB_ADDBITMAP: the images of a bitmap (an HBITMAP, or a module's bitmap
// resource) appended to the toolbar's image list, made at the bitmap size
// when there is none. Button-face grey is transparent, as toolbar bitmaps
// are drawn. Returns the index of the first image, or -1.
LRESULT add_bitmap(HWND h, ToolbarState* s, int count, const TBADDBITMAP* tb) {
  if (!tb || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (tb->hInst == HINST_COMMCTRL) {  // the standard button bitmaps are not provided
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
  }
  // A bitmap loaded from a module belongs to this function and is deleted below. A handle passed
  // in nID stays with the caller.
  HBITMAP hbm = tb->hInst ? static_cast<HBITMAP>(LoadImageA(tb->hInst, MAKEINTRESOURCEA(tb->nID), IMAGE_BITMAP, 0, 0,
                                                            LR_CREATEDIBSECTION))
                          : reinterpret_cast<HBITMAP>(tb->nID);
  BITMAP bm{};
  if (!hbm || !GetObject(hbm, sizeof bm, &bm)) return -1;
  if (!s->images) {
    // The image size is fixed at creation, so TB_SETBITMAPSIZE has to come before the first
    // TB_ADDBITMAP to have an effect.
    s->images = ImageList_Create(s->bitmap.cx, s->bitmap.cy, ILC_COLOR24 | ILC_MASK, count, 4);
    s->owns_images = s->images != nullptr;
  }
  // The count before adding is the index of the first new image: with 3 images present, the new
  // ones start at 3.
  int first = s->images ? ImageList_GetImageCount(s->images) : -1;
  int added = s->images ? ImageList_AddMasked(s->images, hbm, RGB(192, 192, 192)) : -1;
  if (tb->hInst) DeleteObject(hbm);
  if (added < 0) return -1;
  layout(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return first;
}

// TB_ADDSTRING from a string resource: items each begin with the string's
// first character, which also ends the list doubled ("/New/Open//").
LRESULT add_resource_strings(HWND h, ToolbarState* s, HINSTANCE inst, UINT id) {
  auto text = qv::resource::load_string(reinterpret_cast<HMODULE>(inst), id);
  if (!text || text->empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  const char sep = (*text)[0];
  // Strings are appended, so the items' indexes count up from this value, which is returned for
  // use in iString.
  int first = static_cast<int>(s->strings.size());
  size_t pos = 1;
  // In the example above, "New" is taken from 1 to 4 and "Open" from 5 to 9. At 10 the separator
  // is found at once and the loop ends.
  while (pos < text->size()) {
    size_t end = text->find(sep, pos);
    if (end == pos) break;  // the doubled separator ends the list
    // Text without the doubled ending is accepted, and the last item runs to the end.
    if (end == std::string::npos) end = text->size();
    s->strings.emplace_back(*text, pos, end - pos);
    pos = end + 1;
  }
  layout(h, s);
  return first;
}

LRESULT CALLBACK toolbar_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<ToolbarState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      // Lists given by the caller are left alone. This comes before free_state, which ends the
      // life of s.
      if (s->owns_images) ImageList_Destroy(s->images);
      return free_state(h, s, msg, wp, lp);
    case WM_ERASEBKGND:
      erase(h, s, reinterpret_cast<HDC>(wp));
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PAINTSTRUCT ps;
      RECT all;
      GetClientRect(h, &all);
      // WM_PRINTCLIENT brings its own device context and is painted in full, without BeginPaint
      // and its update area.
      HDC dc = msg == WM_PAINT ? BeginPaint(h, &ps) : reinterpret_cast<HDC>(wp);
      paint(h, s, dc, msg == WM_PAINT ? ps.rcPaint : all);
      if (msg == WM_PAINT) EndPaint(h, &ps);
      return 0;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      layout(h, s);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE: {
      // The coordinates are signed: with the mouse captured, a point left of the window arrives as
      // 0xFFFB and must become -5.
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      // While a button is held, moving in and out toggles just its pressed look, and hot tracking
      // is suspended.
      if (s->pressed >= 0) {
        Button& b = s->buttons[static_cast<size_t>(s->pressed)];
        bool in = PtInRect(&b.rc, p) != FALSE;
        if (in != s->pressed_inside) {
          s->pressed_inside = in;
          b.state = in ? static_cast<BYTE>(b.state | TBSTATE_PRESSED) : static_cast<BYTE>(b.state & ~TBSTATE_PRESSED);
          redraw_button(h, s, s->pressed);
        }
        return 0;
      }
      if ((st(h) & TBSTYLE_FLAT) || s->hot_images) {
        int i = hit(s, p);
        // The negative codes for separators and empty space are all reduced to -1.
        set_hot(h, s, i >= 0 ? i : -1, HICF_MOUSE);
        // Leave tracking ends with each WM_MOUSELEAVE, so it is requested again on the first move
        // after one.
        if (!s->tracking_leave) {
          TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, h, 0};
          s->tracking_leave = TrackMouseEvent(&tme) != FALSE;
        }
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      s->tracking_leave = false;
      if (s->pressed < 0) set_hot(h, s, -1, HICF_MOUSE);
      return 0;
    // The window class has CS_DBLCLKS, so the second of two quick presses arrives as a double
    // click. It is handled as a press, or fast clicking would lose every second click.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      int i = hit(s, p);
      if (i < 0) return 0;
      Button& b = s->buttons[static_cast<size_t>(i)];
      if (!(b.state & TBSTATE_ENABLED)) return 0;
      // A drop-down acts on the press itself and takes no capture, so the later button release
      // finds nothing held.
      if (in_arrow(s, b, p)) {
        NMTOOLBARA nm{};
        nm.iItem = b.id;
        fill_tbbutton(s, b, &nm.tbButton);
        nm.rcButton = b.rc;
        b.state |= TBSTATE_PRESSED;
        redraw_button(h, s, i);
        // Paints the pressed look now, because the notification may not return until the parent's
        // menu has closed.
        UpdateWindow(h);
        LRESULT r = tb_notify(h, s, &nm.hdr, TBN_DROPDOWN);
        // The button may have gone while the parent ran its menu.
        if (i < static_cast<int>(s->buttons.size()) && s->buttons[static_cast<size_t>(i)].id == nm.iItem) {
          s->buttons[static_cast<size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
          redraw_button(h, s, i);
          if (r == TBDDRET_TREATPRESSED) click(h, s, i);
        }
        return 0;
      }
      s->pressed = i;
      s->pressed_inside = true;
      b.state |= TBSTATE_PRESSED;
      redraw_button(h, s, i);
      // With capture the release arrives here even when the mouse is outside the window by then.
      SetCapture(h);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->pressed < 0) return 0;
      int i = s->pressed;
      bool in = s->pressed_inside;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler would
      // otherwise treat this release as a cancelled press.
      s->pressed = -1;
      s->buttons[static_cast<size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
      redraw_button(h, s, i);
      if (GetCapture() == h) ReleaseCapture();
      // Releasing outside the button cancels the click. The click comes last because its command
      // handler may change the buttons.
      if (in) click(h, s, i);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the press ends without a click.
      if (s->pressed >= 0 && reinterpret_cast<HWND>(lp) != h) {
        s->buttons[static_cast<size_t>(s->pressed)].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
        redraw_button(h, s, s->pressed);
        s->pressed = -1;
      }
      return 0;
    case TB_BUTTONSTRUCTSIZE:
      s->struct_size = static_cast<UINT>(wp);
      return 0;
    case TB_ADDBUTTONSA:
      return insert_buttons(h, s, -1, static_cast<int>(wp), reinterpret_cast<const BYTE*>(lp));
    case TB_INSERTBUTTONA:
      return insert_buttons(h, s, static_cast<int>(wp), 1, reinterpret_cast<const BYTE*>(lp));
    case TB_ADDSTRINGA: {
      if (wp) return add_resource_strings(h, s, reinterpret_cast<HINSTANCE>(wp), static_cast<UINT>(LOWORD(lp)));
      if (!lp) return -1;
      int first = static_cast<int>(s->strings.size());
      const char* p = reinterpret_cast<const char*>(lp);
      // The strings lie one after another and an empty one ends the list, so the caller's data
      // needs two zero bytes at its end.
      while (*p) {
        size_t n = std::strlen(p);
        s->strings.emplace_back(p, n);
        p += n + 1;
      }
      layout(h, s);
      return first;
    }
    case TB_DELETEBUTTON: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(s->buttons.size())) return FALSE;
      s->buttons.erase(s->buttons.begin() + i);
      // Buttons after the erased one have moved down by one, so the hot and pressed indexes no
      // longer fit.
      s->hot = -1;
      if (s->pressed >= 0) {
        if (GetCapture() == h) ReleaseCapture();
        s->pressed = -1;
      }
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(s->buttons.size());
    case TB_GETBUTTON: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(s->buttons.size()) || !lp) return FALSE;
      fill_tbbutton(s, s->buttons[static_cast<size_t>(i)], reinterpret_cast<TBBUTTON*>(lp));
      return TRUE;
    }
    case TB_GETITEMRECT: {
      int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(s->buttons.size()) || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = s->buttons[static_cast<size_t>(i)].rc;
      return TRUE;
    }
    case TB_GETRECT: {
      int i = index_of(s, static_cast<int>(wp));
      if (i < 0 || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = s->buttons[static_cast<size_t>(i)].rc;
      return TRUE;
    }
    case TB_HITTEST:
      return lp ? hit(s, *reinterpret_cast<POINT*>(lp)) : -1;
    case TB_COMMANDTOINDEX:
      return index_of(s, static_cast<int>(wp));
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
      HIMAGELIST* slot = msg == TB_SETIMAGELIST ? &s->images : msg == TB_SETHOTIMAGELIST ? &s->hot_images : &s->disabled_images;
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lp);
      if (msg == TB_SETIMAGELIST) s->owns_images = false;  // the old list goes back to the caller
      if (msg == TB_SETIMAGELIST && s->images) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s->images, &cx, &cy);
        // The size is remembered, so buttons keep their dimensions if the list is removed later.
        s->bitmap = SIZE{cx, cy};
      }
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TB_GETHOTIMAGELIST: return reinterpret_cast<LRESULT>(s->hot_images);
    case TB_GETDISABLEDIMAGELIST: return reinterpret_cast<LRESULT>(s->disabled_images);
    case TB_SETBITMAPSIZE:
      s->bitmap = SIZE{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      layout(h, s);
      return TRUE;
    case TB_SETBUTTONSIZE:
      // Each side is at least 1, so buttons cannot collapse to nothing.
      s->button = SIZE{std::max<int>(LOWORD(lp), 1), std::max<int>(HIWORD(lp), 1)};
      s->button_size_set = true;
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TB_GETBUTTONSIZE: {
      SIZE d = default_button(h, s);
      return MAKELONG(static_cast<WORD>(d.cx), static_cast<WORD>(d.cy));
    }
    case TB_AUTOSIZE:
      autosize(h, s);
      return 0;
    case TB_SETSTATE: {
      int i = index_of(s, static_cast<int>(wp));
      if (i < 0) return FALSE;
      // Replaces the whole state byte, unlike the single-bit messages below. Layout follows
      // because the hidden bit may have changed.
      s->buttons[static_cast<size_t>(i)].state = static_cast<BYTE>(LOWORD(lp));
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETSTATE: {
      int i = index_of(s, static_cast<int>(wp));
      return i < 0 ? -1 : s->buttons[static_cast<size_t>(i)].state;
    }
    case TB_CHECKBUTTON: return set_state_bits(h, s, static_cast<int>(wp), TBSTATE_CHECKED, LOWORD(lp) != 0);
    case TB_ENABLEBUTTON: return set_state_bits(h, s, static_cast<int>(wp), TBSTATE_ENABLED, LOWORD(lp) != 0);
    case TB_PRESSBUTTON: return set_state_bits(h, s, static_cast<int>(wp), TBSTATE_PRESSED, LOWORD(lp) != 0);
    case TB_HIDEBUTTON: return set_state_bits(h, s, static_cast<int>(wp), TBSTATE_HIDDEN, LOWORD(lp) != 0);
    case TB_INDETERMINATE: return set_state_bits(h, s, static_cast<int>(wp), TBSTATE_INDETERMINATE, LOWORD(lp) != 0);
    case TB_MARKBUTTON: return set_state_bits(h, s, static_cast<int>(wp), TBSTATE_MARKED, LOWORD(lp) != 0);
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE: {
      int i = index_of(s, static_cast<int>(wp));
      if (i < 0) return -1;
      BYTE bit = msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED : msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED
                 : msg == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED : msg == TB_ISBUTTONHIDDEN ? TBSTATE_HIDDEN
                                                                                          : TBSTATE_INDETERMINATE;
      return (s->buttons[static_cast<size_t>(i)].state & bit) ? TRUE : FALSE;
    }
    case TB_SETBUTTONINFOA:
    case TB_GETBUTTONINFOA: {
      auto* bi = reinterpret_cast<TBBUTTONINFOA*>(lp);
      // A record that is missing or too small is refused. Failure is -1 for reading, where 0 is a
      // valid index, and FALSE for writing.
      if (!bi || bi->cbSize < sizeof(TBBUTTONINFOA)) return msg == TB_GETBUTTONINFOA ? -1 : FALSE;
      int i = (bi->dwMask & TBIF_BYINDEX) ? static_cast<int>(wp) : index_of(s, static_cast<int>(wp));
      if (i < 0 || i >= static_cast<int>(s->buttons.size())) return msg == TB_GETBUTTONINFOA ? -1 : FALSE;
      Button& b = s->buttons[static_cast<size_t>(i)];
      if (msg == TB_GETBUTTONINFOA) {
        if (bi->dwMask & TBIF_COMMAND) bi->idCommand = b.id;
        if (bi->dwMask & TBIF_IMAGE) bi->iImage = b.image;
        if (bi->dwMask & TBIF_STATE) bi->fsState = b.state;
        if (bi->dwMask & TBIF_STYLE) bi->fsStyle = b.style;
        if (bi->dwMask & TBIF_LPARAM) bi->lParam = b.data;
        // Reports the width as laid out, so a computed width is returned even when none was set.
        if (bi->dwMask & TBIF_SIZE) bi->cx = static_cast<WORD>(b.rc.right - b.rc.left);
        if ((bi->dwMask & TBIF_TEXT) && bi->pszText && bi->cchText > 0) {
          std::string t = text_of(s, b);
          // Cuts the text to leave room for the terminator: a 16 byte buffer receives at most 15
          // characters.
          size_t n = std::min(t.size(), static_cast<size_t>(bi->cchText) - 1);
          std::memcpy(bi->pszText, t.data(), n);
          bi->pszText[n] = 0;
        }
        return i;
      }
      if (bi->dwMask & TBIF_COMMAND) b.id = bi->idCommand;
      if (bi->dwMask & TBIF_IMAGE) b.image = bi->iImage;
      if (bi->dwMask & TBIF_STATE) b.state = bi->fsState;
      if (bi->dwMask & TBIF_STYLE) b.style = bi->fsStyle;
      if (bi->dwMask & TBIF_LPARAM) b.data = bi->lParam;
      if (bi->dwMask & TBIF_SIZE) b.cx = bi->cx;
      if (bi->dwMask & TBIF_TEXT) {
        b.text = bi->pszText ? bi->pszText : "";
        // The pool index is dropped as well; otherwise clearing the text would bring the pool
        // string back through text_of.
        b.string = -1;
      }
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETBUTTONTEXTA: {
      int i = index_of(s, static_cast<int>(wp));
      if (i < 0) return -1;
      std::string t = text_of(s, s->buttons[static_cast<size_t>(i)]);
      // With a null buffer just the length is returned, so a caller can ask first and then provide
      // length + 1 bytes.
      if (lp) std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case TB_SETHOTITEM: {
      // The previous index is returned whether or not the parent allows the change.
      int old = s->hot;
      set_hot(h, s, static_cast<int>(wp), HICF_OTHER);
      return old;
    }
    case TB_GETHOTITEM:
      return s->hot;
    case TB_GETMAXSIZE: {
      if (!lp) return FALSE;
      SIZE sz{0, 0};
      for (auto& b : s->buttons) {
        if (b.state & TBSTATE_HIDDEN) continue;
        // Right edges count from the client origin, so the indent is part of the reported width.
        sz.cx = std::max<LONG>(sz.cx, b.rc.right);
        sz.cy = std::max<LONG>(sz.cy, b.rc.bottom);
      }
      *reinterpret_cast<SIZE*>(lp) = sz;
      return TRUE;
    }
    case TB_SETEXTENDEDSTYLE: {
      DWORD old = s->ex_style;
      s->ex_style = static_cast<DWORD>(lp);
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case TB_GETEXTENDEDSTYLE:
      return static_cast<LRESULT>(s->ex_style);
    case TB_SETSTYLE:
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(lp));
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TB_GETSTYLE:
      return static_cast<LRESULT>(st(h));
    case TB_SETPARENT: {
      // Returns the window that was really being notified, which is the default one when none had
      // been set.
      HWND old = target(h, s);
      s->notify = reinterpret_cast<HWND>(wp);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_SETINDENT:
      s->indent = static_cast<int>(wp);
      layout(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TB_SETMAXTEXTROWS:
      s->max_text_rows = static_cast<int>(wp);
      return TRUE;
    case TB_GETTEXTROWS:
      return s->max_text_rows;
    case TB_ADDBITMAP:
      return add_bitmap(h, s, static_cast<int>(wp), reinterpret_cast<const TBADDBITMAP*>(lp));
    case TB_REPLACEBITMAP:
    case TB_LOADIMAGES:
      // Replacing bitmaps and the standard images are not provided.
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return FALSE;
    case TB_SETTOOLTIPS:  // tool tips are not shown; the window is accepted and not used
      return 0;
    case TB_GETTOOLTIPS:
      return 0;
    case TB_GETROWS:
      return 1;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_toolbar_class() { register_control_class(TOOLBARCLASSNAME, toolbar_proc, CS_DBLCLKS, nullptr, nullptr); }

}  // namespace qv::controls
