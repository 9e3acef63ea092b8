/*
 * Records each asked id before anything can fail, and nulls the output text ahead of every early
 * return.
 */
#include "QVCatalogueThumbnails.h"

HRESULT QVCatalogueThumbnails::GetThumbnail(LONG pictureId, BSTR* text) {
  m_asked.push_back(pictureId);
  if (text) *text = nullptr;
  if (m_hrFail != S_OK) return m_hrFail;
  CString answer;
  if (!m_catalogue.Lookup(m_strDataFolder, pictureId, answer)) return S_FALSE;
  if (text) *text = answer.AllocSysString();
  return S_OK;
}
