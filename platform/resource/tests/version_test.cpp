#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/test_prefix.h"
#include "resource/resource.h"
#include "resource/version.h"
#include "resource/winver.h"

namespace fs = std::filesystem;

namespace {

void install(const qv::ScopedTestPrefix& p, const char* from, const char* windows_path) {
  fs::path to = p.host(windows_path);
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::vector<uint8_t> version_info(const char* file) {
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSizeA(file, &handle);
  EXPECT_EQ(handle, DWORD{0});
  EXPECT_GT(size, DWORD{0}) << file << " error " << GetLastError();
  std::vector<uint8_t> block(size);
  EXPECT_TRUE(GetFileVersionInfoA(file, 0, size, block.data()));
  return block;
}

std::string text_value(const std::vector<uint8_t>& block, const char* path) {
  void* p = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(block.data(), path, &p, &len)) return "<missing>";
  const char* s = static_cast<const char*>(p);
  EXPECT_EQ(len, std::char_traits<char>::length(s) + 1) << path;
  return s;
}

TEST(FileVersion, AProgramsVersionIsReadFromItsFile) {
  qv::ScopedTestPrefix prefix;
  install(prefix, QV_TEST_VERSION_PROGRAM, "C:\\Tools\\Permfix");
  // The Windows name of the program reads the Linux program beside it.
  for (const char* name : {"C:\\Tools\\Permfix.exe", "c:\\tools\\PERMFIX"}) {
    SCOPED_TRACE(name);
    auto block = version_info(name);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, DWORD{VS_FFI_SIGNATURE});
    EXPECT_EQ(fixed->dwStrucVersion, DWORD{VS_FFI_STRUCVERSION});
    EXPECT_EQ(fixed->dwProductVersionMS, DWORD{0x0001000F});
    EXPECT_EQ(fixed->dwProductVersionLS, DWORD{0});
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD{0x0001000F});
    EXPECT_EQ(fixed->dwFileOS, DWORD{VOS__WINDOWS32});
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
    EXPECT_EQ(fixed->dwFileFlagsMask, DWORD{0x3F});

    EXPECT_EQ(text_value(block, "\\StringFileInfo\\040c04b0\\ProductVersion"), "1, 15, 0, 0");
    EXPECT_EQ(text_value(block, "\\stringfileinfo\\040C04B0\\CompanyName"), "Dalvigne");
    EXPECT_EQ(text_value(block, "\\StringFileInfo\\040c04b0\\FileDescription"), "Programme d'essai \xE9");
    EXPECT_EQ(text_value(block, "\\StringFileInfo\\040c04b0\\Comments"), "");
    EXPECT_EQ(text_value(block, "\\StringFileInfo\\040c04b0\\Missing"), "<missing>");
    EXPECT_EQ(text_value(block, "\\StringFileInfo\\040904b0\\ProductVersion"), "<missing>");
    // Texts already read stay as they were.
    EXPECT_EQ(text_value(block, "\\StringFileInfo\\040c04b0\\ProductVersion"), "1, 15, 0, 0");

    WORD* pairs = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pairs), &len));
    ASSERT_EQ(len, UINT{4});
    EXPECT_EQ(pairs[0], WORD{0x040C});
    EXPECT_EQ(pairs[1], WORD{1200});
  }
}

TEST(FileVersion, FilesWithoutVersionAndShortBuffers) {
  qv::ScopedTestPrefix prefix;
  install(prefix, QV_TEST_VERSION_PROGRAM, "C:\\Tools\\Permfix");
  install(prefix, QV_TEST_RESOURCE_LIBRARY, "C:\\Tools\\plain.dll");
  prefix.write("C:\\Tools\\notes.txt", "not a program");
  DWORD handle = 0;
  struct Case {
    const char* file;
    DWORD error;
  } cases[] = {
      {"C:\\Tools\\plain.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},  // resources, but no version
      {"C:\\Tools\\notes.txt", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"C:\\Tools\\missing.exe", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(GetFileVersionInfoSizeA(c.file, &handle), DWORD{0});
    EXPECT_EQ(GetLastError(), c.error);
  }
  DWORD size = GetFileVersionInfoSizeA("C:\\Tools\\Permfix.exe", &handle);
  std::vector<uint8_t> small(size - 1);
  EXPECT_FALSE(GetFileVersionInfoA("C:\\Tools\\Permfix.exe", 0, size - 1, small.data()));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
}

TEST(FileVersion, ALibraryCarriesItsVersionAndResources) {
  qv::ScopedTestPrefix prefix;
  install(prefix, QV_TEST_VERSION_LIBRARY, "C:\\Tools\\UtilDalvigne.dll");
  auto block = version_info("C:\\Tools\\UtilDalvigne.dll");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD{0x00020001});
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD{0x00030004});
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_DLL});
  EXPECT_EQ(text_value(block, "\\StringFileInfo\\040c04b0\\ProductVersion"), "2.1");
  HMODULE m = LoadLibraryA("C:\\Tools\\UtilDalvigne.dll");
  ASSERT_NE(m, nullptr);
  char text[64];
  EXPECT_GT(LoadStringA(m, 1, text, sizeof text), 0);
  EXPECT_STREQ(text, "Installation du Vocalys");
  EXPECT_NE(FindResourceA(m, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION), nullptr);
  FreeLibrary(m);
}

TEST(FileVersion, AProgramFindsItsOwnResourcesThroughItsModule) {
  qv::ScopedTestPrefix prefix;
  install(prefix, QV_TEST_VERSION_PROGRAM, "C:\\Tools\\Permfix");
  fs::path out = prefix.path() / "out.txt";
  std::string line = "C:\\Tools\\Permfix.exe \"" + out.string() + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD{WAIT_OBJECT_0});
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(code, DWORD{0});
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Version %1!s!\nPatch s\xE9" "curit\xE9\n");
}

// The block form written and walked back, and damaged blocks refused.
TEST(VersionBlock, WrittenAndWalked) {
  qv::resource::VersionNode root;
  root.key = u"VS_VERSION_INFO";
  root.binary.assign(52, 0);
  qv::resource::VersionNode strings{u"StringFileInfo", true, {}, {}, {}};
  strings.children.push_back({u"040c04b0", true, {}, {}, {{u"A", true, u"xyz", {}, {}}, {u"Bb", true, u"", {}, {}}}});
  root.children.push_back(strings);
  auto bytes = qv::resource::write_version(root);
  ASSERT_TRUE(bytes);
  qv::resource::VersionValue v;
  ASSERT_TRUE(qv::resource::find_version_value(*bytes, "\\StringFileInfo\\040c04b0\\A", v));
  EXPECT_TRUE(v.text);
  EXPECT_EQ(v.value_length, 4);
  ASSERT_TRUE(qv::resource::find_version_value(*bytes, "\\StringFileInfo\\040c04b0\\bb", v));
  EXPECT_EQ(v.bytes, 0u);
  ASSERT_TRUE(qv::resource::find_version_value(*bytes, "", v));
  EXPECT_EQ(v.bytes, 52u);
  for (size_t cut : {size_t{0}, size_t{5}, size_t{20}, bytes->size() - 1}) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> damaged(bytes->begin(), bytes->begin() + static_cast<long>(cut));
    EXPECT_FALSE(qv::resource::find_version_value(damaged, "\\StringFileInfo\\040c04b0\\A", v));
  }
  // A node too large for its 16-bit length is refused.
  root.binary.assign(70000, 0);
  EXPECT_FALSE(qv::resource::write_version(root));
}

}  // namespace
