#pragma once
// Writes a whole compound file (version 3, 512-byte sectors) from a tree.

#include <cstdio>
#include <functional>
#include <vector>

#include "cfb_node.h"

namespace qv::cfb {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual HRESULT write(const void* data, size_t n) = 0;
};

class VectorSink final : public Sink {
 public:
  HRESULT write(const void* data, size_t n) override;
  std::vector<uint8_t> bytes;
};

class FileSink final : public Sink {
 public:
  explicit FileSink(std::FILE* f) : m_file(f) {}
  HRESULT write(const void* data, size_t n) override;

 private:
  std::FILE* m_file;
};

// Reads n bytes at off of a stream node's content.
using ContentReader = std::function<HRESULT(Node& node, uint64_t off, void* buf, size_t n)>;

// The largest stream the written format holds.
inline constexpr uint64_t kMaxStreamSize = 0x7FFFFFFF;

// Lays the tree out (streams of 4096 bytes and more in regular sectors, the
// others in the mini stream; each storage's children as a balanced red-black
// tree) and writes it.
HRESULT write_compound(Node& root, const ContentReader& read, Sink& sink);

}  // namespace qv::cfb
