#pragma once
// Cuts a markup string into pages of a fixed size for printing and draws any
// page on demand. Text without tables is laid out in page mode in a polygon
// the size of a page and the engine keeps the breaks; text with tables is
// laid out once in rectangle mode and the pager records where each page
// starts, from the engine's page-break search.

#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"
#include "mfc/afxcoll.h"

class CQVTextEngine;

class CQVHtmlPager {
 public:
  CQVHtmlPager();
  CQVHtmlPager(CString strMarkup, CDC* pDC, int nPageWidth, int nPageHeight, CFont* pFont);
  virtual ~CQVHtmlPager();
  CQVHtmlPager(const CQVHtmlPager&) = delete;
  CQVHtmlPager& operator=(const CQVHtmlPager&) = delete;

  // Draws page nPage (from 0) with its top at the page rectangle's top.
  // Pages are drawn once each in increasing order: in page mode the engine's
  // paging only moves forward, so a page it cannot reach draws nothing.
  virtual void DrawPage(HDC hdc, int nPage);

  void Paginate(CString strMarkup, CDC* pDC, int nPageWidth, int nPageHeight);
  int GetPageCount() const { return m_nPageCount; }
  // The brush that paints the page background (the caller keeps it alive).
  void SetBackgroundBrush(CBrush* pBrush) { m_pBackBrush = pBrush; }

  CQVTextEngine* GetEngine() const { return m_pEngine; }
  BOOL IsTableMode() const { return m_bTableMode; }
  const CDWordArray& GetPageStarts() const { return m_arrPageStarts; }

 private:
  CQVTextEngine* m_pEngine;  // owned
  CRect m_rcPage;
  int m_nPageCount;
  BOOL m_bTableMode;
  CDWordArray m_arrPageStarts;
  CBrush* m_pBackBrush;  // not owned
  CFont m_font;
};
