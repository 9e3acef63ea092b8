#include "textengine/CQVFontCache.h"

#include <cstring>

CQVFontCache::~CQVFontCache() {
  for (const Entry& e : m_entries) DeleteObject(e.font);
}

HFONT CQVFontCache::Get(const LOGFONT& lf) {
  if (m_last < m_entries.size() && std::memcmp(&m_entries[m_last].lf, &lf, sizeof(lf)) == 0)
    return m_entries[m_last].font;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (std::memcmp(&m_entries[i].lf, &lf, sizeof(lf)) == 0) {
      m_last = i;
      return m_entries[i].font;
    }
  HFONT h = CreateFontIndirect(&lf);
  if (h && m_entries.size() < kLimit) {
    m_entries.push_back(Entry{lf, h, nullptr, 0});
    m_last = m_entries.size() - 1;
  }
  return h;
}

bool CQVFontCache::Owns(HGDIOBJ h) const {
  if (!h) return false;
  for (const Entry& e : m_entries)
    if (e.font == h) return true;
  return false;
}

bool CQVFontCache::FindDescent(HGDIOBJ h, HDC hdc, int* pDescent) const {
  if (!h || !hdc) return false;
  for (const Entry& e : m_entries)
    if (e.font == h) {
      if (e.descentDc != hdc) return false;
      *pDescent = e.descent;
      return true;
    }
  return false;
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

void CQVFontCache::ForgetMetrics() {
  for (Entry& e : m_entries) e.descentDc = nullptr;
}
