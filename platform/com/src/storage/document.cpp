#include "document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "cfb_writer.h"
#include "com/storage.h"

namespace qv::storage {

namespace {

HRESULT from_errno(int err, HRESULT fallback) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return STG_E_ACCESSDENIED;
    case ENOSPC:
    case EDQUOT:
      return STG_E_MEDIUMFULL;
    case EMFILE:
    case ENFILE:
      return STG_E_TOOMANYOPENFILES;
    default:
      return fallback;
  }
}

}  // namespace

HRESULT Document::open(const std::filesystem::path& host, std::u16string name, DWORD mode,
                       std::shared_ptr<Document>& out) {
  out.reset();
  bool writable = (mode & 3) != STGM_READ;
  HRESULT hr;
  auto source = cfb::open_file_source(host, hr);
  if (!source) return hr;
  // A file without its owner's write bit is a read-only file, as the kernel
  // layer maps the read-only attribute.
  struct stat st;
  if (writable && (::stat(host.c_str(), &st) != 0 || !(st.st_mode & S_IWUSR) || ::access(host.c_str(), W_OK) != 0))
    return STG_E_ACCESSDENIED;
  std::shared_ptr<cfb::Image> image;
  if (FAILED(hr = cfb::Image::open(std::move(source), image))) return hr;
  std::shared_ptr<Document> doc(new Document);
  doc->m_image = std::move(image);
  doc->m_root = cfb::build_tree(*doc->m_image);
  doc->m_host = host;
  doc->m_name = std::move(name);
  doc->m_mode = mode;
  doc->m_writable = writable;
  doc->m_transacted = (mode & STGM_TRANSACTED) != 0;
  out = std::move(doc);
  return S_OK;
}

HRESULT Document::create(const std::filesystem::path& host, std::u16string name, DWORD mode,
                         std::shared_ptr<Document>& out) {
  out.reset();
  std::shared_ptr<Document> doc(new Document);
  doc->m_root = std::make_shared<cfb::Node>();
  doc->m_root->type = cfb::kTypeRoot;
  doc->m_root->name = u"Root Entry";
  doc->m_root->modified = cfb::now_filetime();
  doc->m_host = host;
  doc->m_name = std::move(name);
  doc->m_mode = mode;
  doc->m_writable = true;
  doc->m_transacted = (mode & STGM_TRANSACTED) != 0;
  HRESULT hr = doc->save();
  if (FAILED(hr)) return hr;
  out = std::move(doc);
  return S_OK;
}

HRESULT Document::open_memory(std::vector<uint8_t> bytes, std::shared_ptr<Document>& out) {
  out.reset();
  std::shared_ptr<cfb::Image> image;
  HRESULT hr = cfb::Image::open(cfb::memory_source(std::move(bytes)), image);
  if (FAILED(hr)) return hr;
  std::shared_ptr<Document> doc(new Document);
  doc->m_image = std::move(image);
  doc->m_root = cfb::build_tree(*doc->m_image);
  doc->m_mode = STGM_READ | STGM_SHARE_EXCLUSIVE;
  out = std::move(doc);
  return S_OK;
}

HRESULT Document::prepare(cfb::Node& n) {
  if (!n.in_image || n.chain_ready) return S_OK;
  HRESULT hr = m_image->stream_chain(n.start, n.size, n.chain);
  if (FAILED(hr)) return hr;
  n.chain_ready = true;
  return S_OK;
}

HRESULT Document::read(cfb::Node& n, uint64_t off, void* buf, size_t count) {
  if (off > n.size || count > n.size - off) return STG_E_INVALIDPARAMETER;
  if (count == 0) return S_OK;
  if (!n.in_image) {
    std::memcpy(buf, n.data.data() + off, count);
    return S_OK;
  }
  HRESULT hr = prepare(n);
  if (FAILED(hr)) return hr;
  return m_image->read(n.chain, off, buf, count);
}

HRESULT Document::load(cfb::Node& n) {
  if (!n.in_image) return S_OK;
  HRESULT hr = prepare(n);
  if (FAILED(hr)) return hr;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(n.size));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  if (n.size && FAILED(hr = m_image->read(n.chain, 0, bytes.data(), bytes.size()))) return hr;
  n.data = std::move(bytes);
  n.in_image = false;
  n.chain = cfb::Chain{};
  n.chain_ready = false;
  return S_OK;
}

HRESULT Document::save() {
  if (m_host.empty() || !m_writable) return STG_E_ACCESSDENIED;
  // The whole file is written beside the old one and then takes its place,
  // so a failed write leaves the old file as it was. Contents not yet read
  // keep coming from the old file, which stays readable through its open
  // descriptor after the rename.
  std::filesystem::path tmp = m_host;
  tmp += ".~" + std::to_string(::getpid()) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return from_errno(errno, STG_E_WRITEFAULT);
  struct stat old;
  if (::stat(m_host.c_str(), &old) == 0) ::fchmod(fileno(f), old.st_mode & 07777);  // keep the file's permissions
  cfb::FileSink sink(f);
  HRESULT hr = cfb::write_compound(
      *m_root, [this](cfb::Node& n, uint64_t off, void* buf, size_t count) { return read(n, off, buf, count); },
      sink);
  if (SUCCEEDED(hr) && std::fflush(f) != 0) hr = from_errno(errno, STG_E_WRITEFAULT);
  if (SUCCEEDED(hr) && ::fsync(fileno(f)) != 0) hr = from_errno(errno, STG_E_WRITEFAULT);
  if (std::fclose(f) != 0 && SUCCEEDED(hr)) hr = from_errno(errno, STG_E_WRITEFAULT);
  if (SUCCEEDED(hr) && std::rename(tmp.c_str(), m_host.c_str()) != 0) hr = from_errno(errno, STG_E_WRITEFAULT);
  if (FAILED(hr)) {
    std::remove(tmp.c_str());
    return hr;
  }
  m_dirty = false;
  return S_OK;
}

HRESULT Document::commit() {
  if (m_closed) return STG_E_REVERTED;
  if (!m_writable) return S_OK;
  return m_dirty ? save() : S_OK;
}

HRESULT Document::revert() {
  if (m_closed) return STG_E_REVERTED;
  if (!m_transacted) return S_OK;
  if (m_host.empty()) return S_OK;
  HRESULT hr;
  auto source = cfb::open_file_source(m_host, hr);
  if (!source) return hr;
  std::shared_ptr<cfb::Image> image;
  if (FAILED(hr = cfb::Image::open(std::move(source), image))) return hr;
  auto root = cfb::build_tree(*image);
  root->open_count = m_root->open_count > 0 ? 1 : 0;
  m_root = std::move(root);
  m_image = std::move(image);
  m_dirty = false;
  ++m_generation;
  return S_OK;
}

HRESULT Document::close() {
  if (m_closed) return S_OK;
  HRESULT hr = (!m_transacted && m_dirty && m_writable) ? save() : S_OK;
  m_closed = true;
  ++m_generation;
  return hr;
}

}  // namespace qv::storage
