// GIF bytes through the decoder and the GIF body; the picture is then
// written back, so that whatever was read is a picture the writer takes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/CImageImplGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::imaging::GifPicture pic;
  qv::imaging::DecodeGif(data, size, pic);
  CImageImplGIF body{CString()};
  if (body.ReadBytes(data, size)) {
    std::vector<uint8_t> out;
    if (body.GetPalette()) body.Encode(out);
  }
  return 0;
}
