/*
 * Finds the first video stream of an AVI and lists its frames as spans into the caller's bytes,
 * which must therefore outlive the QVVideo. ReadAvi walks the top-level lists once, keeping the
 * stream's header and the first "movi" body. Only then does it check the format and let ReadFrames
 * collect the frames, since their expected size depends on that header.
 */
#include "mediafiles/QVAviFile.h"

#include <cstdlib>

namespace qv::media {

namespace {

// Returns false so that a caller can set the text and leave in one statement; error may be null.
bool Fail(const char** error, const char* text) {
  if (error) *error = text;
  return false;
}

struct Stream {
  bool video = false;
  uint32_t scale = 0, rate = 0;
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint32_t compression = 0;
  bool haveFormat = false;
};

// "strf" is read only after a "strh" has marked the stream as video, because its layout depends on
// the stream type. Other streams keep haveFormat false.
bool ReadStreamList(Bytes body, Stream& s) {
  QVChunkReader chunks(body);
  QVChunk c;
  while (chunks.Next(c)) {
    QVByteReader r(c.data);
    if (c.id == FourCC('s', 't', 'r', 'h')) {
      uint32_t type = 0, handler = 0, flags = 0, priority = 0, initial = 0;
      // The fields between type and scale are read only to step over them.
      if (!r.U32(type) || !r.U32(handler) || !r.U32(flags) || !r.U32(priority) || !r.U32(initial) || !r.U32(s.scale) ||
          !r.U32(s.rate))
        return false;
      s.video = type == FourCC('v', 'i', 'd', 's');
    } else if (c.id == FourCC('s', 't', 'r', 'f') && s.video) {
      uint32_t size = 0, width = 0, height = 0, compression = 0;
      uint16_t planes = 0;
      if (!r.U32(size) || size < 40 || !r.U32(width) || !r.U32(height) || !r.U16(planes) || !r.U16(s.bits) ||
          !r.U32(compression))
        return false;
      s.width = static_cast<int32_t>(width);
      // The sign carries the row order: 0xFFFFFF10 becomes -240, meaning 240 rows stored top-down.
      s.height = static_cast<int32_t>(height);
      s.compression = compression;
      s.haveFormat = true;
    }
  }
  return !chunks.Failed();
}

// "NNdb" / "NNdc" of stream number n.
bool IsFrameOf(uint32_t id, int n) {
  // Two decimal digits, so n must be 0 to 99: stream 1 gives "01db" and "01dc".
  const char tens = static_cast<char>('0' + n / 10), units = static_cast<char>('0' + n % 10);
  return id == FourCC(tens, units, 'd', 'b') || id == FourCC(tens, units, 'd', 'c');
}

// ReadAvi starts at depth 0, so "rec " lists are entered down to depth 2; deeper ones are skipped
// without an error.
bool ReadFrames(Bytes body, int stream, size_t frameBytes, QVVideo& out, int depth) {
  QVChunkReader chunks(body);
  QVChunk c;
  while (chunks.Next(c)) {
    uint32_t listType = 0;
    Bytes inner;
    if (ReadList(c, listType, inner)) {
      // Records hold frames too; deeper nesting is not an AVI's.
      if (listType == FourCC('r', 'e', 'c', ' ') && depth < 2 && !ReadFrames(inner, stream, frameBytes, out, depth + 1))
        return false;
      continue;
    }
    // The exact size lets users of a frame rely on Stride() * height bytes being there.
    if (!IsFrameOf(c.id, stream) || c.data.size() != frameBytes) continue;
    // Reaching the limit is no error: the frames read so far are kept.
    if (out.frames.size() >= kMaxVideoFrames) break;
    out.frames.push_back(c.data);
  }
  return !chunks.Failed();
}

}  // namespace

bool ReadAvi(Bytes file, QVVideo& out, const char** error) {
  out = QVVideo();
  uint32_t form = 0;
  Bytes body;
  if (!ReadRiff(file, form, body)) return Fail(error, "not a RIFF file");
  if (form != FourCC('A', 'V', 'I', ' ')) return Fail(error, "not an AVI file");
  uint32_t microSecPerFrame = 0;
  int videoStream = -1;
  Stream video;
  Bytes movi;
  bool haveMovi = false;
  QVChunkReader chunks(body);
  QVChunk c;
  while (chunks.Next(c)) {
    uint32_t listType = 0;
    Bytes inner;
    if (!ReadList(c, listType, inner)) continue;
    if (listType == FourCC('h', 'd', 'r', 'l')) {
      QVChunkReader headers(inner);
      QVChunk h;
      int streamNumber = 0;
      while (headers.Next(h)) {
        uint32_t innerType = 0;
        Bytes list;
        if (h.id == FourCC('a', 'v', 'i', 'h')) {
          QVByteReader r(h.data);
          if (!r.U32(microSecPerFrame)) return Fail(error, "the main header is too short");
        } else if (ReadList(h, innerType, list) && innerType == FourCC('s', 't', 'r', 'l')) {
          Stream s;
          if (!ReadStreamList(list, s)) return Fail(error, "a stream header is damaged");
          if (s.video && videoStream < 0 && streamNumber < 100) {
            videoStream = streamNumber;
            video = s;
          }
          // Counts streams of every type, because frame chunks are named by this number. With
          // sound first and video second, videoStream is 1.
          ++streamNumber;
        }
      }
      if (headers.Failed()) return Fail(error, "the header list is damaged");
    } else if (listType == FourCC('m', 'o', 'v', 'i') && !haveMovi) {
      movi = inner;
      haveMovi = true;
    }
  }
  if (chunks.Failed()) return Fail(error, "a chunk runs past the end of the file");
  if (videoStream < 0 || !video.haveFormat) return Fail(error, "no video stream");
  if (video.compression != 0 || (video.bits != 24 && video.bits != 32)) return Fail(error, "unsupported picture format");
  // These bounds also keep std::abs and the frame size below from overflowing.
  if (video.width <= 0 || video.width > kMaxVideoSide || video.height == 0 || video.height < -kMaxVideoSide ||
      video.height > kMaxVideoSide)
    return Fail(error, "unsupported picture size");
  if (!haveMovi) return Fail(error, "no frames");
  out.width = video.width;
  out.height = std::abs(video.height);
  out.topDown = video.height < 0;
  out.bitsPerPixel = video.bits;
  uint64_t ms = microSecPerFrame / 1000;
  // The stream's own timing wins over the main header's. Scale 1001 and rate 30000 give 33 ms;
  // with neither timing known the clamp gives 1.
  if (video.scale && video.rate) ms = uint64_t{video.scale} * 1000 / video.rate;
  out.frameMs = static_cast<uint32_t>(ms < 1 ? 1 : ms > 10000 ? 10000 : ms);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  if (!ReadFrames(movi, videoStream, out.Stride() * static_cast<size_t>(out.height), out, 0))
    return Fail(error, "the frame list is damaged");
  if (out.frames.empty()) return Fail(error, "no frames");
  return true;
}

}  // namespace qv::media
