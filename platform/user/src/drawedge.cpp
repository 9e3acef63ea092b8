// DrawEdge with the system colours.

#include "base/rect.h"
#include "base/winerror.h"
#include "user/usergdi.h"

namespace {

// Fills with system colour `color` (an index).
void fill(HDC dc, int l, int t, int r, int b, int color) {
  // Empty or inverted spans draw nothing. ring can leave such a rectangle: a box one pixel wide
  // with left 0 and right 1 ends as left 1, right 0 once both sides are drawn.
  if (l >= r || t >= b) return;
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, GetSysColorBrush(color));
}

// One ring of the edge: top-left lines in tl, bottom-right lines in br.
void ring(HDC dc, RECT& rc, UINT flags, int tl, int br) {
  // Top and left stop one pixel short, leaving the two shared corners to the right and bottom
  // lines: for {0,0,10,10} the top covers x 0 to 8 and the right side covers y 0 to 9.
  if (flags & BF_TOP) fill(dc, rc.left, rc.top, rc.right - 1, rc.top + 1, tl);
  if (flags & BF_LEFT) fill(dc, rc.left, rc.top, rc.left + 1, rc.bottom - 1, tl);
  if (flags & BF_RIGHT) fill(dc, rc.right - 1, rc.top, rc.right, rc.bottom, br);
  if (flags & BF_BOTTOM) fill(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom, br);
  // Shrinking waits until all four lines are drawn, since each needs the full bounds. Only the
  // sides drawn move inwards, so the next ring or the middle fill starts right inside them.
  if (flags & BF_TOP) ++rc.top;
  if (flags & BF_LEFT) ++rc.left;
  if (flags & BF_RIGHT) --rc.right;
  if (flags & BF_BOTTOM) --rc.bottom;
}

bool is_dc(HDC hdc) {
  DWORD type = GetObjectType(hdc);
  return type == OBJ_DC || type == OBJ_MEMDC;
}

}  // namespace

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
  if (!is_dc(hdc) || !qrc) return FALSE;
  if (flags & BF_DIAGONAL) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  RECT rc = *qrc;
  bool soft = flags & BF_SOFT;
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  int otl = 0, obr = 0, itl = 0, ibr = 0;
  if (flags & BF_MONO) {
    otl = obr = COLOR_WINDOWFRAME;
    itl = ibr = COLOR_WINDOW;
  } else if (flags & BF_FLAT) {
    otl = obr = COLOR_3DSHADOW;
    itl = ibr = COLOR_3DFACE;
  } else {
    if (outer & BDR_RAISEDOUTER) {
      // BF_SOFT swaps the two light colours between the rings: a raised edge normally has 3DLIGHT
      // outside and 3DHILIGHT inside, a soft one the reverse.
      otl = soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT;
      obr = COLOR_3DDKSHADOW;
    } else if (outer & BDR_SUNKENOUTER) {
      otl = soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW;
      obr = COLOR_3DHILIGHT;
    }
    if (inner & BDR_RAISEDINNER) {
      itl = soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT;
      ibr = COLOR_3DSHADOW;
    } else if (inner & BDR_SUNKENINNER) {
      itl = soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW;
      ibr = COLOR_3DLIGHT;
    }
  }
  // The outer ring must come first because it shrinks rc for the inner one. With both rings and
  // BF_RECT, {0,0,10,10} becomes {2,2,8,8}, which is what BF_MIDDLE fills and BF_ADJUST returns.
  if (outer) ring(hdc, rc, flags, otl, obr);
  if (inner) ring(hdc, rc, flags, itl, ibr);
  if (flags & BF_MIDDLE) fill(hdc, rc.left, rc.top, rc.right, rc.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE);
  if (flags & BF_ADJUST) *qrc = rc;
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
  if (!lprc || !is_dc(hdc)) return FALSE;
  if (uType != DFC_SCROLL || (uState & 0xFF) > DFCS_SCROLLRIGHT) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  RECT r = *lprc;
  if (IsRectEmpty(&r)) return TRUE;
  if (uState & DFCS_PUSHED) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT in = r;
    InflateRect(&in, -1, -1);
    FillRect(hdc, &in, GetSysColorBrush(COLOR_BTNFACE));
    OffsetRect(&r, 1, 1);  // the glyph moves with the pressed face
  } else {
    RECT e = r;
    DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  }
  UINT kind = uState & 0xFF;
  bool vert = kind == DFCS_SCROLLUP || kind == DFCS_SCROLLDOWN;
  bool low = kind == DFCS_SCROLLUP || kind == DFCS_SCROLLLEFT;
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor((uState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(hdc, pen);
  for (int i = 0; i < 4; ++i) {
    // LineTo leaves out its end point, so the rows are 7, 5, 3 and 1 pixels long. For an up arrow
    // d runs 1, 0, -1, -2, putting the single-pixel tip at cy - 2; for a down arrow it runs -2 to
    // 1.
    int d = low ? 1 - i : -2 + i;  // a triangle whose tip points the arrow's way
    if (vert) {
      MoveToEx(hdc, cx - 3 + i, cy + d, nullptr);
      LineTo(hdc, cx + 4 - i, cy + d);
    } else {
      MoveToEx(hdc, cx + d, cy - 3 + i, nullptr);
      LineTo(hdc, cx + d, cy + 4 - i);
    }
  }
  // The pen has to leave the DC before it is deleted.
  SelectObject(hdc, old);
  DeleteObject(pen);
  return TRUE;
}
