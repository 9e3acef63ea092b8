#pragma once
// The renderers that show markup in an article text view (CQVTextView):
// the shown markup, query words highlighted, anchors scrolled to, pages
// through the HTML pager, copy as markup, and the state (the short
// "DEFINITION" reading, or the first line shown: "ligne=<n>").

#include <memory>
#include <vector>

#include "CQVHabilleur.h"
#include "textview/CQVTextView.h"

class CQVHtmlPager;
class CQVHabText;

// The renderer's window: the article text view, which tells its renderer
// of word double-clicks.
class CQVHabTextWnd : public CQVTextView {
 public:
  // Posted to itself: the renderer tells the viewer about its document once
  // the document is on the screen.
  static constexpr UINT kTellViewer = WM_APP + 1;

  explicit CQVHabTextWnd(CQVHabText* owner) : m_pOwner(owner) {}
  void OnWordDoubleClick(CString& word, POINT& screenPoint) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CQVHabText* m_pOwner;
};

class CQVHabText : public CQVHabilleur {
 public:
  // Highlight colour of the query words (yellow).
  static constexpr COLORREF kHighlight = 0x0000FFFF;

  // What the window shows: the markup after SetMarkup, or the short reading.
  CString ShownMarkup() const;
  // Highlighted ranges (start, end) in the shown markup.
  const std::vector<std::pair<int, int>>& Highlights() const { return m_highlights; }
  // The first line shown.
  int FirstLine() const;
  CQVHabTextWnd* TextWindow() const;

  // A word double-click in the window (screen point).
  virtual void OnWord(const CString& word, POINT screenPoint);
  // What the renderer tells the viewer about a document once it is shown
  // (after kTellViewer).
  virtual void TellViewer() {}
  // Asks for TellViewer after the coming paint.
  void TellViewerLater();

 protected:
  CQVHabText();
  ~CQVHabText() override;

  // The document's markup and the short reading's.
  void SetMarkup(const CString& markup, const CString& shortMarkup = CString());
  // Words to highlight (each compared without regard to case).
  void SetHighlightWords(const std::vector<CString>& words);
  // Scrolls to the element whose ID attribute is anchor; FALSE when the
  // markup has none.
  BOOL ScrollToAnchor(const CString& anchor);
  BOOL HasAnchor(const CString& anchor) const;

  CWnd* NewWindow() override;
  void OnWindowCreated() override;
  void OnLayout() override;
  void PreferredSize(LONG& width, LONG& height) override;
  HRESULT PageCount(LONG width, LONG height, LONG& count) override;
  HRESULT DrawOnePage(HDC dc, LONG page, LONG width, LONG height) override;
  HRESULT CopyText(CString& text) override;
  CString SaveState() override;
  HRESULT RestoreState(const CString& state) override;
  void OnSkinChanged() override;

 private:
  // Gives the window the shown markup and its highlights.
  void Show();
  // Lays the text out now when it waits for a paint.
  void EnsureLayout();
  void ScrollToPosition(int pos);
  // The pager for a page size (made again when the size or text changed).
  CQVHtmlPager* PagerFor(LONG width, LONG height);

  CString m_strMarkup;
  CString m_strShort;
  BOOL m_bShort = FALSE;
  std::vector<CString> m_words;
  std::vector<std::pair<int, int>> m_highlights;
  int m_nPendingLine = -1;
  int m_nPendingPos = -1;
  std::unique_ptr<CQVHtmlPager> m_pager;
  LONG m_nPagerWidth = 0;
  LONG m_nPagerHeight = 0;
};
