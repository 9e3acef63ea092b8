/*
 * Turns the items of an existing menu into owner-drawn ones and paints them, with the popup's
 * frame, in the skin's colours or over a stretched background bitmap. Attach hangs a Record on the
 * items it takes over and wraps submenus in the same way; Detach puts text and type back and frees
 * the records. MeasureItem and DrawItem find the Record through the item data, checked against a
 * set shared by all wrappers, so one wrapper can serve an item of another. Image list and skin
 * have to be set before Attach, which passes them on to the submenu wrappers it creates.
 */
#include "bars/CQVMenu.h"

#include <algorithm>
#include <cstring>

#include "QVBarsCommon.h"
#include "gdi/font.h"
#include "user/usergdi.h"
#include "imaging/TransparentBitmap.h"
#include "skin/CQVSkin.h"
#include "user/winuser.h"

using namespace qv::bars;

// The menu holds the record's address as item data, so a record must live until its item has been
// reset.
struct CQVMenu::Record {
  char signature[4] = {'Q', 'v', 'V', 'o'};
  CString text;
  UINT type = 0;       // the item's type with MFT_OWNERDRAW
  int row = 0;         // within its column
  int image = -1;      // icon in the image list, -1 none
  int rows = 0;        // rows of the tallest column of the menu
  bool last = false;   // last item of its column
  bool submenu = false;
};

namespace {

constexpr UINT kReadMask = MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;

// Drops the low three bits of each channel so that colours rounded by the display still match:
// 0xD4D0C8 and 0xD7D1CF both become 0xD0D0C8.
COLORREF Masked(COLORREF c) { return c & 0xF8F8F8; }

// The system arrow of a submenu item, with its region keyed on its top-left
// pixel.
HBITMAP ArrowBitmap() { return LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_MNARROW)); }

COLORREF TopLeftPixel(HBITMAP bmp) {
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  COLORREF c = GetPixel(mem, 0, 0);
  SelectObject(mem, old);
  DeleteDC(mem);
  return c;
}

}  // namespace

std::set<const CQVMenu::Record*>& CQVMenu::Records() {
  static std::set<const Record*> records;
  return records;
}

// The value is compared as an address before anything is read through it, so item data set by
// other code gives null and is not dereferenced.
const CQVMenu::Record* CQVMenu::RecordOf(ULONG_PTR data) {
  auto* p = reinterpret_cast<const Record*>(data);
  return data && Records().count(p) ? p : nullptr;
}

bool CQVMenu::IsRecord(ULONG_PTR data) { return RecordOf(data) != nullptr; }

CQVMenu::CQVMenu() {
  NONCLIENTMETRICS ncm{};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) m_menuFont.CreateFontIndirect(&ncm.lfMenuFont);
  if (!m_menuFont.GetSafeHandle()) {
    LOGFONT lf{};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_menuFont.CreateFontIndirect(&lf);
  }
}

// Detach comes first, while the handle can still reach the items. Records left after it, such as
// those of items removed from the menu since Attach, are freed here and taken out of the shared
// set.
CQVMenu::~CQVMenu() {
  if (m_hMenu) Detach();
  DetachAll();
  for (Record* r : m_records) {
    Records().erase(r);
    delete r;
  }
  m_records.clear();
  if (m_hBackground) DeleteObject(m_hBackground);
}

void CQVMenu::DetachAll() {
  for (auto& [h, sub] : m_submenus) {
    if (sub->m_hMenu) sub->Detach();
    delete sub;
  }
  m_submenus.clear();
}

void CQVMenu::SetSkin(CQVSkin* skin) {
  // A null skin keeps the current one. Submenu wrappers that already exist are not updated.
  if (skin) m_pSkin = skin;
  if (!m_pSkin) return;
  SetBackground(m_pSkin->GetFolder() + "monvorna_fd.bmp");
}

void CQVMenu::SetBackground(CString path) {
  if (m_hBackground) DeleteObject(m_hBackground);
  m_strBackground = path;
  m_hBackground = LoadBitmapFile(path);
  SIZE s = BitmapSize(m_hBackground);
  m_sizeBackground = CSize(s.cx, s.cy);
}

CQVMenu* CQVMenu::GetSubWrapper(HMENU submenu) const {
  auto it = m_submenus.find(submenu);
  return it == m_submenus.end() ? nullptr : it->second;
}

BOOL CQVMenu::Attach(HMENU hMenu) {
  if (!CMenu::Attach(hMenu)) return FALSE;
  m_nRows = 0;
  // row is the item's index in its column, and column counts the items in it so far. Five items
  // with a break before the fourth give rows 0, 1, 2, 0, 1 and m_nRows 3.
  int column = 0, row = -1;
  const int count = ::GetMenuItemCount(hMenu);
  std::vector<Record*> made;
  Record* previous = nullptr;
  for (int pos = 0; pos < count; ++pos) {
    char text[256] = {};
    MENUITEMINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = kReadMask;
    mi.dwTypeData = text;
    mi.cch = sizeof text;
    if (!::GetMenuItemInfoA(hMenu, static_cast<UINT>(pos), TRUE, &mi)) continue;
    if (mi.fType & (MFT_MENUBARBREAK | MFT_MENUBREAK)) {
      if (previous) previous->last = true;
      row = 0;
      column = 1;
    } else {
      ++row;
      ++column;
    }
    m_nRows = std::max(m_nRows, column);
    previous = nullptr;
    // Items owner-drawn by someone else, or carrying data of their own, are
    // left as they are.
    if (!(mi.fType & MFT_OWNERDRAW) && mi.dwItemData == 0) {
      auto* r = new Record;
      r->text = text;
      r->type = mi.fType | MFT_OWNERDRAW;
      r->row = row;
      // The checked-bitmap handle carries the image index plus one: 0 gives -1, no image, and 5
      // gives image 4.
      r->image = static_cast<int>(reinterpret_cast<INT_PTR>(mi.hbmpChecked)) - 1;
      r->submenu = mi.hSubMenu != nullptr;
      MENUITEMINFO set{};
      set.cbSize = sizeof set;
      set.fMask = MIIM_TYPE | MIIM_DATA;
      set.fType = r->type;
      set.dwItemData = reinterpret_cast<ULONG_PTR>(r);
      // The record is registered once the menu has accepted the pointer; if it refuses, nothing
      // refers to the record and it can be deleted.
      if (::SetMenuItemInfoA(hMenu, static_cast<UINT>(pos), TRUE, &set)) {
        m_records.insert(r);
        Records().insert(r);
        made.push_back(r);
        previous = r;
      } else {
        delete r;
      }
    }
    // A submenu that is reached twice gets one wrapper. The map owns it until DetachAll; one that
    // fails to attach is dropped at once.
    if (mi.hSubMenu && !m_submenus.count(mi.hSubMenu)) {
      auto* sub = new CQVMenu;
      sub->SetImageList(m_pImages);
      if (m_pSkin) sub->SetSkin(m_pSkin);
      if (sub->Attach(mi.hSubMenu))
        m_submenus[mi.hSubMenu] = sub;
      else
        delete sub;
    }
  }
  if (previous) previous->last = true;
  for (Record* r : made) r->rows = m_nRows;
  return TRUE;
}

HMENU CQVMenu::Detach() {
  HMENU h = m_hMenu;
  if (!h) return nullptr;
  const int count = ::GetMenuItemCount(h);
  for (int pos = 0; pos < count; ++pos) {
    MENUITEMINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_TYPE | MIIM_DATA | MIIM_SUBMENU;
    if (!::GetMenuItemInfoA(h, static_cast<UINT>(pos), TRUE, &mi)) continue;
    auto* r = reinterpret_cast<Record*>(mi.dwItemData);
    if (!mi.dwItemData || !m_records.count(r)) continue;  // not ours
    MENUITEMINFO set{};
    set.cbSize = sizeof set;
    set.fMask = MIIM_TYPE | MIIM_DATA;
    set.fType = r->type & ~static_cast<UINT>(MFT_OWNERDRAW);
    set.dwTypeData = r->text.GetBuffer(r->text.GetLength() + 1);
    set.cch = static_cast<UINT>(r->text.GetLength());
    // The item must let go of the record before it is deleted below.
    set.dwItemData = 0;
    ::SetMenuItemInfoA(h, static_cast<UINT>(pos), TRUE, &set);
    r->text.ReleaseBuffer();
    m_records.erase(r);
    Records().erase(r);
    delete r;
  }
  DetachAll();
  return CMenu::Detach();
}

COLORREF CQVMenu::Colour(int index, int fallback) const {
  return m_pSkin ? m_pSkin->GetColor(index) : GetSysColor(fallback);
}

// Adds 4 pixels to the text height, plus the frame height at the top and bottom of a column, where
// DrawItem paints the frame. With a text of 13 and a frame of 4, a middle item is 17 high, a first
// or last one 21 and a lone one 25.
void CQVMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (!mis || mis->CtlType != ODT_MENU) return;
  const Record* r = RecordOf(mis->itemData);
  if (!r) return;
  CString text = (r->type & MFT_SEPARATOR) ? CString(" ") : r->text;
  text += "   ";
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m_menuFont.GetSafeHandle());
  RECT rc{0, 0, 0, 0};
  ::DrawText(dc, text, text.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int height = rc.bottom - rc.top + 4;
  const int cy = GetSystemMetrics(SM_CYFRAME);
  if (r->row == 0) height += cy;
  if (r->last) height += cy;
  mis->itemHeight = static_cast<UINT>(height);
  mis->itemWidth = static_cast<UINT>(rc.right - rc.left + 15);
}

void CQVMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || dis->CtlType != ODT_MENU) return;
  const Record* rec = RecordOf(dis->itemData);
  if (!rec) return;
  const int cx = GetSystemMetrics(SM_CXFRAME), cy = GetSystemMetrics(SM_CYFRAME);
  const int itemHeight = dis->rcItem.bottom - dis->rcItem.top;
  CRect r(dis->rcItem);
  if (rec->last) r.bottom -= cy;
  if (rec->row == 0) r.top += cy;

  // The items paint the popup's frame too: draw on the whole window.
  HDC dc = dis->hDC;
  HWND wnd = WindowFromDC(dc);
  if (!wnd) wnd = FindWindowA("#32768", nullptr);
  HDC wdc = nullptr;
  CPoint shift(0, 0);
  if (wnd && (wdc = GetWindowDC(wnd)) != nullptr) {
    RECT wr;
    ::GetWindowRect(wnd, &wr);
    POINT origin{0, 0};
    ::ClientToScreen(wnd, &origin);
    // A window DC starts at the window's corner, the item rectangle at the client corner; the
    // shift is the distance between them.
    shift = CPoint(origin.x - wr.left, origin.y - wr.top);
    dc = wdc;
  }
  r.OffsetRect(shift);

  // k is the whole column's area worked out from this item: in row 2 of 5 with a height of 17 it
  // reaches 34 pixels up and 34 down.
  CRect k = r;
  k.top -= rec->row * itemHeight;
  k.bottom += std::max(0, rec->rows - rec->row - 1) * itemHeight;
  bool firstPaint = false;
  // Tested on the first row: if the corner still has the system menu colour, the popup has not
  // been painted yet, and the background is laid over the whole area at once.
  if (rec->row == 0) firstPaint = Masked(GetPixel(dc, k.left, k.top)) == Masked(GetSysColor(COLOR_MENU));
  CRect f = k;
  if (firstPaint)
    f.InflateRect(1, cy + 1, cx, 2 * cy);
  else
    f.InflateRect(0, cy, cx, 2 * cy);
  r.IntersectRect(&r, &f);

  const int saved = SaveDC(dc);
  HRGN clip = CreateRectRgnIndirect(&f);
  // Later paints are clipped to the frame ring, f without k, plus this item, so that the
  // background fill leaves the neighbouring items alone.
  if (!firstPaint) {
    HRGN inner = CreateRectRgnIndirect(&k);
    HRGN item = CreateRectRgnIndirect(&r);
    CombineRgn(clip, clip, inner, RGN_DIFF);
    CombineRgn(clip, clip, item, RGN_OR);
    DeleteObject(inner);
    DeleteObject(item);
  }
  SelectClipRgn(dc, clip);
  DeleteObject(clip);

  if (m_hBackground) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, m_hBackground);
    StretchBlt(dc, f.left, f.top, f.Width(), f.Height(), mem, 0, 0, m_sizeBackground.cx, m_sizeBackground.cy, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    HBRUSH b = CreateSolidBrush(Colour(SKIN_BKG_MENU_COLOR, COLOR_MENU));
    FillRect(dc, &f, b);
    DeleteObject(b);
  }

  CDC* cdc = CDC::FromHandle(dc);
  if (rec->type & MFT_SEPARATOR) {
    cdc->Draw3dRect(r.left + cx, r.top + r.Height() / 2, r.Width() - 2 * cx, 2, Colour(SKIN_LINE1_MENU_COLOR, COLOR_3DSHADOW),
                    Colour(SKIN_LINE2_MENU_COLOR, COLOR_3DHILIGHT));
  } else {
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
    if (selected) {
      HBRUSH b = CreateSolidBrush(Colour(SKIN_SELECTED_BKG_MENU_COLOR, COLOR_HIGHLIGHT));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    // Disabled wins over selected for the text, while the selection background is still drawn.
    COLORREF text = disabled   ? Colour(SKIN_DISABLE_TEXT_MENU_COLOR, COLOR_GRAYTEXT)
                    : selected ? Colour(SKIN_SELECTED_TEXT_MENU_COLOR, COLOR_HIGHLIGHTTEXT)
                               : Colour(SKIN_TEXT_MENU_COLOR, COLOR_MENUTEXT);
    ::SetTextColor(dc, text);
    if (dis->itemState & ODS_CHECKED) {
      if (HBITMAP check = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECK))) {
        SIZE s = BitmapSize(check);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, check);
        // A monochrome bitmap takes the DC's text and background colours in BitBlt, so the
        // background is set to the colour behind the item.
        COLORREF oldBk = SetBkColor(dc, selected ? Colour(SKIN_SELECTED_BKG_MENU_COLOR, COLOR_HIGHLIGHT) : Colour(SKIN_BKG_MENU_COLOR, COLOR_MENU));
        BitBlt(dc, r.left + (15 - s.cx) / 2, r.top + (r.Height() - s.cy) / 2, s.cx, s.cy, mem, 0, 0, SRCCOPY);
        SetBkColor(dc, oldBk);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(check);
      }
    }
    if (rec->image >= 0 && m_pImages && m_pImages->GetSafeHandle())
      ImageList_Draw(m_pImages->GetSafeHandle(), rec->image, dc, r.left, r.top + 1, ILD_TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, m_menuFont.GetSafeHandle());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    // The first 20 pixels are left for the check mark or image, the last 15 for the submenu arrow.
    RECT tr{r.left + 20, r.top, r.right - 15, r.bottom};
    // The part after a tab, usually the shortcut, is drawn separately and right-aligned; without a
    // tab it is empty.
    int tab = rec->text.Find('\t');
    CString left = tab < 0 ? rec->text : rec->text.Left(tab);
    CString right = tab < 0 ? CString() : rec->text.Mid(tab + 1);
    ::DrawText(dc, left, left.GetLength(), &tr, DT_SINGLELINE);
    ::DrawText(dc, right, right.GetLength(), &tr, DT_SINGLELINE | DT_RIGHT);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    // The popup does not draw the submenu arrow of an owner-drawn item:
    // it goes over the item, keyed on its corner pixel.
    if (rec->submenu) {
      if (HBITMAP arrow = ArrowBitmap()) {
        SIZE s = BitmapSize(arrow);
        int y = r.top + (r.Height() - s.cy) / 2 + (rec->last ? 1 : -1);
        DrawTransparentBitmap(dc, r.right - 13, y, s.cx, s.cy, arrow, 0, 0, TopLeftPixel(arrow), nullptr);
        DeleteObject(arrow);
      }
    }
  }
  RestoreDC(dc, saved);
  if (wdc) ReleaseDC(wnd, wdc);
}
