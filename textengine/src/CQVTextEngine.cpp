// The engine object: construction, the copy for table cells, destruction,
// the setters and getters of text, font, colours and area, and paging.

#include "textengine/CQVTextEngine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "QVTags.h"
#include "base/codepage.h"
#include "base/crt.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "textengine/QVTagCatalogues.h"
#include "textengine/QVTextEngineHost.h"
#include "user/atoms.h"
#include "user/usergdi.h"

using qv::textengine::Shared;

namespace {

int ScreenLogPixelsY() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

struct FaceSearch {
  const char* face;
  bool found;
};

int CALLBACK EnumFaceProc(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM lParam) {
  auto* s = reinterpret_cast<FaceSearch*>(lParam);
  if (std::strncmp(lf->lfFaceName, s->face, LF_FACESIZE) == 0) {
    s->found = true;
    return 0;
  }
  return 1;
}

}  // namespace

// Looked up at each call: registered numbers live in the installation's atom
// table, which is not there yet while static objects are made, and which
// changes with the prefix (tests).
UINT QVGetHyperlinkMessage() { return RegisterWindowMessageA("WM_HYPERLINK"); }

int CQVTextEngine::GetLivingCount() { return Shared().living; }

void CQVTextEngine::InitMembers() {
  m_pFonts = m_pOwnFonts.get();
  m_pszText = nullptr;
  m_startPosForTable = 0;
  m_bFillTables = 0;
  m_nCellPadding = 2;
  m_bIsCell = 0;
  m_nRow = m_nCol = 0;
  m_bUnderlineLinks = 0;
  m_pSlopes = m_pIntercepts = nullptr;
  std::memset(&m_lfBase, 0, sizeof(m_lfBase));
  m_nCurPage = 0;
  m_nMaxY = 0;
  m_nMinY = 60000;
  m_nMaxX = 0;
  m_nMinX = 60000;
  m_crText = 0x000000;
  m_crLink = 0xFF0000;
  m_crCite = 0xAAFFFF;
  m_crGrid = 0x797979;
  m_crSelText = 0xFFFFFF;
  m_crSelBack = 0xFA0C0C;
  m_bRectMode = 0;
  m_nScrollY = 0;
  m_nTablesDy = m_nCellsDy = 0;
  m_hbmBack = nullptr;
  m_nTableIndex = 0;
  m_nOffsetX = m_nOffsetY = 0;
  m_bTableText = 0;
  m_nPos = 0;
  m_nBreakPos = -1;
  m_nLineStartPos = 0;
  m_nLineX = 0;
  m_nLineY = 0;
  m_nSelEnd = m_nSelAnchor = -1;
  m_nScrollStep = 10;
  m_nTopLine = 0;
  m_bScrollByLine = 0;
  m_bNoThumbnails = 0;
  m_nTextLen = 0;
  m_pCurBubble = nullptr;
  m_pCurLink = nullptr;
  m_bHighlights = 1;
  m_nWalkDepth = 0;
}

void CQVTextEngine::ResetBaseFormat() { m_fmtBase.Reset(m_lfBase, m_crText, m_crCite); }

CQVTextEngine::CQVTextEngine(HDC hdc, BOOL bCheckFace) : CQVTextEngine(hdc, bCheckFace, CString()) {}

CQVTextEngine::CQVTextEngine(HDC hdc, BOOL bCheckFace, const CString& dataFolder)
    : m_pOwnFonts(std::make_unique<CQVFontCache>()) {
  InitMembers();
  m_bFaceMissing = bCheckFace;
  m_strDataPath = dataFolder.IsEmpty() ? qv::textengine::Host().DataPath() : dataFolder;
  m_strThumbPrefix = m_strDataPath + "cache\\~vignette";

  static const UINT kBase[8] = {8, 10, 12, 14, 16, 18, 20, 22};
  for (UINT v : kBase) m_arrSizeBase.Add(v);
  for (int i = 0; i < 7; ++i) m_arrSizes.Add(kBase[i]);

  HDC dc = hdc;
  bool borrowed = false;
  if (!dc) {
    dc = GetDC(nullptr);
    borrowed = dc != nullptr;
  }
  int s = m_arrSizes.GetSize() >= 3 ? static_cast<int>(m_arrSizes[2]) : 12;
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  m_lfBase.lfHeight = -MulDiv(s, dpi, 72);
  m_lfBase.lfWeight = 400;
  m_lfBase.lfCharSet = 0;
  m_lfBase.lfOutPrecision = 3;
  m_lfBase.lfClipPrecision = 2;
  m_lfBase.lfQuality = 0;
  m_lfBase.lfPitchAndFamily = 0x22;
  QVCopyFaceName(m_lfBase, qv::textengine::kBaseFace);
  if (bCheckFace && dc) {
    FaceSearch search{m_lfBase.lfFaceName, false};
    EnumFontFamilies(dc, nullptr, EnumFaceProc, reinterpret_cast<LPARAM>(&search));
    if (search.found) m_bFaceMissing = 0;
  }
  if (borrowed) ReleaseDC(nullptr, dc);
  ResetBaseFormat();

  if (Shared().living == 0) qv::textengine::LoadSharedData();
  ++Shared().living;
  m_arrLights.RemoveAll();
  m_bHighlights = 1;
}

// Made on its own, a cell keeps its fonts: it may outlive its parent.
CQVTextEngine::CQVTextEngine(const CQVTextEngine& parent) : CQVTextEngine(parent, nullptr) {
  m_pOwnFonts = std::make_unique<CQVFontCache>();
  m_pFonts = m_pOwnFonts.get();
}

CQVTextEngine::CQVTextEngine(const CQVTextEngine& parent, CQVFontCache* pFonts) {
  InitMembers();
  m_pFonts = pFonts;
  CopyLook(parent);
  // The base face is mostly the parent's: its string is shared, not made
  // again for every cell (Reset keeps a face already there when equal).
  if (parent.m_fmtBase.m_arrFace.GetSize() > 0) m_fmtBase.m_arrFace.Add(parent.m_fmtBase.m_arrFace[0]);
  ResetBaseFormat();
  if (Shared().living == 0) qv::textengine::LoadSharedData();
  ++Shared().living;
}

void CQVTextEngine::CopyLook(const CQVTextEngine& parent) {
  m_strDataPath = parent.m_strDataPath;
  m_strThumbPrefix = parent.m_strThumbPrefix;
  m_bScrollByLine = parent.m_bScrollByLine;
  m_bNoThumbnails = parent.m_bNoThumbnails;
  m_arrSizes.Copy(parent.m_arrSizes);
  m_arrSizeBase.Copy(parent.m_arrSizeBase);
  m_lfBase = parent.m_lfBase;
  m_crText = parent.m_crText;
  m_crLink = parent.m_crLink;
  m_crCite = parent.m_crCite;
  m_crGrid = parent.m_crGrid;
  m_crSelText = parent.m_crSelText;
  m_crSelBack = parent.m_crSelBack;
  m_bFaceMissing = parent.m_bFaceMissing;
  m_bUnderlineLinks = parent.m_bUnderlineLinks;
  m_nCellPadding = parent.m_nCellPadding;
  m_bIsCell = 1;
}

void CQVTextEngine::ReuseAsCell(const CQVTextEngine& parent) {
  // Everything a new cell engine does not have goes (storage is kept where
  // the next layout refills it), then the state of a new one is set.
  FreeLayoutResults();
  FreeTables();
  FreePictures();
  FreeZones();
  m_arrLights.RemoveAll();
  if (m_hbmBack) DeleteObject(m_hbmBack);
  m_arrX.RemoveAll();
  m_arrY.RemoveAll();
  m_arrVertX.RemoveAll();
  m_arrVertY.RemoveAll();
  // Emptied keeping its buffer, for the cell's next text.
  if (!m_strText.IsEmpty()) {
    m_strText.GetBuffer(0);
    m_strText.ReleaseBuffer(0);
  }
  // The walking formats are kept: every walk starts them from the base
  // format, which mostly finds them equal already.
  m_pFormatMarks.reset();
  ForgetFinds();
  m_cellMemo = CellMemo{};
  m_bCellPending = false;
  m_nPendingCells = 0;
  InitMembers();
  CopyLook(parent);
  ResetBaseFormat();
}

namespace {

inline void PrefetchBytes(const void* p, size_t bytes) {
  const char* at = static_cast<const char*>(p);
  if (!at) return;
  for (size_t i = 0; i < bytes; i += 64) {
    __builtin_prefetch(at + i, 1);
    // A loop of prefetches alone has no effect the compiler must keep: it
    // was dropped whole.
    asm volatile("" : : "r"(at + i));
  }
}

}  // namespace

void CQVTextEngine::PrefetchPooledCells() const {
  // A long article's cells are far more than the caches hold: by the time
  // the next layout takes a cell back from the pool, it is cold, and making
  // it ready waited on memory most of the time. The pool hands cells out
  // from its back: the ones after this one are fetched ahead while it is
  // used. A cell that keeps its layout reads a few members and, through
  // them, its text and its vertices: those members are fetched four cells
  // ahead, what they point to two cells ahead (its members arrived since).
  // Fetching whole engines was more than memory could bring in time.
  const std::vector<CQVTextEngine*>& pool = Extra().cellPool;
  const size_t n = pool.size();
  if (n >= 4) {
    const CQVTextEngine* c = pool[n - 4];
    for (const void* p : {static_cast<const void*>(c), static_cast<const void*>(&c->m_cellMemo),
                          static_cast<const void*>(&c->m_cellMemo.extentBottom), static_cast<const void*>(&c->m_strText),
                          static_cast<const void*>(&c->m_arrX), static_cast<const void*>(&c->m_arrVertY),
                          static_cast<const void*>(&c->m_nMaxY), static_cast<const void*>(&c->m_nScrollY),
                          static_cast<const void*>(&c->m_nOffsetX), static_cast<const void*>(&c->m_nPos),
                          static_cast<const void*>(&c->m_nPageShift), static_cast<const void*>(&c->m_nSelEnd),
                          static_cast<const void*>(&c->m_arrLights), static_cast<const void*>(&c->m_pFonts),
                          static_cast<const void*>(&c->m_nWalkDepth), static_cast<const void*>(&c->m_pFormatMarks)})
      __builtin_prefetch(p, 1);
  }
  if (n >= 2) {
    const CQVTextEngine* c = pool[n - 2];
    for (const void* p : {static_cast<const void*>(c->m_pszText), static_cast<const void*>(c->m_arrX.GetData()),
                          static_cast<const void*>(c->m_arrY.GetData()), static_cast<const void*>(c->m_arrVertX.GetData()),
                          static_cast<const void*>(c->m_arrVertY.GetData())})
      if (p) __builtin_prefetch(p, 1);
  }
}

void CQVTextEngine::PrefetchFormats() const {
  // The walk starts by comparing its formats with the base format; their
  // stacks live inside them, the page formats apart from the engine.
  const int pages = m_arrPageFormats.GetSize();
  PrefetchBytes(m_arrPageFormats.GetData(), static_cast<size_t>(pages < 2 ? pages : 2) * sizeof(CQVTextFormat));
}

CQVTextEngine* CQVTextEngine::MakeCell(LPCSTR pszText, int nLength) {
  if (!m_bLookChecked) CheckCellLook();
  CQVTextEngine* cell;
  std::vector<CQVTextEngine*>& pool = Extra().cellPool;
  if (!pool.empty()) {
    cell = pool.back();
    pool.pop_back();
    PrefetchPooledCells();
    if (cell->SameCellInput(*this, pszText, nLength)) {
      // Its previous layout waits for the cell's rectangle (FinishTable).
      cell->m_bCellPending = true;
      cell->m_nPendingLength = nLength;
      ++m_nPendingCells;
    } else {
      cell->PrefetchFormats();
      cell->ReuseAsCell(*this);
      cell->SetCellText(pszText, nLength);
    }
  } else {
    cell = new (NewCellSlot()) CQVTextEngine(*this, m_pFonts);
    cell->SetCellText(pszText, nLength);
  }
  // The cell lives in this engine's table list and is walked only inside
  // this engine's walks: it uses the same fonts and measures.
  cell->m_pFonts = m_pFonts;
  return cell;
}

void* CQVTextEngine::NewCellSlot() {
  static_assert(alignof(CQVTextEngine) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  constexpr size_t kFirstBlock = 8, kLargestBlock = 256;
  Extras& x = Extra();
  if (!x.freeCellSlots.empty()) {
    void* slot = x.freeCellSlots.back();
    x.freeCellSlots.pop_back();
    return slot;
  }
  if (x.cellBlocks.empty() || x.cellSlotsUsed == x.cellBlocks.back().slots) {
    const size_t slots = x.cellBlocks.empty() ? kFirstBlock : std::min(x.cellBlocks.back().slots * 2, kLargestBlock);
    // Raw storage: each slot is constructed when it is handed out.
    x.cellBlocks.push_back({std::unique_ptr<unsigned char[]>(new unsigned char[slots * sizeof(CQVTextEngine)]), slots});
    x.cellSlotsUsed = 0;
  }
  unsigned char* slot = x.cellBlocks.back().bytes.get() + x.cellSlotsUsed++ * sizeof(CQVTextEngine);
  // A slot a few cells ahead is fetched while this cell is made: a long
  // article's new cells are memory no cache holds, and making each one
  // waited on it line by line (the walk reads a cell's tags in less time
  // than memory takes to bring a slot in).
  constexpr size_t kAhead = 3;
  if (x.cellSlotsUsed + kAhead <= x.cellBlocks.back().slots)
    PrefetchBytes(slot + kAhead * sizeof(CQVTextEngine), sizeof(CQVTextEngine));
  return slot;
}

void CQVTextEngine::EndCell(CQVTextEngine* pCell) {
  if (!pCell) return;
  pCell->~CQVTextEngine();
  Extra().freeCellSlots.push_back(pCell);
}

void CQVTextEngine::FreeZones() {
  // The lists keep their storage for the next layout (see FreeLayoutResults).
  for (int i = 0; i < m_arrBubbleZones.GetSize(); ++i) delete static_cast<CQVBubbleZone*>(m_arrBubbleZones[i]);
  m_arrBubbleZones.RemoveAt(0, m_arrBubbleZones.GetSize());
  for (int i = 0; i < m_arrLinkZones.GetSize(); ++i) DropLinkZone(static_cast<CQVLinkZone*>(m_arrLinkZones[i]));
  m_arrLinkZones.RemoveAt(0, m_arrLinkZones.GetSize());
  delete m_pCurBubble;
  m_pCurBubble = nullptr;
  DropLinkZone(m_pCurLink);
  m_pCurLink = nullptr;
}

CQVLinkZone* CQVTextEngine::NewLinkZone() {
  if (!m_pExtras || m_pExtras->linkZonePool.empty()) return new CQVLinkZone;
  CQVLinkZone* z = m_pExtras->linkZonePool.back().release();
  m_pExtras->linkZonePool.pop_back();
  // As a new zone: empty region, every span field 0 (the text view may have
  // put a region of its own in).
  if (z->m_hRegion) SetRectRgn(z->m_hRegion, 0, 0, 0, 0);
  z->m_nEndLine = z->m_nStartLine = z->m_nEndX = z->m_nStartX = 0;
  z->m_dwReserved1 = z->m_dwReserved2 = 0;
  return z;
}

void CQVTextEngine::DropLinkZone(CQVLinkZone* pZone) {
  if (!pZone) return;
  // A zone without a region is not kept: a new one might get one.
  if (pZone->m_hRegion && Extra().linkZonePool.size() < kLinkZonePoolLimit)
    Extra().linkZonePool.emplace_back(pZone);
  else
    delete pZone;
}

void CQVTextEngine::FreeTables() {
  // Pushed last cell first: the next layout takes them back in text order,
  // each table cell mostly getting the engine it had (sized and formatted
  // alike), through memory in the order it was first handed out.
  for (int i = m_arrTables.GetSize() - 1; i >= 0; --i) {
    auto* t = static_cast<QV_TABLE*>(m_arrTables[i]);
    for (int c = t->arrCells.GetSize() - 1; c >= 0; --c) {
      auto* cell = static_cast<CQVTextEngine*>(t->arrCells.Held(c));
      // All of them: they were all alive a moment ago, and the next layout
      // of a long article takes them all back (LayoutArea trims what it
      // left over).
      Extra().cellPool.push_back(cell);
    }
    RecycleTable(t);
  }
  // Emptied keeping its storage: a long article's next layout reads as many
  // tables again.
  m_arrTables.RemoveAt(0, m_arrTables.GetSize());
  // The next tables are laid out where the engine stands.
  m_nTablesDy = m_nCellsDy = 0;
}

void CQVTextEngine::FreePictures() {
  for (int i = 0; i < m_arrPictures.GetSize(); ++i) {
    auto* e = static_cast<QV_PICTURE_ENTRY*>(m_arrPictures[i]);
    delete e->pPicture;
    delete e;
  }
  m_arrPictures.RemoveAll();
}

void CQVTextEngine::FreeLayoutResults() {
  m_pSlopes = m_pIntercepts = nullptr;
  ReuseRects();
  m_arrLineRects.RemoveAll();
  m_arrLineStart.RemoveAll();
  m_arrLineEnd.RemoveAll();
  m_arrLineTextHeight.RemoveAll();
  m_arrLineDescent.RemoveAll();
  m_arrLineObject.RemoveAll();
  m_arrPageStarts.RemoveAll();
  // Page formats are kept whole (their stacks' storage too) for the next
  // layout.
  m_nPageFormats = 0;
}

RECT* CQVTextEngine::NewRect(const RECT& rc) const {
  constexpr size_t kFirstBlock = 8, kLargestBlock = 1024;
  if (m_nInlineRects < kInlineRects) {
    RECT* p = &m_inlineRects[m_nInlineRects++];
    *p = rc;
    return p;
  }
  Extras& x = Extra();
  if (x.rectBlocks.empty()) {
    x.rectBlocks.push_back({std::make_unique<RECT[]>(kFirstBlock), kFirstBlock});
    x.rectBlock = x.rectInBlock = 0;
  } else if (x.rectInBlock == x.rectBlocks[x.rectBlock].size) {
    if (++x.rectBlock == x.rectBlocks.size()) {
      const size_t size = std::min(x.rectBlocks.back().size * 2, kLargestBlock);
      x.rectBlocks.push_back({std::make_unique<RECT[]>(size), size});
    }
    x.rectInBlock = 0;
  }
  RECT* p = &x.rectBlocks[x.rectBlock].rects[x.rectInBlock++];
  *p = rc;
  return p;
}

void CQVTextEngine::ReleaseRect(RECT* pRect) const {
  if (!pRect) return;
  // The last one handed out lies in the blocks once any was handed out there.
  if (m_pExtras && (m_pExtras->rectBlock > 0 || m_pExtras->rectInBlock > 0)) {
    Extras& x = *m_pExtras;
    if (x.rectInBlock > 0 && pRect == &x.rectBlocks[x.rectBlock].rects[x.rectInBlock - 1]) --x.rectInBlock;
  } else if (m_nInlineRects > 0 && pRect == &m_inlineRects[m_nInlineRects - 1]) {
    --m_nInlineRects;
  }
}

CQVTextEngine::~CQVTextEngine() {
  delete m_pCurBubble;
  m_pCurBubble = nullptr;
  delete m_pCurLink;
  m_pCurLink = nullptr;
  if (--Shared().living <= 0) {
    Shared().living = 0;
    qv::textengine::FreeSharedData();
  }
  // The layout's arrays go with the members: emptying them first cost a
  // long article of tables a tenth of its opening time.
  DropClaim();
  ReleaseKeptTables(0x7FFFFFFF);
  // The cells end where they stand, their slots with the blocks: going
  // through the pool and the free slot list grew two vectors of tens of
  // thousands of entries for a long article, only to drop them. Cells a long
  // article left are cold: the one after the next is fetched while one ends.
  const int nTables = m_arrTables.GetSize();
  for (int i = 0; i < nTables; ++i) {
    auto* t = static_cast<QV_TABLE*>(m_arrTables[i]);
    const int nCells = t->arrCells.GetSize();
    for (int c = 0; c < nCells; ++c) {
      if (c + 2 < nCells)
        PrefetchBytes(t->arrCells.Held(c + 2), sizeof(CQVTextEngine));
      else if (i + 1 < nTables && c + 2 - nCells < static_cast<QV_TABLE*>(m_arrTables[i + 1])->arrCells.GetSize())
        PrefetchBytes(static_cast<QV_TABLE*>(m_arrTables[i + 1])->arrCells.Held(c + 2 - nCells), sizeof(CQVTextEngine));
      static_cast<CQVTextEngine*>(t->arrCells.Held(c))->~CQVTextEngine();
    }
    delete t;
  }
  m_arrTables.RemoveAll();
  if (m_pExtras) {
    std::vector<CQVTextEngine*>& pool = m_pExtras->cellPool;
    for (size_t i = 0; i < pool.size(); ++i) {
      if (i + 2 < pool.size()) PrefetchBytes(pool[i + 2], sizeof(CQVTextEngine));
      pool[i]->~CQVTextEngine();
    }
    pool.clear();
  }
  FreePictures();
  FreeZones();
  m_arrLights.RemoveAll();
  if (m_hbmBack) DeleteObject(m_hbmBack);
  m_hbmBack = nullptr;
}

void CQVTextEngine::RefreshTextPointer() {
  m_nTextLen = m_strText.GetLength();
  m_pszText = const_cast<char*>(static_cast<LPCSTR>(m_strText));
}

int CQVTextEngine::SetText(const CString& strText) {
  // Bubble zones point into the old text: they go with it.
  FreeZones();
  m_cellMemo = CellMemo{};
  m_strText = strText;
  TextChanged();
  return 0;
}

void CQVTextEngine::SetCellText(LPCSTR pszText, int nLength) {
  // SetText, writing into the cell's own buffer (a pooled cell mostly gets
  // the same text back) instead of a new string for every cell.
  FreeZones();
  m_cellMemo = CellMemo{};
  if (nLength <= 0) {
    m_strText.Empty();
  } else {
    std::memcpy(m_strText.GetBufferSetLength(nLength), pszText, static_cast<size_t>(nLength));
    m_strText.ReleaseBuffer(nLength);
  }
  TextChanged();
}

void CQVTextEngine::TextChanged() {
  RefreshTextPointer();
  // Formulas and pictures are named by a SRC=" attribute: a text without one
  // (most table cells) has neither.
  const bool hasSources =
      std::string_view(m_pszText, static_cast<size_t>(m_nTextLen)).find("SRC=\"") != std::string_view::npos;
  if (hasSources) ExtractFormulas(m_strText);
  m_nSelEnd = m_nSelAnchor = -1;
  if (!m_strText.IsEmpty()) {
    m_arrLights.RemoveAll();
    if (hasSources)
      LoadPictures();
    else
      FreePictures();
  }
}

int CQVTextEngine::SetTextW(BSTR bstrText) {
  CString s;
  if (bstrText) {
    int len = static_cast<int>(SysStringLen(bstrText));
    if (len > 0) {
      int n = WideCharToMultiByte(CP_ACP, 0, bstrText, len, nullptr, 0, nullptr, nullptr);
      if (n > 0) {
        LPSTR p = s.GetBufferSetLength(n);
        WideCharToMultiByte(CP_ACP, 0, bstrText, len, p, n, nullptr, nullptr);
        s.ReleaseBuffer(n);
      }
    }
  }
  return SetText(s);
}

int CQVTextEngine::GetTextBstr(BSTR* pbstr) const {
  if (!pbstr) return 1;
  if (m_strText.IsEmpty()) {
    *pbstr = nullptr;
    return 1;
  }
  *pbstr = m_strText.AllocSysString();
  return 0;
}

int CQVTextEngine::SetTextColor(int red, int green, int blue) {
  m_cellMemo = CellMemo{};
  m_crText = RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
  ResetBaseFormat();
  return 0;
}

int CQVTextEngine::SetFont(QV_FONTDESC desc) {
  m_cellMemo = CellMemo{};
  LONG h = desc.lfHeight;
  if (h < 0) h = -MulDiv(h, 72, ScreenLogPixelsY());
  m_lfBase.lfHeight = h;
  m_lfBase.lfWidth = desc.lfWidth;
  m_lfBase.lfEscapement = desc.lfEscapement;
  m_lfBase.lfOrientation = desc.lfOrientation;
  m_lfBase.lfWeight = desc.lfWeight;
  m_lfBase.lfItalic = static_cast<BYTE>(desc.lfItalic);
  m_lfBase.lfUnderline = static_cast<BYTE>(desc.lfUnderline);
  m_lfBase.lfStrikeOut = static_cast<BYTE>(desc.lfStrikeOut);
  m_lfBase.lfQuality = static_cast<BYTE>(desc.lfQuality);
  m_lfBase.lfCharSet = 0;
  m_lfBase.lfOutPrecision = 3;
  m_lfBase.lfClipPrecision = 2;
  m_lfBase.lfPitchAndFamily = 0x22;
  CString face;
  if (desc.bstrFaceName) {
    int len = static_cast<int>(SysStringLen(desc.bstrFaceName));
    int n = WideCharToMultiByte(CP_ACP, 0, desc.bstrFaceName, len, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      LPSTR p = face.GetBufferSetLength(n);
      WideCharToMultiByte(CP_ACP, 0, desc.bstrFaceName, len, p, n, nullptr, nullptr);
      face.ReleaseBuffer(n);
    }
  }
  // A face longer than the LOGFONT holds is cut to its first 31 characters.
  QVCopyFaceName(m_lfBase, face);
  ResetBaseFormat();
  return 0;
}

int CQVTextEngine::SetVertexCount(WORD nCount) {
  m_arrVertX.SetSize(nCount);
  m_arrVertY.SetSize(nCount);
  m_arrX.SetSize(nCount);
  m_arrY.SetSize(nCount);
  m_bRectMode = 0;
  return 0;
}

int CQVTextEngine::SetVertex(WORD nIndex, int x, int y) {
  if (nIndex >= m_arrVertX.GetSize() || nIndex >= m_arrVertY.GetSize()) return 12;
  m_arrVertX[nIndex] = static_cast<DWORD>(x);
  m_arrVertY[nIndex] = static_cast<DWORD>(y);
  m_bRectMode = 0;
  return 0;
}

int CQVTextEngine::Layout(HDC hdc) {
  m_nOffsetX = 0;
  m_nOffsetY = 0;
  return LayoutArea(hdc);
}

int CQVTextEngine::GetPageCount(WORD* pnCount) const {
  // An engine that is not laid out has no pages (never an underflow).
  int n = m_arrPageStarts.GetSize() - 1;
  *pnCount = static_cast<WORD>(n > 0 ? n : 0);
  return 0;
}

int CQVTextEngine::GetCurrentPage(WORD* pnPage) {
  if (m_bRectMode) m_nCurPage = GetPageAt(m_nScrollY);
  *pnPage = static_cast<WORD>(m_nCurPage);
  return 0;
}

int CQVTextEngine::NextPage() {
  int areaH = m_nMaxY - m_nMinY;
  int lastBottom = m_arrLineRects.GetSize()
                       ? static_cast<RECT*>(m_arrLineRects[m_arrLineRects.GetSize() - 1])->bottom
                       : 0;
  if (!m_bRectMode) {
    if (m_nCurPage < m_arrPageStarts.GetSize() - 2) {
      ++m_nCurPage;
      if (lastBottom - areaH < m_nScrollY)
        m_nScrollY = lastBottom;
      else
        m_nScrollY += areaH;
    }
    return 0;
  }
  int step = areaH;
  if (lastBottom - areaH < m_nScrollY) step = lastBottom - m_nScrollY;
  m_nScrollY += step;
  // Cell engines follow the view (tables are read by the table step).
  for (int i = 0; i < m_arrTables.GetSize(); ++i) {
    auto* t = static_cast<QV_TABLE*>(m_arrTables[i]);
    for (int c = 0; c < t->arrCells.GetSize(); ++c) {
      auto* cell = static_cast<CQVTextEngine*>(t->arrCells[c]);
      cell->m_nMinY -= step;
      cell->m_nMaxY -= step;
    }
  }
  return 0;
}

int CQVTextEngine::SetSelectionStart(int nPos) {
  if (nPos <= m_nTextLen) m_nSelAnchor = nPos;
  return 0;
}

int CQVTextEngine::SetSelectionEnd(int nPos) {
  if (nPos <= m_nTextLen) m_nSelEnd = nPos;
  return 0;
}

int CQVTextEngine::SetSelectionColors(COLORREF crText, COLORREF crBack) {
  m_cellMemo = CellMemo{};
  m_crSelText = crText;
  m_crSelBack = crBack;
  return 0;
}

int CQVTextEngine::OnSelectionChange(int nPos, WORD nMode, int nParentAnchor) {
  if (nMode == 1) return 0;
  for (int i = 0; i < m_arrTables.GetSize(); ++i) {
    auto* t = static_cast<QV_TABLE*>(m_arrTables[i]);
    for (int c = 0; c < t->arrCells.GetSize(); ++c)
      static_cast<CQVTextEngine*>(t->arrCells[c])->OnSelectionChange(nPos, nMode, m_nSelAnchor);
  }
  int s = m_startPosForTable;
  int n = m_nTextLen;
  if (nMode == 2) {
    if (nPos == -1)
      m_nSelAnchor = -1;
    else if (s <= nPos && nPos <= s + n)
      SetSelectionStart(nPos - s);
  } else if (nMode == 4) {
    if (nPos == -1) {
      m_nSelEnd = -1;
      return 0;
    }
    if (m_nSelAnchor == -1) {
      int lo = nParentAnchor < nPos ? nParentAnchor : nPos;
      int hi = nParentAnchor < nPos ? nPos : nParentAnchor;
      if (lo <= s && s <= hi)
        m_nSelAnchor = 0;
      else if (lo <= s + n && s + n <= hi)
        m_nSelAnchor = n;
    }
    if (m_nSelAnchor != -1) {
      if (nPos >= m_nSelAnchor + s)
        m_nSelEnd = (nPos < s + n ? nPos : s + n) - s;
      else
        m_nSelEnd = (nPos > s ? nPos : s) - s;
    }
  }
  return 0;
}

int CQVTextEngine::IsTableText(BOOL* pb) const {
  *pb = m_bTableText;
  return 0;
}
