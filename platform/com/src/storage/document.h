#pragma once
// One open compound file: its tree, where its bytes come from, its access
// mode and whether it changed. Shared by every interface object opened on it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cfb_image.h"
#include "cfb_node.h"

namespace qv::storage {

class Document {
 public:
  // An existing file, read-only or read-write (the mode's access bits).
  static HRESULT open(const std::filesystem::path& host, std::u16string name, DWORD mode,
                      std::shared_ptr<Document>& out);
  // A new, empty file, written at once so that it exists from now on.
  static HRESULT create(const std::filesystem::path& host, std::u16string name, DWORD mode,
                        std::shared_ptr<Document>& out);
  // A read-only image in memory.
  static HRESULT open_memory(std::vector<uint8_t> bytes, std::shared_ptr<Document>& out);

  const std::shared_ptr<cfb::Node>& root() const { return m_root; }
  const std::u16string& name() const { return m_name; }
  DWORD mode() const { return m_mode; }
  bool writable() const { return m_writable; }
  bool transacted() const { return m_transacted; }
  // Changes whenever the objects opened so far stop being valid (a revert of
  // the root, or its final release).
  uint32_t generation() const { return m_generation; }

  // Checks a stream's chain before it is read (STG_E_DOCFILECORRUPT when damaged).
  HRESULT prepare(cfb::Node& stream);
  // Reads n bytes at off (within the stream's size).
  HRESULT read(cfb::Node& stream, uint64_t off, void* buf, size_t n);
  // Brings a stream's content into memory so that it can be changed.
  HRESULT load(cfb::Node& stream);
  // Records that the tree changed.
  void touch() { m_dirty = true; }

  // Writes the file when something changed.
  HRESULT commit();
  // Transacted mode: goes back to the file's content. Direct mode: nothing.
  HRESULT revert();
  // The root storage's final release: a changed direct-mode document is
  // written; every object still open becomes reverted.
  HRESULT close();

 private:
  Document() = default;
  HRESULT save();

  std::shared_ptr<cfb::Image> m_image;
  std::shared_ptr<cfb::Node> m_root;
  std::filesystem::path m_host;
  std::u16string m_name;
  DWORD m_mode = 0;
  bool m_writable = false;
  bool m_transacted = false;
  bool m_dirty = false;
  bool m_closed = false;
  uint32_t m_generation = 1;
};

}  // namespace qv::storage
