/*
 * Builds small media files in memory and returns them as strings. The Put helpers append numbers
 * in a fixed byte order whatever the machine: low byte first for BMP, AVI and WAV, high byte first
 * for MIDI. BmpFile and AviFile share DibRows and PutInfoHeader, so a picture is laid out alike in
 * both. MakeSound yields samples in the form WavFile takes, NoteKey turns a note name into a key
 * number, and VrmlScene returns a scene as text.
 */
#include "QVMediaFormats.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::basebuild {

namespace {

void Put16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::string& b, const char* tag) { b.append(tag, 4); }
// Overwrites four bytes that are already in b: a size field written as 0 and filled in once the
// end of its chunk is known.
void Set32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutBe16(std::string& b, unsigned v) {
  b += static_cast<char>((v >> 8) & 0xFF);
  b += static_cast<char>(v & 0xFF);
}
void PutBe32(std::string& b, uint32_t v) {
  PutBe16(b, v >> 16);
  PutBe16(b, v & 0xFFFF);
}
void PutVarLen(std::string& b, uint32_t v) {
  // Seven bits go into a byte, collected from the lowest group and written in reverse; each byte
  // but the last carries 0x80. 200 = 1 * 128 + 72 becomes 0x81 0x48. Five groups hold 35 bits,
  // enough for a uint32_t.
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7F;
  while ((v >>= 7) != 0) bytes[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
  while (n > 0) b += static_cast<char>(bytes[--n]);
}

// Rows bottom first, padded to 4 bytes: the DIB form.
std::string DibRows(const QVPicture& p) {
  std::string rows;
  rows.reserve(p.Stride() * static_cast<size_t>(p.height));
  // p.bgr holds the rows top first, three bytes a pixel and without padding. A width of 5 gives 15
  // bytes, which one zero byte brings to 16.
  const size_t line = static_cast<size_t>(p.width) * 3;
  for (int y = p.height - 1; y >= 0; --y) {
    rows.append(reinterpret_cast<const char*>(p.bgr.data()) + static_cast<size_t>(y) * line, line);
    rows.append(p.Stride() - line, '\0');
  }
  return rows;
}

void PutInfoHeader(std::string& b, const QVPicture& p) {
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(p.width));
  // A positive height tells readers that the rows run from the bottom up, as DibRows writes them.
  Put32(b, static_cast<uint32_t>(p.height));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);  // BI_RGB
  Put32(b, static_cast<uint32_t>(p.Stride() * static_cast<size_t>(p.height)));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
}

}  // namespace

std::string BmpFile(const QVPicture& p) {
  std::string b = "BM";
  const std::string rows = DibRows(p);
  // 14 bytes of file header and 40 of info header stand before the pixels. A picture of 5 by 2 has
  // two rows of 16 bytes, so the file takes 54 + 32 = 86.
  Put32(b, static_cast<uint32_t>(14 + 40 + rows.size()));
  Put32(b, 0);
  Put32(b, 14 + 40);
  PutInfoHeader(b, p);
  return b + rows;
}

// The frames must all have the size of the first, whose frameBytes goes into each chunk and index
// entry. fps must be positive, as it divides.
std::string AviFile(const std::vector<QVPicture>& frames, int fps) {
  if (frames.empty()) return {};
  const QVPicture& f0 = frames[0];
  const uint32_t frameBytes = static_cast<uint32_t>(f0.Stride() * static_cast<size_t>(f0.height));
  const uint32_t count = static_cast<uint32_t>(frames.size());
  std::string b;
  PutTag(b, "RIFF");
  // The size isn't known yet, so its position is kept, 0 is written and Set32 fills it in later.
  // The lists below do the same.
  const size_t riffSize = b.size();
  Put32(b, 0);
  PutTag(b, "AVI ");
  // Headers.
  PutTag(b, "LIST");
  const size_t hdrlSize = b.size();
  Put32(b, 0);
  PutTag(b, "hdrl");
  PutTag(b, "avih");
  Put32(b, 56);
  Put32(b, static_cast<uint32_t>(1000000 / fps));  // microseconds a frame
  Put32(b, frameBytes * static_cast<uint32_t>(fps));
  Put32(b, 0);
  Put32(b, 0x10);  // AVIF_HASINDEX
  Put32(b, count);
  Put32(b, 0);
  Put32(b, 1);  // streams
  Put32(b, frameBytes);
  Put32(b, static_cast<uint32_t>(f0.width));
  Put32(b, static_cast<uint32_t>(f0.height));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  PutTag(b, "LIST");
  const size_t strlSize = b.size();
  Put32(b, 0);
  PutTag(b, "strl");
  PutTag(b, "strh");
  Put32(b, 56);
  PutTag(b, "vids");
  PutTag(b, "DIB ");
  Put32(b, 0);
  Put16(b, 0);
  Put16(b, 0);
  Put32(b, 0);
  // Rate divided by scale is the frame rate, so a scale of 1 lets rate be fps itself.
  Put32(b, 1);                              // scale
  Put32(b, static_cast<uint32_t>(fps));     // rate
  Put32(b, 0);                              // start
  Put32(b, count);                          // length
  Put32(b, frameBytes);                     // suggested buffer
  Put32(b, 0xFFFFFFFF);                     // quality
  Put32(b, 0);                              // sample size
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, static_cast<unsigned>(f0.width));
  Put16(b, static_cast<unsigned>(f0.height));
  PutTag(b, "strf");
  Put32(b, 40);
  PutInfoHeader(b, f0);
  // Both header lists end here, so their sizes must be taken before the frames are appended. The 4
  // leaves out the size field itself.
  Set32(b, strlSize, static_cast<uint32_t>(b.size() - strlSize - 4));
  Set32(b, hdrlSize, static_cast<uint32_t>(b.size() - hdrlSize - 4));
  // Frames.
  PutTag(b, "LIST");
  const size_t moviSize = b.size();
  Put32(b, 0);
  PutTag(b, "movi");
  std::vector<uint32_t> offsets;
  for (const QVPicture& f : frames) {
    // Index offsets count from the "movi" tag, so the first frame stands at 4, just after it.
    offsets.push_back(static_cast<uint32_t>(b.size() - moviSize - 4));
    PutTag(b, "00db");
    Put32(b, frameBytes);
    b += DibRows(f);
  }
  Set32(b, moviSize, static_cast<uint32_t>(b.size() - moviSize - 4));
  PutTag(b, "idx1");
  Put32(b, count * 16);
  for (uint32_t off : offsets) {
    PutTag(b, "00db");
    Put32(b, 0x10);  // AVIIF_KEYFRAME
    Put32(b, off);
    Put32(b, frameBytes);
  }
  // The RIFF size leaves out its own tag and size field, 8 bytes together.
  Set32(b, riffSize, static_cast<uint32_t>(b.size() - 8));
  return b;
}

std::string WavFile(const std::vector<int16_t>& samples, int rate) {
  std::string b;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  PutTag(b, "RIFF");
  // 36 is 4 for "WAVE", 24 for the whole "fmt " chunk and 8 for the tag and size of "data".
  Put32(b, 36 + data);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, static_cast<uint32_t>(rate));
  Put32(b, static_cast<uint32_t>(rate) * 2);
  Put16(b, 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, data);
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

std::string MidiFile(const std::vector<QVNote>& notes, int tempo) {
  // The track is built apart because its length has to stand in front of it.
  std::string track;
  // Tempo (microseconds a quarter note), then the notes on channel 0.
  PutVarLen(track, 0);
  track += "\xFF\x51\x03";
  // tempo counts quarter notes a minute: 120 gives 500000, or 0x07A120. The three bytes below hold
  // at most 16777215, so tempo must be at least 4, which gives 15000000.
  const uint32_t usPerQuarter = static_cast<uint32_t>(60000000 / tempo);
  track += static_cast<char>((usPerQuarter >> 16) & 0xFF);
  track += static_cast<char>((usPerQuarter >> 8) & 0xFF);
  track += static_cast<char>(usPerQuarter & 0xFF);
  PutVarLen(track, 0);
  track += "\xC0\x00";  // piano
  const uint32_t ticksPerEighth = 48;
  for (const QVNote& n : notes) {
    PutVarLen(track, 0);
    track += '\x90';
    track += static_cast<char>(n.key);
    track += '\x60';
    // The length of the note is the wait before its second event: two eighths give 96 ticks,
    // written as the single byte 0x60.
    PutVarLen(track, ticksPerEighth * static_cast<uint32_t>(n.eighths));
    track += '\x80';
    track += static_cast<char>(n.key);
    track += '\x40';
  }
  PutVarLen(track, 0);
  track += "\xFF\x2F";
  track += '\0';
  std::string b = "MThd";
  PutBe32(b, 6);
  PutBe16(b, 0);
  PutBe16(b, 1);
  PutBe16(b, ticksPerEighth * 2);
  b += "MTrk";
  PutBe32(b, static_cast<uint32_t>(track.size()));
  return b + track;
}

int NoteKey(const std::string& name) {
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int key = base[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') key += 1, ++i;
  else if (name[i] == 'b') key -= 1, ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return -1;
  // Octave 4 begins at 60, so "A4" is 9 + 60 = 69. Accepted names run from "Cb0" = 11 to "B#8" =
  // 120, within MIDI's 0 to 127, which leaves -1 free to mark a bad name.
  return key + 12 * (name[i] - '0' + 1);
}

std::vector<int16_t> MakeSound(const std::string& kind, double seconds, int rate) {
  const size_t n = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> out(n, 0);
  const double pi = std::numbers::pi;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    if (kind == "heartbeat") {
      // "lub" at the start of each beat, "dub" 0.3 s later: short low
      // thumps with a fast decay.
      const double beat = std::fmod(t, 0.8);
      // A beat lasts 0.8 s, so there are 75 a minute. At the cut after 0.12 s the decay is down to
      // exp(-3.6), about 0.03, so the thump ends with only a small step.
      if (beat < 0.12) v = std::sin(2 * pi * 55 * beat) * std::exp(-beat * 30);
      const double dub = beat - 0.3;
      if (dub >= 0 && dub < 0.1) v += 0.8 * std::sin(2 * pi * 75 * dub) * std::exp(-dub * 40);
    } else if (kind == "wheeze") {
      const double breath = std::fmod(t, 2.0);
      // Half a sine over 1.2 s makes the loudness start and end at 0; the other 0.8 s of each
      // breath are silent.
      const double envelope = breath < 1.2 ? std::sin(pi * breath / 1.2) : 0;
      v = 0.5 * envelope * std::sin(2 * pi * (420 + 30 * std::sin(2 * pi * 5 * t)) * t);
    } else {
      // Any other kind gives a steady 440 Hz tone at half strength.
      v = 0.5 * std::sin(2 * pi * 440 * t);
    }
    // Clamping first keeps the sample between -30000 and 30000, inside the range of int16_t.
    out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 30000));
  }
  return out;
}

std::string VrmlScene(const std::string& kind, const std::string& title) {
  // The "#VRML" line has to come first. title goes into a comment line, so it must not contain a
  // line break, or the rest of it would be read as part of the scene.
  std::string s = "#VRML V2.0 utf8\n# " + title + "\n";
  if (kind == "molecule") {
    s += "Transform { children [\n"
         "  Shape { appearance Appearance { material Material { diffuseColor 0.9 0.1 0.1 } } geometry Sphere { radius 0.6 } }\n"
         "  Transform { translation 1.2 0 0 children Shape { appearance Appearance { material Material { diffuseColor 0.9 0.9 0.9 } } geometry Sphere { radius 0.35 } } }\n"
         "  Transform { translation -1.2 0 0 children Shape { appearance Appearance { material Material { diffuseColor 0.9 0.9 0.9 } } geometry Sphere { radius 0.35 } } }\n"
         "] }\n";
  } else {
    // Any kind but "molecule" gets this scene. DEF Red has to come before the USE Red nodes that
    // refer to it, and the half turn about the x axis points the cone down.
    s += "Transform { children [\n"
         "  Transform { translation -0.45 0.3 0 children Shape { appearance DEF Red Appearance { material Material { diffuseColor 0.75 0.05 0.1 } } geometry Sphere { radius 0.6 } } }\n"
         "  Transform { translation 0.45 0.3 0 children Shape { appearance USE Red geometry Sphere { radius 0.6 } } }\n"
         "  Transform { translation 0 -0.55 0 rotation 1 0 0 3.14159 children Shape { appearance USE Red geometry Cone { bottomRadius 1.0 height 1.4 } } }\n"
         "] }\n";
  }
  return s;
}

}  // namespace qv::basebuild
