// CQVMediaBar: construction, paths, items, layout and drawing.
#include "panes/CQVMediaBar.h"

#include <algorithm>
#include <unordered_set>

#include "basic/CQVTextLabel.h"
#include "imaging/CImage.h"
#include "imaging/CImagePalette.h"
#include "interfaces/IQVViewerAutomation.h"
#include "mfc/CPaintDC.h"
#include "mfc/SharedMemoryDC.h"

namespace {

using qv::mfc::SharedMemoryDC;

// The strip's pieces in the skin folder (a vertical strip's folder ends
// with "V").
constexpr const char* kDecorations[5] = {"mediabarg.bmp", "mediabarh.bmp", "mediabarb.bmp", "mediabard.bmp",
                                         "mediabarm.bmp"};
enum { kTopCap, kRightRail, kLeftRail, kBottomCap, kSeparator };

// Copies at actual size from the bitmap's top-left corner. A skin piece that could not be loaded
// arrives as null and is left out, as is a piece with no width or height.
void Copy(CDC* pDC, HBITMAP bitmap, int x, int y, int w, int h) {
  if (!bitmap || w <= 0 || h <= 0) return;
  HDC source = ::CreateCompatibleDC(pDC->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::BitBlt(pDC->GetSafeHdc(), x, y, w, h, source, 0, 0, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

CQVMediaBar::CQVMediaBar(BOOL bVertical, BOOL bRandomOrder) : m_bVertical(bVertical), m_bKeepOrder(!bRandomOrder) {}

CQVMediaBar::~CQVMediaBar() {
  // Our handlers must see the window go while this object is still whole.
  if (m_hWnd) DestroyWindow();
  CloseToolTip();
  // The bar owns its items. The array holds untyped pointers, so without the cast the item's
  // destructor, which releases its picture, would not run.
  for (INT_PTR i = 0; i < m_arItems.GetSize(); ++i) delete static_cast<CQVMediaItem*>(m_arItems[i]);
  m_arItems.RemoveAll();
}

BOOL CQVMediaBar::PreCreateWindow(CREATESTRUCT& cs) {
  // With these class styles a change of size invalidates the whole client area, so OnPaint runs
  // and lays the strip out for the new size.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  return CWnd::PreCreateWindow(cs);
}

int CQVMediaBar::OnCreate(LPCREATESTRUCT cs) {
  // Only the vertical strip in the given order has a settled layout.
  if (!m_bVertical || !m_bKeepOrder) return -1;
  // The strip paints its whole client area in one copy. Clipping the children keeps that copy off
  // the two arrow buttons.
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_font.CreateFont(8, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 1, 0x12, "Arial");
  LPCSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  const CRect button(0, 0, 21, 30);
  // Both buttons start hidden and keep this 21 by 30 size. Layout only moves them, and ShowButtons
  // or UpdateButtons shows them.
  if (!m_btnPrev.Create(cls, "BTN_LEFT", WS_CHILD | WS_TABSTOP, button, this, kPrevId) ||
      !m_btnNext.Create(cls, "BTN_RIGHT", WS_CHILD | WS_TABSTOP, button, this, kNextId))
    return -1;
  return 0;
}

void CQVMediaBar::OnDestroy() {
  // The timer belongs to the window, so it has to be stopped while the handle is still valid.
  if (m_bTipTimer) KillTimer(kTipTimer);
  m_bTipTimer = FALSE;
  CloseToolTip();
  CWnd::OnDestroy();
}

// Call ShareBitmaps first, so that the frame read at the end goes into the shared set. Dropping
// the own skin makes GetOwnSkin build it again from the new folder.
void CQVMediaBar::SetPaths(const CString& dataFolder, const CString& interfaceFolder, const CString& skinFolder) {
  m_strDataPath = dataFolder;
  m_strGuiPath = interfaceFolder;
  m_strSkinFolder = skinFolder;
  m_strOwnSkinFolder = skinFolder;
  m_pOwnSkin.reset();
  // The letter and the piece's name are appended without a separator: "skin\" becomes "skin\V",
  // and the top cap is then read from "skin\Vmediabarg.bmp". GetOwnSkin needs the folder without
  // the letter, hence the second copy.
  if (m_bVertical) m_strSkinFolder += "V";
  m_strFrameFile = interfaceFolder + "\\me\\mecarre.bmp";
  m_pBitmaps->Get(m_strFrameFile);
}

// A null set is ignored and the present one stays. The buttons get the same set, so strip and
// buttons look their files up in one place.
void CQVMediaBar::ShareBitmaps(std::shared_ptr<QVKeptBitmaps> bitmaps) {
  if (!bitmaps) return;
  m_pBitmaps = std::move(bitmaps);
  m_btnPrev.ShareBitmaps(m_pBitmaps);
  m_btnNext.ShareBitmaps(m_pBitmaps);
}

CQVSkin& CQVMediaBar::GetOwnSkin() {
  // Without paths, the skin the installation uses.
  if (m_pOwnSkin) return *m_pOwnSkin;
  if (m_strOwnSkinFolder.IsEmpty())
    m_pOwnSkin = std::make_unique<CQVSkin>();
  else
    m_pOwnSkin = std::make_unique<CQVSkin>(m_strOwnSkinFolder);
  return *m_pOwnSkin;
}

HBITMAP CQVMediaBar::Decoration(int k) { return m_pBitmaps->Get(m_strSkinFolder + kDecorations[k]); }

// ---- Items ----------------------------------------------------------------------------------

void CQVMediaBar::AddItem(int id) { m_arItems.Add(new CQVMediaItem(id)); }

// The item is changed only when the id at that index matches, so a wrong index cannot put one
// item's caption on another.
void CQVMediaBar::SetItem(const CString& path, const CString& caption, int type, int id, int index) {
  if (index < 0 || index >= GetItemCount()) return;
  CQVMediaItem* item = GetItem(index);
  if (item->m_nId == id) item->Set(path, caption, type);
}

// The index must be the position the new item takes at the end of the array. With another index
// SetItem changes nothing, the caption stays empty and CleanItems later removes the item. The same
// happens when there is no automation object to supply a caption.
void CQVMediaBar::AddThumbnail(IQVViewerAutomation* pAutomation, int id, int index) {
  CString caption;
  if (pAutomation) {
    BSTR text = nullptr;
    if (pAutomation->GetThumbnail(id, &text) == S_OK && text) caption = CString(text);
    SysFreeString(text);
    // "title|width|height|media path": the title alone.
    const int bar = caption.Find('|');
    // "Bridge|120|90|b.avi" becomes "Bridge". A text without a bar is kept whole.
    if (bar >= 0) caption = caption.Left(bar);
  }
  AddItem(id);
  CString path;
  // The data path has to bring its own trailing separator. Id 12 gives "cache\~vignette12.jpg"
  // below it.
  path.Format("%scache\\~vignette%d.jpg", static_cast<LPCSTR>(m_strDataPath), id);
  SetItem(path, caption, 1, id, index);
}

int CQVMediaBar::GetItemId(int index) const {
  if (index < 0 || index >= GetItemCount()) return -1;
  return GetItem(index)->m_nId;
}

void CQVMediaBar::CleanItems() {
  // Items never given their texts go; of items sharing an id the last stays.
  std::unordered_set<int> later;
  CPtrArray kept;
  // Walking backwards makes the last item of an id the first one met. Captioned items with ids 7,
  // 9, 7 leave 9, 7. An empty caption is tested before the id is recorded, so an item without text
  // does not push out an earlier one that has it.
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    CQVMediaItem* item = GetItem(i);
    if (item->m_strCaption.IsEmpty() || !later.insert(item->m_nId).second) {
      delete item;
      continue;
    }
    kept.Add(item);
  }
  m_arItems.RemoveAll();
  // The kept items were gathered in reverse, so a second backward walk restores their order.
  for (int i = static_cast<int>(kept.GetSize()) - 1; i >= 0; --i) m_arItems.Add(kept[i]);
}

// ---- Layout -----------------------------------------------------------------------------

CRect CQVMediaBar::GetSlotRect(int k) const {
  const int left = m_nCentring + 21, top = kTop + kStep * k;
  return CRect(left, top, left + kThumb, top + kThumb);
}

CRect CQVMediaBar::StripRect() const {
  if (m_nSlots <= 0) return CRect();
  return CRect(m_nCentring + 21, kTop, m_nCentring + 21 + kThumb, kTop + StripLength());
}

// The offset is 0 at the start of the list and goes down by kStep for each item scrolled past.
// Items outside the strip get rectangles too, so users of m_arRects must also check against
// StripRect.
void CQVMediaBar::PlaceItems() {
  const int count = GetItemCount();
  m_arRects.SetSize(count);
  for (int k = 0; k < count; ++k) {
    const int left = m_nCentring + 21, top = kTop + m_nScrollOffset + kStep * k;
    m_arRects[k] = CRect(left, top, left + kThumb, top + kThumb);
  }
}

void CQVMediaBar::Layout(const CRect& client) {
  // This waits for the first layout because removing items earlier would shift the indexes that
  // AddThumbnail and SetItem work with.
  if (!m_bCleaned) {
    CleanItems();
    m_bCleaned = TRUE;
  }
  const int count = GetItemCount();
  // A window too low for one slot (or lower than the caps) shows none.
  m_nSlots = std::clamp((client.Height() - kCaps) / kStep, 0, count);
  m_nCentring = (client.Width() - kWidth) / 2;
  PlaceItems();
  if (m_nSlots > 0) {
    // No empty slot at the end: a window that grew pulls the strip back.
    const int lastSlotBottom = kTop + StripLength();
    const int lastBottom = m_arRects[count - 1].bottom;
    if (lastBottom < lastSlotBottom) {
      // With five items and two slots scrolled to the end, the offset is minus three steps. If the
      // window grows to four slots, the last item would end two slots too high, so the offset
      // rises to minus one step.
      m_nScrollOffset += lastSlotBottom - lastBottom;
      PlaceItems();
    }
    const int y = kStep * (m_nSlots - 1);
    // The buttons stand in the 21 pixels left of the thumbnails, beside the last slot. The second
    // lies 30 pixels, one button height, below the first.
    if (m_btnPrev.m_hWnd)
      m_btnPrev.SetWindowPos(nullptr, m_nCentring, y + 94, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_btnNext.m_hWnd)
      m_btnNext.SetWindowPos(nullptr, m_nCentring, y + 124, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CString& f = m_strSkinFolder;
    m_btnPrev.SetBitmaps(f + "mediabarbtng.bmp", f + "mediabarbtngdis.bmp", f + "mediabarbtngroll.bmp",
                         f + "mediabarbtngsel.bmp");
    m_btnNext.SetBitmaps(f + "mediabarbtnd.bmp", f + "mediabarbtnddis.bmp", f + "mediabarbtndroll.bmp",
                         f + "mediabarbtndsel.bmp");
  }
  UpdateButtons();
}

void CQVMediaBar::UpdateButtons() {
  BOOL prev = FALSE, next = FALSE;
  if (m_nSlots > 0) {
    // An end is reached when the outermost item's corner lies in the outermost slot. PtInRect
    // counts the left and top edges as inside, so an exact fit disables the button.
    prev = !GetSlotRect(0).PtInRect(m_arRects[0].TopLeft());
    next = !GetSlotRect(m_nSlots - 1).PtInRect(m_arRects[GetItemCount() - 1].TopLeft());
  }
  // Each change repaints the button: only changes are made.
  if (m_btnPrev.IsEnabled() != prev) m_btnPrev.Enable(prev);
  if (m_btnNext.IsEnabled() != next) m_btnNext.Enable(next);
  const int show = m_bButtonsShown && m_nSlots > 0 ? SW_SHOW : SW_HIDE;
  for (CQVRepeatButton* button : {&m_btnPrev, &m_btnNext})
    if (button->m_hWnd && !!button->IsWindowVisible() != (show == SW_SHOW)) button->ShowWindow(show);
}

// A new strip stands at its start, so only the next button can have work. UpdateButtons corrects
// both states at each layout.
void CQVMediaBar::ShowButtons() {
  m_btnPrev.Enable(FALSE);
  m_btnNext.Enable(GetItemCount() > m_nSlots);
  m_bButtonsShown = TRUE;
  // Before the first layout the slots are not known yet: the buttons show
  // with it.
  if (!m_bCleaned || m_nSlots <= 0) return;
  m_btnPrev.ShowWindow(SW_SHOW);
  m_btnNext.ShowWindow(SW_SHOW);
}

// ---- Drawing ----------------------------------------------------------------------------

void CQVMediaBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Slots, centring and item rectangles must be current before GetLook and Draw, which both read
  // them.
  Layout(client);
  // The strip of the next article often shows what the last one showed:
  // the look kept in the shared set is then one copy.
  QVKeptBitmaps::StripLook look;
  if (GetLook(client, look)) {
    HBITMAP kept = m_pBitmaps->FindStripLook(look);
    const BOOL fresh = !kept;
    if (fresh) kept = m_pBitmaps->KeepStripLook(std::move(look), dc.GetSafeHdc());
    HDC source = kept ? ::CreateCompatibleDC(dc.GetSafeHdc()) : nullptr;
    HGDIOBJ old = source ? ::SelectObject(source, kept) : nullptr;
    if (old) {
      // Only a new bitmap needs drawing. One that was found already holds this look and is just
      // copied to the window.
      if (fresh) {
        CDC target;
        target.Attach(source);
        Draw(&target, client);
        target.Detach();
      }
      dc.BitBlt(0, 0, client.Width(), client.Height(), CDC::FromHandle(source), 0, 0, SRCCOPY);
      ::SelectObject(source, old);
      ::DeleteDC(source);
      return;
    }
    if (source) ::DeleteDC(source);
    // The new entry was never drawn, so it must go, or a later paint would find it and show a
    // blank strip.
    if (fresh) m_pBitmaps->DropStripLook();
  }
  // Draw fills the whole client first: the process's kept buffer serves.
  SharedMemoryDC memory(&dc, client.Width(), client.Height());
  if (!memory.dc()) return;
  Draw(memory.dc(), client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), memory.dc(), 0, 0, SRCCOPY);
}

// Collects what Draw depends on, so that equal looks mean equal pixels. Anything new that Draw
// uses has to be added here as well. FALSE means that the result must not be kept.
BOOL CQVMediaBar::GetLook(const CRect& client, QVKeptBitmaps::StripLook& look) {
  if (client.Width() <= 0 || client.Height() <= 0) return FALSE;
  look.width = client.Width();
  look.height = client.Height();
  look.bk = m_crBk;
  look.slots = m_nSlots;
  look.centring = m_nCentring;
  look.offset = m_nScrollOffset;
  look.count = GetItemCount();
  look.frame = m_strFrameFile;
  look.skin = m_strSkinFolder;
  // Without a slot or the frame bitmap Draw shows no thumbnails, so the look is complete without
  // pictures.
  if (m_nSlots <= 0 || m_strFrameFile.IsEmpty() || !m_pBitmaps->Get(m_strFrameFile)) return TRUE;
  // The items Draw shows, as it finds them.
  const CRect strip = StripRect();
  for (int k = 0; k < GetItemCount(); ++k) {
    CRect shown;
    if (!shown.IntersectRect(m_arRects[k], strip)) continue;
    CQVMediaItem* item = GetItem(k);
    item->LoadPicture();
    // A picture that is not the shared one cannot be identified by the look, so such a strip is
    // drawn afresh at each paint.
    if (item->m_pPicture != item->GetSharedPicture().get()) return FALSE;
    look.pictures.push_back(item->GetSharedPicture());
  }
  return TRUE;
}

void CQVMediaBar::Draw(CDC* pDC, const CRect& client) {
  pDC->FillSolidRect(&client, m_crBk);
  if (m_nSlots <= 0) return;
  const CRect strip = StripRect();
  const int length = StripLength();
  const int c = m_nCentring;
  if (HBITMAP frame = m_strFrameFile.IsEmpty() ? nullptr : m_pBitmaps->Get(m_strFrameFile)) {
    for (int k = 0; k < GetItemCount(); ++k) {
      const CRect& r = m_arRects[k];
      CRect shown;
      // The intersection only decides whether an item is drawn. One that is partly in the strip is
      // drawn whole, and the caps and rails drawn afterwards cover what reaches under them.
      if (!shown.IntersectRect(r, strip)) continue;
      Copy(pDC, frame, r.left, r.top, kThumb, kThumb);
      DrawThumbnail(pDC, GetItem(k), r);
    }
  }
  Copy(pDC, Decoration(kTopCap), c + 13, 0, 145, kTop);
  Copy(pDC, Decoration(kRightRail), c + 150, kTop, 8, length);
  Copy(pDC, Decoration(kLeftRail), c + 13, kTop, 8, length);
  Copy(pDC, Decoration(kBottomCap), c + 13, kTop + length, 145, 11);
  for (int k = 0; k < m_nSlots - 1; ++k) Copy(pDC, Decoration(kSeparator), c + 21, 159 + kStep * k, kThumb, 5);
}

void CQVMediaBar::DrawThumbnail(CDC* pDC, CQVMediaItem* pItem, const CRect& r) {
  pItem->LoadPicture();
  CImage* picture = pItem->m_pPicture;
  if (!picture || !picture->IsValid() || picture->GetWidth() == 0) return;
  const int side = std::min(r.Width(), r.Height());
  const int w = picture->GetWidth(), h = picture->GetHeight();
  // Sizes are scaled as if 128 pixels filled the frame. With a side of 128, a picture of 128 by 96
  // keeps its size and moves down by 16. One of 256 by 128 starts at the left edge and loses its
  // right half to the clipping.
  const int sw = side * w / 128, sh = side * h / 128;
  const int x = r.left + (sw < r.Width() ? (r.Width() - sw) / 2 : 0);
  const int y = r.top + (sh < r.Height() ? (r.Height() - sh) / 2 : 0);
  // A picture larger than its frame stays inside it. A palette picture's
  // colours are indexes into the palette selected in the device context.
  const int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&r);
  if (CImagePalette* palette = picture->GetPalette()) {
    ::SelectPalette(pDC->GetSafeHdc(), palette->GetHandle(), FALSE);
    ::RealizePalette(pDC->GetSafeHdc());
  }
  // A square picture fills the frame whatever its size: 64 by 64 is enlarged, while 64 by 48 is
  // drawn small and centred.
  if (sw == sh)
    picture->Draw(pDC, r.left, r.top, r.Width(), r.Height(), 0, 0, w, h);
  else
    picture->Draw(pDC, x, y, sw, sh, 0, 0, w, h);
  // Takes back both the clipping and the palette. Otherwise the next item would be clipped to this
  // one's frame.
  pDC->RestoreDC(saved);
}
