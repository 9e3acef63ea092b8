#include "QVCatalogueWriter.h"

#include <cstring>
#include <string>

#include "base/codepage.h"
#include "com/storage.h"
#include "gdi/wingdi.h"
#include "mfc/CArchive.h"
#include "mfc/CException.h"
#include "mfc/COleStreamFile.h"

namespace qv::textengine {

namespace {

std::u16string Ole(const std::string& s) {
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::u16string w(n > 0 ? static_cast<size_t>(n) : 1, u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, reinterpret_cast<LPWSTR>(w.data()), n);
  return w;
}

const OLECHAR* O(const std::u16string& w) { return reinterpret_cast<const OLECHAR*>(w.c_str()); }

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

bool WriteNames(IStorage* root, const std::vector<std::string>& names) {
  COleStreamFile f;
  if (!f.CreateStream(root, "Tags")) return false;
  CArchive ar(&f, CArchive::store);
  ar.WriteCount(static_cast<DWORD>(names.size()));
  for (const auto& n : names) ar << CString(n.c_str(), static_cast<int>(n.size()));
  ar.Close();
  return true;
}

bool WriteString(IStorage* stg, LPCSTR name, const std::string& value) {
  COleStreamFile f;
  if (!f.CreateStream(stg, name)) return false;
  CArchive ar(&f, CArchive::store);
  ar << CString(value.c_str(), static_cast<int>(value.size()));
  ar.Close();
  return true;
}

IStorage* CreateSub(IStorage* root, int i) {
  IStorage* sub = nullptr;
  if (FAILED(root->CreateStorage(O(Ole(std::to_string(i))), kCreate, 0, 0, &sub))) return nullptr;
  return sub;
}

template <class F>
bool WriteFile(const std::string& path, F body) {
  IStorage* root = nullptr;
  if (FAILED(StgCreateDocfile(O(Ole(path)), kCreate, 0, &root))) return false;
  bool ok = false;
  try {
    ok = body(root);
  } catch (CException* e) {
    e->Delete();
    ok = false;
  }
  if (ok) ok = SUCCEEDED(root->Commit(0));
  root->Release();
  return ok;
}

}  // namespace

LOGFONT EntryFont(const CharEntry& entry, bool faceUnterminated) {
  LOGFONT lf;
  std::memset(&lf, 0, sizeof(lf));
  lf.lfHeight = -16;
  lf.lfWeight = 400;
  lf.lfCharSet = static_cast<BYTE>(entry.charset);
  lf.lfOutPrecision = 3;
  lf.lfClipPrecision = 2;
  lf.lfPitchAndFamily = 0x22;
  size_t len = entry.face.size();
  if (faceUnterminated) {
    std::memset(lf.lfFaceName, 'W', LF_FACESIZE);
    std::memcpy(lf.lfFaceName, entry.face.data(), len < LF_FACESIZE ? len : LF_FACESIZE);
  } else {
    std::memcpy(lf.lfFaceName, entry.face.data(), len < LF_FACESIZE - 1 ? len : LF_FACESIZE - 1);
  }
  return lf;
}

bool WriteCharCatalogue(const std::string& path, const std::vector<CharEntry>& entries, const CatalogueFaults& faults) {
  return WriteFile(path, [&](IStorage* root) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    if (!WriteNames(root, names)) return false;
    for (size_t i = 0; i < entries.size(); ++i) {
      int n = static_cast<int>(i) + 1;
      if (n == faults.skipSubStorage) continue;
      IStorage* sub = CreateSub(root, n);
      if (!sub) return false;
      {
        COleStreamFile f;
        if (!f.CreateStream(sub, "Indice")) return false;
        CArchive ar(&f, CArchive::store);
        ar << static_cast<WORD>(entries[i].code);
        ar.Close();
      }
      {
        const LOGFONT lf = EntryFont(entries[i], faults.faceUnterminated);
        COleStreamFile f;
        if (!f.CreateStream(sub, "Log_Font")) return false;
        f.Write(&lf, n == faults.shortLogFont ? 20 : sizeof(lf));
        f.Close();
      }
      sub->Commit(0);
      sub->Release();
    }
    return true;
  });
}

bool WriteAbbrevCatalogue(const std::string& path, const std::vector<AbbrevEntry>& entries,
                          const CatalogueFaults& faults) {
  return WriteFile(path, [&](IStorage* root) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    if (!WriteNames(root, names)) return false;
    for (size_t i = 0; i < entries.size(); ++i) {
      int n = static_cast<int>(i) + 1;
      if (n == faults.skipSubStorage) continue;
      IStorage* sub = CreateSub(root, n);
      if (!sub) return false;
      bool ok = WriteString(sub, "Abbreviation", entries[i].abbreviation) && WriteString(sub, "Complet", entries[i].text);
      sub->Commit(0);
      sub->Release();
      if (!ok) return false;
    }
    return true;
  });
}

}  // namespace qv::textengine
