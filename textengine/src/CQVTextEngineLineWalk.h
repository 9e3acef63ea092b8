#pragma once
// The state of one layout walk (CQVTextEngineLayout.cpp): the measures of the
// fonts it met, its lazy selection of fonts into the device context, the
// formats kept at the line's start and last break, and where the line stands.

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "QVTags.h"
#include "textengine/CQVTextEngine.h"

struct CQVTextEngine::LineWalk {
  // Measures of the fonts met by a walk, filled when a font is first met by
  // one extent call over every byte (the same widths as one call per
  // character), so that each character costs one table lookup. A kept font's
  // measures stay in the engine's font cache, shared with the table cells;
  // a font the cache does not keep has its measures here, by LOGFONT.
  using Metrics = CQVFontCache::Measures;
  struct LocalMetrics {
    LOGFONT lf;
    Metrics m;
  };
  static void Fill(HDC hdc, Metrics& m) {
    static const auto kAllBytes = [] {
      std::array<char, 256> a{};
      for (int i = 0; i < 256; ++i) a[static_cast<size_t>(i)] = static_cast<char>(i);
      return a;
    }();
    int ends[256];
    SIZE sz{};
    if (GetTextExtentExPoint(hdc, kAllBytes.data(), 256, -1, nullptr, ends, &sz)) {
      for (int i = 0; i < 256; ++i) m.adv[i] = ends[i] - (i ? ends[i - 1] : 0);
      m.height = sz.cy;
    } else {
      std::memset(m.adv, 0, sizeof(m.adv));
      m.height = 0;
    }
    TEXTMETRIC tm{};
    m.descent = GetTextMetrics(hdc, &tm) ? tm.tmDescent : 0;
  }
  std::vector<std::unique_ptr<LocalMetrics>> cache;
  const Metrics* cur = nullptr;
  HGDIOBJ curFont = nullptr;  // the kept font cur belongs to (null for another font)
  CQVFontCache* fonts = nullptr;  // the engine's kept fonts

  void Refresh(HDC hdc) {
    // A kept font stays alive, and stays the font of its LOGFONT, for the
    // whole walk: its handle identifies its measures.
    HGDIOBJ h = hdc ? GetCurrentObject(hdc, OBJ_FONT) : nullptr;
    if (h && cur && curFont == h) return;  // only kept fonts are recorded
    curFont = nullptr;
    if (h && fonts && fonts->Owns(h)) {
      const Metrics* kept = fonts->FindMeasures(h, hdc);
      if (!kept) {
        Metrics* m = fonts->KeepMeasures(h, hdc);
        Fill(hdc, *m);
        kept = m;
      }
      cur = kept;
      curFont = h;
      descent = cur->descent;
      return;
    }
    LOGFONT lf;
    std::memset(&lf, 0, sizeof(lf));
    if (!hdc || !GetObject(h, sizeof(lf), &lf)) {
      cur = nullptr;
      TEXTMETRIC tm{};
      descent = GetTextMetrics(hdc, &tm) ? tm.tmDescent : 0;
      return;
    }
    for (auto& m : cache)
      if (std::memcmp(&m->lf, &lf, sizeof(lf)) == 0) {
        cur = &m->m;
        descent = cur->descent;
        return;
      }
    auto m = std::make_unique<LocalMetrics>();
    m->lf = lf;
    Fill(hdc, m->m);
    cur = &m->m;
    descent = cur->descent;
    if (cache.size() < 64) cache.push_back(std::move(m));
    else cache.back() = std::move(m);
  }
  SIZE Measure(HDC hdc, char c) {
    SIZE sz{};
    if (!cur) {
      GetTextExtentPoint32(hdc, &c, 1, &sz);
      return sz;
    }
    return SIZE{cur->adv[static_cast<BYTE>(c)], cur->height};
  }
  // Font selection. Layout only measures, so a format whose font this walk
  // resolved before is taken from the cache without touching the DC; the DC
  // is brought to what the format asked for (Sync) only before something
  // uses it: a measuring call, the table cells, a select by the format
  // itself, the walk's end. Everything else ends as if every select had gone
  // to the DC: the formats' previous descent, the shift, the measures.
  bool dcStale = false;  // the DC does not hold the walk's font and colours yet
  // Nothing was selected into the DC since Begin: it still holds its own
  // font and colours, and the walk's end has nothing to put back.
  bool dcUntouched = false;
  HFONT pendingFont = nullptr;
  COLORREF pendingColor = 0, pendingCiteBack = 0;
  bool pendingCite = false;
  bool haveCurDescent = false;  // curDescentExt is that of the walk's font
  int curDescentExt = 0;

  // The face part of the last key made, and the format it was made for:
  // the face stack changes only at the tags that say so (BeforeFormatChange),
  // at an entity, and when a line's start or break format is restored, each
  // of which forgets it; bold, italic and script tags keep it, and so save
  // the face's length and copy.
  const CQVTextFormat* faceKnownFor = nullptr;
  char knownFace[LF_FACESIZE] = {};
  void FaceChanged() { faceKnownFor = nullptr; }
  bool KeyOf(const CQVTextFormat& fmt, CQVFontCache::FormatKey& key) {
    const int k = fmt.m_arrScript.GetSize();
    if (k > 8) return false;
    std::memset(&key, 0, sizeof(key));
    key.size = fmt.m_arrSize.GetSize() ? fmt.m_arrSize[fmt.m_arrSize.GetSize() - 1] : 12;
    key.bold = fmt.m_nBold > 0;
    key.italic = fmt.m_nItalic > 0;
    key.underline = fmt.m_nUnderline > 0;
    key.charset = static_cast<BYTE>(fmt.m_arrCharset.GetSize() ? fmt.m_arrCharset[fmt.m_arrCharset.GetSize() - 1]
                                                               : DEFAULT_CHARSET);
    key.scripts = static_cast<BYTE>(k);
    for (int i = 0; i < k; ++i)
      if (fmt.m_arrScript[i] == 1) key.raised = static_cast<BYTE>(key.raised | (1 << i));
    static_assert(sizeof(knownFace) == sizeof(key.face));
    if (faceKnownFor == &fmt) {
      std::memcpy(key.face, knownFace, sizeof(key.face));
      return true;
    }
    const LPCSTR face = fmt.m_arrFace.GetSize() ? static_cast<LPCSTR>(fmt.m_arrFace.GetData()[fmt.m_arrFace.GetSize() - 1])
                                                : qv::textengine::kBaseFace;
    std::memcpy(key.face, face, strnlen(face, LF_FACESIZE - 1));
    std::memcpy(knownFace, key.face, sizeof(knownFace));
    faceKnownFor = &fmt;
    return true;
  }
  void Sync(HDC hdc) {
    if (!dcStale) return;
    dcStale = false;
    dcUntouched = false;
    HGDIOBJ prev = SelectObject(hdc, pendingFont);
    if (prev && prev != slot && prev != pendingFont && !fonts->Owns(prev)) DeleteObject(prev);
    ::SetTextColor(hdc, pendingColor);
    if (pendingCite) {
      ::SetTextColor(hdc, 0);
      SetBkMode(hdc, OPAQUE);
      SetBkColor(hdc, pendingCiteBack);
    } else {
      SetBkMode(hdc, TRANSPARENT);
    }
  }
  // After a select that went to the DC: what the DC's font now is, for the
  // next select's previous descent and for the cache.
  void Learn(HDC hdc, const CQVTextFormat& fmt) {
    haveCurDescent = false;
    if (!hdc || !fonts) return;
    HGDIOBJ h = GetCurrentObject(hdc, OBJ_FONT);
    int d = 0;
    if (!fonts->FindDescent(h, hdc, &d)) {
      TEXTMETRIC tm{};
      if (!GetTextMetrics(hdc, &tm)) return;
      d = tm.tmDescent + tm.tmExternalLeading;
      fonts->KeepDescent(h, hdc, d);
    }
    curDescentExt = d;
    haveCurDescent = true;
    CQVFontCache::FormatKey key;
    if (cur && curFont == h && slot && KeyOf(fmt, key))
      fonts->KeepResolved(key, hdc, CQVFontCache::Resolved{static_cast<HFONT>(h), cur, d, shift});
  }
  // Before the walk's first select: when the DC's font is one of the kept
  // fonts (a table cell's walk starts in its table's font), its descent is
  // known and the first select can come from the cache like any other; the
  // slot keeps that font for the walk's end, as a select to the DC would.
  void Begin(HDC hdc) {
    if (!hdc || !fonts || slot) return;
    const HGDIOBJ h = GetCurrentObject(hdc, OBJ_FONT);
    int d = 0;
    if (!h || !fonts->FindDescent(h, hdc, &d)) return;
    slot = static_cast<HFONT>(h);
    curDescentExt = d;
    haveCurDescent = true;
    dcUntouched = true;
  }
  // The select of a format whose font this walk resolved before: nothing
  // goes to the DC yet. False when the font is not known.
  bool SelectCached(HDC hdc, CQVTextFormat& fmt) {
    CQVFontCache::FormatKey key;
    if (!hdc || !slot || !fonts || !haveCurDescent || !KeyOf(fmt, key)) return false;
    const CQVFontCache::Resolved* r = fonts->FindResolved(key, hdc);
    if (!r) return false;
    fmt.m_nPrevDescent = curDescentExt;
    pendingFont = r->font;
    pendingColor = fmt.m_arrColor.GetSize() ? fmt.m_arrColor[fmt.m_arrColor.GetSize() - 1] : 0;
    pendingCite = fmt.m_nCite > 0;
    pendingCiteBack = fmt.m_crCiteBack;
    dcStale = true;
    shift = r->shift;
    cur = r->measures;
    curFont = r->font;
    descent = cur->descent;
    curDescentExt = r->descentExt;
    return true;
  }
  // After a select that went to the DC.
  void Selected(HDC hdc, const CQVTextFormat& fmt) {
    dcUntouched = false;
    Refresh(hdc);
    Learn(hdc, fmt);
  }
  void Select(HDC hdc, CQVTextFormat& fmt) {
    if (SelectCached(hdc, fmt)) return;
    Sync(hdc);
    fmt.SelectInto(hdc, &slot, &shift, fonts);
    Selected(hdc, fmt);
  }

  // A format as it stood at one point of the walk (a line's start, its last
  // break), kept lazily: taking it copies the counters; each stack is copied
  // only before a tag changes it in m_fmtCur (Keep), and the stacks never
  // kept are still m_fmtCur's. Whole copies at every line start, and before
  // every format tag after a space, cost more than the tags themselves.
  struct LazyFormat {
    CQVTextFormat fmt;  // the counters, and the stacks in `kept`
    unsigned kept = 0;
    void Take(const CQVTextFormat& cur) {
      fmt.CopyParts(cur, CQVTextFormat::kCounters);
      kept = 0;
    }
    // Before a tag changes `parts` of cur.
    void Keep(const CQVTextFormat& cur, unsigned parts) {
      if (const unsigned missing = parts & ~kept) {
        fmt.CopyParts(cur, missing);
        kept |= missing;
      }
    }
    void RestoreInto(CQVTextFormat& cur) const { cur.CopyParts(fmt, CQVTextFormat::kCounters | kept); }
  };
  void Restore(const LazyFormat& from, CQVTextFormat& cur) {
    from.RestoreInto(cur);
    if (from.kept & CQVTextFormat::kFontStacks) FaceChanged();
  }
  LazyFormat lineStart;
  // The break format is m_fmtCur itself until a tag changes m_fmtCur after
  // the break (breakIsCur).
  bool breakIsCur = false;
  LazyFormat breakFmt;
  void TakeBreakFormat(const CQVTextFormat& cur) {
    breakFmt.Take(cur);
    breakIsCur = false;
  }
  // Every change of m_fmtCur's stacks during a line comes here first.
  void BeforeFormatChange(const CQVTextFormat& cur, unsigned parts) {
    if (parts & CQVTextFormat::kFontStacks) FaceChanged();
    lineStart.Keep(cur, parts);
    if (breakIsCur) TakeBreakFormat(cur);
    breakFmt.Keep(cur, parts);
  }

  HFONT slot = nullptr;
  int shift = 0;
  int descent = 0;
  RECT* span = nullptr;      // the span of the line being laid out
  RECT* pageSpan = nullptr;  // the span StartNewPage found, for the next line
  int lineH = 0;
  int breakX = 0;
  bool forced = false;
  bool inDefault = false;
  // The format a default-style tag saved, and its value at the line's start
  // (made only by texts that use one).
  std::optional<CQVTextFormat> savedFmt;
  bool lineStartInDefault = false;
  std::optional<CQVTextFormat> lineStartSaved;
  int bubbleCount = 0;
  int linkCount = 0;
  std::vector<int> dumped;  // entities without a character met so far
  bool stop = false;
  int status = 0;
  bool newPage = false;  // GrowLine moves the line to the next page
  bool cut = false;      // the line was cut inside a word
  // Tables: the count at the line's start (a line laid out again reads its
  // table again), whether the last one read waits for its "</TABLE>", and
  // where the cell being skipped began.
  int lineTableCount = 0;
  bool tableOpen = false;
  int cellStart = -1;
  // Per character of the line being laid out: its height, descent and
  // whether it is an object (picture, movie). Scratch of the walk, not of
  // the engine: every table cell is an engine, and these were bytes each
  // one made, wrote and ended.
  QVValueRuns charHeight, charDescent, charObject;

  int SpanWidth() const { return span ? span->right - span->left : 0; }
};
