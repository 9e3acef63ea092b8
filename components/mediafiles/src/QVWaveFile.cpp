/*
 * Parses a RIFF WAVE file held in memory and converts its samples to 16 bits. ReadWave walks the
 * chunks, hands the first format chunk to ReadFormat and keeps the first data chunk, so either may
 * come first. The caller's result is reset at the start and filled only once every check has
 * passed. ToPcm16 then works from the sample size that ReadFormat accepted.
 */
#include "mediafiles/QVWaveFile.h"

#include <cstring>

namespace qv::media {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The PCM sub-format of the extensible format, as its 16 bytes.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool Fail(const char** error, const char* text) {
  if (error) *error = text;
  return false;
}

bool ReadFormat(Bytes chunk, QVWave& out, const char** error) {
  QVByteReader r(chunk);
  uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0, bytesPerSecond = 0;
  if (!r.U16(tag) || !r.U16(channels) || !r.U32(rate) || !r.U32(bytesPerSecond) || !r.U16(blockAlign) || !r.U16(bits))
    return Fail(error, "the format chunk is too short");
  if (tag == kFormatExtensible) {
    uint16_t extra = 0, validBits = 0;
    uint32_t channelMask = 0;
    Bytes sub;
    // The 22 bytes are the valid bits (2), the channel mask (4) and the sub-format (16).
    if (!r.U16(extra) || extra < 22 || !r.U16(validBits) || !r.U32(channelMask) || !r.Take(16, sub))
      return Fail(error, "the extensible format is too short");
    if (std::memcmp(sub.data(), kPcmSubFormat, 16) != 0) return Fail(error, "not linear PCM");
  } else if (tag != kFormatPcm) {
    return Fail(error, "not linear PCM");
  }
  if (channels < 1 || channels > 8) return Fail(error, "unsupported channel count");
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail(error, "unsupported sample size");
  if (rate < 1000 || rate > 384000) return Fail(error, "unsupported sample rate");
  // Stereo at 16 bits, for instance, must give 2 * 2 = 4.
  if (blockAlign != channels * (bits / 8)) return Fail(error, "the block size does not match the samples");
  out.channels = channels;
  out.bitsPerSample = bits;
  out.rate = rate;
  return true;
}

}  // namespace

bool ReadWave(Bytes file, QVWave& result, const char** error) {
  result = QVWave();
  QVWave out;
  uint32_t form = 0;
  Bytes body;
  if (!ReadRiff(file, form, body)) return Fail(error, "not a RIFF file");
  if (form != FourCC('W', 'A', 'V', 'E')) return Fail(error, "not a WAVE file");
  QVChunkReader chunks(body);
  QVChunk c;
  bool haveFormat = false, haveData = false;
  Bytes data;
  while (chunks.Next(c)) {
    if (c.id == FourCC('f', 'm', 't', ' ') && !haveFormat) {
      if (!ReadFormat(c.data, out, error)) return false;
      haveFormat = true;
    } else if (c.id == FourCC('d', 'a', 't', 'a') && !haveData) {
      data = c.data;
      haveData = true;
    }
  }
  // Tested before the missing chunks, so that a cut-off file is reported as such.
  if (chunks.Failed()) return Fail(error, "a chunk runs past the end of the file");
  if (!haveFormat) return Fail(error, "no format chunk");
  if (!haveData) return Fail(error, "no data chunk");
  // Trimming waits until here because the data may precede the format. With 2-byte frames, 5 bytes
  // are cut to 4.
  out.data = data.first(data.size() - data.size() % out.BlockAlign());
  result = out;
  return true;
}

std::vector<int16_t> ToPcm16(const QVWave& wave) {
  const size_t bytes = wave.bitsPerSample / 8;
  if (bytes == 0) return {};
  const size_t count = wave.data.size() / bytes;
  std::vector<int16_t> out(count);
  const uint8_t* p = wave.data.data();
  for (size_t i = 0; i < count; ++i, p += bytes) {
    // 8-bit samples are unsigned around 128, so 255 becomes 127 * 256 = 32512. Wider ones are
    // little-endian and keep their top two bytes.
    if (bytes == 1)
      out[i] = static_cast<int16_t>((int(p[0]) - 128) * 256);
    else
      out[i] = static_cast<int16_t>(p[bytes - 2] | p[bytes - 1] << 8);
  }
  return out;
}

}  // namespace qv::media
