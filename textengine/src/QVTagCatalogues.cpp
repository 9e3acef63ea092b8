/*
 * Fills and frees one process-wide set of tables, mapping entity names to a character code and
 * font, and abbreviations to their full text. Each catalogue is a compound file with a "Tags"
 * stream of names and one numbered sub-storage per name, read into parallel arrays that share an
 * index. Loading stops at the first incomplete entry, so the arrays can differ in length and the
 * two count methods give the usable range. Loading, rebuilding and freeing each count up the
 * generation number. A separate routine appends entity names to a size-limited dump file, once per
 * name.
 */
#include "textengine/QVTagCatalogues.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "QVTags.h"
#include "base/codepage.h"
#include "com/storage.h"
#include "dialogs/msgbox.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "mfc/CArchive.h"
#include "mfc/CException.h"
#include "mfc/CFile.h"
#include "mfc/COleStreamFile.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "textengine/QVTextEngineHost.h"

namespace qv::textengine {

namespace {

// The dump never grows beyond this; names already in it are not written again.
constexpr long kDumpLimit = 64 * 1024;

std::u16string ToOle(LPCSTR psz) {
  // With length -1 the count includes the terminator, so "12" gives n = 3; a failed conversion
  // yields just a terminator, an empty name.
  int n = MultiByteToWideChar(CP_ACP, 0, psz, -1, nullptr, 0);
  std::u16string w(n > 0 ? static_cast<size_t>(n) : 1, u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, psz, -1, reinterpret_cast<LPWSTR>(w.data()), n);
  return w;
}

// Sub-storages are named by their plain decimal number. The caller must release the result, which
// is null when the storage cannot be opened.
IStorage* OpenSub(IStorage* root, int i) {
  char name[16];
  std::snprintf(name, sizeof(name), "%d", i);
  std::u16string w = ToOle(name);
  IStorage* sub = nullptr;
  if (FAILED(root->OpenStorage(reinterpret_cast<const OLECHAR*>(w.c_str()), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                               nullptr, 0, &sub)))
    return nullptr;
  return sub;
}

// Reads one string stream; FALSE when it cannot be opened or read.
BOOL ReadStringStream(IStorage* stg, LPCSTR name, CString& out) {
  // Declared before the try block so that it outlives the archive reading from it.
  COleStreamFile file;
  if (!file.OpenStream(stg, name, CFile::modeRead | CFile::shareExclusive)) return FALSE;
  try {
    CArchive ar(&file, CArchive::load);
    ar >> out;
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

// Reads the "Tags" name array and wraps each name into "&name;".
BOOL ReadNames(IStorage* root, CStringArray& names) {
  COleStreamFile file;
  if (!file.OpenStream(root, "Tags", CFile::modeRead | CFile::shareExclusive)) return FALSE;
  try {
    CArchive ar(&file, CArchive::load);
    DWORD n = ar.ReadCount();
    // Each string takes at least its length byte.
    ar.CheckReadCount(n, 1);
    for (DWORD i = 0; i < n; ++i) {
      CString s;
      ar >> s;
      // A stored name "amp" becomes "&amp;".
      names.Add("&" + s + ";");
    }
    ar.Close();
  } catch (CException* e) {
    // What was read stays.
    e->Delete();
  }
  // Still TRUE after a read error: the caller goes on with the names that arrived before it, and
  // only a stream that fails to open gives FALSE.
  return TRUE;
}

// Null for a missing file or one that is not a compound file; otherwise the caller releases the
// root.
IStorage* OpenRoot(LPCSTR pszFile) {
  if (GetFileAttributesA(pszFile) == INVALID_FILE_ATTRIBUTES) return nullptr;
  std::u16string w = ToOle(pszFile);
  IStorage* root = nullptr;
  if (FAILED(StgOpenStorage(reinterpret_cast<const OLECHAR*>(w.c_str()), nullptr,
                            STGM_DIRECT | STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root)))
    return nullptr;
  return root;
}

}  // namespace

SharedData& Shared() {
  static SharedData data;
  return data;
}

SharedData::~SharedData() {
  // The array holds bare pointers, so each LOGFONT is deleted here by hand.
  for (int i = 0; i < charFonts.GetSize(); ++i) delete static_cast<LOGFONT*>(charFonts[i]);
}

// The shortest array decides. With 5 names and a fourth entry lacking its font, there are 4 codes
// and 3 fonts, so the count is 3 and every index below it is complete.
int SharedData::CharCount() const {
  int n = charNames.GetSize();
  if (charCodes.GetSize() < n) n = charCodes.GetSize();
  if (charFonts.GetSize() < n) n = charFonts.GetSize();
  return n;
}

int SharedData::AbbrevCount() const {
  int n = abbrevNames.GetSize();
  if (abbrevTexts.GetSize() < n) n = abbrevTexts.GetSize();
  return n;
}

void LoadAbbreviationCatalogue(SharedData& d, LPCSTR pszFile) {
  // Counted before the file is opened, so the number moves even when nothing gets loaded.
  ++d.generation;
  IStorage* root = OpenRoot(pszFile);
  if (!root) return;
  if (ReadNames(root, d.abbrevNames)) {
    int n = d.abbrevNames.GetSize();
    // Storages count from 1 and arrays from 0: storage i belongs to name i - 1, which holds only
    // if the arrays were empty on entry, as entries are appended.
    for (int i = 1; i <= n; ++i) {
      IStorage* sub = OpenSub(root, i);
      if (!sub) break;
      CString abbrev, text;
      BOOL ok = ReadStringStream(sub, "Abbreviation", abbrev);
      // Added before the text is read, so a failure there leaves this array one longer than
      // abbrevTexts; AbbrevCount goes by the texts.
      if (ok) d.abbrevs.Add(abbrev);
      if (ok) ok = ReadStringStream(sub, "Complet", text);
      if (ok) d.abbrevTexts.Add(text);
      sub->Release();
      if (!ok) break;
    }
  }
  root->Release();
}

void LoadCharacterCatalogue(SharedData& d, LPCSTR pszFile) {
  ++d.generation;
  IStorage* root = OpenRoot(pszFile);
  if (!root) return;
  if (ReadNames(root, d.charNames)) {
    int n = d.charNames.GetSize();
    for (int i = 1; i <= n; ++i) {
      IStorage* sub = OpenSub(root, i);
      if (!sub) break;
      BOOL ok = FALSE;
      {
        // The inner block closes this stream before the font stream is opened and the sub-storage
        // released.
        COleStreamFile file;
        if (file.OpenStream(sub, "Indice", CFile::modeRead | CFile::shareExclusive)) {
          try {
            CArchive ar(&file, CArchive::load);
            WORD code = 0;
            ar >> code;
            ar.Close();
            d.charCodes.Add(code);
            ok = TRUE;
          } catch (CException* e) {
            e->Delete();
          }
        }
      }
      if (ok) {
        ok = FALSE;
        COleStreamFile file;
        if (file.OpenStream(sub, "Log_Font", CFile::modeRead | CFile::shareExclusive)) {
          LOGFONT* lf = new LOGFONT;
          std::memset(lf, 0, sizeof(LOGFONT));
          UINT got = 0;
          try {
            got = file.Read(lf, sizeof(LOGFONT));
          } catch (CException* e) {
            e->Delete();
            got = 0;
          }
          // The stream holds the raw structure, so a short read is discarded whole.
          if (got == sizeof(LOGFONT)) {
            // A face without its terminator is cut inside its 32 bytes.
            lf->lfFaceName[LF_FACESIZE - 1] = '\0';
            // From here the array owns the structure; FreeSharedData or the destructor deletes it.
            d.charFonts.Add(lf);
            d.charFaces.Add(CString(lf->lfFaceName));
            ok = TRUE;
          } else {
            delete lf;
          }
        }
      }
      sub->Release();
      // Skipping a bad entry instead of stopping would shift later codes and fonts against their
      // names.
      if (!ok) break;
    }
  }
  root->Release();
}

void BuildSubInf() {
  SharedData& d = Shared();
  ++d.generation;
  d.subInf.RemoveAll();
  for (const QVTag& tag : kSimpleTags) d.subInf.Add(tag.name);
}

void LoadSharedData() {
  Host().LoadCatalogues(Shared());
  BuildSubInf();
}

void FreeSharedData() {
  SharedData& d = Shared();
  ++d.generation;
  d.charNames.RemoveAll();
  d.charCodes.RemoveAll();
  // The structures must go before RemoveAll drops the pointers; the emptied array then keeps the
  // destructor from deleting them again.
  for (int i = 0; i < d.charFonts.GetSize(); ++i) delete static_cast<LOGFONT*>(d.charFonts[i]);
  d.charFonts.RemoveAll();
  d.charFaces.RemoveAll();
  d.abbrevNames.RemoveAll();
  d.abbrevs.RemoveAll();
  d.abbrevTexts.RemoveAll();
  d.subInf.RemoveAll();
  delete d.defaultPicture;
  // Cleared so that a repeated call deletes only a null pointer.
  d.defaultPicture = nullptr;
}

void DumpEntityWithoutChar(const CString& strName) {
  // Names already written to the dump of the current directory.
  static std::set<std::string> written;
  static std::string writtenDir;
  // Mapping the dump's name to a host path walks the file system; the walks
  // meet the same unknown entities over and over, so it is mapped again only
  // when the prefix root or the current directory has changed.
  static std::string mappedFor;
  std::string key = qv::prefix::root().string();
  key += '\n';
  key += qv::prefix::current_directory();
  if (key != mappedFor) {
    mappedFor = key;
    std::filesystem::path host;
    std::string dir;
    if (qv::prefix::to_host("dumpTagIso.txt", host)) dir = host.string();
    if (dir != writtenDir) {
      written.clear();
      writtenDir = dir;
    }
  }
  std::string name(static_cast<LPCSTR>(strName), static_cast<size_t>(strName.GetLength()));
  // Recorded before the file is opened, so a name whose write fails is not tried again until the
  // dump's directory changes.
  if (!written.insert(name).second) return;
  CFile file;
  if (!file.Open("dumpTagIso.txt", CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate))
    return;  // the entity stays invisible; nothing else depends on the dump
  try {
    DWORD len = file.GetLength();
    // A dump of 65530 bytes still takes a 6-byte name, reaching exactly 65536, but not a 7-byte
    // one.
    if (len + static_cast<DWORD>(strName.GetLength()) > static_cast<DWORD>(kDumpLimit)) return;
    // A name already in the file (from an earlier run) is not written again.
    std::string content(len, '\0');
    file.SeekToBegin();
    UINT got = len ? file.Read(content.data(), len) : 0;
    content.resize(got);
    if (content.find(name) != std::string::npos) return;
    file.SeekToEnd();
    file.Write(name.data(), static_cast<UINT>(name.size()));
    file.Close();
  } catch (CException* e) {
    e->Delete();
  }
}


}  // namespace qv::textengine
