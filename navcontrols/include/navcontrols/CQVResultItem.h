#pragma once
// CQVResultItem: one entry of a CQVResultList. A short piece of tagged-text
// markup laid out and drawn by the entry's own CQVTextEngine, with an
// optional 16 x 16 icon (or a small square bullet). Created by
// CQVResultList::AddItem, owned and deleted by the list.
//
// Kinds (the numbers are part of the callers' contract):
//   0  one line, 17 pixels high, icon or bullet, selectable, tooltip when cut
//   1  wrapped text, icon or bullet, selectable
//   2  "<BR><FONT SIZE=3>" + text + "</FONT>", selectable
//   3  wrapped text, not selectable; a double-click looks the word up
//   4  "<BR><FONT SIZE=3>" + text + "</FONT>", header colour, group header
//  10  separator band (rule and small bold text), header colour
// Level 1 makes the text bold ("<B>" + text + "</B>", before the kind's
// wrapping). Other kinds follow the comparisons kind < 3, kind < 4, ...

#include <string>
#include <unordered_map>

#include "base/bstr.h"
#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "mfc/CImageList.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"

class CQVTextEngine;

class CQVResultItem {
 public:
  static constexpr int kOneLineHeight = 17;

  CQVResultItem();
  virtual ~CQVResultItem();
  CQVResultItem(const CQVResultItem&) = delete;
  CQVResultItem& operator=(const CQVResultItem&) = delete;

  // An empty text changes nothing; otherwise replaces the engine with a new
  // one holding the text wrapped for the kind (set the kind and level first).
  // A non-empty data folder is handed to the engine for pictures.
  void SetText(CString text, BSTR dataFolder);
  void SetText(CString text, const CString& dataFolder);
  // The font's LOGFONT and face name become the engine's base font.
  void SetFont(CFont* pFont);
  void SetFont(const LOGFONT& lf);
  // Colour setters: the engine's text colour follows only when the colour
  // matches the entry's state (normal while not selected, selected while
  // selected). SetSelBkColor also gives the engine its selection colours.
  void SetTextColor(COLORREF cr);
  void SetSelTextColor(COLORREF cr);
  void SetSelBkColor(COLORREF cr);
  // Marks the entry selected or not; kinds 0 to 3 switch the engine's
  // text colour to the selected or the normal colour.
  void SetHighlight(BOOL bSelected);
  BOOL IsSelected() const { return m_bSelected; }
  // The markup as the engine holds it (kind wrapping included); out is left
  // unchanged when the entry has no engine.
  void GetPlainText(CString& out) const;

  // Places the entry at r's top-left with r's width, lays its text out and
  // returns its rectangle in r.
  void Measure(CDC* pDC, CRect& r);
  // What an engine kept for one-line entries was last given: an entry of the
  // same font and colours gives it nothing again.
  struct LineLook {
    BOOL bSet = FALSE;
    LOGFONT font{};
    COLORREF text = 0, selText = 0, selBk = 0;
    // The width and height each markup measured in extentsFont with an
    // engine of extentsFolder: an entry drawn again (by this engine or the
    // next one the list makes) is not measured again.
    BOOL bExtents = FALSE;
    LOGFONT extentsFont{};
    CString extentsFolder;
    std::unordered_map<std::string, SIZE> extents;
  };
  // Draws the entry with its top-left at (0, 0) of the device context. A
  // one-line entry that has no engine yet is drawn with pLines when given:
  // an engine its list keeps for them (made for the same data folder, never
  // handed out), which takes the entry's font and colours for the drawing
  // (unless pLook, which the list keeps with it, says it has them).
  void Draw(CDC* pDC, CImageList* pImages, CQVTextEngine* pLines = nullptr, LineLook* pLook = nullptr);

  int GetKind() const { return m_nKind; }
  int GetLevel() const { return m_nLevel; }
  int GetIcon() const { return m_nIcon; }
  // The entry's engine, made at the first need (null for an entry without
  // text): a list of thousands of entries lays out and draws only the few
  // it shows. An engine handed out here is never passed on (TakeEngine).
  CQVTextEngine* GetEngine();

  // ---- An engine passed from an entry deleted to the same entry added again ----
  // What an engine laid out for this entry is made of, and where it was
  // laid out: two entries of equal keys draw alike.
  struct EngineKey {
    CString markup, dataFolder;
    LOGFONT font{};
    BOOL bFont = FALSE;
    COLORREF text = 0, selText = 0, selBk = 0;
    BOOL bSelected = FALSE;
    CRect laidOut;
    bool SameEntry(const EngineKey& other) const;
  };
  // The engine and its key, leaving the entry without one, when it was laid
  // out by Measure and never handed out (GetEngine); null otherwise.
  CQVTextEngine* TakeEngine(EngineKey& key);
  // Takes an engine TakeEngine gave for an entry of the same key (SameEntry):
  // the next Measure in the same place lays nothing out again. FALSE (and
  // the engine not taken) when this entry has an engine or another key.
  BOOL AdoptEngine(CQVTextEngine* engine, const EngineKey& key);
  // The entry's rectangle in list coordinates (content top = 0 unscrolled).
  CRect GetRect() const {
    return CRect(m_ptPos.x, m_ptPos.y, m_ptPos.x + m_rcItem.Width(), m_ptPos.y + m_rcItem.Height());
  }

  // ---- Fields (declaration order of the record) ----
  CPoint m_ptPos;
  CRect m_rcItem;
  CRect m_rcIcon;
  CRect m_rcText;
  COLORREF m_crText = 0;
  COLORREF m_crSelText = 0;
  COLORREF m_crSelBk = RGB(255, 255, 255);
  CQVTextEngine* m_pEngine = nullptr;  // owned; made by GetEngine
  int m_nLevel = 1;
  int m_nKind = 1;
  BOOL m_bSelected = FALSE;
  int m_nIcon = -1;
  CString m_strData;
  BOOL m_bTruncated = FALSE;
  int m_cxIcon = 16;
  int m_cyIcon = 16;

 private:
  void ApplyEngineColor(COLORREF cr);
  // The engine, made at the first need, not counted as handed out.
  CQVTextEngine* Engine();
  EngineKey Key() const;

  // What the engine is made from: the markup as wrapped for the kind, the
  // data folder and the base font (bFont: one was given).
  CString m_strMarkup;
  CString m_strDataFolder;
  LOGFONT m_lfFont{};
  BOOL m_bFont = FALSE;
  // The engine was handed out by GetEngine: others may have changed it.
  BOOL m_bEngineLent = FALSE;
  // Where Measure laid the engine out last (empty: never, or changed since).
  CRect m_rcLaidOut;
  // An adopted engine is laid out in m_rcLaidOut until the next Measure.
  BOOL m_bAdopted = FALSE;
};
