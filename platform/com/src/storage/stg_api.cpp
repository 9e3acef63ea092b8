// StgOpenStorage, StgCreateDocfile, StgIsStorageFile and the in-memory opening.

#include <cstring>
#include <new>
#include <string>

#include "base/codepage.h"
#include "cfb_format.h"
#include "com/storage.h"
#include "kernel/prefix.h"
#include "objects.h"

namespace {

using qv::storage::Document;

std::u16string wide(const OLECHAR* p) {
  std::u16string s;
  while (*p) s.push_back(*p++);
  return s;
}

// The host file a Windows (or Linux absolute) path names.
HRESULT host_path(const std::u16string& name, std::filesystem::path& out) {
  if (name.empty()) return STG_E_INVALIDNAME;
  if (name[0] == u'/') {
    out = std::filesystem::path(qv::utf16_to_utf8(name));
    return S_OK;
  }
  bool lossy = false;
  std::string narrow = qv::utf16_to_cp1252(name, '?', &lossy);
  if (lossy) return STG_E_INVALIDNAME;
  if (qv::prefix::to_host(narrow, out)) return S_OK;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
      return STG_E_ACCESSDENIED;
    case ERROR_BAD_PATHNAME:
      return STG_E_PATHNOTFOUND;
    default:
      return STG_E_INVALIDNAME;
  }
}

}  // namespace

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                       DWORD reserved, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!pwcsName) return STG_E_INVALIDNAME;
  if (reserved) return STG_E_INVALIDPARAMETER;
  if (pstgPriority || snbExclude) return STG_E_UNIMPLEMENTEDFUNCTION;
  HRESULT hr = qv::storage::check_mode(grfMode);
  if (FAILED(hr)) return hr;
  if (grfMode & (STGM_CREATE | STGM_CONVERT | STGM_PRIORITY | STGM_DELETEONRELEASE)) return STG_E_INVALIDFLAG;
  std::u16string name = wide(pwcsName);
  std::filesystem::path host;
  if (FAILED(hr = host_path(name, host))) return hr;
  std::shared_ptr<Document> doc;
  if (FAILED(hr = Document::open(host, std::move(name), grfMode, doc))) return hr;
  *ppstgOpen = new qv::storage::StorageObject(std::move(doc), nullptr, grfMode);
  return S_OK;
}

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (reserved) return STG_E_INVALIDPARAMETER;
  // Without a name Windows makes a temporary file; nothing here needs one.
  if (!pwcsName) return STG_E_UNIMPLEMENTEDFUNCTION;
  HRESULT hr = qv::storage::check_mode(grfMode);
  if (FAILED(hr)) return hr;
  if ((grfMode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
  if (grfMode & (STGM_CONVERT | STGM_PRIORITY | STGM_DELETEONRELEASE)) return STG_E_INVALIDFLAG;
  std::u16string name = wide(pwcsName);
  std::filesystem::path host;
  if (FAILED(hr = host_path(name, host))) return hr;
  std::error_code ec;
  auto status = std::filesystem::status(host, ec);
  if (std::filesystem::exists(status)) {
    if (!(grfMode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    if (std::filesystem::is_directory(status)) return STG_E_ACCESSDENIED;
  } else if (!std::filesystem::is_directory(host.parent_path(), ec)) {
    return STG_E_PATHNOTFOUND;
  }
  std::shared_ptr<Document> doc;
  if (FAILED(hr = Document::create(host, std::move(name), grfMode & ~STGM_CREATE, doc))) return hr;
  *ppstgOpen = new qv::storage::StorageObject(std::move(doc), nullptr, grfMode & ~STGM_CREATE);
  return S_OK;
}

HRESULT StgIsStorageFile(const OLECHAR* pwcsName) {
  if (!pwcsName) return STG_E_INVALIDNAME;
  std::filesystem::path host;
  HRESULT hr = host_path(wide(pwcsName), host);
  if (FAILED(hr)) return hr;
  auto source = qv::cfb::open_file_source(host, hr);
  if (!source) return hr;
  uint8_t sig[sizeof qv::cfb::kSignature];
  if (!source->read_at(0, sig, sizeof sig)) return STG_E_READFAULT;
  if (source->size() < qv::cfb::kHeaderSize) return S_FALSE;
  return std::memcmp(sig, qv::cfb::kSignature, sizeof sig) == 0 ? S_OK : S_FALSE;
}

namespace qv::storage {

HRESULT OpenStorageOnMemory(const void* data, size_t size, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!data && size) return STG_E_INVALIDPOINTER;
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  std::shared_ptr<Document> doc;
  HRESULT hr = Document::open_memory(std::move(bytes), doc);
  if (FAILED(hr)) return hr;
  *ppstgOpen = new StorageObject(std::move(doc), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE);
  return S_OK;
}

}  // namespace qv::storage
