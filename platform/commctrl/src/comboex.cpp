// The "ComboBoxEx32" class: a combo box whose items carry an image, a
// selected image, an indent and a parameter; the inner combo box is owner
// drawn by this window.

#include <cstring>
#include <vector>

#include "common.h"

namespace qv::controls {
namespace {

// Width of one indent level in the list: an indent of 3 moves an item 30 pixels to the right.
constexpr int kIndentPixels = 10;

// What the inner combo box cannot store for an item. An image index of -1 means no image; a
// selected_image of -1 falls back to image.
struct ExItem {
  std::string text;
  int image = -1, selected_image = -1, overlay = -1, indent = 0;
  LPARAM lparam = 0;
};

// State kept for each window. Entry i of items describes string i of the inner combo box, and
// draw_item finds an item by that index alone, so whatever inserts or removes an item must do it
// in both places. The inner box holds its own copy of each text, which it needs for searching and
// for returning the text.
struct ComboExState {
  HWND combo = nullptr;
  HIMAGELIST images = nullptr;
  std::vector<ExItem> items;
  HFONT font = nullptr;
  DWORD ex_style = 0;
};

// Looks for an edit among the inner combo box's children on each call; a drop-down list has none,
// and the result is then null.
HWND edit_of(ComboExState* s) { return s->combo ? FindWindowExA(s->combo, nullptr, WC_EDIT, nullptr) : nullptr; }

// Draws both the rows of the list and the selection field, which arrive through the same
// WM_DRAWITEM.
void draw_item(ComboExState* s, DRAWITEMSTRUCT* dis) {
  RECT r = dis->rcItem;
  HDC dc = dis->hDC;
  bool selected = (dis->itemState & ODS_SELECTED) != 0;
  // Filled before the index is checked, so that a field without a selection (itemID -1) is still
  // cleared to an empty background.
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  int i = static_cast<int>(dis->itemID);
  if (i < 0 || i >= static_cast<int>(s->items.size())) return;
  const ExItem& it = s->items[static_cast<size_t>(i)];
  // With an indent of 2 and images 16 wide, a row starting at 0 has its image at 2 + 20 = 22 and
  // its text at 22 + 16 + 4 = 42. In the selection field the same item has them at 2 and 22.
  int x = r.left + 2;
  if (!(dis->itemState & 0x1000)) x += it.indent * kIndentPixels;  // no indent in the selection field
  if (s->images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images, &cx, &cy);
    int img = selected && it.selected_image >= 0 ? it.selected_image : it.image;
    if (img >= 0) ImageList_Draw(s->images, img, dc, x, r.top + (r.bottom - r.top - cy) / 2, ILD_TRANSPARENT);
    // The space is kept for an item without an image too, so that texts of equal indent line up.
    x += cx + 4;
  }
  RECT tr{x, r.top, r.right, r.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(dc, it.text.c_str(), static_cast<int>(it.text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (dis->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

// Copies only the fields named in the mask. A new item keeps its defaults for the rest, and
// CBEM_SETITEM can change one field without touching the others.
bool read_item(ExItem& it, const COMBOBOXEXITEMA* ci) {
  if (!ci) return false;
  // A pointer of -1 is LPSTR_TEXTCALLBACK, not an address, and must not be read; it gives an empty
  // text, as null does.
  if (ci->mask & CBEIF_TEXT) it.text = (ci->pszText && ci->pszText != reinterpret_cast<LPSTR>(-1)) ? ci->pszText : "";
  if (ci->mask & CBEIF_IMAGE) it.image = ci->iImage;
  if (ci->mask & CBEIF_SELECTEDIMAGE) it.selected_image = ci->iSelectedImage;
  if (ci->mask & CBEIF_OVERLAY) it.overlay = ci->iOverlay;
  // Keeps the indent drawable: a request for 100 becomes 64, a negative one 0.
  if (ci->mask & CBEIF_INDENT) it.indent = std::clamp(ci->iIndent, 0, 64);
  if (ci->mask & CBEIF_LPARAM) it.lparam = ci->lParam;
  return true;
}

// Index -1 in CBEM_GETITEM / CBEM_SETITEM names the selection field: the current item.
int resolve(ComboExState* s, INT_PTR i) {
  // With nothing selected this gives CB_ERR, which is -1, and the callers' range check then
  // refuses it.
  if (i == -1) return static_cast<int>(SendMessageA(s->combo, CB_GETCURSEL, 0, 0));
  return static_cast<int>(i);
}

LRESULT CALLBACK comboex_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = control_state<ComboExState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // CBS_OWNERDRAWFIXED sends the drawing to this window, while CBS_HASSTRINGS keeps the texts
      // in the inner box, so that searching and WM_GETTEXT work there.
      DWORD cstyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                     (cs->style & (CBS_DROPDOWN | CBS_DROPDOWNLIST | CBS_SIMPLE));
      // The full height is passed on, because the inner combo box reads it as field plus open
      // list. It then shrinks itself to the field, and this window takes over the resulting height
      // below.
      s->combo = CreateWindowExA(0, WC_COMBOBOX, "", cstyle, 0, 0, cs->cx, cs->cy, h,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id_of(h))), nullptr, nullptr);
      if (!s->combo) return -1;
      RECT cr;
      GetWindowRect(s->combo, &cr);
      SetWindowPos(h, nullptr, 0, 0, cs->cx, cr.bottom - cr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_NCDESTROY:
      return free_state(h, s, msg, wp, lp);
    case WM_SIZE:
      if (s->combo) {
        // Only the width follows this window. The height is the inner combo box's own, set by its
        // font or item height.
        RECT cr;
        GetWindowRect(s->combo, &cr);
        SetWindowPos(s->combo, nullptr, 0, 0, LOWORD(lp), cr.bottom - cr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased without painting it, which avoids flicker under the inner
      // combo box.
      return 1;
    case WM_SETFOCUS:
      if (s->combo) SetFocus(s->combo);
      return 0;
    case WM_ENABLE:
      if (s->combo) EnableWindow(s->combo, static_cast<BOOL>(wp));
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (s->combo) SendMessageA(s->combo, WM_SETFONT, wp, lp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    // The row height is that of the taller of text and image, plus 2: a line of 16 with images 32
    // high gives 34. CBEM_SETIMAGELIST also calls this case directly to get the height for new
    // images.
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      int ih = font_line_height(s->font) + 2;
      if (s->images) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s->images, &cx, &cy);
        ih = std::max(ih, cy + 2);
      }
      mis->itemHeight = static_cast<UINT>(ih);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // The inner combo box is owner drawn by this window (a class derived
      // from it may draw the items itself by handling WM_DRAWITEM first).
      draw_item(s, dis);
      return TRUE;
    }
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
      return 0;
    case WM_COMMAND:
      // The inner combo's notifications come from us.
      if (reinterpret_cast<HWND>(lp) == s->combo) {
        if (HWND p = GetParent(h))
          return SendMessageA(p, WM_COMMAND, MAKEWPARAM(id_of(h), HIWORD(wp)), reinterpret_cast<LPARAM>(h));
      }
      return 0;
    // The inner box asks its parent, this window, for colours. Passing the question up lets the
    // real parent colour the control as if it held the combo box directly.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      if (HWND p = GetParent(h)) return SendMessageA(p, msg, wp, lp);
      return DefWindowProcA(h, msg, wp, lp);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return s->combo ? SendMessageA(s->combo, msg, wp, lp) : 0;
    case CBEM_INSERTITEMA: {
      auto* ci = reinterpret_cast<const COMBOBOXEXITEMA*>(lp);
      ExItem it;
      if (!read_item(it, ci)) return -1;
      int at = static_cast<int>(ci->iItem);
      // -1, any other negative index and one past the end all append the item.
      if (at < 0 || at > static_cast<int>(s->items.size())) at = static_cast<int>(s->items.size());
      int r = static_cast<int>(SendMessageA(s->combo, CB_INSERTSTRING, static_cast<WPARAM>(at),
                                            reinterpret_cast<LPARAM>(it.text.c_str())));
      if (r < 0) return -1;
      // Inserted at the index the inner combo box returned, and only after it succeeded, so a
      // failed insertion leaves both sides unchanged.
      s->items.insert(s->items.begin() + r, std::move(it));
      return r;
    }
    case CBEM_SETITEMA: {
      auto* ci = reinterpret_cast<const COMBOBOXEXITEMA*>(lp);
      if (!ci) return FALSE;
      int i = resolve(s, ci->iItem);
      if (i < 0 || i >= static_cast<int>(s->items.size())) return FALSE;
      ExItem& it = s->items[static_cast<size_t>(i)];
      read_item(it, ci);
      if (ci->mask & CBEIF_TEXT) {
        // A combo box has no message to replace a string, so the text is deleted and inserted
        // again at the same index. Deleting the current item drops the selection, which is why it
        // is read first and set again afterwards.
        int sel = static_cast<int>(SendMessageA(s->combo, CB_GETCURSEL, 0, 0));
        SendMessageA(s->combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
        SendMessageA(s->combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(it.text.c_str()));
        if (sel == i) SendMessageA(s->combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
      InvalidateRect(s->combo, nullptr, TRUE);
      return TRUE;
    }
    case CBEM_GETITEMA: {
      auto* ci = reinterpret_cast<COMBOBOXEXITEMA*>(lp);
      if (!ci) return FALSE;
      int i = resolve(s, ci->iItem);
      if (i < 0 || i >= static_cast<int>(s->items.size())) return FALSE;
      const ExItem& it = s->items[static_cast<size_t>(i)];
      if ((ci->mask & CBEIF_TEXT) && ci->pszText && ci->cchTextMax > 0) {
        // cchTextMax counts the terminator: with 4, "Folder" is copied as "Fol".
        size_t n = std::min(it.text.size(), static_cast<size_t>(ci->cchTextMax) - 1);
        std::memcpy(ci->pszText, it.text.data(), n);
        ci->pszText[n] = 0;
      }
      if (ci->mask & CBEIF_IMAGE) ci->iImage = it.image;
      if (ci->mask & CBEIF_SELECTEDIMAGE) ci->iSelectedImage = it.selected_image;
      if (ci->mask & CBEIF_OVERLAY) ci->iOverlay = it.overlay;
      if (ci->mask & CBEIF_INDENT) ci->iIndent = it.indent;
      if (ci->mask & CBEIF_LPARAM) ci->lParam = it.lparam;
      return TRUE;
    }
    case CB_DELETESTRING: {  // CBEM_DELETEITEM
      int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(s->items.size())) return CB_ERR;
      // Removed here before the inner combo box deletes its string, so that a redraw following
      // that deletion already finds the later items moved down by one.
      s->items.erase(s->items.begin() + i);
      return SendMessageA(s->combo, CB_DELETESTRING, wp, 0);
    }
    case CB_RESETCONTENT:
      // Both sides are emptied together, for the same reason as in a deletion.
      s->items.clear();
      return SendMessageA(s->combo, CB_RESETCONTENT, 0, 0);
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
      return CB_ERR;  // items go in with CBEM_INSERTITEM
    case CBEM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lp);
      MEASUREITEMSTRUCT mis{};
      // Measures again with the new images already stored. The height is then set for the rows
      // (index 0) and for the selection field (index -1), as an inner box that already exists does
      // not ask again by itself.
      comboex_proc(h, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      SendMessageA(s->combo, CB_SETITEMHEIGHT, 0, static_cast<LPARAM>(mis.itemHeight));
      SendMessageA(s->combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), static_cast<LPARAM>(mis.itemHeight));
      // The inner combo box has resized itself for its new field height, and this window follows
      // it. Images 32 high with a line of 16 give 34, and the inner box adds 6, so both end up 40
      // tall.
      RECT cr;
      GetWindowRect(s->combo, &cr);
      RECT wr;
      GetWindowRect(h, &wr);
      SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, cr.bottom - cr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The old list is handed back to the caller and not destroyed here.
      return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s->images);
    case CBEM_GETCOMBOCONTROL:
      return reinterpret_cast<LRESULT>(s->combo);
    case CBEM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(edit_of(s));
    case CBEM_SETEXTENDEDSTYLE: {
      DWORD old = s->ex_style;
      // wp says which bits to change, and 0 means all of them. From 5, a mask of 4 with a value of
      // 0 leaves 1; a mask of 0 with the same value gives 0.
      s->ex_style = wp ? ((s->ex_style & ~static_cast<DWORD>(wp)) | (static_cast<DWORD>(lp) & static_cast<DWORD>(wp)))
                       : static_cast<DWORD>(lp);
      return static_cast<LRESULT>(old);
    }
    case CBEM_GETEXTENDEDSTYLE:
      return static_cast<LRESULT>(s->ex_style);
    case CBEM_HASEDITCHANGED:
      return FALSE;
    // The messages that add, insert, delete or reset have cases of their own above, because sent
    // straight to the inner combo box they would put its strings out of step with items.
    default:
      // The combo box messages go to the inner combo box.
      if (msg >= CB_GETEDITSEL && msg <= CB_INITSTORAGE && s->combo) return SendMessageA(s->combo, msg, wp, lp);
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void register_comboex_class() { register_control_class(WC_COMBOBOXEX, comboex_proc, 0, nullptr, nullptr); }

}  // namespace qv::controls
