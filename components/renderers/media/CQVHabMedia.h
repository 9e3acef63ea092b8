#pragma once
// The media renderers' common part: a plain child window that the renderer
// paints (double-buffered) and whose timer and mouse come back to it, a
// legend band of markup at the window's foot, and one printed page: the
// window's drawing at the page's size. Their copy is the picture
// (QV_COPY_PICTURE) with the plain legend.

#include <memory>

#include "CQVHabilleur.h"
#include "imaging/CImage.h"
#include "mfc/afxwin.h"

class CQVHabMedia;

class CQVHabMediaWnd : public CWnd {
 public:
  explicit CQVHabMediaWnd(CQVHabMedia* owner) : m_pOwner(owner) {}

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  CQVHabMedia* m_pOwner;
};

class CQVHabMedia : public CQVHabilleur {
 public:
  // Background and text colours when no skin was given.
  static constexpr COLORREF kBackground = 0x00FFFFFF;
  static constexpr COLORREF kText = 0x00000000;

  // Draws the whole document into rect of a device context (the window's
  // paint, a printed page, the copied picture).
  virtual void Paint(HDC dc, const CRect& rect) = 0;
  // Paint with the renderers' text font selected.
  void PaintWithFont(HDC dc, const CRect& rect);
  virtual void OnTimerTick(UINT_PTR) {}
  virtual void OnClick(CPoint) {}
  virtual void OnDrag(CPoint, BOOL /*down*/, BOOL /*up*/) {}
  // The legend shown at the foot (markup).
  virtual CString Legend() const { return Item().strLegend; }

  COLORREF Background() const;
  COLORREF TextColour() const;
  // Draws the legend laid out in width from top; answers the height used
  // (0 for no legend). With draw FALSE it only measures.
  int DrawLegend(HDC dc, int left, int top, int width, int maxBottom, BOOL draw);
  // The height the legend takes at a width (measured on the screen).
  int LegendHeight(int width);
  // A picture of the data folder (null when it cannot be read).
  static std::unique_ptr<CImage> LoadPicture(const CString& path);
  // Draws a picture scaled to fit inside box (never above twice its size),
  // centred; answers the rectangle drawn.
  static CRect DrawFitted(HDC dc, CImage& picture, const CRect& box);
  // A source rectangle of a picture stretched into a destination, through
  // the picture's own palette when it has one.
  static void StretchPicture(HDC dc, CImage& picture, const CRect& dest, const CRect& source);
  void Redraw();

 protected:
  CQVHabMedia();
  ~CQVHabMedia() override;

  CWnd* NewWindow() override;
  HRESULT PageCount(LONG width, LONG height, LONG& count) override;
  HRESULT DrawOnePage(HDC dc, LONG page, LONG width, LONG height) override;
  HRESULT CopyText(CString& text) override;
  void OnItemChanged() override;
  void OnWindowCreated() override;
  void OnSkinChanged() override { Redraw(); }
  // Hands the legend to the viewer (with the window only).
  void SendItemLegend();
  // The plain text of markup.
  static CString PlainText(const CString& markup);

  CFont m_font;  // the text font of the renderers' own texts
};
