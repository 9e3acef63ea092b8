// The "ReBarWindow32" class: bands in rows, each with a gripper, a text, an
// image and a child window that the rebar places.

#include <cstring>
#include <vector>

#include "common.h"

namespace qv::controls {
namespace {

// paint, header_width and the hit test all use this width, so the image and text start where the
// layout reserved room for them.
constexpr int kGripper = 10;      // gripper area at a band's left
constexpr int kBandBorder = 2;    // between bands and rows with RBS_BANDBORDERS
constexpr int kChildEdge = 2;     // around a child with RBBS_CHILDEDGE
constexpr int kMaxBands = 1024;

// One band: what the caller set through read_info, plus rc and row, which layout writes. cx is the
// width asked for, while rc holds the width the band got. header_set makes cx_header replace the
// measured header width.
struct Band {
  UINT style = 0;
  COLORREF fore = CLR_DEFAULT, back = CLR_DEFAULT;
  std::string text;
  int image = -1;
  HWND child = nullptr;
  UINT cx_min = 0, cy_min = 0, cx = 0;
  HBITMAP background = nullptr;
  UINT id = 0;
  UINT cy_child = 0, cy_max = 0, cy_integral = 0, cx_ideal = 0;
  LPARAM lparam = 0;
  UINT cx_header = 0;
  bool header_set = false;
  bool maximized = false;
  RECT rc{};
  int row = 0;
};

// Bands are kept in display order, and a band's index in this vector is the index the messages
// use. row_heights and bar_height are results of the last layout, so a change to bands, font or
// images must be followed by layout before they are read.
struct RebarState {
  std::vector<Band> bands;
  std::vector<int> row_heights;
  HIMAGELIST images = nullptr;
  COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT;
  HFONT font = nullptr;
  int bar_height = 0;
  bool in_layout = false;
};

DWORD st(HWND h) { return style_of(h); }
bool borders(HWND h) { return (st(h) & RBS_BANDBORDERS) != 0; }

// The styles are tested in order of strength: RBBS_NOGRIPPER beats RBBS_GRIPPERALWAYS, which beats
// RBBS_FIXEDSIZE. Without any of them the answer depends on the other bands, so showing or hiding
// one band can change the header width of another.
bool has_gripper(RebarState* s, const Band& b) {
  if (b.style & RBBS_NOGRIPPER) return false;
  if (b.style & RBBS_GRIPPERALWAYS) return true;
  if (b.style & RBBS_FIXEDSIZE) return false;
  int visible = 0;
  for (auto& o : s->bands) visible += !(o.style & RBBS_HIDDEN);
  return visible > 1;
}

// Adds up the same steps by which paint advances x. A gripper, a 16-pixel image and a text 40
// pixels wide give 10 + 19 + 44 = 73; without a gripper the sum starts at 2.
int header_width(HWND h, RebarState* s, const Band& b) {
  if (b.header_set) return static_cast<int>(b.cx_header);
  int w = has_gripper(s, b) ? kGripper : 2;
  if (b.image >= 0 && s->images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images, &cx, &cy);
    w += cx + 3;
  }
  if (!b.text.empty() && !(b.style & RBBS_HIDETITLE)) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
    SIZE sz{};
    GetTextExtentPoint32(dc, b.text.c_str(), static_cast<int>(b.text.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    w += sz.cx + 4;
  }
  return w;
}

// The height the band needs by itself; layout gives each row the largest of its bands. A child of
// 22 with RBBS_CHILDEDGE needs 26, and a taller text or image raises that further.
int band_height(RebarState* s, const Band& b) {
  int h = static_cast<int>(b.cy_min);
  if ((b.style & RBBS_VARIABLEHEIGHT) && b.cy_child > b.cy_min) h = static_cast<int>(b.cy_child);
  if (b.style & RBBS_CHILDEDGE) h += 2 * kChildEdge;
  if (!b.text.empty()) h = std::max(h, font_line_height(s->font) + 4);
  if (b.image >= 0 && s->images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images, &cx, &cy);
    h = std::max(h, cy + 4);
  }
  return std::max(h, 4);
}

// The floor for wrapping and shrinking in layout. It counts the same header and edges that
// place_child takes off, so a band at this width still leaves its child cx_min pixels.
int min_width(HWND h, RebarState* s, const Band& b) {
  return header_width(h, s, b) + static_cast<int>(b.cx_min) + ((b.style & RBBS_CHILDEDGE) ? 2 * kChildEdge : 0);
}

void notify_height(HWND h) {
  NMHDR hdr{};
  notify(h, &hdr, RBN_HEIGHTCHANGE);
}

// Fits the child into what the header and edge leave of b.rc, so layout must have set rc first.
// Hidden bands have their child hidden too; otherwise SWP_SHOWWINDOW brings it back.
void place_child(HWND h, RebarState* s, Band& b) {
  if (!b.child || !IsWindow(b.child)) return;
  if (b.style & RBBS_HIDDEN) {
    ShowWindow(b.child, SW_HIDE);
    return;
  }
  RECT r = b.rc;
  r.left += header_width(h, s, b);
  if (b.style & RBBS_CHILDEDGE) InflateRect(&r, -kChildEdge, -kChildEdge);
  int ch = static_cast<int>(b.cy_min);
  if ((b.style & RBBS_VARIABLEHEIGHT) && b.cy_child > b.cy_min) ch = static_cast<int>(b.cy_child);
  int avail = r.bottom - r.top;
  // A child with no height of its own, or one too tall, fills the room. A smaller one is centred:
  // 20 in a room of 30 starts 5 pixels down.
  if (ch <= 0 || ch > avail) ch = avail;
  int y = r.top + (avail - ch) / 2;
  SetWindowPos(b.child, nullptr, r.left, y, std::max<int>(r.right - r.left, 0), ch,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Recomputes everything from the bands: it splits them into rows, shares out the widths, sets the
// rectangles, moves the children and then sizes the bar itself. in_layout stops messages caused by
// moving children from starting a second pass while the rectangles are half done.
void layout(HWND h, RebarState* s) {
  if (s->in_layout) return;
  s->in_layout = true;
  RECT rc;
  GetClientRect(h, &rc);
  int width = rc.right;
  s->row_heights.clear();
  // Rows: a break, or a band that would not fit by its minimum width.
  std::vector<std::vector<size_t>> rows;
  int used = 0;
  for (size_t i = 0; i < s->bands.size(); ++i) {
    Band& b = s->bands[i];
    if (b.style & RBBS_HIDDEN) continue;
    int need = min_width(h, s, b) + (rows.empty() || rows.back().empty() ? 0 : (borders(h) ? kBandBorder : 0));
    // The checks for an empty row keep RBBS_BREAK or a too wide band from leaving a row with
    // nothing in it. A band wider than the bar therefore gets a row to itself.
    if (rows.empty() || ((b.style & RBBS_BREAK) && !rows.back().empty()) || (used + need > width && !rows.back().empty())) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(i);
    used += need;
  }
  int y = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    auto& row = rows[r];
    int height = 0;
    for (size_t i : row) height = std::max(height, band_height(s, s->bands[i]));
    int gap = borders(h) ? kBandBorder : 0;
    // Widths: what each band asks for (at least its minimum); the last takes the rest.
    std::vector<int> w(row.size());
    int total = 0;
    for (size_t k = 0; k < row.size(); ++k) {
      Band& b = s->bands[row[k]];
      // cx is only a wish; the minimum wins when it is larger, so a cx of 0 means minimum width.
      int want = std::max<int>(static_cast<int>(b.cx), min_width(h, s, b));
      if (b.maximized && b.cx_ideal) want = std::max(want, header_width(h, s, b) + static_cast<int>(b.cx_ideal));
      w[k] = want;
      total += want + (k ? gap : 0);
    }
    // Wishes of 100 and 120 in a bar 400 wide, without borders, leave 180, and the last band grows
    // to 300. When extra is negative, bands give up width above their minimum, starting at the
    // right. Only a band alone in its row can still stick out afterwards, because rows were split
    // by minimum widths.
    int extra = width - total;
    if (extra > 0 && !row.empty()) {
      w.back() += extra;
    } else {
      // Too wide: shrink bands from the right down to their minimum.
      for (size_t k = row.size(); k-- > 0 && extra < 0;) {
        int minw = min_width(h, s, s->bands[row[k]]);
        int give = std::min(w[k] - minw, -extra);
        if (give > 0) {
          w[k] -= give;
          extra += give;
        }
      }
    }
    int x = 0;
    for (size_t k = 0; k < row.size(); ++k) {
      Band& b = s->bands[row[k]];
      if (k) x += gap;
      b.rc = RECT{x, y, x + w[k], y + height};
      b.row = static_cast<int>(r);
      x += w[k];
    }
    s->row_heights.push_back(height);
    // The gap goes between rows and not below the last one: rows of 24 and 30 with borders make a
    // bar height of 56.
    y += height + (r + 1 < rows.size() ? (borders(h) ? kBandBorder : 0) : 0);
  }
  for (auto& b : s->bands)
    if (b.style & RBBS_HIDDEN) b.rc = RECT{};
  for (auto& b : s->bands) place_child(h, s, b);
  int old = s->bar_height;
  // Both fields are set before the bar is resized below. That resize can send WM_SIZE and run
  // layout again for the new width, which must not be blocked and must compare against the new
  // height.
  s->bar_height = y;
  s->in_layout = false;
  // The bar takes the height of its rows unless told not to size itself.
  if (!(st(h) & CCS_NORESIZE) && GetParent(h)) {
    RECT wr;
    GetWindowRect(h, &wr);
    RECT cr;
    GetClientRect(h, &cr);
    // Height of the window's non-client part, added back because y counts client pixels while
    // SetWindowPos takes the whole window.
    int frame = (wr.bottom - wr.top) - cr.bottom;
    if (!(st(h) & CCS_NOPARENTALIGN)) {
      RECT pr;
      GetClientRect(GetParent(h), &pr);
      // The low two style bits form one alignment value, so they are compared as a whole; testing
      // CCS_BOTTOM with a plain AND would also match CCS_TOP. In a parent 400 high, a bar 60 high
      // goes to 340.
      int yy = (st(h) & 3) == CCS_BOTTOM ? pr.bottom - (y + frame) : 0;
      SetWindowPos(h, nullptr, 0, yy, pr.right, y + frame, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (cr.bottom != y) {
      SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, y + frame, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, when the rectangles and the bar's own size are in place, so a parent that asks for
  // the height in its handler gets the new one.
  if (old != s->bar_height) notify_height(h);
}

void paint(HWND h, RebarState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bk = s->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->bk);
  FillRect(dc, &rc, bk);
  // The brush from GetSysColorBrush belongs to the system and must not be deleted; only the one
  // created here is.
  if (s->bk != CLR_DEFAULT) DeleteObject(bk);
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  for (auto& b : s->bands) {
    if (b.style & RBBS_HIDDEN) continue;
    RECT r = b.rc;
    if (b.background) {
      HBRUSH pat = CreatePatternBrush(b.background);
      POINT old_org;
      // RBBS_FIXEDBMP keeps the picture fixed to the band rather than the bar.
      if (b.style & RBBS_FIXEDBMP) SetBrushOrgEx(dc, r.left, r.top, &old_org);
      else SetBrushOrgEx(dc, 0, 0, &old_org);
      // The origin has to be set before the fill, since it decides where the pattern starts, and
      // it is put back so that the next band isn't shifted.
      FillRect(dc, &r, pat);
      SetBrushOrgEx(dc, old_org.x, old_org.y, nullptr);
      DeleteObject(pat);
    } else if (b.back != CLR_DEFAULT) {
      HBRUSH br = CreateSolidBrush(b.back);
      FillRect(dc, &r, br);
      DeleteObject(br);
    }
    // From here x moves right past the gripper, image and text in the steps that header_width
    // counts. A change to one must be made in both, or children will overlap the header.
    int x = r.left + 2;
    if (has_gripper(s, b) && !b.header_set) {
      RECT g{r.left + 2, r.top + 2, r.left + 5, r.bottom - 2};
      DrawEdge(dc, &g, BDR_RAISEDINNER, BF_RECT);
      x = r.left + kGripper;
    }
    if (b.image >= 0 && s->images) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images, &cx, &cy);
      ImageList_Draw(s->images, b.image, dc, x, r.top + (r.bottom - r.top - cy) / 2, ILD_TRANSPARENT);
      x += cx + 3;
    }
    if (!b.text.empty() && !(b.style & RBBS_HIDETITLE)) {
      RECT tr{x, r.top, r.right, r.bottom};
      SetBkMode(dc, TRANSPARENT);
      COLORREF fore = b.fore != CLR_DEFAULT ? b.fore : s->text != CLR_DEFAULT ? s->text : GetSysColor(COLOR_BTNTEXT);
      SetTextColor(dc, fore);
      DrawText(dc, b.text.c_str(), static_cast<int>(b.text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (borders(h)) {
      // The lines are drawn in the gaps that layout left, outside the band's own rectangle. A left
      // edge of 0 means the first band of a row, and a bottom equal to bar_height means the last
      // row, so neither gets a line there.
      if (r.left > 0) {
        RECT e{r.left - kBandBorder, r.top, r.left, r.bottom};
        DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
      }
      if (r.bottom < s->bar_height) {
        RECT e{r.left, r.bottom, r.right, r.bottom + kBandBorder};
        DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP);
      }
    }
  }
  SelectObject(dc, old_font);
}

// Copies just the fields named in fMask, so an existing band keeps the rest. The size is checked
// before anything is written, and a failed call leaves the band as it was. The text is copied,
// while the child, bitmap and other handles are stored as given.
bool read_info(Band& b, const REBARBANDINFOA* bi) {
  if (!bi || bi->cbSize < REBARBANDINFOA_V3_SIZE) return false;
  // A caller may pass the shorter structure, which ends at wID. The fields after it may be touched
  // only when cbSize covers the full one.
  bool full = bi->cbSize >= sizeof(REBARBANDINFOA);
  UINT m = bi->fMask;
  if (m & RBBIM_STYLE) b.style = bi->fStyle;
  if (m & RBBIM_COLORS) {
    b.fore = bi->clrFore;
    b.back = bi->clrBack;
  }
  if (m & RBBIM_TEXT) b.text = bi->lpText ? bi->lpText : "";
  if (m & RBBIM_IMAGE) b.image = bi->iImage;
  if (m & RBBIM_CHILD) b.child = bi->hwndChild;
  if (m & RBBIM_CHILDSIZE) {
    b.cx_min = bi->cxMinChild;
    b.cy_min = bi->cyMinChild;
    if (full) {
      b.cy_child = bi->cyChild;
      b.cy_max = bi->cyMaxChild;
      b.cy_integral = bi->cyIntegral;
    }
  }
  if (m & RBBIM_SIZE) b.cx = bi->cx;
  if (m & RBBIM_BACKGROUND) b.background = bi->hbmBack;
  if (m & RBBIM_ID) b.id = bi->wID;
  if (full) {
    if (m & RBBIM_IDEALSIZE) b.cx_ideal = bi->cxIdeal;
    if (m & RBBIM_LPARAM) b.lparam = bi->lParam;
    if (m & RBBIM_HEADERSIZE) {
      b.cx_header = bi->cxHeader;
      b.header_set = true;
    }
  }
  return true;
}

// The counterpart of read_info, but some answers are computed: default colours come back as system
// colours, the size as the laid-out width, and the header as the measured width.
bool write_info(HWND h, RebarState* s, const Band& b, REBARBANDINFOA* bi) {
  if (!bi || bi->cbSize < REBARBANDINFOA_V3_SIZE) return false;
  bool full = bi->cbSize >= sizeof(REBARBANDINFOA);
  UINT m = bi->fMask;
  if (m & RBBIM_STYLE) bi->fStyle = b.style;
  if (m & RBBIM_COLORS) {
    bi->clrFore = b.fore == CLR_DEFAULT ? GetSysColor(COLOR_BTNTEXT) : b.fore;
    bi->clrBack = b.back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : b.back;
  }
  if ((m & RBBIM_TEXT) && bi->lpText && bi->cch > 0) {
    // Leaves room for the terminator: with cch 5, "Address" is returned as "Addr". The check for
    // cch above 0 keeps the subtraction from wrapping.
    size_t n = std::min(b.text.size(), static_cast<size_t>(bi->cch) - 1);
    std::memcpy(bi->lpText, b.text.data(), n);
    bi->lpText[n] = 0;
  }
  if (m & RBBIM_IMAGE) bi->iImage = b.image;
  if (m & RBBIM_CHILD) bi->hwndChild = b.child;
  if (m & RBBIM_CHILDSIZE) {
    bi->cxMinChild = b.cx_min;
    bi->cyMinChild = b.cy_min;
    if (full) {
      bi->cyChild = b.cy_child;
      bi->cyMaxChild = b.cy_max;
      bi->cyIntegral = b.cy_integral;
    }
  }
  // A hidden band has an empty rectangle, so it reports the width it asked for instead.
  if (m & RBBIM_SIZE) bi->cx = static_cast<UINT>(b.rc.right - b.rc.left > 0 ? b.rc.right - b.rc.left : static_cast<int>(b.cx));
  if (m & RBBIM_BACKGROUND) bi->hbmBack = b.background;
  if (m & RBBIM_ID) bi->wID = b.id;
  if (full) {
    if (m & RBBIM_IDEALSIZE) bi->cxIdeal = b.cx_ideal;
    if (m & RBBIM_LPARAM) bi->lParam = b.lparam;
    if (m & RBBIM_HEADERSIZE) bi->cxHeader = static_cast<UINT>(header_width(h, s, b));
  }
  return true;
}

// wp is unsigned, so an index of -1 turns into a huge value and fails this one test.
bool valid(RebarState* s, WPARAM i) { return i < s->bands.size(); }

// Messages that change bands, images, the font or the size end in layout, which also repaints.
// Colour changes don't affect any measure, so they only invalidate.
LRESULT CALLBACK rebar_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<RebarState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_CREATE:
      layout(h, s);
      return 0;
    case WM_NCDESTROY:
      return free_state(h, s, msg, wp, lp);
    case WM_SIZE:
      layout(h, s);
      return 0;
    case WM_NOTIFY:
    // The parent's result is returned to the child, because some notifications depend on the
    // answer.
    case WM_COMMAND:
      // What the bands' children report goes on to the rebar's parent.
      if (HWND p = GetParent(h)) return SendMessageA(p, msg, wp, lp);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      layout(h, s);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case RB_INSERTBANDA: {
      auto* bi = reinterpret_cast<const REBARBANDINFOA*>(lp);
      Band b;
      if (s->bands.size() >= kMaxBands || !read_info(b, bi)) return FALSE;
      int at = static_cast<int>(wp);
      // An index of -1, or one past the end, appends the band.
      if (at < 0 || at > static_cast<int>(s->bands.size())) at = static_cast<int>(s->bands.size());
      // place_child uses coordinates relative to the rebar, so the child has to be the rebar's own
      // before layout runs.
      if (b.child && IsWindow(b.child) && GetParent(b.child) != h) SetParent(b.child, h);
      s->bands.insert(s->bands.begin() + at, b);
      layout(h, s);
      return TRUE;
    }
    case RB_DELETEBAND: {
      if (!valid(s, wp)) return FALSE;
      // Taken before the erase, which destroys the band. The child window is hidden but not
      // destroyed, and it stays a child of the rebar.
      HWND child = s->bands[wp].child;
      s->bands.erase(s->bands.begin() + static_cast<long>(wp));
      if (child && IsWindow(child)) ShowWindow(child, SW_HIDE);
      layout(h, s);
      return TRUE;
    }
    case RB_SETBANDINFOA: {
      if (!valid(s, wp)) return FALSE;
      Band& b = s->bands[wp];
      // Changes the live band in place; a null or too short structure is refused before any field
      // is written.
      if (!read_info(b, reinterpret_cast<const REBARBANDINFOA*>(lp))) return FALSE;
      if (b.child && IsWindow(b.child) && GetParent(b.child) != h) SetParent(b.child, h);
      layout(h, s);
      return TRUE;
    }
    case RB_GETBANDINFOA:
      if (!valid(s, wp)) return FALSE;
      return write_info(h, s, s->bands[wp], reinterpret_cast<REBARBANDINFOA*>(lp));
    case RB_GETBANDCOUNT:
      return static_cast<LRESULT>(s->bands.size());
    case RB_GETRECT:
      if (!valid(s, wp) || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = s->bands[wp].rc;
      return TRUE;
    case RB_GETBANDBORDERS: {
      if (!valid(s, wp) || !lp) return FALSE;
      const Band& b = s->bands[wp];
      // The left border is the header plus the edge, which is where place_child starts the child:
      // a header of 73 with RBBS_CHILDEDGE gives 75.
      int e = (b.style & RBBS_CHILDEDGE) ? kChildEdge : 0;
      *reinterpret_cast<RECT*>(lp) = RECT{header_width(h, s, b) + e, e, e, e};
      return TRUE;
    }
    case RB_GETROWCOUNT:
      return static_cast<LRESULT>(s->row_heights.size());
    case RB_GETROWHEIGHT: {
      // wp names a band, not a row, and the answer is the height of the row holding it. A hidden
      // band keeps the row number of an earlier layout, hence the check against the present rows.
      if (!valid(s, wp)) return 0;
      int row = s->bands[wp].row;
      return row < static_cast<int>(s->row_heights.size()) ? s->row_heights[static_cast<size_t>(row)] : 0;
    }
    case RB_GETBARHEIGHT:
      return s->bar_height;
    case RB_SETBARINFO: {
      auto* ri = reinterpret_cast<const REBARINFO*>(lp);
      if (!ri || ri->cbSize < sizeof(REBARINFO)) return FALSE;
      if (ri->fMask & RBIM_IMAGELIST) s->images = ri->himl;
      // The image size enters both header widths and band heights, so a new list can move every
      // band.
      layout(h, s);
      return TRUE;
    }
    case RB_GETBARINFO: {
      auto* ri = reinterpret_cast<REBARINFO*>(lp);
      if (!ri || ri->cbSize < sizeof(REBARINFO)) return FALSE;
      if (ri->fMask & RBIM_IMAGELIST) ri->himl = s->images;
      return TRUE;
    }
    case RB_SETBKCOLOR: {
      COLORREF old = s->bk;
      s->bk = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : old);
    }
    case RB_GETBKCOLOR:
      return static_cast<LRESULT>(s->bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s->bk);
    case RB_SETTEXTCOLOR: {
      COLORREF old = s->text;
      s->text = static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old == CLR_DEFAULT ? GetSysColor(COLOR_BTNTEXT) : old);
    }
    case RB_GETTEXTCOLOR:
      return static_cast<LRESULT>(s->text == CLR_DEFAULT ? GetSysColor(COLOR_BTNTEXT) : s->text);
    case RB_IDTOINDEX:
      for (size_t i = 0; i < s->bands.size(); ++i)
        if (s->bands[i].id == static_cast<UINT>(wp)) return static_cast<LRESULT>(i);
      return -1;
    case RB_MAXIMIZEBAND:
    case RB_MINIMIZEBAND: {
      if (!valid(s, wp)) return 0;
      Band& b = s->bands[wp];
      if (msg == RB_MAXIMIZEBAND) {
        // The band takes the room of its row: the others shrink to their minimum.
        for (auto& o : s->bands)
          if (o.row == b.row && &o != &b) o.cx = 0;
        b.maximized = lp != 0;
        // A width no ordinary row can satisfy, so layout shrinks this band to what the others
        // leave. In a bar 400 wide without borders, neighbours with minimums of 50 and 70 leave it
        // 280, which is then stored as cx.
        b.cx = 0x7FFF;
      } else {
        b.cx = 0;
        b.maximized = false;
      }
      layout(h, s);
      // The last band of a row always fills it; shrink back the request.
      if (msg == RB_MAXIMIZEBAND) b.cx = static_cast<UINT>(b.rc.right - b.rc.left);
      return 0;
    }
    case RB_SHOWBAND: {
      if (!valid(s, wp)) return FALSE;
      Band& b = s->bands[wp];
      // Only the flag changes here; layout then skips or places the band and hides or shows its
      // child.
      b.style = lp ? (b.style & ~static_cast<UINT>(RBBS_HIDDEN)) : (b.style | RBBS_HIDDEN);
      layout(h, s);
      return TRUE;
    }
    case RB_HITTEST: {
      auto* ht = reinterpret_cast<RBHITTESTINFO*>(lp);
      if (!ht) return -1;
      ht->flags = RBHT_NOWHERE;
      ht->iBand = -1;
      for (size_t i = 0; i < s->bands.size(); ++i) {
        const Band& b = s->bands[i];
        // Hidden bands have empty rectangles and PtInRect leaves out the right and bottom edges,
        // so the gaps between bands hit nothing and the result stays -1.
        if (!PtInRect(&b.rc, ht->pt)) continue;
        ht->iBand = static_cast<int>(i);
        int hw = header_width(h, s, b);
        // Tested from the left: with a gripper and a header of 73, x 5 in the band is the grabber,
        // 40 the caption and 90 the client area.
        ht->flags = ht->pt.x < b.rc.left + (has_gripper(s, b) ? kGripper : 0) ? RBHT_GRABBER
                    : ht->pt.x < b.rc.left + hw                                ? RBHT_CAPTION
                                                                               : RBHT_CLIENT;
        break;
      }
      return ht->iBand;
    }
    case RB_SIZETORECT:
      if (lp) {
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        // A change of size brings WM_SIZE and so layout, which may then set the bar's height and
        // place again unless CCS_NORESIZE is on.
        SetWindowPos(h, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return TRUE;
    case RB_SETTOOLTIPS:
    case RB_GETTOOLTIPS:
      return 0;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_rebar_class() { register_control_class(REBARCLASSNAME, rebar_proc, CS_DBLCLKS, nullptr, nullptr); }

}  // namespace qv::controls
