#pragma once
// The read side of a compound file: its bytes (a file or a memory block), the
// validated allocation tables and directory, and reads of stream contents.
//
// Every table and chain is checked against the size of the bytes: sector
// numbers must lie inside them, chains are walked with a visited set, and no
// allocation is larger than the data that justifies it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/winerror.h"

namespace qv::cfb {

class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t size() const = 0;
  // Reads n bytes at off; bytes beyond the end read as zero. False on an I/O error.
  virtual bool read_at(uint64_t off, void* buf, size_t n) const = 0;
};

// Opens a file for reading. hr: STG_E_FILENOTFOUND, STG_E_PATHNOTFOUND,
// STG_E_ACCESSDENIED or STG_E_READFAULT on failure.
std::shared_ptr<Source> open_file_source(const std::filesystem::path& path, HRESULT& hr);
std::shared_ptr<Source> memory_source(std::vector<uint8_t> bytes);

// One directory entry as stored.
struct DirEntry {
  std::u16string name;
  uint8_t type = 0;
  uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
  GUID clsid{};
  uint32_t state_bits = 0;
  FILETIME created{}, modified{};
  uint32_t start = 0;
  uint64_t size = 0;
};

// The sectors of one stream, in order: regular sectors, or mini sectors for a
// stream below the cutoff.
struct Chain {
  bool mini = false;
  uint64_t size = 0;
  std::vector<uint32_t> sectors;
};

class Image {
 public:
  // Checks the header, reads the allocation table and the directory.
  // STG_E_FILEALREADYEXISTS: not a compound file; STG_E_INVALIDHEADER: a
  // compound file signature with a header that cannot be used;
  // STG_E_DOCFILECORRUPT: damaged tables or directory.
  static HRESULT open(std::shared_ptr<Source> source, std::shared_ptr<Image>& out);

  const std::vector<DirEntry>& entries() const { return m_entries; }
  // Children of every storage entry (root included), found by walking its
  // sibling tree; entries reachable twice or of a wrong type were refused at open.
  const std::vector<std::vector<uint32_t>>& children() const { return m_children; }
  uint32_t sector_size() const { return m_sectorSize; }
  int major_version() const { return m_major; }

  // The validated chain of a stream entry (STG_E_DOCFILECORRUPT when its size
  // runs beyond its chain or the chain is damaged).
  HRESULT stream_chain(uint32_t start, uint64_t size, Chain& out) const;
  // Reads n bytes at off of a stream; off + n must not pass chain.size.
  HRESULT read(const Chain& chain, uint64_t off, void* buf, size_t n) const;

 private:
  explicit Image(std::shared_ptr<Source> source) : m_source(std::move(source)) {}
  HRESULT load();
  HRESULT load_fat(const uint8_t* header, uint32_t fatCount, uint32_t firstDifat);
  HRESULT load_directory(uint32_t firstDirSector);
  HRESULT build_tree();
  HRESULT load_mini() const;
  bool read_sector(uint32_t id, uint8_t* buf) const;
  HRESULT read_regular(const std::vector<uint32_t>& sectors, uint64_t off, uint8_t* buf, size_t n) const;

  std::shared_ptr<Source> m_source;
  uint32_t m_sectorSize = 512;
  int m_major = 3;
  uint32_t m_sectorCount = 0;
  uint32_t m_firstMiniFat = 0;
  std::vector<uint32_t> m_fat;
  std::vector<DirEntry> m_entries;
  std::vector<std::vector<uint32_t>> m_children;

  // The mini stream and its table, read on first use so that damage there
  // only affects the small streams.
  mutable bool m_miniLoaded = false;
  mutable HRESULT m_miniResult = S_OK;
  mutable std::vector<uint32_t> m_miniFat;
  mutable std::vector<uint32_t> m_miniStream;  // regular sectors of the mini stream
  mutable uint64_t m_miniStreamSize = 0;
};

// Walks a chain of table from start, at most maxCount links, refusing numbers
// at or beyond limit and any number seen before. Stops at ENDOFCHAIN.
HRESULT walk_chain(const std::vector<uint32_t>& table, uint32_t start, uint32_t limit, size_t maxCount,
                   std::vector<uint32_t>& out);

}  // namespace qv::cfb
