#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/winerror.h"
#include "kernel/file_identity.h"
#include "kernel/prefix.h"
#include "kernel/prefix_generation.h"
#include "kernel/test_prefix.h"

namespace fs = std::filesystem;

namespace {

TEST(Prefix, DrivesMapBelowTheRoot) {
  qv::ScopedTestPrefix p;
  fs::create_directories(p.path() / "drive_c/Data/Sub");
  struct {
    const char* windows;
    const char* host;  // relative to the root
  } table[] = {
      {"C:\\Data\\Sub\\file.txt", "drive_c/Data/Sub/file.txt"},
      {"c:/Data/Sub/file.txt", "drive_c/Data/Sub/file.txt"},
      {"C:\\DATA\\sub\\FILE.TXT", "drive_c/Data/Sub/FILE.TXT"},  // existing parts found case-insensitively
      {"C:\\data\\.\\x\\..\\sub\\", "drive_c/Data/Sub"},
      {"C:\\Data\\Sub.\\name. ", "drive_c/Data/Sub/name"},         // trailing dots and blanks dropped
      {"C:\\", "drive_c"},
      {"D:\\cd\\x.dat", "drive_d/cd/x.dat"},
      {"C:\\Data\\\\Sub//a", "drive_c/Data/Sub/a"},
  };
  for (auto [windows, host] : table) {
    fs::path out;
    ASSERT_TRUE(qv::prefix::to_host(windows, out)) << windows;
    EXPECT_EQ(out, (p.path() / host).lexically_normal()) << windows;
  }
}

TEST(Prefix, EverySetRootGivesANewGeneration) {
  const fs::path before = qv::prefix::root();
  const uint64_t outer = qv::prefix::root_generation();
  uint64_t inner = 0;
  {
    qv::ScopedTestPrefix p;
    inner = qv::prefix::root_generation();
    EXPECT_NE(inner, 0u);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(qv::prefix::root(), p.path());
  }
  // Back to the root before, under a generation of its own (or none).
  EXPECT_NE(qv::prefix::root_generation(), inner);
  EXPECT_EQ(qv::prefix::root(), before);
}

TEST(Prefix, RelativePathsUseTheLayersCurrentDirectory) {
  qv::ScopedTestPrefix p;
  fs::create_directories(p.path() / "drive_c/Work/In");
  EXPECT_EQ(qv::prefix::current_directory(), "C:\\");
  ASSERT_TRUE(qv::prefix::set_current_directory("c:\\work"));
  EXPECT_EQ(qv::prefix::current_directory(), "C:\\work");
  fs::path out;
  ASSERT_TRUE(qv::prefix::to_host("in\\a.txt", out));
  EXPECT_EQ(out, p.path() / "drive_c/Work/In/a.txt");
  ASSERT_TRUE(qv::prefix::to_host("..\\b.txt", out));
  EXPECT_EQ(out, p.path() / "drive_c/b.txt");
  ASSERT_TRUE(qv::prefix::to_host("\\root.txt", out));
  EXPECT_EQ(out, p.path() / "drive_c/root.txt");
  ASSERT_TRUE(qv::prefix::to_host("C:rel.txt", out));
  EXPECT_EQ(out, p.path() / "drive_c/Work/rel.txt");
  std::string full;
  ASSERT_TRUE(qv::prefix::full_path("in\\x\\", full));
  EXPECT_EQ(full, "C:\\work\\in\\x\\");
  EXPECT_FALSE(qv::prefix::set_current_directory("C:\\missing"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(qv::prefix::current_directory(), "C:\\work");
  // The host's own working folder is not touched.
  EXPECT_NE(fs::current_path(), p.path() / "drive_c/Work");
}

TEST(Prefix, Cp1252NamesAreUtf8OnDisk) {
  qv::ScopedTestPrefix p;
  fs::path out;
  ASSERT_TRUE(qv::prefix::to_host("C:\\Caf\xE9\\\x80.txt", out));  // "Café\€.txt"
  EXPECT_EQ(out, p.path() / "drive_c/Caf\xC3\xA9/\xE2\x82\xAC.txt");
  fs::create_directories(out.parent_path());
  // An accented capital finds the existing small letter.
  ASSERT_TRUE(qv::prefix::to_host("C:\\CAF\xC9\\x", out));
  EXPECT_EQ(out, p.path() / "drive_c/Caf\xC3\xA9/x");
  EXPECT_EQ(qv::prefix::to_windows(p.path() / "drive_c/Caf\xC3\xA9/\xE2\x82\xAC.txt"), "C:\\Caf\xE9\\\x80.txt");
  EXPECT_EQ(qv::prefix::to_windows(p.path() / "drive_d"), "D:\\");
  EXPECT_EQ(qv::prefix::to_windows("/usr/share/x"), "/usr/share/x");
}

TEST(Prefix, EscapesAndBadNamesAreRefused) {
  qv::ScopedTestPrefix p;
  struct {
    const char* path;
    DWORD error;
  } table[] = {
      {"C:\\..\\secret", ERROR_ACCESS_DENIED},
      {"C:\\a\\..\\..\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
      {"..\\..\\x", ERROR_ACCESS_DENIED},
      {"\\\\server\\share\\x", ERROR_BAD_PATHNAME},
      {"\\\\?\\C:\\x", ERROR_BAD_PATHNAME},
      {"C:\\dir\\con.txt", ERROR_BAD_PATHNAME},
      {"C:\\a<b", ERROR_INVALID_NAME},
      {"C:\\a*b", ERROR_INVALID_NAME},
      {"C:\\a\x01", ERROR_INVALID_NAME},
      {"C:\\x:y", ERROR_INVALID_NAME},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (auto [path, error] : table) {
    fs::path out;
    SetLastError(0);
    EXPECT_FALSE(qv::prefix::to_host(path, out)) << path;
    EXPECT_EQ(GetLastError(), error) << path;
  }
  std::string longest = "C:\\" + std::string(255, 'a') + "\\x";
  fs::path out;
  EXPECT_FALSE(qv::prefix::to_host(longest, out));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILENAME_EXCED_RANGE});
}

TEST(Prefix, SymbolicLinksMayNotLeaveThePrefix) {
  qv::ScopedTestPrefix p;
  fs::create_directory_symlink("/", p.path() / "drive_c/out");
  fs::create_directory_symlink(p.path() / "drive_c/windows", p.path() / "drive_c/win");
  fs::path out;
  fs::create_directories(p.path() / "drive_c/a/b");
  fs::create_directory_symlink("/etc", p.path() / "drive_c/a/b/Etc");
  fs::create_directory_symlink("/", p.path() / "drive_d");
  // Links met by their exact name, by a name of another case, at the drive's
  // folder, and a missing file below a link.
  for (const char* path : {"C:\\out\\etc\\passwd", "C:\\OUT\\etc", "C:\\a\\b\\etc\\missing", "C:\\a\\B\\ETC",
                           "D:\\etc"}) {
    SetLastError(0);
    EXPECT_FALSE(qv::prefix::to_host(path, out)) << path;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << path;
  }
  EXPECT_TRUE(qv::prefix::to_host("C:\\win\\temp", out));
  // Dangling links: a file made through one is made at its target.
  const std::string outside = "/nonexistent-qv-" + p.path().filename().string();
  fs::create_symlink(outside + "/x", p.path() / "drive_c/dangling");
  fs::create_symlink("../dangling", p.path() / "drive_c/a/chain");
  fs::create_symlink("b/new.txt", p.path() / "drive_c/a/inside");
  for (const char* path : {"C:\\dangling", "C:\\a\\chain", "C:\\a\\chain\\y"}) {
    SetLastError(0);
    EXPECT_FALSE(qv::prefix::to_host(path, out)) << path;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << path;
  }
  EXPECT_TRUE(qv::prefix::to_host("C:\\a\\inside", out));
  EXPECT_TRUE(qv::prefix::to_host("C:\\a\\b\\missing\\x", out));
  EXPECT_EQ(out, p.path() / "drive_c/a/b/missing/x");
}

TEST(Prefix, AFolderMappedBeforeIsCheckedAgain) {
  qv::ScopedTestPrefix p;
  fs::create_directories(p.path() / "drive_c/Data/Skins");
  fs::path out;
  ASSERT_TRUE(qv::prefix::to_host("C:\\DATA\\skins\\a.bmp", out));
  EXPECT_EQ(out, p.path() / "drive_c/Data/Skins/a.bmp");
  ASSERT_TRUE(qv::prefix::to_host("C:\\DATA\\skins\\b.bmp", out));
  EXPECT_EQ(out, p.path() / "drive_c/Data/Skins/b.bmp");
  // The folder replaced by a link out of the prefix.
  fs::remove_all(p.path() / "drive_c/Data/Skins");
  fs::create_directory_symlink("/etc", p.path() / "drive_c/Data/Skins");
  SetLastError(0);
  EXPECT_FALSE(qv::prefix::to_host("C:\\DATA\\skins\\passwd", out));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  // A parent replaced by a link to a copy of the tree.
  fs::remove(p.path() / "drive_c/Data/Skins");
  fs::create_directories(p.path() / "drive_c/Data/Skins");
  ASSERT_TRUE(qv::prefix::to_host("C:\\DATA\\skins\\a.bmp", out));
  const fs::path outside = fs::path(p.path().string() + "-outside");
  fs::create_directories(outside / "Skins");
  fs::rename(p.path() / "drive_c/Data", p.path() / "drive_c/Old");
  fs::create_directory_symlink(outside, p.path() / "drive_c/Data");
  SetLastError(0);
  EXPECT_FALSE(qv::prefix::to_host("C:\\DATA\\skins\\a.bmp", out));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  fs::remove_all(outside);
  // Gone, then made again under another case.
  fs::remove(p.path() / "drive_c/Data");
  EXPECT_TRUE(qv::prefix::to_host("C:\\DATA\\skins\\a.bmp", out));
  EXPECT_EQ(out, p.path() / "drive_c/DATA/skins/a.bmp");
  fs::create_directories(p.path() / "drive_c/data/SKINS");
  ASSERT_TRUE(qv::prefix::to_host("C:\\DATA\\skins\\a.bmp", out));
  EXPECT_EQ(out, p.path() / "drive_c/data/SKINS/a.bmp");
}

// Names found case-insensitively come from an index of the folder kept
// between look-ups: an entry created, renamed or removed later is seen.
TEST(Prefix, AFolderIndexedBeforeSeesItsChanges) {
  qv::ScopedTestPrefix p;
  const fs::path dir = p.path() / "drive_c/Data/Pics";
  fs::create_directories(dir);
  std::ofstream(dir / "A.bmp").put('a');
  // Old enough for the index to be kept.
  const auto old = fs::last_write_time(dir) - std::chrono::hours(1);
  auto age = [&] { fs::last_write_time(dir, old); };
  auto host = [&](const char* windows) {
    fs::path out;
    EXPECT_TRUE(qv::prefix::to_host(windows, out)) << windows;
    return out.lexically_relative(p.path()).generic_string();
  };
  age();
  EXPECT_EQ(host("C:\\DATA\\pics\\a.BMP"), "drive_c/Data/Pics/A.bmp");
  EXPECT_EQ(host("C:\\data\\PICS\\c.bmp"), "drive_c/Data/Pics/c.bmp");
  // Created.
  std::ofstream(dir / "C.BMP").put('c');
  EXPECT_EQ(host("C:\\data\\pics\\c.bmp"), "drive_c/Data/Pics/C.BMP");
  // Renamed.
  age();
  EXPECT_EQ(host("C:\\data\\pics\\a.bmp"), "drive_c/Data/Pics/A.bmp");
  fs::rename(dir / "A.bmp", dir / "B.bmp");
  EXPECT_EQ(host("C:\\data\\pics\\a.bmp"), "drive_c/Data/Pics/a.bmp");
  EXPECT_EQ(host("C:\\data\\pics\\b.BMP"), "drive_c/Data/Pics/B.bmp");
  // Removed.
  age();
  EXPECT_EQ(host("C:\\data\\pics\\c.bmp"), "drive_c/Data/Pics/C.BMP");
  fs::remove(dir / "C.BMP");
  EXPECT_EQ(host("C:\\data\\pics\\c.bmp"), "drive_c/Data/Pics/c.bmp");
  // The folder replaced by another of the same name.
  age();
  EXPECT_EQ(host("C:\\data\\pics\\b.bmp"), "drive_c/Data/Pics/B.bmp");
  fs::rename(dir, p.path() / "drive_c/Data/Gone");
  fs::create_directories(dir);
  std::ofstream(dir / "E.bmp").put('e');
  age();
  EXPECT_EQ(host("C:\\data\\pics\\b.bmp"), "drive_c/Data/Pics/b.bmp");
  EXPECT_EQ(host("C:\\data\\pics\\e.bmp"), "drive_c/Data/Pics/E.bmp");
  // A missing folder below one met before is looked up from there.
  EXPECT_EQ(host("C:\\data\\GONE\\x\\y.bmp"), "drive_c/Data/Gone/x/y.bmp");
  EXPECT_EQ(host("C:\\data\\pics\\x\\y.bmp"), "drive_c/Data/Pics/x/y.bmp");
}

TEST(Prefix, LinuxPathsAreTakenAsTheyAre) {
  qv::ScopedTestPrefix p;
  fs::path out;
  ASSERT_TRUE(qv::prefix::to_host("/usr/./share/../lib/X", out));
  EXPECT_EQ(out, fs::path("/usr/lib/X"));
  EXPECT_TRUE(qv::prefix::is_inside(p.path() / "drive_c/x"));
  EXPECT_FALSE(qv::prefix::is_inside("/usr/lib"));
}

TEST(Prefix, ScopedPrefixRestoresTheRoot) {
  fs::path before = qv::prefix::root();
  fs::path made;
  {
    qv::ScopedTestPrefix p;
    made = p.path();
    EXPECT_EQ(qv::prefix::root(), made);
    EXPECT_TRUE(fs::is_directory(made / "drive_c/windows/system32"));
    EXPECT_TRUE(fs::is_directory(made / "drive_c/windows/temp"));
    p.write("C:\\a\\b.txt", "xyz");
    EXPECT_EQ(p.read("c:\\A\\B.TXT"), "xyz");
  }
  EXPECT_EQ(qv::prefix::root(), before);
  EXPECT_FALSE(fs::exists(made));
}

}  // namespace

namespace {

// A whole host file with the identity of what was read; what is no regular
// file, larger than allowed or missing is refused.
TEST(Prefix, AHostFileIsReadWholeWithItsIdentity) {
  qv::ScopedTestPrefix p;
  const fs::path file = p.path() / "bytes.bin";
  std::string written(70000, '\0');
  for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<char>(i * 7);
  {
    std::ofstream(file, std::ios::binary) << written;
  }
  std::string read;
  qv::prefix::file_identity got, want;
  ASSERT_TRUE(qv::prefix::read_host_file(file, read, &got));
  EXPECT_EQ(written, read);
  ASSERT_TRUE(qv::prefix::identity_of_host(file, want));
  EXPECT_EQ(want, got);
  EXPECT_TRUE(qv::prefix::read_host_file(file, read, nullptr, written.size()));
  EXPECT_FALSE(qv::prefix::read_host_file(file, read, nullptr, written.size() - 1));
  EXPECT_FALSE(qv::prefix::read_host_file(p.path(), read));
  EXPECT_FALSE(qv::prefix::read_host_file(p.path() / "missing", read));
}

}  // namespace
