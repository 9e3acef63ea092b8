#include "cfb_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cfb_format.h"

namespace qv::cfb {

namespace {

class FileSource final : public Source {
 public:
  FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
  ~FileSource() override { ::close(m_fd); }
  uint64_t size() const override { return m_size; }
  bool read_at(uint64_t off, void* buf, size_t n) const override {
    auto* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
      if (off >= m_size) {
        std::memset(p, 0, n);
        return true;
      }
      ssize_t got = ::pread(m_fd, p, n, static_cast<off_t>(off));
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) {  // the file shrank under us: the rest reads as zero
        std::memset(p, 0, n);
        return true;
      }
      p += got;
      n -= static_cast<size_t>(got);
      off += static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int m_fd;
  uint64_t m_size;
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  uint64_t size() const override { return m_bytes.size(); }
  bool read_at(uint64_t off, void* buf, size_t n) const override {
    auto* p = static_cast<uint8_t*>(buf);
    size_t avail = off < m_bytes.size() ? std::min<uint64_t>(n, m_bytes.size() - off) : 0;
    if (avail) std::memcpy(p, m_bytes.data() + off, avail);
    std::memset(p + avail, 0, n - avail);
    return true;
  }

 private:
  std::vector<uint8_t> m_bytes;
};

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

}  // namespace

std::shared_ptr<Source> open_file_source(const std::filesystem::path& path, HRESULT& hr) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT) {
      std::error_code ec;
      hr = std::filesystem::is_directory(path.parent_path(), ec) ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
    } else if (err == ENOTDIR) {
      hr = STG_E_PATHNOTFOUND;
    } else if (err == EACCES || err == EPERM) {
      hr = STG_E_ACCESSDENIED;
    } else if (err == EMFILE || err == ENFILE) {
      hr = STG_E_TOOMANYOPENFILES;
    } else {
      hr = STG_E_READFAULT;
    }
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    hr = S_ISDIR(st.st_mode) ? STG_E_ACCESSDENIED : STG_E_READFAULT;
    return nullptr;
  }
  hr = S_OK;
  return std::make_shared<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

std::shared_ptr<Source> memory_source(std::vector<uint8_t> bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

HRESULT walk_chain(const std::vector<uint32_t>& table, uint32_t start, uint32_t limit, size_t maxCount,
                   std::vector<uint32_t>& out) {
  out.clear();
  limit = static_cast<uint32_t>(std::min<uint64_t>(limit, table.size()));
  std::vector<bool> seen(limit, false);
  uint32_t cur = start;
  while (cur != kEndOfChain && out.size() < maxCount) {
    if (cur >= limit || seen[cur]) return STG_E_DOCFILECORRUPT;
    seen[cur] = true;
    out.push_back(cur);
    cur = table[cur];
  }
  return S_OK;
}

HRESULT Image::open(std::shared_ptr<Source> source, std::shared_ptr<Image>& out) {
  out.reset();
  std::shared_ptr<Image> image(new Image(std::move(source)));
  HRESULT hr = image->load();
  if (FAILED(hr)) return hr;
  out = std::move(image);
  return S_OK;
}

bool Image::read_sector(uint32_t id, uint8_t* buf) const {
  if (id >= m_sectorCount) return false;
  return m_source->read_at((uint64_t{id} + 1) * m_sectorSize, buf, m_sectorSize);
}

HRESULT Image::load() {
  uint64_t fileSize = m_source->size();
  uint8_t header[kHeaderSize];
  if (!m_source->read_at(0, header, sizeof header)) return STG_E_READFAULT;
  if (fileSize < sizeof kSignature || std::memcmp(header, kSignature, sizeof kSignature) != 0)
    return STG_E_FILEALREADYEXISTS;
  if (fileSize < kHeaderSize) return STG_E_INVALIDHEADER;

  m_major = get16(header + hdr::kMajorVersion);
  uint16_t shift = get16(header + hdr::kSectorShift);
  if (get16(header + hdr::kByteOrder) != 0xFFFE) return STG_E_INVALIDHEADER;
  if (!((m_major == 3 && shift == 9) || (m_major == 4 && shift == 12))) return STG_E_INVALIDHEADER;
  if (get16(header + hdr::kMiniSectorShift) != 6) return STG_E_INVALIDHEADER;
  if (get32(header + hdr::kMiniCutoff) != kMiniStreamCutoff) return STG_E_INVALIDHEADER;
  m_sectorSize = 1u << shift;

  // The header fills the first sector; a short last sector reads as zeros.
  uint64_t sectors = fileSize > m_sectorSize ? ceil_div(fileSize - m_sectorSize, m_sectorSize) : 0;
  m_sectorCount = static_cast<uint32_t>(std::min<uint64_t>(sectors, uint64_t{kMaxRegSect} + 1));
  m_firstMiniFat = get32(header + hdr::kFirstMiniFat);

  HRESULT hr = load_fat(header, get32(header + hdr::kFatSectorCount), get32(header + hdr::kFirstDifat));
  if (FAILED(hr)) return hr;
  hr = load_directory(get32(header + hdr::kFirstDirSector));
  if (FAILED(hr)) return hr;
  return build_tree();
}

HRESULT Image::load_fat(const uint8_t* header, uint32_t fatCount, uint32_t firstDifat) {
  // Every table sector is a sector of the file, so the count is bounded by them.
  if (fatCount == 0 || fatCount > m_sectorCount) return STG_E_DOCFILECORRUPT;
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(fatCount);
  // Some writers (libgsf with 4096-byte sectors) list a last table sector
  // that covers no sector of the file and never write it; such sectors just
  // past the end read as free.
  const uint64_t tableLimit = uint64_t{m_sectorCount} + fatCount;
  auto take = [&](uint32_t id) -> bool {
    if (id >= tableLimit) return false;
    fatSectors.push_back(id);
    return true;
  };
  for (uint32_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatCount; ++i)
    if (!take(get32(header + hdr::kDifat + 4 * i))) return STG_E_DOCFILECORRUPT;

  const uint32_t perSector = m_sectorSize / 4;
  std::vector<uint8_t> buf(m_sectorSize);
  std::vector<bool> seen(m_sectorCount, false);
  uint32_t next = firstDifat;
  while (fatSectors.size() < fatCount) {
    if (next >= m_sectorCount || seen[next]) return STG_E_DOCFILECORRUPT;
    seen[next] = true;
    if (!read_sector(next, buf.data())) return STG_E_READFAULT;
    for (uint32_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
      if (!take(get32(buf.data() + 4 * i))) return STG_E_DOCFILECORRUPT;
    next = get32(buf.data() + 4 * (perSector - 1));
  }

  m_fat.assign(size_t{fatCount} * perSector, kFreeSect);
  for (uint32_t i = 0; i < fatCount; ++i) {
    if (fatSectors[i] >= m_sectorCount) continue;
    if (!read_sector(fatSectors[i], buf.data())) return STG_E_READFAULT;
    for (uint32_t j = 0; j < perSector; ++j) m_fat[size_t{i} * perSector + j] = get32(buf.data() + 4 * j);
  }
  return S_OK;
}

HRESULT Image::load_directory(uint32_t firstDirSector) {
  std::vector<uint32_t> chain;
  HRESULT hr = walk_chain(m_fat, firstDirSector, m_sectorCount, m_sectorCount, chain);
  if (FAILED(hr)) return hr;
  if (chain.empty()) return STG_E_DOCFILECORRUPT;

  const uint32_t perSector = m_sectorSize / kDirEntrySize;
  m_entries.reserve(chain.size() * perSector);
  std::vector<uint8_t> buf(m_sectorSize);
  for (uint32_t id : chain) {
    if (!read_sector(id, buf.data())) return STG_E_READFAULT;
    for (uint32_t k = 0; k < perSector; ++k) {
      const uint8_t* p = buf.data() + k * kDirEntrySize;
      DirEntry e;
      uint16_t nameBytes = get16(p + dir::kNameLength);
      if (nameBytes > 64) nameBytes = 0;  // checked below for entries in use
      e.type = p[dir::kType];
      for (size_t i = 0; i + 1 < nameBytes / 2u && i < kMaxNameChars; ++i) {
        char16_t c = get16(p + 2 * i);
        if (c == 0) break;
        e.name.push_back(c);
      }
      e.left = get32(p + dir::kLeft);
      e.right = get32(p + dir::kRight);
      e.child = get32(p + dir::kChild);
      e.clsid = get_guid(p + dir::kClsid);
      e.state_bits = get32(p + dir::kStateBits);
      e.created = get_filetime(p + dir::kCreated);
      e.modified = get_filetime(p + dir::kModified);
      e.start = get32(p + dir::kStart);
      // Version 3 writers may leave garbage in the high half of the size.
      e.size = m_major == 3 ? get32(p + dir::kSize) : get64(p + dir::kSize);
      if (e.type != kTypeUnused && get16(p + dir::kNameLength) > 64) return STG_E_DOCFILECORRUPT;
      m_entries.push_back(std::move(e));
    }
  }
  return S_OK;
}

HRESULT Image::build_tree() {
  const size_t n = m_entries.size();
  if (m_entries[0].type != kTypeRoot) return STG_E_DOCFILECORRUPT;
  m_children.assign(n, {});
  std::vector<bool> seen(n, false);
  seen[0] = true;
  // Storages whose sibling trees remain to be walked; explicit stacks keep
  // deep or degenerate trees from exhausting the call stack.
  std::vector<uint32_t> storages{0};
  std::vector<uint32_t> pending;
  while (!storages.empty()) {
    uint32_t parent = storages.back();
    storages.pop_back();
    pending.assign(1, m_entries[parent].child);
    auto& kids = m_children[parent];
    while (!pending.empty()) {
      uint32_t id = pending.back();
      pending.pop_back();
      if (id == kNoStream) continue;
      if (id >= n || seen[id]) return STG_E_DOCFILECORRUPT;
      seen[id] = true;
      const DirEntry& e = m_entries[id];
      if (e.type != kTypeStorage && e.type != kTypeStream) return STG_E_DOCFILECORRUPT;
      kids.push_back(id);
      pending.push_back(e.right);
      pending.push_back(e.left);
      if (e.type == kTypeStorage) storages.push_back(id);
    }
  }
  return S_OK;
}

HRESULT Image::load_mini() const {
  if (m_miniLoaded) return m_miniResult;
  m_miniLoaded = true;
  const DirEntry& root = m_entries[0];
  m_miniStreamSize = root.size;
  uint64_t need = ceil_div(root.size, m_sectorSize);
  HRESULT hr = need > m_sectorCount ? STG_E_DOCFILECORRUPT : S_OK;
  if (SUCCEEDED(hr)) hr = walk_chain(m_fat, root.start, m_sectorCount, need, m_miniStream);
  if (SUCCEEDED(hr) && m_miniStream.size() < need) hr = STG_E_DOCFILECORRUPT;
  std::vector<uint32_t> fatChain;
  if (SUCCEEDED(hr)) hr = walk_chain(m_fat, m_firstMiniFat, m_sectorCount, m_sectorCount, fatChain);
  if (SUCCEEDED(hr)) {
    const uint32_t perSector = m_sectorSize / 4;
    m_miniFat.assign(fatChain.size() * perSector, kFreeSect);
    std::vector<uint8_t> buf(m_sectorSize);
    for (size_t i = 0; i < fatChain.size() && SUCCEEDED(hr); ++i) {
      if (!read_sector(fatChain[i], buf.data())) {
        hr = STG_E_READFAULT;
        break;
      }
      for (uint32_t j = 0; j < perSector; ++j) m_miniFat[i * perSector + j] = get32(buf.data() + 4 * j);
    }
  }
  if (FAILED(hr)) {
    m_miniFat.clear();
    m_miniStream.clear();
  }
  m_miniResult = hr;
  return hr;
}

HRESULT Image::stream_chain(uint32_t start, uint64_t size, Chain& out) const {
  out = Chain{};
  out.size = size;
  if (size == 0) return S_OK;
  if (size < kMiniStreamCutoff) {
    HRESULT hr = load_mini();
    if (FAILED(hr)) return hr;
    out.mini = true;
    uint64_t usable = std::min<uint64_t>(m_miniStreamSize / kMiniSectorSize, kMaxRegSect);
    uint64_t need = ceil_div(size, kMiniSectorSize);
    if (need > usable) return STG_E_DOCFILECORRUPT;
    hr = walk_chain(m_miniFat, start, static_cast<uint32_t>(usable), need, out.sectors);
    if (FAILED(hr)) return hr;
    return out.sectors.size() < need ? STG_E_DOCFILECORRUPT : S_OK;
  }
  uint64_t need = ceil_div(size, m_sectorSize);
  if (need > m_sectorCount) return STG_E_DOCFILECORRUPT;
  HRESULT hr = walk_chain(m_fat, start, m_sectorCount, need, out.sectors);
  if (FAILED(hr)) return hr;
  return out.sectors.size() < need ? STG_E_DOCFILECORRUPT : S_OK;
}

HRESULT Image::read_regular(const std::vector<uint32_t>& sectors, uint64_t off, uint8_t* buf, size_t n) const {
  while (n > 0) {
    uint64_t index = off / m_sectorSize;
    uint32_t within = static_cast<uint32_t>(off % m_sectorSize);
    if (index >= sectors.size()) return STG_E_DOCFILECORRUPT;
    uint32_t first = sectors[index];
    size_t chunk = std::min<size_t>(n, m_sectorSize - within);
    // A run of consecutive sectors is read in one call.
    for (uint64_t k = index; chunk < n && k + 1 < sectors.size() && sectors[k + 1] == sectors[k] + 1; ++k)
      chunk = std::min<size_t>(n, chunk + m_sectorSize);
    if (!m_source->read_at((uint64_t{first} + 1) * m_sectorSize + within, buf, chunk)) return STG_E_READFAULT;
    buf += chunk;
    off += chunk;
    n -= chunk;
  }
  return S_OK;
}

HRESULT Image::read(const Chain& chain, uint64_t off, void* out, size_t n) const {
  auto* buf = static_cast<uint8_t*>(out);
  if (off > chain.size || n > chain.size - off) return STG_E_INVALIDPARAMETER;
  if (!chain.mini) return read_regular(chain.sectors, off, buf, n);
  while (n > 0) {
    uint64_t index = off / kMiniSectorSize;
    uint32_t within = static_cast<uint32_t>(off % kMiniSectorSize);
    size_t chunk = std::min<size_t>(n, kMiniSectorSize - within);
    uint64_t at = uint64_t{chain.sectors[index]} * kMiniSectorSize + within;
    HRESULT hr = read_regular(m_miniStream, at, buf, chunk);
    if (FAILED(hr)) return hr;
    buf += chunk;
    off += chunk;
    n -= chunk;
  }
  return S_OK;
}

}  // namespace qv::cfb
