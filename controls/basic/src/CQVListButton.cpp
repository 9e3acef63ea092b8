/*
 * Paints a skinned button that carries an arrow picture in its top left corner and a bold caption
 * with a larger first letter. UpdateSkin loads the face pictures through the base class and the
 * three arrow pictures here; the base class's DrawItem then calls PaintFace, which layers face,
 * dropped background, arrow and text. The button owns the arrow bitmaps and both fonts and frees
 * them at WM_DESTROY or, without one, in the destructor.
 */
#include "basic/CQVListButton.h"

#include <initializer_list>

#include "imaging/TransparentBitmap.h"
#include "gdi/font.h"
#include "user/usergdi.h"

namespace {

HBITMAP LoadBmp(LPCSTR path) {
  if (!path || !*path) return nullptr;
  return static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
}

CFont* MakeFont(int height, int width) {
  auto* font = new CFont;
  font->CreateFont(height, width, 0, 0, 700, 0, 0, 0, 0, 3, 2, 1, 0x12, "Tahoma");
  return font;
}

}  // namespace

CQVListButton::CQVListButton() : m_pFirstLetterFont(MakeFont(-11, 10)), m_pCaptionFont(MakeFont(-10, 0)) {}

CQVListButton::~CQVListButton() {
  // A button destroyed without WM_DESTROY (never created) frees here.
  FreeArrows();
}

// Each handle and pointer becomes null once freed, because the destructor calls this again after
// OnDestroy has done so.
void CQVListButton::FreeArrows() {
  for (QVMaskedPicture* p : {&m_face, &m_droppedFace, &m_arrowFace, &m_droppedArrowFace}) p->Reset();
  for (HBITMAP* h : {&m_hArrow, &m_hDroppedArrow, &m_hDroppedBack}) {
    if (*h) DeleteObject(*h);
    *h = nullptr;
  }
  delete m_pFirstLetterFont;
  m_pFirstLetterFont = nullptr;
  delete m_pCaptionFont;
  m_pCaptionFont = nullptr;
}

void CQVListButton::UpdateSkin(COLORREF hot, CString normal, CString selected, CString rollover, CString disabled,
                               COLORREF disabledText) {
  // Comes first because it switches text mode on; otherwise LoadStateBitmaps would resize the
  // window to the normal picture.
  CString folder = SkinFolder(hot, disabledText);
  normal = LoadSkinPictures(folder, "boutonlist", normal, selected, rollover, disabled);
  LoadArrowBitmaps(folder + "flechelist.bmp", folder + "flechelistdown.bmp", folder + "flechelistdownFond.bmp");
  if (HasWindow()) SetShapeFromBitmap(normal, kKeyColour);
}

BOOL CQVListButton::LoadArrowBitmaps(LPCSTR arrow, LPCSTR droppedArrow, LPCSTR droppedBackground) {
  // m_face is not reset here: it is made from the state picture, which LoadSkinPictures replaces.
  for (QVMaskedPicture* p : {&m_droppedFace, &m_arrowFace, &m_droppedArrowFace}) p->Reset();
  for (HBITMAP* h : {&m_hArrow, &m_hDroppedArrow, &m_hDroppedBack}) {
    if (*h) DeleteObject(*h);
    *h = nullptr;
  }
  m_hArrow = LoadBmp(arrow);
  m_hDroppedArrow = LoadBmp(droppedArrow);
  m_hDroppedBack = LoadBmp(droppedBackground);
  // A picture that failed stays null while the others are kept; PaintFace tests each handle before
  // drawing it.
  return m_hArrow && m_hDroppedArrow && m_hDroppedBack;
}

void CQVListButton::PaintFace(HDC mem, int w, int h, HBITMAP hPicture, UINT) {
  m_face.Draw(mem, 0, 0, w, h, hPicture, kKeyColour);

  const SIZE arrow = BitmapSize(m_hArrow);
  if (m_bArrow == 1) {
    if (m_bDropped) {
      if (m_hDroppedBack) m_droppedFace.Draw(mem, 0, 0, w, h, m_hDroppedBack, kKeyColour);
      const SIZE dropped = BitmapSize(m_hDroppedArrow);
      if (m_hDroppedArrow) m_droppedArrowFace.Draw(mem, 0, 0, dropped.cx, dropped.cy, m_hDroppedArrow, kKeyColour);
    } else if (m_hArrow) {
      m_arrowFace.Draw(mem, 0, 0, arrow.cx, arrow.cy, m_hArrow, kKeyColour);
    }
  }

  if (m_bTextMode) {
    CString caption;
    GetWindowText(caption);
    caption.MakeUpper();
    // The fonts are gone once the window was destroyed.
    if (!caption.IsEmpty() && m_pFirstLetterFont && m_pCaptionFont) {
      SetBkMode(mem, TRANSPARENT);
      ::SetTextColor(mem, m_crHot);
      HGDIOBJ oldFont = SelectObject(mem, m_pFirstLetterFont->GetSafeHandle());
      // The caption starts right of the closed arrow even while the dropped one is shown, so it
      // does not shift. With an arrow 12 wide and a first letter 10 wide, the letter spans 17 to
      // 27 and the rest starts at 27.
      RECT first{arrow.cx + 5, 0, w, h - 3};
      RECT measured = first;
      ::DrawText(mem, caption, 1, &measured, DT_SINGLELINE | DT_BOTTOM | DT_CALCRECT);
      first.right = measured.right;
      ::DrawText(mem, caption, 1, &first, DT_SINGLELINE | DT_BOTTOM);
      SelectObject(mem, m_pCaptionFont->GetSafeHandle());
      RECT rest{first.right, 0, w, h - 3};
      ::DrawText(mem, static_cast<LPCSTR>(caption) + 1, caption.GetLength() - 1, &rest, DT_SINGLELINE | DT_BOTTOM);
      SelectObject(mem, oldFont);
    }
  }
}

void CQVListButton::OnSize(UINT nType, int cx, int cy) { QVBitmapButton::OnSize(nType, cx, cy); }

void CQVListButton::OnDestroy() {
  FreeArrows();
  QVBitmapButton::OnDestroy();
}
