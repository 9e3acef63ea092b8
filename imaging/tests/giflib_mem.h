#pragma once
// giflib reading from and writing to memory, for the anchors of the picture
// tests and benchmarks.

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv::imaging::test {

// DGifOpen's user data: the bytes and the read position.
struct GifMemReader {
  const std::vector<uint8_t>* data;
  size_t pos;
};
inline int GifReadMem(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<GifMemReader*>(gif->UserData);
  size_t k = std::min(size_t(n), r->data->size() - r->pos);
  std::memcpy(buf, r->data->data() + r->pos, k);
  r->pos += k;
  return int(k);
}

// EGifOpen's user data: the std::vector<uint8_t> written to.
inline int GifWriteMem(GifFileType* gif, const GifByteType* buf, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), buf, buf + n);
  return n;
}

}  // namespace qv::imaging::test
