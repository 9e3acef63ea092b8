#include "QVItemData.h"

#include "base/codepage.h"

CString BstrText(BSTR text) {
  if (!text) return CString();
  const int n = static_cast<int>(SysStringLen(text));
  // Straight into the string: a document's markup is long and read once
  // per document shown.
  CString out;
  char* p = out.GetBufferSetLength(n);
  for (int i = 0; i < n; ++i) {
    const OLECHAR c = text[i];
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      p[i] = static_cast<char>(c);
      continue;
    }
    // Surrogates and characters cp1252 lacks: the system's conversion.
    const int b = c >= 0xD800 && c <= 0xDFFF ? -1 : qv::unicode_to_cp1252(c);
    if (b < 0) {
      out.ReleaseBuffer(0);
      return CString(text, n);
    }
    p[i] = static_cast<char>(b);
  }
  out.ReleaseBuffer(n);
  return out;
}

BSTR NewBstr(const CString& text) { return text.AllocSysString(); }

namespace {

CString Part(IQVItemDescription* item, HRESULT (IQVItemDescription::*get)(BSTR*)) {
  BSTR text = nullptr;
  CString result;
  if (SUCCEEDED((item->*get)(&text))) result = BstrText(text);
  SysFreeString(text);
  return result;
}

}  // namespace

void QVItemData::Read(IQVItemDescription* item) {
  *this = QVItemData();
  if (!item) return;
  bValid = TRUE;
  if (FAILED(item->GetIdentity(&nIDL, &nIdArticle, &nBase))) nIDL = nIdArticle = nBase = 0;
  strTypeWord = Part(item, &IQVItemDescription::GetTypeWord);
  strTitle = Part(item, &IQVItemDescription::GetTitle);
  strMarkup = Part(item, &IQVItemDescription::GetMarkup);
  strMediaPath = Part(item, &IQVItemDescription::GetMediaPath);
  strLegend = Part(item, &IQVItemDescription::GetLegend);
  strDefinition = Part(item, &IQVItemDescription::GetDefinitionText);
}
