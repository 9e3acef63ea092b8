#pragma once
// What copying, the basket export and printing need of the main frame,
// through one narrow interface: the main window, the central view's
// renderer and size, the light viewer, the three navigation lists, the
// world, the data folder and the skin. The main frame implements it; tests
// implement their own.

#include "base/windef.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"

struct IQVHabilleur;
class CQVSkin;
class CWnd;

// One navigation list (results, path list, outline) as output sees it.
class IQVExportList {
 public:
  virtual ~IQVExportList() = default;
  virtual int GetItemCount() = 0;
  // All entries as one markup text.
  virtual CString GetHtmlText() = 0;
  // Paginates markup for pages of cx x cy device units.
  virtual void PreparePrint(int cx, int cy, int* pPageCount, CString markup) = 0;
  // Draws page (from 1) of the last preparation.
  virtual void DrawPrintPage(HDC hdc, int page, int cx, int cy) = 0;
};

// The list interface over any list class that has those members (the
// result list, the outline).
template <class TList>
class CQVExportListOf : public IQVExportList {
 public:
  explicit CQVExportListOf(TList* list) : m_pList(list) {}
  int GetItemCount() override { return m_pList->GetItemCount(); }
  CString GetHtmlText() override { return m_pList->GetHtmlText(); }
  void PreparePrint(int cx, int cy, int* pPageCount, CString markup) override {
    m_pList->PreparePrint(cx, cy, pPageCount, markup);
  }
  void DrawPrintPage(HDC hdc, int page, int cx, int cy) override { m_pList->DrawPrintPage(hdc, page, cx, cy); }

 private:
  TList* m_pList;
};

class IQVExportOwner {
 public:
  virtual ~IQVExportOwner() = default;
  // The main window: owner of the clipboard, of the progress pop-ups and of
  // message boxes; disabled while an export or a print runs.
  virtual CWnd* GetMainWindow() = 0;
  // The central view's renderer (not AddRef'd; null when none) and the
  // size of its client area.
  virtual IQVHabilleur* GetCentralRenderer() = 0;
  virtual CSize GetCentralViewSize() = 0;
  // The light viewer: FALSE when there is none; else its renderer (not
  // AddRef'd, may be null), the renderer's rectangle and the legend text.
  virtual BOOL GetLightViewer(IQVHabilleur** renderer, CRect* rect, CString* legend) = 0;
  // The navigation panes' lists (null when missing).
  virtual IQVExportList* GetResultsList() = 0;
  virtual IQVExportList* GetMapDocList() = 0;
  virtual IQVExportList* GetOutline() = 0;
  // The current world (1: media) and the search mode of the mode bar.
  virtual int GetWorld() = 0;
  virtual int GetSearchMode() = 0;
  // The data folder (DATA_PATH, ending with "\\").
  virtual CString GetDataPath() = 0;
};
