// The WAV and AVI readers over files built in the test, the damaged forms
// they must refuse and the odd forms they must take.

#include <gtest/gtest.h>

#include <string>

#include "mediafiles/QVAviFile.h"
#include "mediafiles/QVWaveFile.h"

namespace qv::media {
namespace {

// Writes the low byte first, as RIFF stores its numbers, and drops whatever lies above 16 bits.
// Put32 relies on that order and sends its low half first.
void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// The size field counts the data alone, not the pad byte: 5 bytes of data are announced as 5 but
// take up 6, which keeps the next chunk at an even offset. The id must hold at least four
// characters.
std::string Chunk(const char* id, const std::string& data, bool pad = true) {
  std::string b(id, 4);
  Put32(b, static_cast<uint32_t>(data.size()));
  b += data;
  if (pad && data.size() % 2) b += '\0';
  return b;
}
// The form type counts as the first four bytes of the RIFF chunk's data, so the size covers it
// too.
std::string Riff(const char* form, const std::string& body) { return Chunk("RIFF", std::string(form, 4) + body); }
// Builds the 16 bytes that both format tags share. A negative blockAlign means the matching value
// is worked out, such as 2 * 16 / 8 = 4 for 16-bit stereo; another value lets a test store a wrong
// one.
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
  std::string f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * bits / 8);
  Put16(f, blockAlign >= 0 ? static_cast<uint32_t>(blockAlign) : channels * bits / 8u);
  Put16(f, bits);
  return f;
}
Bytes Of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(WaveFile, ReadsPcmInEitherChunkOrder) {
  std::string samples;
  // Sample i holds i * 3, so a shifted or swapped read shows up: sample 5 must be 15. The largest
  // value, 23997, still fits a signed 16-bit sample. At 8000 frames a second, 8000 frames last
  // 1000 ms.
  for (int i = 0; i < 8000; ++i) Put16(samples, static_cast<uint32_t>(i * 3));
  for (bool dataFirst : {false, true}) {
    const std::string fmt = Chunk("fmt ", Format(1, 1, 8000, 16)), data = Chunk("data", samples);
    // The LIST chunk in front has to be skipped in both orders.
    const std::string file = Riff("WAVE", Chunk("LIST", "INFOjunk") + (dataFirst ? data + fmt : fmt + data));
    QVWave w;
    const char* error = nullptr;
    ASSERT_TRUE(ReadWave(Of(file), w, &error)) << error;
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 8000u);
    EXPECT_EQ(w.Frames(), 8000u);
    EXPECT_EQ(w.LengthMs(), 1000u);
    const std::vector<int16_t> pcm = ToPcm16(w);
    ASSERT_EQ(pcm.size(), 8000u);
    EXPECT_EQ(pcm[5], 15);
  }
}

TEST(WaveFile, WidensAndNarrowsSamplesAndDropsAPartialFrame) {
  // 8-bit stereo: 128 is silence; one byte of a third frame is dropped.
  const std::string file8 = Riff("WAVE", Chunk("fmt ", Format(1, 2, 11025, 8)) + Chunk("data", std::string("\x80\xFF\x00\x80\x01", 5)));
  QVWave w;
  ASSERT_TRUE(ReadWave(Of(file8), w));
  EXPECT_EQ(w.Frames(), 2u);
  // The four bytes kept, 80 FF 00 80, become 0, 127, -128 and 0 before they are scaled by 256.
  EXPECT_EQ(ToPcm16(w), (std::vector<int16_t>{0, 127 * 256, -128 * 256, 0}));
  // 24-bit keeps its two high bytes.
  std::string s24("\x11\x22\x33", 3);
  const std::string file24 = Riff("WAVE", Chunk("fmt ", Format(1, 1, 48000, 24)) + Chunk("data", s24));
  ASSERT_TRUE(ReadWave(Of(file24), w));
  EXPECT_EQ(ToPcm16(w), (std::vector<int16_t>{0x3322}));
}

TEST(WaveFile, TakesTheExtensibleFormatWithThePcmSubFormat) {
  std::string ext = Format(0xFFFE, 2, 44100, 16);
  // The extension announces 22 bytes: 16 valid bits, a channel mask of 3, then the sub-format.
  Put16(ext, 22);
  Put16(ext, 16);
  Put32(ext, 3);
  ext += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  QVWave w;
  ASSERT_TRUE(ReadWave(Of(Riff("WAVE", Chunk("fmt ", ext) + Chunk("data", std::string(8, '\0')))), w));
  EXPECT_EQ(w.Frames(), 2u);
  // The sub-format is the last 16 bytes, so this alters its first byte alone, and that must be
  // enough for a refusal.
  ext[ext.size() - 16] = 3;  // IEEE float
  EXPECT_FALSE(ReadWave(Of(Riff("WAVE", Chunk("fmt ", ext) + Chunk("data", std::string(8, '\0')))), w));
}

TEST(WaveFile, RefusesDamagedAndUnsupportedFiles) {
  const std::string data = Chunk("data", std::string(4, '\0'));
  // The format in the short case is a C string that ends at its zero byte, so its chunk holds a
  // single byte. The compressed case is refused for its tag before its 4-bit samples are looked
  // at.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + std::string(8, '\0')},
      {"not WAVE", Riff("AVI ", data)},
      {"RIFF size past the end", std::string("RIFF\xFF\x00\x00\x00WAVE", 12)},
      {"chunk past the end", Riff("WAVE", Chunk("fmt ", Format(1, 1, 8000, 16)) + std::string("data\x10\x00\x00\x00", 8))},
      {"no format", Riff("WAVE", data)},
      {"no data", Riff("WAVE", Chunk("fmt ", Format(1, 1, 8000, 16)))},
      {"short format", Riff("WAVE", Chunk("fmt ", "\x01\x00") + data)},
      {"compressed", Riff("WAVE", Chunk("fmt ", Format(2, 1, 8000, 4)) + data)},
      {"no channel", Riff("WAVE", Chunk("fmt ", Format(1, 0, 8000, 16)) + data)},
      {"nine channels", Riff("WAVE", Chunk("fmt ", Format(1, 9, 8000, 16)) + data)},
      {"12-bit", Riff("WAVE", Chunk("fmt ", Format(1, 1, 8000, 12)) + data)},
      {"rate 0", Riff("WAVE", Chunk("fmt ", Format(1, 1, 0, 16)) + data)},
      {"block size wrong", Riff("WAVE", Chunk("fmt ", Format(1, 2, 8000, 16, 1)) + data)},
  };
  for (const auto& c : cases) {
    QVWave w;
    const char* error = nullptr;
    EXPECT_FALSE(ReadWave(Of(c.file), w, &error)) << c.what;
    EXPECT_NE(error, nullptr) << c.what;
    // Stays 0 even where the format was read before the failure, as in the case without data,
    // because ReadWave fills a local wave first.
    EXPECT_EQ(w.channels, 0) << c.what;
  }
}

// Makes a 40-byte picture header: 20 bytes of fields, then 20 zero bytes. A negative height keeps
// its bit pattern through the cast, so -1 is stored as FF FF FF FF.
std::string InfoHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0) {
  std::string h;
  Put32(h, 40);
  Put32(h, static_cast<uint32_t>(width));
  Put32(h, static_cast<uint32_t>(height));
  Put16(h, 1);
  Put16(h, bits);
  Put32(h, compression);
  h += std::string(20, '\0');
  return h;
}
// Pairs a 56-byte stream header with the given format. The frame time follows from scale over
// rate: 1 and 25 give 40 ms.
std::string StreamList(const char* type, uint32_t scale, uint32_t rate, const std::string& format) {
  std::string strh(type, 4);
  strh += std::string(16, '\0');  // handler, flags, priority and language, initial frames
  Put32(strh, scale);
  Put32(strh, rate);
  strh += std::string(28, '\0');
  return Chunk("LIST", "strl" + Chunk("strh", strh) + Chunk("strf", format));
}
// Puts the stream lists inside the header list, after a 56-byte main header that starts with the
// frame time. The default of 40000 microseconds is 40 ms.
std::string Avi(const std::string& streams, const std::string& movi, uint32_t microSecPerFrame = 40000) {
  std::string avih;
  Put32(avih, microSecPerFrame);
  avih += std::string(52, '\0');
  return Riff("AVI ", Chunk("LIST", "hdrl" + Chunk("avih", avih) + streams) + Chunk("LIST", "movi" + movi) +
                          Chunk("idx1", ""));
}

TEST(AviFile, ReadsTheFramesOfTheVideoStream) {
  // 3 x 2 pictures of 24 bits: rows of 9 bytes padded to 12.
  const std::string frame(24, 'f'), other(24, 'o');
  // The sound stream comes first, so the video is stream 1 and its chunks start with 01.
  const std::string streams = StreamList("auds", 1, 8000, "") + StreamList("vids", 1, 25, InfoHeader(3, 2, 24));
  // Three of these chunks count as frames: the first picture, the one nested in the rec list and
  // the last. The sound belongs to stream 0, and the 5-byte chunk is not the 24 bytes of a
  // picture.
  const std::string movi = Chunk("00wb", "sound") + Chunk("01db", frame) + Chunk("01dc", std::string(5, 'x')) +
                           Chunk("LIST", "rec " + Chunk("01dc", other)) + Chunk("01db", frame);
  const std::string file = Avi(streams, movi);
  QVVideo v;
  const char* error = nullptr;
  ASSERT_TRUE(ReadAvi(Of(file), v, &error)) << error;
  EXPECT_EQ(v.width, 3);
  EXPECT_EQ(v.height, 2);
  EXPECT_FALSE(v.topDown);
  EXPECT_EQ(v.Stride(), 12u);
  EXPECT_EQ(v.frameMs, 40u);
  ASSERT_EQ(v.frames.size(), 3u);
  EXPECT_EQ(v.frames[1][0], 'o');
}

TEST(AviFile, TakesTheFrameTimeFromTheMainHeaderWithoutARateAndReadsTopDownPictures) {
  // With scale and rate both 0 the stream gives no frame time, so the 100000 microseconds of the
  // main header apply, which is 100 ms. A height of -1 means one row stored top down, and its
  // single 32-bit pixel fills the 4 bytes.
  const std::string file = Avi(StreamList("vids", 0, 0, InfoHeader(1, -1, 32)), Chunk("00db", "abcd"), 100000);
  QVVideo v;
  ASSERT_TRUE(ReadAvi(Of(file), v));
  EXPECT_EQ(v.frameMs, 100u);
  EXPECT_TRUE(v.topDown);
  EXPECT_EQ(v.height, 1);
}

TEST(AviFile, RefusesDamagedAndUnsupportedFiles) {
  // Four bytes are a whole 1 x 1 picture of 24 bits, as its 3-byte row is padded to 4, so the
  // frame itself is no reason for a refusal.
  const std::string frame = Chunk("00db", std::string(4, 'f'));
  // The last case announces 0x40 = 64 bytes of frame and supplies none.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"not AVI", Riff("WAVE", "")},
      {"no video stream", Avi(StreamList("auds", 1, 1, ""), frame)},
      {"compressed", Avi(StreamList("vids", 1, 1, InfoHeader(1, 1, 24, 1)), frame)},
      {"8-bit", Avi(StreamList("vids", 1, 1, InfoHeader(1, 1, 8)), frame)},
      {"too wide", Avi(StreamList("vids", 1, 1, InfoHeader(5000, 1, 24)), frame)},
      {"no height", Avi(StreamList("vids", 1, 1, InfoHeader(1, 0, 24)), frame)},
      {"short format", Avi(StreamList("vids", 1, 1, "\x28\x00"), frame)},
      {"no frame of the right size", Avi(StreamList("vids", 1, 1, InfoHeader(1, 1, 24)), Chunk("00db", "ab"))},
      {"frame past the end", Avi(StreamList("vids", 1, 1, InfoHeader(1, 1, 24)), std::string("00db\x40\x00\x00\x00", 8))},
  };
  for (const auto& c : cases) {
    QVVideo v;
    const char* error = nullptr;
    EXPECT_FALSE(ReadAvi(Of(c.file), v, &error)) << c.what;
    EXPECT_NE(error, nullptr) << c.what;
  }
}

}  // namespace
}  // namespace qv::media
