#pragma once
// CQVSkinScrollBar: the scroll bar with its track, arrows and thumb drawn from
// three bitmaps of the skin folder: "fleche2.bmp" (strip of 15-pixel arrows:
// 0 up, 1 up pressed, 2 down, 3 down pressed, 4 right, 5 right pressed,
// 6 left, 7 left pressed), "scrollfond2.bmp" (tiled track) and "bouton.bmp"
// (thumb, drawn in three slices). Magenta is transparent in all of them. A
// missing bitmap is no error: the part is left out (arrows), or painted in
// skin colour 19 (thumb). Behaviour and notifications are CQVScrollBar's.
// The bitmaps are the process's shared ones (a bar is made for each text
// view), read again when their file changes; the bar only draws from them.

#include "imaging/QVSharedPictures.h"
#include "imaging/TransparentBitmap.h"
#include "mfc/CImageList.h"
#include "scroll/CQVScrollBar.h"

class CQVSkinScrollBar : public CQVScrollBar {
 public:
  CQVSkinScrollBar();
  ~CQVSkinScrollBar() override;

  using CQVScrollBar::Create;
  // As CQVScrollBar::Create, with the window name "qvscrollbar2"; a skin set
  // before is loaded again afterwards.
  BOOL Create(CWnd* parent, int x, int y, int length, UINT id, BOOL vertical, int thickness);

  // Keeps the skin (not owned) and reloads the three bitmaps from its
  // folder; a null skin loads them from the default skin folder.
  void SetSkin(CQVSkin* skin) override;
  int Draw(CDC* dc) override;
  void DrawHArrow(CDC* dc, CRect rect, BOOL start) override;
  void DrawVArrow(CDC* dc, CRect rect, BOOL start) override;
  void DrawThumb(CDC* dc, CRect rect) override;

  // Makes the track background from a picture of the owner with the track
  // bitmap tiled over it (both with magenta transparent); Draw then paints
  // that instead of the plain tiling.
  void DrawTrack(CBitmap* picture, CDC* dc);
  // Tiles the bitmap (magenta transparent) over rect from its top-left corner.
  static void TileBitmap(CDC* dc, const CRect* rect, HBITMAP bitmap);

  CQVSkin* GetSkin() const { return m_pSkin; }
  CString GetSkinFolder() const { return m_strFolder; }
  BOOL HasArrows() const { return m_pArrows != nullptr; }
  HBITMAP GetTrackBitmap() const { return m_spTrack.get(); }
  HBITMAP GetThumbBitmap() const { return m_spThumb.get(); }

 private:
  void FreeBitmaps();
  // Whether a line repeat runs towards that arrow.
  BOOL ArrowPressed(BOOL start) const;

  CQVSkin* m_pSkin = nullptr;
  CString m_strFolder;
  CImageList* m_pArrows = nullptr;
  qv::imaging::SharedBitmapPtr m_spTrack;
  HBITMAP m_hTrackCache = nullptr;  // the bar's own
  qv::imaging::SharedBitmapPtr m_spThumb;
  // The thumb's three slices as last drawn, masked (the thumb is drawn
  // again at every paint, mostly at the same length).
  QVMaskedPicture m_thumbSlices[3];
};
