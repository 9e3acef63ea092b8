#include "shell/stores/CQVViewStore.h"

#include <cstring>
#include <optional>

#include "docref/QVDocRef.h"
#include "kernel/file_identity.h"
#include "kernel/profile_document.h"
#include "kernel/winbase.h"
#include "docref/QVDocRefArray.h"
#include "registry/COXRegistry.h"
#include "search/CQVSearchClient.h"
#include "shell/stores/CQVEntryFile.h"
#include "shell/stores/IQVViewStoreHost.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVTextEngine.h"

namespace {

constexpr char kRendererSection[] = "HAB";
constexpr char kRendererKey[] = "DATA";
constexpr char kFallbackFolder[] = "c:\\temp\\";
// Mode bar mode of the plan tree.
constexpr int kExploreMode = 1;
// Search scope of the full-text search.
constexpr int kFullTextScope = 2;
// Characters of a file name's first part.
constexpr int kMaxNameLength = 50;

CString WithSeparator(const CString& folder) {
  if (folder.IsEmpty()) return folder;
  const char last = folder[folder.GetLength() - 1];
  return last == '\\' || last == '/' ? folder : folder + "\\";
}

}  // namespace

// The entry file as the store last wrote or read it, and the identity the
// file had then: another identity means someone else changed the file.
struct CQVViewStore::Kept {
  CString path;
  qv::profile::Document doc;
  std::string bytes;
  qv::prefix::file_identity identity;
  // The renderer's state this store set last in doc, if it did.
  std::optional<CString> state;
};

CQVViewStore::CQVViewStore() : m_pEngine(new CQVTextEngine(nullptr, FALSE)) {}

CQVViewStore::~CQVViewStore() { delete m_pEngine; }

void CQVViewStore::Attach(IQVViewStoreHost* pHost) { m_pHost = pHost; }

CString CQVViewStore::StoreFolder(LPCSTR pszSubFolder) {
  CString documents;
  COXRegistry product;
  if (product.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) product.GetStringValue(QV_VAL_DOCUMENTS_PATH, documents);
  if (documents.IsEmpty()) {
    COXRegistry shell;
    if (shell.Open(HKEY_CURRENT_USER, QV_KEY_SHELL_FOLDERS, KEY_READ)) shell.GetStringValue(QV_VAL_PERSONAL, documents);
  }
  if (documents.IsEmpty()) documents = kFallbackFolder;
  return WithSeparator(documents) + pszSubFolder;
}

void CQVViewStore::MakePlainTitle(CString& strText) {
  if (!strText.IsEmpty()) {
    BSTR text = strText.AllocSysString();
    if (text && m_pEngine->MarkupToPlainText(&text) == 0)
      strText = CString(text, static_cast<int>(SysStringLen(text)));
    SysFreeString(text);
  }
  strText.Replace("\x8C", "OE");
  strText.Replace("\x9C", "oe");
  strText.Replace("\xC6", "AE");
  strText.Replace("\xE6", "ae");
}

CString CQVViewStore::MakeFileName(const CString& strText) {
  CString name = strText;
  for (const char* c = ".:*?"; *c; ++c) name.Remove(*c);
  MakePlainTitle(name);
  // The conversion may bring back what a name cannot hold (entities, line
  // breaks): dropped, with "." that separates the name's parts.
  CString out;
  for (int i = 0; i < name.GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || std::strchr("\\/:*?\"<>|.", c)) continue;
    out += static_cast<char>(c);
  }
  // Blanks around a name make a name that looks empty or cannot be told
  // from its neighbour.
  out.TrimLeft();
  out.TrimRight();
  return out.Left(kMaxNameLength);
}

void CQVViewStore::Keep(LPCSTR pszPath, qv::profile::Document&& doc, std::string&& bytes) {
  auto kept = std::make_unique<Kept>();
  if (!qv::prefix::identity_of(pszPath, kept->identity)) return;
  kept->path = pszPath;
  kept->doc = std::move(doc);
  kept->bytes = std::move(bytes);
  m_pKept = std::move(kept);
}

BOOL CQVViewStore::WriteEntry(LPCSTR pszPath, qv::profile::Document&& doc, const std::string* pOnDisk) {
  std::string bytes = std::move(m_spareBytes);
  doc.serialize_to(bytes);
  // A state saved again unchanged: the file holds these bytes already.
  const BOOL same = pOnDisk && *pOnDisk == bytes;
  DropKept();
  if (!same && !CQVEntryFile::Write(pszPath, bytes)) return FALSE;
  Keep(pszPath, std::move(doc), std::move(bytes));
  return TRUE;
}

void CQVViewStore::DropKept() {
  if (m_pKept) m_spareBytes = std::move(m_pKept->bytes);
  m_pKept.reset();
}

int CQVViewStore::SaveViewState(LPCSTR pszPath, const CQVDocRef& ref) {
  SetFile(pszPath);
  DropKept();
  if (!m_pHost) return 0;
  QVEntry entry;
  if (ref.m_nIdArticle == 0) {
    entry.bHome = TRUE;
    entry.world = m_pHost->GetModeBarWorld();
    WriteEntry(pszPath, CQVEntryFile::Build(entry));
    return 0;
  }

  entry.type = m_pHost->GetTitleBandText();
  entry.title = m_pHost->GetTitleBandTitle();
  if (!ref.m_strRef.IsEmpty()) {
    entry.id = ref.m_strRef;
  } else {
    CString id;
    id.Format("|%d|%d|%d|%d|0", ref.m_nIDL, ref.m_nIdArticle, ref.m_nId3, ref.m_nBase);
    entry.id = id;
  }
  entry.label = ref.m_strLabel;
  entry.world = m_pHost->GetModeBarWorld();

  if (m_pHost->GetModeBarMode() == kExploreMode) {
    int select = -1, parent = 0;
    m_pHost->GetTreeSelection(&select, &parent);
    entry.mode = kExploreMode;
    entry.select = select;
    entry.parent = parent;
  } else {
    entry.mode = 0;
    entry.expression = m_pHost->GetSearchText();
    entry.select = m_pHost->GetResultSelection();
    entry.tab = m_pHost->GetAssociatedTab();
    entry.rechExt = m_pHost->GetSearchScope() == kFullTextScope ? 0 : 1;
    if (CQVSearchClient* client = m_pHost->GetSearchClient()) {
      CQVDocRefArray& records = client->GetResultArray();
      entry.results.reserve(static_cast<size_t>(records.GetSize()));
      entry.resultFlags.reserve(static_cast<size_t>(records.GetSize()));
      // Shared texts and the flags apart: the lines are made once, in Build.
      for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const CQVDocRef* record = static_cast<const CQVDocRef*>(records[i]);
        if (!record || record->m_strTitle.IsEmpty() || record->IsGhost()) continue;
        entry.results.emplace_back(record->m_strTitle, record->m_strRef);
        entry.resultFlags.push_back(static_cast<int>(record->m_nFlags));
      }
    }
  }
  WriteEntry(pszPath, CQVEntryFile::Build(entry));
  m_nIDL = ref.m_nIDL;
  m_nIdArticle = ref.m_nIdArticle;
  m_nBase = ref.m_nBase;
  return 0;
}

int CQVViewStore::SaveRendererState() {
  if (m_strPath.IsEmpty() || !m_pHost) return 0;
  CString state;
  if (!m_pHost->GetRendererState(state) || state.IsEmpty()) return 0;
  qv::prefix::file_identity now;
  // A read-only file is refused by the profile call below, as before.
  if (m_pKept && m_pKept->path == m_strPath && qv::prefix::identity_of(static_cast<LPCSTR>(m_strPath), now) &&
      now == m_pKept->identity && !(GetFileAttributesA(m_strPath) & FILE_ATTRIBUTE_READONLY)) {
    // The same state set again gives the same file: nothing to do.
    if (m_pKept->state && *m_pKept->state == state) return TRUE;
    std::unique_ptr<Kept> kept = std::move(m_pKept);
    CQVEntryFile::SetRendererState(kept->doc, state);
    const BOOL written = WriteEntry(m_strPath, std::move(kept->doc), &kept->bytes);
    if (written && m_pKept) m_pKept->state = state;
    m_spareBytes = std::move(kept->bytes);
    return written;
  }
  // A file the store did not write or read last, or one changed since.
  m_pKept.reset();
  return SetString(kRendererSection, kRendererKey, CQVEntryFile::OneLine(state));
}

int CQVViewStore::RestoreViewState(LPCSTR pszPath, BOOL bFromFavorite) {
  SetFile(pszPath);
  m_pKept.reset();
  QVEntry entry;
  qv::prefix::file_identity before, after;
  qv::profile::Document doc;
  std::string bytes;
  if (!m_pHost || !qv::prefix::identity_of(pszPath, before) || !CQVEntryFile::Read(pszPath, entry, &doc, &bytes))
    return -1;
  // Kept only when nobody wrote the file while it was read.
  if (qv::prefix::identity_of(pszPath, after) && after == before) Keep(pszPath, std::move(doc), std::move(bytes));
  if (entry.bHome) {
    if (entry.world) m_pHost->ShowWorldHome(*entry.world);
    return 0;
  }

  if (entry.type) m_pHost->SetTitleBandText(*entry.type);
  CQVDocRef* ref = nullptr;
  if (entry.id) {
    ref = new CQVDocRef(*entry.id);
    if (entry.label) ref->m_strLabel = *entry.label;
  }
  if (entry.world) m_pHost->SetModeBarWorld(*entry.world);

  const int world = entry.world.value_or(0);
  const int select = entry.select.value_or(-1);
  if (entry.mode && *entry.mode != 0) {
    if (entry.parent) {
      m_pHost->SetModeBarWorld(world);
      m_pHost->RestoreExplore(world, select, *entry.parent);
    }
  } else if (entry.mode) {
    if (entry.expression) m_pHost->SetSearchText(*entry.expression);
    if (entry.rechExt) m_pHost->SetSearchOptions(*entry.rechExt != 0, *entry.rechExt != 0 ? 0 : kFullTextScope);
    if (entry.count) {
      if (CQVSearchClient* client = m_pHost->GetSearchClient()) {
        client->ClearResults();
        CQVDocRefArray& records = client->GetResultArray();
        for (const auto& [title, text] : entry.results) {
          CQVDocRef* record = new CQVDocRef(text);
          record->m_strTitle = title;
          records.Add(record);
        }
      }
      m_pHost->ShowSearchResults(world, select);
    }
  }

  if (!ref) return 0;
  m_nIDL = ref->m_nIDL;
  m_nIdArticle = ref->m_nIdArticle;
  const int result = m_pHost->DisplayFromHistory(*ref, select, entry.tab.value_or(0), entry.mode.value_or(0),
                                                 entry.title.value_or(CString()),
                                                 entry.rendererState.value_or(CString()), bFromFavorite);
  delete ref;
  return result;
}
