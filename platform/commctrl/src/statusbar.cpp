// The "msctls_statusbar32" class: a bar of text parts at the bottom of its
// parent, with owner-drawn parts, a simple mode and a size grip.

#include <cstring>
#include <vector>

#include "common.h"

namespace qv::controls {
namespace {

// Keeps a row of text parts, lays them out by their right edges and docks the bar to its parent.
// part_rect computes the rectangles for both painting and SB_GETRECT, so what is drawn and what is
// reported agree. reposition works out size and place from the parent's client area; it runs on
// creation, on WM_SIZE and when the font or minimum height changes. Simple mode shows a separate
// text in place of the parts, which stay stored meanwhile. The list of parts is never empty, and
// code that uses the first part relies on that.
constexpr int kMaxParts = 256;
constexpr int kVBorder = 2;   // above the parts
constexpr int kSpacing = 2;   // between parts
constexpr int kGrip = 14;     // size grip width

struct Part {
  // Client x where the part ends; a negative value means the bar's right edge.
  int right = -1;
  std::string text;
  // Also decides which of text and data counts: data with SBT_OWNERDRAW, text otherwise.
  UINT type = 0;       // SBT_ flags
  LPARAM data = 0;     // owner-drawn parts
};

struct StatusState {
  // Starts with one part, and SB_SETPARTS refuses a count below one, so parts[0] always exists.
  std::vector<Part> parts{Part{}};
  Part simple;
  bool simple_mode = false;
  int min_height = 0;
  HFONT font = nullptr;
  // CLR_DEFAULT stands for the system's button face colour.
  COLORREF bk = CLR_DEFAULT;
  // Set while WM_SIZE repositions the bar, to stop the nested WM_SIZE from doing it again.
  bool in_size = false;
};

// The minimum height replaces the font's line height only if larger. A line of 16 with no minimum
// gives 16 + 4 + 3 = 23.
int bar_height(StatusState* s) { return std::max(font_line_height(s->font), s->min_height) + 2 * kVBorder + 3; }

// A part starts one gap after the previous part's right edge. Edges 100, 200 and -1 in a bar 400
// wide give 0..100, 102..200 and 202..400; with a size grip the last one stops at 386. The index
// must be valid unless simple mode is on, where it is ignored.
RECT part_rect(HWND h, StatusState* s, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  bool grip = (style_of(h) & SBARS_SIZEGRIP) != 0;
  if (s->simple_mode) return RECT{0, kVBorder, rc.right, rc.bottom};
  int left = 0;
  for (int k = 0; k < i; ++k) {
    int r = s->parts[static_cast<size_t>(k)].right;
    left = (r < 0 ? rc.right : r) + kSpacing;
  }
  int right = s->parts[static_cast<size_t>(i)].right;
  if (right < 0 || right > rc.right) right = rc.right;
  if (grip && i == static_cast<int>(s->parts.size()) - 1 && right > rc.right - kGrip) right = rc.right - kGrip;
  // A part that would start beyond the bar gets zero width instead of a negative one. In a bar 150
  // wide, a part starting at 202 becomes 150..150.
  return RECT{std::min(left, right), kVBorder, right, rc.bottom};
}

void draw_part(HWND h, HDC dc, const Part& p, int index, RECT r) {
  if (!(p.type & SBT_NOBORDERS)) {
    RECT e = r;
    // BF_ADJUST shrinks the rectangle to the inside of the border, so neither text nor owner
    // drawing covers the edge.
    DrawEdge(dc, &e, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    r = e;
  }
  if (p.type & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlID = static_cast<UINT>(id_of(h));
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = static_cast<ULONG_PTR>(p.data);
    // The owner draws inside the border that is already there, and no text is drawn for such a
    // part.
    if (HWND o = notify_target(h)) SendMessageA(o, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  // Tabs: text after one tab is centred, after two right-aligned.
  std::string_view t = p.text;
  std::string_view parts[3];
  int k = 0;
  size_t start = 0;
  // The loop runs one step past the text to close the last piece. Only the first two tabs split,
  // so a third tab stays in the right-aligned piece. A leading tab makes the first piece empty and
  // the text after it centred.
  for (size_t i = 0; i <= t.size() && k < 3; ++i)
    if (i == t.size() || (t[i] == '\t' && k < 2)) {
      parts[k++] = t.substr(start, i - start);
      start = i + 1;
    }
  RECT tr = r;
  tr.left += 3;
  tr.right -= 3;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  // The pieces share one rectangle and differ only in alignment, so long ones can overlap. They
  // are views without a terminating zero, hence the explicit lengths.
  for (int i = 0; i < k; ++i)
    if (!parts[i].empty())
      DrawText(dc, parts[i].data(), static_cast<int>(parts[i].size()), &tr,
               align[i] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void paint(HWND h, StatusState* s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bk = s->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->bk);
  FillRect(dc, &rc, bk);
  // Only a brush created here is deleted; the one from GetSysColorBrush belongs to the system.
  if (s->bk != CLR_DEFAULT) DeleteObject(bk);
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  if (s->simple_mode) {
    draw_part(h, dc, s->simple, SB_SIMPLEID, part_rect(h, s, 0));
  } else {
    for (int i = 0; i < static_cast<int>(s->parts.size()); ++i)
      draw_part(h, dc, s->parts[static_cast<size_t>(i)], i, part_rect(h, s, i));
  }
  if (style_of(h) & SBARS_SIZEGRIP) {
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    // Runs for d = 3, 7 and 11, giving three diagonal ridges of two dark lines and one light line
    // each.
    for (int d = 3; d < kGrip - 1; d += 4) {
      HGDIOBJ op = SelectObject(dc, dark);
      MoveToEx(dc, rc.right - d, rc.bottom - 1, nullptr);
      LineTo(dc, rc.right, rc.bottom - d - 1);
      MoveToEx(dc, rc.right - d - 1, rc.bottom - 1, nullptr);
      LineTo(dc, rc.right, rc.bottom - d - 2);
      SelectObject(dc, light);
      MoveToEx(dc, rc.right - d - 2, rc.bottom - 1, nullptr);
      LineTo(dc, rc.right, rc.bottom - d - 3);
      // The pens must be out of the device context before they are deleted below.
      SelectObject(dc, op);
    }
    DeleteObject(light);
    DeleteObject(dark);
  }
  SelectObject(dc, old);
}

// Takes the parent's width at its bottom (or top with CCS_TOP).
void reposition(HWND h, StatusState* s) {
  DWORD st = style_of(h);
  HWND parent = GetParent(h);
  if (!parent || (st & CCS_NORESIZE)) return;
  RECT pr;
  GetClientRect(parent, &pr);
  int height = bar_height(s);
  // Keeps the bar where it is but still gives it the parent's width and the computed height.
  if (st & CCS_NOPARENTALIGN) {
    RECT wr;
    GetWindowRect(h, &wr);
    SetWindowPos(h, nullptr, 0, 0, pr.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // CCS_TOP is 1 and CCS_BOTTOM is 3, so the two bits are compared as one value; testing the top
  // bit alone would match both. A parent 300 high and a bar of 23 give y = 277.
  int y = (st & 3) == CCS_TOP ? 0 : pr.bottom - height;
  SetWindowPos(h, nullptr, 0, y, pr.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the simple text for SB_SIMPLEID in either mode, and null for an index out of range. The
// pointer must not be kept across SB_SETPARTS, which can move the parts.
Part* part_of(StatusState* s, int i) {
  if (i == SB_SIMPLEID) return &s->simple;
  if (i < 0 || i >= static_cast<int>(s->parts.size())) return nullptr;
  return &s->parts[static_cast<size_t>(i)];
}

// Length goes in the low word and type flags in the high word: five characters with SBT_POPOUT
// give 0x02000005. For an owner-drawn part the result is its data value instead.
LRESULT text_result(const Part& p) {
  if (p.type & SBT_OWNERDRAW) return static_cast<LRESULT>(p.data);
  return MAKELONG(static_cast<WORD>(std::min<size_t>(p.text.size(), 0xFFFF)), static_cast<WORD>(p.type));
}

LRESULT CALLBACK status_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<StatusState>(h, msg, [&](StatusState* fresh) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    if (cs && cs->lpszName) fresh->parts[0].text = cs->lpszName;
  });
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  if (auto painted = paint_messages(h, s, msg, wp, paint)) return *painted;
  switch (msg) {
    case WM_CREATE:
      reposition(h, s);
      return 0;
    case WM_NCDESTROY:
      return free_state(h, s, msg, wp, lp);
    case WM_SIZE:
      // The parent forwards its own WM_SIZE: follow its client area.
      if (!s->in_size) {
        s->in_size = true;
        // SetWindowPos sends this window a WM_SIZE of its own before it returns, which is why the
        // flag surrounds the call.
        reposition(h, s);
        s->in_size = false;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_NCHITTEST:
      if (style_of(h) & SBARS_SIZEGRIP) {
        RECT wr;
        GetWindowRect(h, &wr);
        // The point is in screen coordinates, so it is compared with the window rectangle and not
        // the client one. The casts keep negative values, which occur on monitors left of or above
        // the main one.
        POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (p.x >= wr.right - kGrip && p.y >= wr.top) return HTBOTTOMRIGHT;
      }
      return DefWindowProcA(h, msg, wp, lp);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      // The font determines the bar's height, so the new one needs a new layout.
      reposition(h, s);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
      s->parts[0].text = lp ? reinterpret_cast<const char*>(lp) : "";
      // Turns an owner-drawn first part back into plain text with the normal border.
      s->parts[0].type = 0;
      InvalidateRect(h, nullptr, TRUE);
      return DefWindowProcA(h, msg, wp, lp);
    case SB_SETPARTS: {
      int n = static_cast<int>(wp);
      if (n <= 0 || n > kMaxParts || !lp) return FALSE;
      const int* rights = reinterpret_cast<const int*>(lp);
      // Parts that remain keep their text and type, extra ones are dropped and new ones start
      // blank. A rejected count or null array has already returned, leaving the old parts in
      // place.
      s->parts.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) s->parts[static_cast<size_t>(i)].right = rights[i];
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      int n = static_cast<int>(s->parts.size());
      if (lp)
        for (int i = 0; i < n && i < static_cast<int>(wp); ++i)
          reinterpret_cast<int*>(lp)[i] = s->parts[static_cast<size_t>(i)].right;
      // The full number of parts, even if fewer edges were copied or lp is null.
      return n;
    }
    case SB_SETTEXTA: {
      Part* p = part_of(s, LOBYTE(LOWORD(wp)));
      if (!p) return FALSE;
      // wp packs the index in its low byte and the type flags in the next: 0x0201 is part 1 with
      // flag 0x0200.
      p->type = static_cast<UINT>(wp) & 0xFF00;
      if (p->type & SBT_OWNERDRAW) {
        p->data = lp;
        p->text.clear();
      } else {
        p->text = lp ? reinterpret_cast<const char*>(lp) : "";
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETTEXTA: {
      Part* p = part_of(s, static_cast<int>(wp));
      if (!p) return 0;
      // Owner-drawn parts copy nothing; the sender gets their data value as the result.
      if (lp && !(p->type & SBT_OWNERDRAW)) std::memcpy(reinterpret_cast<char*>(lp), p->text.c_str(), p->text.size() + 1);
      return text_result(*p);
    }
    case SB_GETTEXTLENGTHA: {
      Part* p = part_of(s, static_cast<int>(wp));
      return p ? text_result(*p) : 0;
    }
    case SB_GETRECT: {
      int i = static_cast<int>(wp);
      // Simple mode accepts any index, since there is only one rectangle to report.
      if (!lp || (!s->simple_mode && (i < 0 || i >= static_cast<int>(s->parts.size())))) return FALSE;
      *reinterpret_cast<RECT*>(lp) = part_rect(h, s, s->simple_mode ? 0 : i);
      return TRUE;
    }
    case SB_GETBORDERS: {
      if (!lp) return FALSE;
      int* b = reinterpret_cast<int*>(lp);
      b[0] = 0;
      b[1] = kVBorder;
      b[2] = kSpacing;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      s->min_height = static_cast<int>(wp);
      // Applies the new minimum at once instead of waiting for the parent's next resize.
      reposition(h, s);
      return 0;
    case SB_SIMPLE:
      s->simple_mode = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case SB_ISSIMPLE:
      return s->simple_mode;
    case SB_SETBKCOLOR:
      return set_colour(h, s->bk, lp);
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_statusbar_class() { register_control_class(STATUSCLASSNAME, status_proc, CS_DBLCLKS, nullptr, nullptr); }

}  // namespace qv::controls
