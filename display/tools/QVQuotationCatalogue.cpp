/*
 * Builds a quotation catalogue as a compound file with two streams, "BaseInfo" for the heading and
 * "1" for the table. Both are serialized in memory, zipped if asked, and only then written and
 * committed, with false returned on failure.
 */
#include "QVQuotationCatalogue.h"

#include <cstdint>

#include "base/codepage.h"
#include "com/comptr.h"
#include "com/storage.h"
#include "display/CQVRecordTable.h"
#include "mfc/CArchive.h"
#include "mfc/CException.h"
#include "mfc/CMemFile.h"
#include "mfc/COleDateTime.h"
#include "mfc/COleStreamFile.h"
#include "zip_writer.h"

namespace qv::display {

namespace {

// An empty result means that packing failed; the caller tests for it.
std::string Zipped(const std::string& bytes, const char* name) {
  std::vector<uint8_t> out;
  if (!qv::zip::pack_one(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), {}, out)) return {};
  return std::string(out.begin(), out.end());
}

// What an archive writes into memory.
template <class F>
std::string Archived(F write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  // The archive is closed by now, so its buffer has reached the file. The length is taken before
  // Detach, which hands over the memory to be freed here.
  const DWORD n = static_cast<DWORD>(file.GetLength());
  BYTE* bytes = file.Detach();
  std::string out(reinterpret_cast<const char*>(bytes), n);
  free(bytes);
  return out;
}

bool WriteStream(IStorage* storage, LPCSTR name, const std::string& bytes) {
  COleStreamFile f;
  if (!f.CreateStream(storage, name)) return false;
  f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  f.Close();
  return true;
}

}  // namespace

std::string QuotationTableBytes(const std::vector<std::string>& quotations) {
  CQVRecordTable table;
  table.AddField(4, 4, CQVFieldDesc::kString);
  for (const std::string& q : quotations) table.AddRecord({q});
  return Archived([&](CArchive& ar) { table.Serialize(ar); });
}

bool WriteQuotationCatalogue(const std::string& path, const QuotationCatalogue& c) {
  // With -1 the count includes the final null: "a.dat" gives 6.
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::u16string wide(n > 0 ? static_cast<size_t>(n) : 1, u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, reinterpret_cast<LPWSTR>(wide.data()), n);
  qv::com::ComPtr<IStorage> root;
  if (FAILED(StgCreateDocfile(reinterpret_cast<const OLECHAR*>(wide.c_str()),
                              STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.put())))
    return false;
  try {
    std::string info = Archived([](CArchive& ar) {
      // A reader must take these in the same order: two strings, date, number.
      ar << CString("Citations") << CString("1.0");
      ar << COleDateTime(static_cast<DATE>(38718.0));  // 1 January 2006
      ar << static_cast<DWORD>(1);
    });
    // A raw table, when given, replaces the quotations.
    std::string table = c.rawTable.empty() ? QuotationTableBytes(c.quotations) : c.rawTable;
    if (c.zipInfo) info = Zipped(info, "BaseInfo");
    if (c.zipTable) table = Zipped(table, "1");
    if (info.empty() || table.empty()) return false;
    return WriteStream(root.get(), "BaseInfo", info) && WriteStream(root.get(), "1", table) &&
           SUCCEEDED(root->Commit(0));
  } catch (CException* e) {
    // MFC throws exceptions by pointer, so the handler must delete them.
    e->Delete();
    return false;
  }
}

}  // namespace qv::display
