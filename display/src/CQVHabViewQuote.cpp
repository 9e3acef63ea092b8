// Mode 5's quotation of the day: a record of the catalogue "CITATION.Cat"
// picked at random and set in the home movie's variable "cit".

#include "base/qvrand.h"
#include "com/comptr.h"
#include "com/storage.h"
#include "display/CQVFlashContainer.h"
#include "display/CQVHabView.h"
#include "display/CQVRecordTable.h"
#include "display/CQVShockwaveFlash.h"
#include "display/CQVZipStreamReader.h"
#include "display/IQVDisplayHost.h"
#include "kernel/winbase.h"
#include "mfc/CException.h"
#include "skinwindows/QVMediaLocator.h"
#include "textengine/CQVTextEngine.h"
#include "textutil/TextUtil.h"

namespace {

const char kCatalogue[] = "CITATION.Cat";

CString PlainText(CQVTextEngine& engine, const CString& markup) {
  if (markup.IsEmpty()) return CString();
  BSTR text = markup.AllocSysString();
  CString plain;
  if (engine.MarkupToPlainText(&text) == 0 && text) plain = CString(text, static_cast<int>(SysStringLen(text)));
  SysFreeString(text);
  return plain;
}

// The quotation table of the catalogue (one string field at offset 4);
// FALSE when the catalogue cannot be opened or its table cannot be read.
BOOL ReadQuotations(const CString& path, CQVRecordTable& table) {
  BSTR name = path.AllocSysString();
  qv::com::ComPtr<IStorage> storage;
  // Read with shared reading: the catalogue may lie in a read-only or
  // shared data folder.
  const HRESULT hr = StgOpenStorage(name, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.put());
  SysFreeString(name);
  if (FAILED(hr) || !storage) return FALSE;
  {
    CQVZipStreamReader info;
    info.Open(storage.get(), "BaseInfo", TRUE);  // read as the catalogue's reader does; its values are not used
  }
  CQVZipStreamReader reader;
  if (!reader.Open(storage.get(), "1", TRUE) || !reader.GetArchive()) return FALSE;
  table.AddField(4, 4, CQVFieldDesc::kString);
  try {
    table.Serialize(*reader.GetArchive());
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return table.IsLoaded();
}

}  // namespace

int CQVHabView::PickQuotation(int count, int random) {
  if (count <= 0) return -1;
  if (random < 0) random = 0;
  if (random > QV_RAND_MAX) random = QV_RAND_MAX;
  // 64 bits: (count - 1) * random passes 32 bits for large tables.
  return static_cast<int>(static_cast<long long>(count - 1) * random / QV_RAND_MAX);
}

CString CQVHabView::QuotationText(LPCSTR markup) {
  const CString text(markup ? markup : "");
  CQVTextEngine engine;
  const CString author = PlainText(engine, ExtractBetween(text, "<AUTEUR>", "</AUTEUR>"));
  const CString quotation = PlainText(engine, ExtractBetween(text, "<TEXTE>", "</TEXTE>"));
  return "<B>" + quotation + "</B><BR>" + author;
}

void CQVHabView::ShowQuoteOfTheDay() {
  if (!m_pFlash || !m_pFlash->GetControl()) return;
  IQVDisplayHost* host = GetDisplayHost();
  if (!host) return;
  CString path;
  if (!LocateMediaFile(-1, &path, host->GetDataPath() + kCatalogue, host->GetRDataPath() + kCatalogue, CString(),
                       "SOFTWARE\\Brevanix\\VORNA"))
    return;
  CQVRecordTable table(FALSE);
  if (!ReadQuotations(path, table)) return;
  QVSrand(GetTickCount());
  const int index = PickQuotation(table.GetCount(), QVRand());
  if (index < 0) return;
  const LPCSTR record = table.GetString(index, 0);
  if (!record) return;
  m_pFlash->SetVariable("cit", QuotationText(record));
}
