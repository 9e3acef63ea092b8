/*
 * Keeps an article's markup in a full and a short reading and drives the window that shows it, as
 * well as its printed pages, its copy and its saved state. ShownMarkup picks the reading that all
 * of these work on. Highlights are offsets into that text and the pager holds its pages, so
 * whatever changes the text must renew the first and drop the second before Show. Scroll places
 * asked for before there is a window wait in m_nPendingPos and m_nPendingLine until Show applies
 * them.
 */
#include "CQVHabText.h"

#include <algorithm>
#include <cstdlib>

#include "mfc/afxwin.h"
#include "scroll/CQVSkinScrollBar.h"
#include "skin/CQVSkin.h"
#include "textengine/CQVHtmlPager.h"
#include "textengine/QVTagCatalogues.h"

namespace {

constexpr char kDefinitionState[] = "DEFINITION";
// SaveState writes this prefix and RestoreState reads it back. As an array its sizeof counts the
// closing zero, hence the "- 1" where its length is needed.
constexpr char kLineState[] = "ligne=";

// For each character of the markup: TRUE inside a tag.
std::vector<bool> TagMask(const CString& markup) {
  std::vector<bool> inTag(static_cast<size_t>(markup.GetLength()), false);
  bool open = false;
  for (int i = 0; i < markup.GetLength(); ++i) {
    const char c = markup[i];
    if (c == '<') open = true;
    // Both brackets count as inside the tag: for "a<B>b" the mask is false, true, true, true,
    // false.
    inTag[static_cast<size_t>(i)] = open;
    if (c == '>') open = false;
  }
  return inTag;
}

// The word (lower case) as the markup writes it with entities: each
// character from 0x80 that a text entity of the catalogues gives ("cœur" is
// "c&oelig;ur" in the base) written as that entity; empty when the word has
// no such character.
CString EntityForm(const CString& word) {
  const qv::textengine::SharedData& d = qv::textengine::Shared();
  const int n = d.CharCount();
  CString form;
  bool any = false;
  for (int i = 0; i < word.GetLength(); ++i) {
    // Made unsigned because a plain char may be negative from 0x80 up and would then fail both
    // comparisons below.
    const auto c = static_cast<unsigned char>(word[i]);
    int entry = -1;
    for (int k = 0; c >= 0x80 && k < n && entry < 0; ++k) {
      const auto* lf = static_cast<const LOGFONT*>(d.charFonts[k]);
      // Entries in a symbol font are passed over, since the same code stands for another sign
      // there.
      if ((d.charCodes[k] & 0xFF) == c && lf && lf->lfCharSet != SYMBOL_CHARSET) entry = k;
    }
    if (entry < 0) {
      form += static_cast<char>(c);
      continue;
    }
    CString name = d.charNames[entry];
    // The markup is searched in lower case, so the entity's name must be in lower case too.
    name.MakeLower();
    form += name;
    any = true;
  }
  // An empty result tells FindWords to skip this form, which would only repeat the search for the
  // word itself.
  return any ? form : CString();
}

// Every whole-word place of the words in the markup's text (tags left
// out), compared without regard to case, written with their characters or
// with entities, in text order.
std::vector<std::pair<int, int>> FindWords(const CString& markup, const std::vector<CString>& words) {
  std::vector<std::pair<int, int>> found;
  if (markup.IsEmpty() || words.empty()) return found;
  // Only the case changes, not the length, so a position found in this copy is also valid in the
  // markup and in the tag mask.
  CString lower = markup;
  lower.MakeLower();
  const std::vector<bool> inTag = TagMask(markup);
  for (CString word : words) {
    word.MakeLower();
    for (const CString& form : {word, EntityForm(word)}) {
      if (form.IsEmpty()) continue;
      CDWordArray positions;
      CQVTextEngine::FindWordPositions(lower, form, &positions);
      for (int i = 0; i < positions.GetSize(); ++i) {
        const int at = static_cast<int>(positions[i]);
        if (!inTag[static_cast<size_t>(at)]) found.emplace_back(at, at + form.GetLength());
      }
    }
  }
  // The sort brings equal ranges together for unique, which compares neighbours. It also makes the
  // first range the topmost one in the text, which SetHighlightWords relies on for scrolling.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace

void CQVHabTextWnd::OnWordDoubleClick(CString& word, POINT& screenPoint) { m_pOwner->OnWord(word, screenPoint); }

LRESULT CQVHabTextWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTellViewer) {
    m_pOwner->TellViewer();
    return 0;
  }
  return CQVTextView::WindowProc(message, wParam, lParam);
}

void CQVHabText::TellViewerLater() {
  // Posted rather than sent, so the viewer is told after the current call has returned. Without a
  // window nothing is posted.
  if (CQVHabTextWnd* view = TextWindow(); view && view->GetSafeHwnd()) view->PostMessage(CQVHabTextWnd::kTellViewer);
}

CQVHabText::CQVHabText() = default;
CQVHabText::~CQVHabText() = default;

void CQVHabText::OnWord(const CString&, POINT) {}

CQVHabTextWnd* CQVHabText::TextWindow() const { return static_cast<CQVHabTextWnd*>(Window()); }

CWnd* CQVHabText::NewWindow() { return new CQVHabTextWnd(this); }

// When the short reading is asked for but empty, the full markup is shown instead.
CString CQVHabText::ShownMarkup() const { return m_bShort && !m_strShort.IsEmpty() ? m_strShort : m_strMarkup; }

void CQVHabText::SetMarkup(const CString& markup, const CString& shortMarkup) {
  m_strMarkup = markup;
  m_strShort = shortMarkup;
  // The pages and the pending places belong to the former text. The words to highlight are kept
  // and looked up again in the new one.
  m_pager.reset();
  m_nPendingLine = -1;
  m_nPendingPos = -1;
  m_highlights = FindWords(ShownMarkup(), m_words);
  Show();
}

void CQVHabText::SetHighlightWords(const std::vector<CString>& words) {
  m_words = words;
  m_highlights = FindWords(ShownMarkup(), m_words);
  // The first highlighted word is brought into view.
  if (!m_highlights.empty()) m_nPendingPos = m_highlights.front().first;
  Show();
}

void CQVHabText::Show() {
  CQVHabTextWnd* view = TextWindow();
  // Leaving early loses nothing: the text, highlights and pending places stay in the members, and
  // OnWindowCreated calls Show again.
  if (!view || !view->GetSafeHwnd()) return;
  // The engine takes the text as it is (no round trip through a BSTR).
  view->CQVTextEngine::SetText(ShownMarkup());
  // EnsureLayout and ScrollToPosition both go by this flag, so it must be set before either is
  // used on the new text.
  view->m_bLayoutPending = TRUE;
  view->Invalidate(TRUE);
  view->EnableHighlights(TRUE);
  // Each through the engine: the view's AddHighlight paints the window
  // there and then, once per word. The layout pending above places them all
  // and the text is painted once, below.
  for (const auto& [start, end] : m_highlights) {
    // The engine's AddHighlight is given no range, only a colour; the range is set as the
    // selection first. The selection is reset to -1 after the loop so that the last word does not
    // stay selected.
    view->SetSelectionStart(start);
    view->SetSelectionEnd(end);
    view->CQVTextEngine::AddHighlight(kHighlight);
  }
  view->SetSelectionStart(-1);
  view->SetSelectionEnd(-1);
  if (m_nPendingPos >= 0 || m_nPendingLine >= 0) {
    EnsureLayout();
    if (m_nPendingPos >= 0) ScrollToPosition(m_nPendingPos);
    // The line is applied after the position, so it wins when both are pending.
    if (m_nPendingLine >= 0) {
      CQVSkinScrollBar* bar = view->GetScrollBar();
      if (bar && bar->GetSafeHwnd()) bar->SetPos(m_nPendingLine);
    }
    // Once used, the places are cleared; otherwise the next Show would pull the reader back to
    // them.
    m_nPendingPos = m_nPendingLine = -1;
  }
  view->Invalidate(TRUE);
}

void CQVHabText::EnsureLayout() {
  CQVHabTextWnd* view = TextWindow();
  if (!view || !view->GetSafeHwnd() || !view->m_bLayoutPending) return;
  // Laid out only: the text is painted once, after the caller scrolled.
  view->LayoutNow();
  view->Invalidate(FALSE);
}

void CQVHabText::ScrollToPosition(int pos) {
  CQVHabTextWnd* view = TextWindow();
  // The line starts describe the current text only after its layout, so callers run EnsureLayout
  // first.
  if (!view || view->m_bLayoutPending) return;
  // The line that holds the position.
  int line = 0;
  for (int i = 0; i < view->m_arrLineStart.GetSize(); ++i) {
    if (static_cast<int>(view->m_arrLineStart[i]) > pos) break;
    line = i;
  }
  // A line of context above the place.
  line = std::max(line - 1, 0);
  CQVSkinScrollBar* bar = view->GetScrollBar();
  if (bar && bar->GetSafeHwnd()) bar->SetPos(line);
}

int CQVHabText::FirstLine() const {
  CQVHabTextWnd* view = TextWindow();
  return view ? view->m_nScrollPos : 0;
}

BOOL CQVHabText::HasAnchor(const CString& anchor) const {
  return !anchor.IsEmpty() && ShownMarkup().Find("ID=\"" + anchor + "\"") >= 0;
}

BOOL CQVHabText::ScrollToAnchor(const CString& anchor) {
  if (anchor.IsEmpty()) return FALSE;
  // The attribute is matched as written, with "ID" in capitals and double quotes around the name.
  const int at = ShownMarkup().Find("ID=\"" + anchor + "\"");
  if (at < 0) return FALSE;
  m_nPendingPos = at;
  // A pending line would be applied after the anchor's position and override it, so it is dropped.
  m_nPendingLine = -1;
  if (TextWindow() && TextWindow()->GetSafeHwnd()) {
    EnsureLayout();
    ScrollToPosition(m_nPendingPos);
    m_nPendingPos = -1;
    TextWindow()->Invalidate(TRUE);
  }
  // Without a window the answer is still TRUE, since the position stays pending and Show will
  // scroll to it.
  return TRUE;
}

void CQVHabText::OnWindowCreated() {
  CQVHabTextWnd* view = TextWindow();
  BSTR folder = NewBstr(DataFolder());
  view->SetDataPath(folder);
  SysFreeString(folder);
  view->m_pAutomation = Browser();
  if (Skin()) view->SetSkin(Skin());
  // Show comes last because it may lay the text out at once for a pending place, and by then the
  // folder and the skin must be set.
  Show();
}

void CQVHabText::OnLayout() {
  if (CQVHabTextWnd* view = TextWindow()) view->m_pAutomation = Browser();
}

void CQVHabText::OnSkinChanged() {
  CQVHabTextWnd* view = TextWindow();
  if (view && view->GetSafeHwnd() && Skin()) view->SetSkin(Skin());
}

void CQVHabText::PreferredSize(LONG& width, LONG& height) {
  width = 320;
  height = 240;
}

CQVHtmlPager* CQVHabText::PagerFor(LONG width, LONG height) {
  // Counting the pages and drawing each of them share one pager as long as the page size stays the
  // same.
  if (m_pager && m_nPagerWidth == width && m_nPagerHeight == height) return m_pager.get();
  m_pager.reset();
  const CString markup = ShownMarkup();
  if (markup.IsEmpty()) return nullptr;
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return nullptr;
  CQVHabTextWnd* view = TextWindow();
  CFont font;
  font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 4, 0x12, "News Gothic MT");
  // The view's own font is used when there is a window; the font made above serves when there is
  // none.
  m_pager = std::make_unique<CQVHtmlPager>(markup, &dc, static_cast<int>(width), static_cast<int>(height),
                                           view ? view->GetViewFont() : &font);
  m_nPagerWidth = width;
  m_nPagerHeight = height;
  return m_pager.get();
}

HRESULT CQVHabText::PageCount(LONG width, LONG height, LONG& count) {
  // Having no text is not an error: S_FALSE is returned and the count is left untouched.
  if (ShownMarkup().IsEmpty()) return S_FALSE;
  CQVHtmlPager* pager = PagerFor(width, height);
  if (!pager) return E_OUTOFMEMORY;
  count = pager->GetPageCount();
  return S_OK;
}

HRESULT CQVHabText::DrawOnePage(HDC dc, LONG page, LONG width, LONG height) {
  CQVHtmlPager* pager = PagerFor(width, height);
  if (!pager) return E_FAIL;
  if (page > pager->GetPageCount()) return E_INVALIDARG;
  // Pages count from 1 for the caller and from 0 in the pager, so page 3 is drawn as index 2.
  pager->DrawPage(dc, static_cast<int>(page - 1));
  return S_OK;
}

HRESULT CQVHabText::CopyText(CString& text) {
  text = ShownMarkup();
  return text.IsEmpty() ? S_FALSE : S_OK;
}

CString CQVHabText::SaveState() {
  // The short reading is saved without a line, so its scroll place is not restored.
  if (m_bShort) return kDefinitionState;
  CString state;
  state.Format("%s%d", kLineState, FirstLine());
  return state;
}

HRESULT CQVHabText::RestoreState(const CString& state) {
  CQVHabilleur::RestoreState(state);
  const BOOL wasShort = m_bShort;
  if (state == kDefinitionState) {
    m_bShort = TRUE;
  } else if (state.Left(static_cast<int>(sizeof kLineState - 1)) == kLineState) {
    m_bShort = FALSE;
    // "ligne=12" gives 12. A text that is no number gives 0, and a negative number is raised to 0.
    m_nPendingLine = std::max(std::atoi(static_cast<LPCSTR>(state) + sizeof kLineState - 1), 0);
  } else {
    m_bShort = FALSE;
  }
  // The other reading is another text, so the former pages and highlight offsets no longer fit it.
  if (wasShort != m_bShort) {
    m_pager.reset();
    m_highlights = FindWords(ShownMarkup(), m_words);
  }
  // Called even when the reading is unchanged, because the restored line is still pending.
  Show();
  return S_OK;
}
