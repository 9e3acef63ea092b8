#pragma once
// CQVOutlineItem: one entry of a CQVOutline: a piece of markup laid out and
// drawn by the entry's own CQVTextEngine beside a bullet that shows its
// kind, and the anchor (an ID attribute's value) it leads to. Created by
// CQVOutline::AddItem or InsertItem, owned and deleted by the outline.
//
// The engine is made when the entry is first measured or drawn: the outline
// is rebuilt for every document shown while its tab is mostly hidden, and an
// engine costs far more than cutting the entry out of the markup.
//
// Kinds (the numbers are part of the builder's and the owner's contract):
//   0  document title or box heading: markup kept; a page bullet
//   1  level-1 heading: tags removed, then "<STRONG>"...; no bullet, a band
//   2  level-2 heading: tags removed, then "<STRONG>"...; a filled square
//   3  level-3 heading: tags removed; a filled disc
//   4  level-4 heading: tags removed; a hollow disc
//   5  separator or spacer: markup kept; no bullet, never selectable

#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"

class CQVTextEngine;

class CQVOutlineItem {
 public:
  CQVOutlineItem();
  virtual ~CQVOutlineItem();
  CQVOutlineItem(const CQVOutlineItem&) = delete;
  CQVOutlineItem& operator=(const CQVOutlineItem&) = delete;

  // Every piece from a "<" to the next ">" removed; a "<" with no ">" after
  // it ends the removal and stays.
  static CString RemoveTags(const CString& text);

  // Keeps the text after the kind's handling (set the kind first) for the
  // entry's engine; an empty text gives the entry no engine.
  void SetText(const CString& text);
  // The font (not owned; it outlives the entry) whose LOGFONT and face
  // become the engine's base font, with the size table two points smaller.
  void SetFont(CFont* pFont);
  // The normal colour also becomes the engine's text colour, whatever the
  // state; the other setters only store theirs (they show at the next
  // SetHighlight).
  void SetTextColor(COLORREF cr);
  void SetSelTextColor(COLORREF cr) { m_crSelText = cr; }
  void SetSelBkColor(COLORREF cr) { m_crSelBk = cr; }
  void SetHeadingColors(COLORREF crText, COLORREF crSelText) {
    m_crHeadingText = crText;
    m_crHeadingSelText = crSelText;
  }
  // Marks the entry selected or not and gives the engine the matching text
  // colour (kind 5 keeps its colour).
  void SetHighlight(BOOL bSelected);
  BOOL IsSelected() const { return m_bSelected; }
  // The markup as the engine holds it (after the kind's handling); out is
  // left unchanged for an entry without text.
  void GetMarkup(CString& out) const;
  BOOL HasText() const { return !m_strMarkup.IsEmpty(); }

  // Places the entry at r's top-left with r's width, lays its text out and
  // returns its rectangle in r (text height + 4; 4 without text).
  void Measure(CDC* pDC, CRect& r);
  // Draws the bullet and the text with the entry's top-left at (0, 0).
  void Draw(CDC* pDC, CBrush* pBkBrush);

  int GetKind() const { return m_nKind; }
  CString GetAnchor() const { return m_strAnchor; }
  // The entry's engine, made now when the entry has text (null without).
  CQVTextEngine* GetEngine();
  // The entry's rectangle in outline coordinates (content top = 0 unscrolled).
  CRect GetRect() const {
    return CRect(m_ptPos.x, m_ptPos.y, m_ptPos.x + m_rcItem.Width(), m_ptPos.y + m_rcItem.Height());
  }

  // ---- Fields (declaration order of the record) ----
  CPoint m_ptPos;
  CRect m_rcBounds;
  CRect m_rcItem;
  CRect m_rcBullet;
  CRect m_rcText;
  COLORREF m_crText = 0;
  COLORREF m_crSelText = 0;
  COLORREF m_crSelBk = 0;
  COLORREF m_crHeadingSelText = 0;
  COLORREF m_crHeadingText = 0;
  BYTE m_bHover = FALSE;
  CQVTextEngine* m_pEngine = nullptr;  // owned; made when first needed
  int m_nInset = 1;
  int m_nKind = 0;
  BOOL m_bSelected = FALSE;
  CString m_strAnchor;
  int m_cxBullet = 16;
  int m_cyBullet = 16;

 private:
  void PassColor(COLORREF cr);

  CString m_strMarkup;        // the text after the kind's handling
  CFont* m_pFont = nullptr;   // not owned
  COLORREF m_crEngine = 0;    // the text colour the engine shows
};
