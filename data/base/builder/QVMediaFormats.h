#pragma once
// Byte writers of the media files the build makes: a 24-bit picture as a
// BMP file, an uncompressed AVI of such pictures, PCM WAV sounds, a
// one-track MIDI tune and a VRML scene.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::basebuild {

// A 24-bit picture, rows top first, pixels blue-green-red.
struct QVPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
  size_t Stride() const { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }
};

std::string BmpFile(const QVPicture& picture);
// Frames of equal size, fps frames a second.
std::string AviFile(const std::vector<QVPicture>& frames, int fps);
// 16-bit mono PCM.
std::string WavFile(const std::vector<int16_t>& samples, int rate);

// One note: a MIDI key (60 is middle C) and a length in eighths.
struct QVNote {
  int key;
  int eighths;
};
// A one-track tune at a tempo in quarter notes a minute.
std::string MidiFile(const std::vector<QVNote>& notes, int tempo);
// "D4", "F#4", "Bb3" to a MIDI key; -1 when it is none.
int NoteKey(const std::string& name);

// Sounds: a heartbeat ("lub-dub" every 0.8 s), a wheeze (a high modulated
// whistle) or a plain tone, of some seconds.
std::vector<int16_t> MakeSound(const std::string& kind, double seconds, int rate);

// A VRML 2.0 scene of a heart (two spheres and a cone) or a molecule.
std::string VrmlScene(const std::string& kind, const std::string& title);

}  // namespace qv::basebuild
