#pragma once
// Constants and little-endian field access of the compound file format.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/windef.h"

namespace qv::cfb {

inline constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
inline constexpr uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSect = 0xFFFFFFFF;
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;
inline constexpr uint32_t kMaxRegSid = 0xFFFFFFFA;

inline constexpr uint32_t kHeaderSize = 512;
inline constexpr uint32_t kHeaderDifatCount = 109;
inline constexpr uint32_t kDirEntrySize = 128;
inline constexpr uint32_t kMiniSectorSize = 64;
inline constexpr uint32_t kMiniStreamCutoff = 4096;
// Names hold at most 31 characters and their terminating NUL.
inline constexpr size_t kMaxNameChars = 31;

// Object types of directory entries.
inline constexpr uint8_t kTypeUnused = 0;
inline constexpr uint8_t kTypeStorage = 1;
inline constexpr uint8_t kTypeStream = 2;
inline constexpr uint8_t kTypeRoot = 5;

inline constexpr uint8_t kColorRed = 0;
inline constexpr uint8_t kColorBlack = 1;

// Header field offsets.
namespace hdr {
inline constexpr size_t kClsid = 8;
inline constexpr size_t kMinorVersion = 24;
inline constexpr size_t kMajorVersion = 26;
inline constexpr size_t kByteOrder = 28;
inline constexpr size_t kSectorShift = 30;
inline constexpr size_t kMiniSectorShift = 32;
inline constexpr size_t kDirSectorCount = 40;
inline constexpr size_t kFatSectorCount = 44;
inline constexpr size_t kFirstDirSector = 48;
inline constexpr size_t kTransaction = 52;
inline constexpr size_t kMiniCutoff = 56;
inline constexpr size_t kFirstMiniFat = 60;
inline constexpr size_t kMiniFatCount = 64;
inline constexpr size_t kFirstDifat = 68;
inline constexpr size_t kDifatCount = 72;
inline constexpr size_t kDifat = 76;
}  // namespace hdr

// Directory entry field offsets.
namespace dir {
inline constexpr size_t kName = 0;
inline constexpr size_t kNameLength = 64;
inline constexpr size_t kType = 66;
inline constexpr size_t kColor = 67;
inline constexpr size_t kLeft = 68;
inline constexpr size_t kRight = 72;
inline constexpr size_t kChild = 76;
inline constexpr size_t kClsid = 80;
inline constexpr size_t kStateBits = 96;
inline constexpr size_t kCreated = 100;
inline constexpr size_t kModified = 108;
inline constexpr size_t kStart = 116;
inline constexpr size_t kSize = 120;
}  // namespace dir

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t get64(const uint8_t* p) { return get32(p) | (static_cast<uint64_t>(get32(p + 4)) << 32); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put64(uint8_t* p, uint64_t v) {
  put32(p, static_cast<uint32_t>(v));
  put32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline GUID get_guid(const uint8_t* p) {
  GUID g;
  g.Data1 = get32(p);
  g.Data2 = get16(p + 4);
  g.Data3 = get16(p + 6);
  std::memcpy(g.Data4, p + 8, 8);
  return g;
}
inline void put_guid(uint8_t* p, const GUID& g) {
  put32(p, g.Data1);
  put16(p + 4, g.Data2);
  put16(p + 6, g.Data3);
  std::memcpy(p + 8, g.Data4, 8);
}

inline FILETIME get_filetime(const uint8_t* p) { return FILETIME{get32(p), get32(p + 4)}; }
inline void put_filetime(uint8_t* p, const FILETIME& t) {
  put32(p, t.dwLowDateTime);
  put32(p + 4, t.dwHighDateTime);
}

// The upper-case form the format compares names by (simple case mapping of
// the Latin, Greek, Cyrillic, Armenian and full-width letters).
char16_t upper(char16_t c);

// Orders sibling names as the format does: shorter names first, then by
// upper-cased code units. Returns <0, 0 or >0.
int compare_names(std::u16string_view a, std::u16string_view b);

// Whether a name may be given to a new element: 1 to 31 characters, none of
// them '/', '\', ':' or '!'.
bool valid_new_name(std::u16string_view name);

// The current time as a FILETIME (100 ns since 1601-01-01 UTC).
FILETIME now_filetime();

}  // namespace qv::cfb
