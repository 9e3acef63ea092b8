#pragma once
// CQVSkinTree: the plan tree of the search panes. A CQVTree drawn from the
// current skin: the glyph strip "plusmoind.bmp" (10 x 10 images, magenta
// transparent: 0 collapsed branch, 1 expanded branch, 2 default leaf, then
// leaf images), the tiled background "font.bmp", connector lines and the
// skin's control colours. A single click on a label selects the item and
// opens or closes a branch.
//
// The world decides the glyphs and clicks of leaves: in world 0 (the general
// plan, whose branches the content server holds) a leaf whose key does not
// begin with "ID" is a branch still to load: it looks collapsed and a click
// on its glyph selects it and asks the owner for its children (NM_RCLICK).

#include "navcontrols/CQVTree.h"

class CQVSkin;
class CQVSkinScrollBar;

class CQVSkinTree : public CQVTree {
 public:
  // The world until SetWorld: no world (the ordinary rules).
  static constexpr int kNoWorld = 100;

  // bWithScrollBar: the tree's scroll bar is a CQVSkinScrollBar.
  explicit CQVSkinTree(BOOL bWithScrollBar = TRUE);
  ~CQVSkinTree() override;

  void SetWorld(int world) { m_nWorld = world; }
  int GetWorld() const { return m_nWorld; }
  CQVSkin* GetSkin() const { return m_pSkin; }
  int GetItemCount() const { return m_nCount; }
  // Replaces the glyph strip by the bitmap's 10 x 10 images.
  void SetGlyphImages(CBitmap* pBitmap, COLORREF mask);
  // For each item whose key holds "@": image and selected image = the
  // number after the first "@" (up to the next "@" or the end); a number
  // the image cannot hold means no image.
  void SetImagesFromKeys();
  // Opens (or closes) parent and tells the owner (code -1), then selects
  // item; 0 skips either.
  void RestoreSelection(int item, int parent);
  // For the owner's wheel handler (screen coordinates): two line steps a
  // notch, forward moves up.
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

  // ---- Overrides of CQVTree ----
  CQVTextLabel* CreateTipLabel(int x, int y, int height, const CString& text, CWnd* pOwner, BOOL useTextObject,
                               int marginX, int marginY, BOOL selected) override;
  void HandleLButtonDown(UINT flags, CPoint point) override;
  void DrawItem(CDC* pDC, int position, int y, int row) override;
  int DrawLabel(CDC* pDC, LPCSTR text, CRect rect, int position, BOOL bold) override;
  void DrawExpandedGlyph(CDC* pDC, int row, CPoint point) override;
  void DrawCollapsedGlyph(CDC* pDC, int row, CPoint point) override;
  void FillBackground(CDC* pDC, CRect rect, CPoint source) override;
  void LayoutAreas(CDC* pDC) override;

  // ---- Its own virtual operations, in their order ----
  // The background becomes the interface folder's file (none when it
  // cannot be loaded).
  virtual void LoadBackground(LPCSTR name);
  virtual void DrawLeafGlyph(CDC* pDC, int row, CPoint point);
  // A line of length pixels down from (x - 10, y).
  virtual void DrawVerticalLine(CDC* pDC, int x, int y, int length);
  // A line of length pixels right from (x, y).
  virtual void DrawHorizontalLine(CDC* pDC, int x, int y, int length);
  // Keeps the skin (not owned): glyphs, background, colours, scroll bar.
  virtual void SetSkin(CQVSkin* pSkin);

 private:
  // World 0: a leaf whose key does not begin with "ID".
  BOOL IsBranchToLoad(const QV_TREEITEM& item) const;

  CQVSkin* m_pSkin = nullptr;
  int m_nWorld = kNoWorld;
  CQVSkinScrollBar* m_pSkinScrollBar = nullptr;  // the base's scroll bar
};
