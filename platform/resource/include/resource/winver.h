#pragma once
// File version information: the version resource of a program or library
// file, read from the file without loading it (its resource container
// lives in the ELF section kResourceSection, which the resource compiler's
// output places there).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/windef.h"

typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

#define VS_FILE_INFO RT_VERSION
#define VS_VERSION_INFO 1
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS__WINDOWS32 0x00000004L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L

// The size GetFileVersionInfoA needs for the file's version resource, 0
// (with the last error) when it has none: ERROR_RESOURCE_TYPE_NOT_FOUND, or
// the file errors. lpdwHandle (may be null) receives 0. A Windows program
// name "x.exe" with the Linux program "x" beside it reads that program.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies the version resource into lpData. A buffer smaller than the size
// GetFileVersionInfoSizeA gave fails with ERROR_INSUFFICIENT_BUFFER (the
// text values are converted into the rest of the buffer).
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language
// and code-page pairs, "\StringFileInfo\<lang><cp>\<name>" a cp1252 text
// (puLen: its characters with the NUL). FALSE for a missing value.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
#define GetFileVersionInfoSize GetFileVersionInfoSizeA
#define GetFileVersionInfo GetFileVersionInfoA
#define VerQueryValue VerQueryValueA

namespace qv::resource {

inline constexpr char kResourceSection[] = ".qvresources";

// The bytes of section `name` of a 64-bit little-endian ELF image; nullopt
// for anything else or a damaged image.
std::optional<std::span<const uint8_t>> elf_section(std::span<const uint8_t> image, std::string_view name);
// The version resource (RT_VERSION) of the resource containers in an ELF
// image's resource section (several containers may follow one another,
// each on 16 bytes); nullopt when there is none.
std::optional<std::vector<uint8_t>> version_resource_of_image(std::span<const uint8_t> image);

}  // namespace qv::resource
