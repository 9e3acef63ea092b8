#pragma once
// The fonts an engine's walks select, kept by LOGFONT for the engine's life:
// a walk changes the font at almost every tag, and making a font object each
// time cost more than measuring the text. The fonts are only ever selected
// for the length of a walk, which selects the DC's own font back at its end,
// so none is in a DC when the cache deletes them. Table cells use the cache
// of the engine that holds their table.

#include <memory>
#include <vector>

#include "base/windef.h"
#include "gdi/wingdi.h"

class CQVFontCache {
 public:
  CQVFontCache() = default;
  CQVFontCache(const CQVFontCache&) = delete;
  CQVFontCache& operator=(const CQVFontCache&) = delete;
  ~CQVFontCache();

  // The font of lf: a kept one, or a new one kept from now on. When the cache
  // is full the new font is not kept: the caller owns it (Owns says which).
  HFONT Get(const LOGFONT& lf);
  // Whether the font is one of the kept ones (the caller must not delete it).
  bool Owns(HGDIOBJ h) const;

  // The descent plus external leading of a kept font in a DC, remembered
  // until ForgetMetrics.
  bool FindDescent(HGDIOBJ h, HDC hdc, int* pDescent) const;
  void KeepDescent(HGDIOBJ h, HDC hdc, int nDescent);
  void ForgetMetrics();
  // Counts the ForgetMetrics calls: measures taken under another count may
  // differ from the current ones.
  unsigned Generation() const { return m_nGeneration; }
  // Called when a walk in hdc starts: forgets what was measured when
  // something measures depend on changed since the last walk (the test face
  // was switched, the DC's character spacing or resolution differs). A kept
  // font's measures depend on nothing else, and each is known with its DC.
  void StartWalk(HDC hdc);

  // The layout measures of a kept font in a DC: the advance of every byte,
  // the cell height and the descent. Remembered, like the descent, until
  // ForgetMetrics; their address stays the same for the cache's life.
  struct Measures {
    int adv[256];
    int height;
    int descent;
  };
  // The measures kept for h in hdc, or null.
  const Measures* FindMeasures(HGDIOBJ h, HDC hdc) const;
  // The storage of h's measures in hdc for the caller to fill, or null when
  // h is not a kept font.
  Measures* KeepMeasures(HGDIOBJ h, HDC hdc);

  // A format's font as a layout walk resolved it: a layout changes the format
  // at almost every tag, mostly back to a font it met before, so the font
  // fields of the format (the tops of its stacks, the script levels) lead
  // straight to the kept font, its measures in the DC, its descent plus
  // external leading and the superscript shift, without asking GDI.
  // Remembered, like the measures, until ForgetMetrics.
  struct FormatKey {
    int size;
    BYTE bold, italic, underline, charset;
    BYTE scripts, raised;  // levels, and which of them are superscripts (one bit each)
    char face[LF_FACESIZE];
  };
  struct Resolved {
    HFONT font;
    const Measures* measures;
    int descentExt;
    int shift;
  };
  // The font resolved for the key in hdc, or null.
  const Resolved* FindResolved(const FormatKey& key, HDC hdc);
  // Remembers what key resolved to in hdc; only for a kept font whose
  // measures in hdc are kept.
  void KeepResolved(const FormatKey& key, HDC hdc, const Resolved& r);

 private:
  struct Entry {
    LOGFONT lf;
    HFONT font;
    HDC descentDc;  // the DC the descent was read in, null when not read
    int descent;
    HDC measuresDc;  // the DC the measures were read in, null when not read
    std::unique_ptr<Measures> measures;
  };
  const Entry* Find(HGDIOBJ h) const;

  struct ResolvedEntry {
    FormatKey key;
    HDC dc;
    size_t entry;  // the kept font's entry, whose measures must still be those of dc
    Resolved r;
  };
  std::vector<ResolvedEntry> m_resolved;
  size_t m_lastResolved = 0;
  size_t m_prevResolved = 0;

  static constexpr size_t kLimit = 64;
  struct WalkState {
    unsigned modeGeneration;
    int charExtra, logPixelsX, logPixelsY;
    bool operator==(const WalkState&) const = default;
  };
  unsigned m_nGeneration = 0;
  bool m_walkKnown = false;
  WalkState m_walk{};
  std::vector<Entry> m_entries;
  size_t m_last = 0;  // the entry found last: a walk asks for one font many times
};
