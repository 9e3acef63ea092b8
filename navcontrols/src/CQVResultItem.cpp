// CQVResultItem: one entry of the result list: its markup, colours,
// measure and drawing.
#include "navcontrols/CQVResultItem.h"

#include <cstring>

#include "textengine/CQVTextEngine.h"

namespace {

// Measures of one-line markups a list keeps at most.
constexpr size_t kMaxKeptExtents = 4096;
// GetHtmlText of the list looks for the FONT tag of this prefix by its exact text, so the two must
// change together.
constexpr char kSmallOpen[] = "<BR><FONT SIZE=3>";
constexpr char kSmallClose[] = "</FONT>";
constexpr char kBandOpen[] = "<BR><HR SIZE=1 WIDTH=1500 COLOR=\"#CCCCCC\"><FONT SIZE=2><B>     ";
constexpr char kBandClose[] = "<B></FONT><BR><BR>";

void PassColor(CQVTextEngine* engine, COLORREF cr) {
  if (engine) engine->SetTextColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

}  // namespace

CQVResultItem::CQVResultItem() = default;

CQVResultItem::~CQVResultItem() {
  delete m_pEngine;
  m_pEngine = nullptr;
}

// A null or zero-length folder becomes an empty string, and the other overload does the work.
void CQVResultItem::SetText(CString text, BSTR dataFolder) {
  SetText(text, dataFolder && SysStringLen(dataFolder) > 0 ? CString(dataFolder) : CString());
}

// Kind and level must be set first, as both shape the markup here. The bold pair goes inside the
// kind's wrapping: level 1, kind 2 and "x" give <BR><FONT SIZE=3><B>x</B></FONT>. Empty text
// returns before anything changes, the data folder included.
void CQVResultItem::SetText(CString text, const CString& dataFolder) {
  if (text.IsEmpty()) return;
  delete m_pEngine;
  m_pEngine = nullptr;
  m_strDataFolder = dataFolder;
  CString markup = m_nLevel == 1 ? CString("<B>") + text + "</B>" : text;
  if (m_nKind == 2 || m_nKind == 4)
    markup = CString(kSmallOpen) + markup + kSmallClose;
  else if (m_nKind == 10)
    markup = CString(kBandOpen) + markup + kBandClose;
  m_strMarkup = markup;
}

// Marks the engine as lent, because the caller may keep the pointer or change the engine's state;
// TakeEngine then refuses to hand it on. Code inside the class uses Engine() to avoid setting the
// mark.
CQVTextEngine* CQVResultItem::GetEngine() {
  m_bEngineLent = TRUE;
  return Engine();
}

// Builds the engine from the stored folder, markup, font and colours, so the setters may run
// before it exists. A new engine has laid out nothing, hence the emptied rectangle.
CQVTextEngine* CQVResultItem::Engine() {
  if (m_pEngine || m_strMarkup.IsEmpty()) return m_pEngine;
  m_rcLaidOut.SetRectEmpty();
  m_pEngine = new CQVTextEngine(nullptr, FALSE, m_strDataFolder);
  m_pEngine->SetText(m_strMarkup);
  if (m_bFont) {
    QV_FONTDESC desc = QVFontDescFromLogFont(m_lfFont);
    m_pEngine->SetFont(desc);
    SysFreeString(desc.bstrFaceName);
  }
  m_pEngine->SetSelectionColors(m_crSelText, m_crSelBk);
  // Kinds above 3 keep their normal colour when selected, the same rule as in SetHighlight.
  ApplyEngineColor(m_bSelected && m_nKind <= 3 ? m_crSelText : m_crText);
  return m_pEngine;
}

// A font given before there is markup is dropped, not remembered, so SetText has to come first.
void CQVResultItem::SetFont(CFont* pFont) {
  if (m_strMarkup.IsEmpty() || !pFont || !pFont->GetSafeHandle()) return;
  LOGFONT lf{};
  if (pFont->GetLogFont(&lf)) SetFont(lf);
}

void CQVResultItem::SetFont(const LOGFONT& lf) {
  if (m_strMarkup.IsEmpty()) return;
  m_lfFont = lf;
  // From here on the entry has a font of its own, which a later engine receives and which Draw
  // requires before it uses the shared line engine.
  m_bFont = TRUE;
  if (!m_pEngine) return;
  m_rcLaidOut.SetRectEmpty();
  QV_FONTDESC desc = QVFontDescFromLogFont(lf);
  m_pEngine->SetFont(desc);
  SysFreeString(desc.bstrFaceName);
}

// An empty m_rcLaidOut means the engine has no layout that can be relied on. A colour change
// empties it too, so TakeEngine refuses the engine until Measure has run again.
void CQVResultItem::ApplyEngineColor(COLORREF cr) {
  if (!m_pEngine) return;
  PassColor(m_pEngine, cr);
  m_rcLaidOut.SetRectEmpty();
}

void CQVResultItem::SetTextColor(COLORREF cr) {
  m_crText = cr;
  // A selected entry keeps its selection colour; the new one is stored and reaches the engine when
  // SetHighlight clears the selection.
  if (!m_bSelected) ApplyEngineColor(cr);
}

void CQVResultItem::SetSelTextColor(COLORREF cr) {
  m_crSelText = cr;
  if (m_bSelected) ApplyEngineColor(cr);
  if (m_pEngine) {
    m_pEngine->SetSelectionColors(m_crSelText, m_crSelBk);
    m_rcLaidOut.SetRectEmpty();
  }
}

void CQVResultItem::SetSelBkColor(COLORREF cr) {
  m_crSelBk = cr;
  if (m_pEngine) {
    m_pEngine->SetSelectionColors(m_crSelText, m_crSelBk);
    m_rcLaidOut.SetRectEmpty();
  }
}

void CQVResultItem::SetHighlight(BOOL bSelected) {
  m_bSelected = bSelected;
  if (m_nKind <= 3) ApplyEngineColor(bSelected ? m_crSelText : m_crText);
}

// Without an engine the stored markup comes back with its tags. With neither engine nor markup,
// out keeps what the caller had in it.
void CQVResultItem::GetPlainText(CString& out) const {
  if (m_pEngine) {
    out = m_pEngine->GetText();
  } else if (!m_strMarkup.IsEmpty()) {
    out = m_strMarkup;
  }
}

// Takes the place and width in r and returns the height in it, like the outline entry. Kind 0 gets
// a fixed height without creating an engine, which is what lets Draw serve such lines from the
// shared one.
void CQVResultItem::Measure(CDC* pDC, CRect& r) {
  m_rcItem.SetRect(0, 0, r.Width(), r.Height());
  m_ptPos = r.TopLeft();
  if (m_nKind <= 1)
    m_rcIcon.SetRect(2, 0, 2 + m_cxIcon, m_cyIcon);
  else
    m_rcIcon.SetRect(2, 2, 0, 0);
  if (m_nKind != 0 && Engine() && !m_pEngine->GetText().IsEmpty()) {
    const CRect area(m_rcIcon.right + 2, 0, m_rcItem.right - 2, 65000);
    // An adopted engine laid out in the same place needs nothing more.
    if (!(m_bAdopted && area == m_rcLaidOut)) {
      if (m_pEngine->SetRect(area.left, area.top, area.right, area.bottom) == 0)
        m_pEngine->Layout(pDC ? pDC->GetSafeHdc() : nullptr);
    }
    m_rcLaidOut = area;
    int left = 0, top = 0, right = 0, bottom = 0;
    m_pEngine->GetTextExtent(&left, &top, &right, &bottom);
    m_rcText.SetRect(left, top, right, bottom);
  }
  // Adoption spares one layout only; the next Measure sets the rectangle and lays out again even
  // in the same area.
  m_bAdopted = FALSE;
  const int height = m_nKind == 0 ? kOneLineHeight : m_rcText.Height() + 4;
  m_rcItem.bottom = m_rcItem.top + height;
  r = CRect(m_ptPos, m_rcItem.Size());
}

void CQVResultItem::Draw(CDC* pDC, CImageList* pImages, CQVTextEngine* pLines, LineLook* pLook) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  if (m_nKind < 4 && m_bSelected) pDC->FillSolidRect(&m_rcItem, m_crSelBk);
  if (m_nKind <= 1) {
    if (pImages && pImages->GetSafeHandle() && m_nIcon != -1 && m_nIcon >= 0 && m_nIcon < pImages->GetImageCount()) {
      // Centred in the 16 x 16 box by the size of the strip's images.
      IMAGEINFO info{};
      int cx = m_cxIcon, cy = m_cyIcon;
      if (pImages->GetImageInfo(0, &info)) {
        // The size of image 0 stands for the whole strip. An image 12 wide in a box of 16 is moved
        // in by (16 - 12) / 2 = 2 pixels.
        cx = info.rcImage.right - info.rcImage.left;
        cy = info.rcImage.bottom - info.rcImage.top;
      }
      const CPoint at(m_rcIcon.left + (m_cxIcon - cx) / 2, m_rcIcon.top + (m_cyIcon - cy) / 2);
      pImages->Draw(pDC, m_nIcon, at, ILD_NORMAL);
    } else {
      CRect bullet = m_rcIcon;
      // The square shrinks with the level: in a box of 16, level 0 leaves 16 - 2 * 4 = 8 pixels,
      // level 1 leaves 6, and from level 4 on nothing remains to draw.
      bullet.DeflateRect(m_nLevel + 4, m_nLevel + 4);
      if (bullet.Width() > 0 && bullet.Height() > 0) pDC->FillSolidRect(&bullet, m_bSelected ? m_crSelText : m_crText);
    }
  }
  const HDC hdc = pDC->GetSafeHdc();
  if (m_nKind == 0) {
    // The markup is drawn as it stands: any engine of the same data folder,
    // font and colours draws it alike, unless it names pictures, which an
    // engine loads with its own text.
    CQVTextEngine* engine = m_pEngine;
    // An entry without a font of its own cannot share, since the shared engine would still carry
    // the font of whichever line used it last.
    if (!engine && pLines && m_bFont && !m_strMarkup.IsEmpty() && pLines->m_strDataPath == m_strDataFolder &&
        m_strMarkup.Find("SRC=\"") < 0) {
      engine = pLines;
      const COLORREF text = m_bSelected ? m_crSelText : m_crText;
      // pLook records what the shared engine was last given, so a run of lines that look alike
      // sets it up once. Whoever changes that engine's font or colours elsewhere must clear bSet,
      // or lines would be drawn in the wrong look.
      if (!pLook || !pLook->bSet || std::memcmp(&pLook->font, &m_lfFont, sizeof m_lfFont) != 0 ||
          pLook->text != text || pLook->selText != m_crSelText || pLook->selBk != m_crSelBk) {
        QV_FONTDESC desc = QVFontDescFromLogFont(m_lfFont);
        engine->SetFont(desc);
        SysFreeString(desc.bstrFaceName);
        engine->SetSelectionColors(m_crSelText, m_crSelBk);
        PassColor(engine, text);
        if (pLook) {
          pLook->bSet = TRUE;
          pLook->font = m_lfFont;
          pLook->text = text;
          pLook->selText = m_crSelText;
          pLook->selBk = m_crSelBk;
        }
      }
      // Colours leave the measures as they are; another font or folder does not.
      if (pLook && (!pLook->bExtents || std::memcmp(&pLook->extentsFont, &m_lfFont, sizeof m_lfFont) != 0 ||
                    pLook->extentsFolder != m_strDataFolder)) {
        pLook->extents.clear();
        pLook->bExtents = TRUE;
        pLook->extentsFont = m_lfFont;
        pLook->extentsFolder = m_strDataFolder;
      }
    }
    if (!engine) engine = Engine();
    if (!engine) return;
    // The text starts where Measure would put it beside an icon: 2 before the icon and 2 after it,
    // so x = 20 for an icon 16 wide.
    int left = m_rcItem.left + m_cxIcon + 4, top = m_rcItem.top, right = m_rcItem.right, bottom = m_rcItem.bottom;
    BSTR markup = (engine == m_pEngine ? m_pEngine->GetText() : m_strMarkup).AllocSysString();
    // The kept engine draws a markup it measured before in the same font
    // in the rectangle that measure gave.
    const bool kept = engine == pLines && pLook;
    std::string key;
    const SIZE* known = nullptr;
    if (kept) {
      key = static_cast<LPCSTR>(m_strMarkup);
      auto it = pLook->extents.find(key);
      if (it != pLook->extents.end()) known = &it->second;
    }
    // Only the size is kept, so the same markup can be drawn at another place. A right edge past
    // the entry marks it as truncated, which ArmToolTip reads later: from x = 20, a text 190 wide
    // ends at 210 and is cut in an entry 200 wide.
    if (known) {
      right = left + known->cx;
      bottom = top + known->cy;
      if (engine->DrawMeasuredMarkup(hdc, markup, left, top, right, bottom) == 0) m_bTruncated = right > m_rcItem.right;
    } else if (engine->DrawMarkupInRect(hdc, markup, &left, &top, &right, &bottom) == 0) {
      m_bTruncated = right > m_rcItem.right;
      if (kept) {
        // Bounded: a list of many distinct lines starts its measures again.
        if (pLook->extents.size() >= kMaxKeptExtents) pLook->extents.clear();
        pLook->extents.emplace(std::move(key), SIZE{right - left, bottom - top});
      }
    }
    // Both drawing branches must reach this line, since the string was allocated for this call.
    SysFreeString(markup);
  } else if (Engine()) {
    m_pEngine->Draw(hdc);
  }
}

// The laid out rectangle is left out on purpose of the comparison: it decides in Measure whether a
// layout is needed, not whether the engine fits. The selection counts because it is already in the
// engine's colours. The font bytes matter only when a font was set.
bool CQVResultItem::EngineKey::SameEntry(const EngineKey& o) const {
  return markup == o.markup && dataFolder == o.dataFolder && bFont == o.bFont &&
         (!bFont || std::memcmp(&font, &o.font, sizeof font) == 0) && text == o.text && selText == o.selText &&
         selBk == o.selBk && bSelected == o.bSelected;
}

CQVResultItem::EngineKey CQVResultItem::Key() const {
  EngineKey key;
  key.markup = m_strMarkup;
  key.dataFolder = m_strDataFolder;
  key.font = m_lfFont;
  key.bFont = m_bFont;
  key.text = m_crText;
  key.selText = m_crSelText;
  key.selBk = m_crSelBk;
  key.bSelected = m_bSelected;
  key.laidOut = m_rcLaidOut;
  return key;
}

// Ownership passes to the caller, and key describes the entry the engine was made for. Refused are
// an engine that was lent out and one not measured since its last change. The key must be filled
// before m_rcLaidOut is emptied, or it would lose the layout area.
CQVTextEngine* CQVResultItem::TakeEngine(EngineKey& key) {
  if (!m_pEngine || m_bEngineLent || m_rcLaidOut.IsRectEmpty()) return nullptr;
  key = Key();
  CQVTextEngine* engine = m_pEngine;
  m_pEngine = nullptr;
  m_rcLaidOut.SetRectEmpty();
  return engine;
}

// On TRUE the entry owns the engine and the caller must let go of it; on FALSE the caller still
// owns it. Text, folder, font and colours have to be set before the call, because they form the
// key compared here.
BOOL CQVResultItem::AdoptEngine(CQVTextEngine* engine, const EngineKey& key) {
  if (!engine || m_pEngine || !Key().SameEntry(key)) return FALSE;
  m_pEngine = engine;
  m_rcLaidOut = key.laidOut;
  m_bAdopted = TRUE;
  return TRUE;
}
