/*
 * Keeps the fonts created from LOGFONTs, with the descent and character measures taken for each on
 * a DC, so that text walks need not create and measure them again. StartWalk compares the DC's
 * state with the last walk's and forgets the measurements when it differs; the fonts stay.
 * Resolved formats refer to fonts by index in m_entries, and are found only while that font's
 * measures belong to the asking DC.
 */
#include "textengine/CQVFontCache.h"

#include <cstring>
#include <utility>

#include "gdi/font.h"

CQVFontCache::~CQVFontCache() {
  for (const Entry& e : m_entries) DeleteObject(e.font);
}

namespace {

// The fields in which a walk's fonts usually differ are compared first.
bool SameLogFont(const LOGFONT& a, const LOGFONT& b) {
  // The whole structure is compared, so bytes after the face name's terminator count too: callers
  // should zero them, or equal fonts get separate entries.
  return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         std::memcmp(&a, &b, sizeof(a)) == 0;
}

}  // namespace

HFONT CQVFontCache::Get(const LOGFONT& lf) {
  if (m_last < m_entries.size() && SameLogFont(m_entries[m_last].lf, lf)) return m_entries[m_last].font;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (SameLogFont(m_entries[i].lf, lf)) {
      m_last = i;
      return m_entries[i].font;
    }
  HFONT h = CreateFontIndirect(&lf);
  // Once kLimit fonts are held, a new one is still returned but not kept: Owns() is false for it
  // and the destructor does not delete it.
  if (h && m_entries.size() < kLimit) {
    m_entries.push_back(Entry{lf, h, nullptr, 0, nullptr, nullptr});
    m_last = m_entries.size() - 1;
  }
  return h;
}

const CQVFontCache::Entry* CQVFontCache::Find(HGDIOBJ h) const {
  if (!h) return nullptr;
  // The font asked for last is the one a walk has just selected.
  if (m_last < m_entries.size() && m_entries[m_last].font == h) return &m_entries[m_last];
  for (const Entry& e : m_entries)
    if (e.font == h) return &e;
  return nullptr;
}

bool CQVFontCache::Owns(HGDIOBJ h) const { return Find(h) != nullptr; }

bool CQVFontCache::FindDescent(HGDIOBJ h, HDC hdc, int* pDescent) const {
  // A null descentDc marks a forgotten descent, so a null hdc must not reach the comparison below.
  if (!hdc) return false;
  const Entry* e = Find(h);
  if (!e || e->descentDc != hdc) return false;
  *pDescent = e->descent;
  return true;
}

void CQVFontCache::KeepDescent(HGDIOBJ h, HDC hdc, int nDescent) {
  if (!h || !hdc) return;
  for (Entry& e : m_entries)
    if (e.font == h) {
      e.descentDc = hdc;
      e.descent = nDescent;
      return;
    }
}

void CQVFontCache::StartWalk(HDC hdc) {
  const WalkState now{qv::gdi::font_mode_generation(), hdc ? GetTextCharacterExtra(hdc) : 0,
                      hdc ? GetDeviceCaps(hdc, LOGPIXELSX) : 0, hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 0};
  if (m_walkKnown && now == m_walk) return;
  ForgetMetrics();
  m_walk = now;
  m_walkKnown = true;
}

void CQVFontCache::ForgetMetrics() {
  ++m_nGeneration;
  // Only the DC marks are cleared: the Measures objects stay allocated and KeepMeasures hands them
  // out again.
  for (Entry& e : m_entries) e.descentDc = e.measuresDc = nullptr;
  m_resolved.clear();
  m_lastResolved = 0;
  m_prevResolved = 0;
}

// The result points into m_resolved, so it holds only until KeepResolved adds an entry or
// ForgetMetrics clears the list.
const CQVFontCache::Resolved* CQVFontCache::FindResolved(const FormatKey& key, HDC hdc) {
  auto matches = [&](const ResolvedEntry& e) {
    return e.dc == hdc && e.key.size == key.size && std::memcmp(&e.key, &key, sizeof(key)) == 0;
  };
  // The two keys found last come first: a walk goes back and forth between
  // a format and the one a tag makes of it (an entity's face and back).
  const ResolvedEntry* found = nullptr;
  if (m_lastResolved < m_resolved.size() && matches(m_resolved[m_lastResolved])) {
    found = &m_resolved[m_lastResolved];
  } else if (m_prevResolved < m_resolved.size() && matches(m_resolved[m_prevResolved])) {
    // With last = 3 and previous = 5, a match at 5 gives last = 5 and previous = 3, so alternating
    // keys never reach the search below.
    std::swap(m_lastResolved, m_prevResolved);
    found = &m_resolved[m_lastResolved];
  } else {
    for (size_t i = 0; i < m_resolved.size(); ++i)
      if (matches(m_resolved[i])) {
        m_prevResolved = m_lastResolved;
        m_lastResolved = i;
        found = &m_resolved[i];
        break;
      }
  }
  // Another DC's walk may have measured the font since.
  if (!found || m_entries[found->entry].measuresDc != hdc) return nullptr;
  return &found->r;
}

void CQVFontCache::KeepResolved(const FormatKey& key, HDC hdc, const Resolved& r) {
  if (!hdc || !r.font || !r.measures || m_resolved.size() >= 4 * kLimit) return;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].font == r.font) {
      // A result is kept only if its measures are the ones this font now holds for this DC.
      if (m_entries[i].measuresDc != hdc || m_entries[i].measures.get() != r.measures) return;
      for (ResolvedEntry& e : m_resolved)
        if (e.dc == hdc && std::memcmp(&e.key, &key, sizeof(key)) == 0) {
          e.entry = i;
          e.r = r;
          return;
        }
      m_resolved.push_back(ResolvedEntry{key, hdc, i, r});
      m_prevResolved = m_lastResolved;
      m_lastResolved = m_resolved.size() - 1;
      return;
    }
}

const CQVFontCache::Measures* CQVFontCache::FindMeasures(HGDIOBJ h, HDC hdc) const {
  if (!hdc) return nullptr;
  const Entry* e = Find(h);
  return e && e->measuresDc == hdc ? e->measures.get() : nullptr;
}

CQVFontCache::Measures* CQVFontCache::KeepMeasures(HGDIOBJ h, HDC hdc) {
  if (!h || !hdc) return nullptr;
  auto* e = const_cast<Entry*>(Find(h));
  if (!e) return nullptr;
  if (!e->measures) e->measures = std::make_unique<Measures>();
  // An existing object comes back with its old contents, already marked for this DC: the caller
  // has to bring them up to date.
  e->measuresDc = hdc;
  return e->measures.get();
}
