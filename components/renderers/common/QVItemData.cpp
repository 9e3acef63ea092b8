#include "QVItemData.h"

CString BstrText(BSTR text) {
  if (!text) return CString();
  return CString(text, static_cast<int>(SysStringLen(text)));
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
