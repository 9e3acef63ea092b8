#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/test_prefix.h"

namespace fs = std::filesystem;

namespace {

HANDLE open_file(const char* name, DWORD access, DWORD disposition, DWORD share = 0, DWORD attrs = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileA(name, access, share, nullptr, disposition, attrs, nullptr);
}

std::string read_all(HANDLE h) {
  std::string s;
  char buf[64];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) s.append(buf, n);
  return s;
}

void write_str(HANDLE h, const std::string& s) {
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &n, nullptr));
  ASSERT_EQ(n, s.size());
}

TEST(Files, DispositionsAndTheirErrors) {
  qv::ScopedTestPrefix p;
  p.write("C:\\there.txt", "old");
  struct {
    const char* name;
    DWORD disposition;
    bool ok;
    DWORD error;          // the last error after the call
    const char* content;  // the file after a successful open (null: untouched check skipped)
  } table[] = {
      {"C:\\there.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, nullptr},
      {"C:\\new1.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
      {"C:\\there.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {"C:\\missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\nodir\\missing.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\there.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {"C:\\new2.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"C:\\missing.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\there.txt", TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
      {"C:\\there.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {"C:\\new3.txt", CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
      {"C:\\windows", OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr},
      {"C:\\nodir\\x.txt", CREATE_NEW, false, ERROR_PATH_NOT_FOUND, nullptr},
  };
  for (auto& row : table) {
    SetLastError(12345);
    HANDLE h = open_file(row.name, GENERIC_READ | GENERIC_WRITE, row.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, row.ok) << row.name << " " << row.disposition;
    EXPECT_EQ(GetLastError(), row.error) << row.name << " " << row.disposition;
    if (h != INVALID_HANDLE_VALUE) {
      if (row.content) {
        EXPECT_EQ(read_all(h), row.content) << row.name;
      }
      EXPECT_TRUE(CloseHandle(h));
    }
  }
  EXPECT_EQ(open_file("C:\\there.txt", GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(CreateFileA("C:\\x", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_FLAG_OVERLAPPED, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(Files, ReadWriteSeekAndSize) {
  qv::ScopedTestPrefix p;
  HANDLE h = open_file("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(qv::handle_kind(qv::handle_value(h)), qv::HandleKind::File);
  write_str(h, "hello world");
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 11u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 11u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  EXPECT_EQ(read_all(h), "world");
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  write_str(h, "W");
  EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NEGATIVE_SEEK});
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);  // unchanged by the failure
  // Past the end, writing extends with zeros.
  EXPECT_EQ(SetFilePointer(h, 16, nullptr, FILE_BEGIN), 16u);
  write_str(h, "!");
  EXPECT_EQ(GetFileSize(h, nullptr), 17u);
  // SetEndOfFile cuts at the position.
  SetFilePointer(h, 5, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  EXPECT_TRUE(FlushFileBuffers(h));
  LONG hi = 1;  // 4 GiB + 3 through the high part
  EXPECT_EQ(SetFilePointer(h, 3, &hi, FILE_BEGIN), 3u);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);  // does not fit 32 bits
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  EXPECT_EQ(read_all(h), "hello");
  DWORD n = 5;
  char c;
  EXPECT_TRUE(ReadFile(h, &c, 1, &n, nullptr));  // at the end: success, 0 bytes
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST(Files, AccessRightsAreEnforced) {
  qv::ScopedTestPrefix p;
  p.write("C:\\r.txt", "abc");
  HANDLE r = open_file("C:\\r.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  DWORD n;
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_FALSE(SetEndOfFile(r));
  CloseHandle(r);
  HANDLE w = open_file("C:\\r.txt", GENERIC_WRITE, OPEN_EXISTING);
  char buf[4];
  EXPECT_FALSE(ReadFile(w, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  CloseHandle(w);
}

TEST(Files, SharingBetweenHandles) {
  qv::ScopedTestPrefix p;
  p.write("C:\\s.txt", "abc");
  HANDLE a = open_file("C:\\s.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  HANDLE b = open_file("C:\\S.TXT", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  EXPECT_NE(b, INVALID_HANDLE_VALUE);
  EXPECT_EQ(open_file("C:\\s.txt", GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  // A second reader that refuses other readers conflicts with the open ones.
  EXPECT_EQ(open_file("C:\\s.txt", GENERIC_READ, OPEN_EXISTING, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  // Opening for attributes only shares with everyone.
  HANDLE q = open_file("C:\\s.txt", 0, OPEN_EXISTING, 0);
  EXPECT_NE(q, INVALID_HANDLE_VALUE);
  CloseHandle(q);
  // CREATE_ALWAYS must not truncate a file it may not share.
  EXPECT_EQ(open_file("C:\\s.txt", GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(p.read("C:\\s.txt"), "abc");
  EXPECT_FALSE(DeleteFileA("C:\\s.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  CloseHandle(a);
  CloseHandle(b);
  HANDLE c = open_file("C:\\s.txt", GENERIC_WRITE, OPEN_EXISTING, 0);
  EXPECT_NE(c, INVALID_HANDLE_VALUE);
  CloseHandle(c);
  EXPECT_TRUE(DeleteFileA("C:\\s.txt"));
}

TEST(Files, DeleteOnClose) {
  qv::ScopedTestPrefix p;
  HANDLE h = CreateFileA("C:\\tmp.dat", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::exists(p.host("C:\\tmp.dat")));
  CloseHandle(h);
  EXPECT_FALSE(fs::exists(p.host("C:\\tmp.dat")));
}

TEST(Files, ReadOnlyAttribute) {
  qv::ScopedTestPrefix p;
  p.write("C:\\ro.txt", "keep");
  EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), DWORD{FILE_ATTRIBUTE_READONLY});
  struct stat st;
  ASSERT_EQ(::stat(p.host("C:\\ro.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);  // write permission bits gone
  EXPECT_EQ(open_file("C:\\ro.txt", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(open_file("C:\\ro.txt", GENERIC_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileA("C:\\ro.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_FALSE(CopyFileA("C:\\windows\\..\\ro.txt", "C:\\ro.txt", FALSE));
  HANDLE h = open_file("C:\\ro.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  EXPECT_EQ(read_all(h), "keep");
  CloseHandle(h);
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), DWORD{FILE_ATTRIBUTE_NORMAL});
  EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
}

TEST(Files, HiddenAndSystemLiveInTheStore) {
  qv::ScopedTestPrefix p;
  p.write("C:\\h.txt", "x");
  ASSERT_TRUE(SetFileAttributesA("C:\\h.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetFileAttributesA("c:\\H.TXT"), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM});
  EXPECT_TRUE(fs::exists(p.path() / "file-attributes.txt"));
  // Replacing a hidden file needs the hidden attribute again.
  EXPECT_EQ(open_file("C:\\h.txt", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  // Renames carry the attributes; deletion forgets them.
  ASSERT_TRUE(MoveFileA("C:\\h.txt", "C:\\moved.txt"));
  EXPECT_EQ(GetFileAttributesA("C:\\moved.txt"), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM});
  ASSERT_TRUE(DeleteFileA("C:\\moved.txt"));
  p.write("C:\\moved.txt", "y");
  EXPECT_EQ(GetFileAttributesA("C:\\moved.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
  // New files take hidden from CreateFile.
  HANDLE h = open_file("C:\\new.txt", GENERIC_WRITE, CREATE_NEW, 0, FILE_ATTRIBUTE_HIDDEN);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesA("C:\\new.txt"), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
  // Folders: directory bit, read-only kept in the store without blocking writes.
  ASSERT_TRUE(CreateDirectoryA("C:\\Dir", nullptr));
  EXPECT_EQ(GetFileAttributesA("C:\\dir"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
  ASSERT_TRUE(SetFileAttributesA("C:\\dir", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("C:\\dir"), DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY});
  p.write("C:\\dir\\inside.txt", "ok");
  EXPECT_EQ(GetFileAttributesA("C:\\nothing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(GetFileAttributesA("C:\\nodir\\nothing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
}

TEST(Files, CopyMoveDeleteAndFolders) {
  qv::ScopedTestPrefix p;
  p.write("C:\\a.txt", "alpha");
  ASSERT_TRUE(CopyFileA("C:\\a.txt", "C:\\b.txt", TRUE));
  EXPECT_EQ(p.read("C:\\b.txt"), "alpha");
  EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\b.txt", TRUE));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_EXISTS});
  p.write("C:\\a.txt", "beta");
  EXPECT_TRUE(CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE));
  EXPECT_EQ(p.read("C:\\b.txt"), "beta");
  EXPECT_FALSE(CopyFileA("C:\\none.txt", "C:\\c.txt", FALSE));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});

  EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\b.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  EXPECT_TRUE(MoveFileExA("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(fs::exists(p.host("C:\\a.txt")));
  // A change of case is a rename.
  ASSERT_TRUE(MoveFileA("C:\\b.txt", "C:\\B.TXT"));
  EXPECT_TRUE(fs::exists(p.path() / "drive_c/B.TXT"));
  EXPECT_FALSE(fs::exists(p.path() / "drive_c/b.txt"));

  ASSERT_TRUE(CreateDirectoryA("C:\\d1", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\D1", nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  EXPECT_FALSE(CreateDirectoryA("C:\\nope\\d2", nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
  ASSERT_TRUE(MoveFileA("C:\\B.TXT", "C:\\d1\\b.txt"));
  EXPECT_FALSE(RemoveDirectoryA("C:\\d1"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DIR_NOT_EMPTY});
  EXPECT_FALSE(RemoveDirectoryA("C:\\d1\\b.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DIRECTORY});
  EXPECT_FALSE(DeleteFileA("C:\\d1"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  ASSERT_TRUE(MoveFileA("C:\\d1", "C:\\d2"));  // folders move too
  EXPECT_TRUE(DeleteFileA("C:\\d2\\b.txt"));
  EXPECT_FALSE(DeleteFileA("C:\\d2\\b.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_TRUE(RemoveDirectoryA("C:\\d2"));
}

TEST(Files, FileTimes) {
  qv::ScopedTestPrefix p;
  HANDLE h = open_file("C:\\t.txt", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SYSTEMTIME st{2003, 7, 0, 14, 10, 20, 30, 0};
  FILETIME write, created;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &write));
  st.wYear = 2001;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &created));
  ASSERT_TRUE(SetFileTime(h, &created, nullptr, &write));
  FILETIME c2, a2, w2;
  ASSERT_TRUE(GetFileTime(h, &c2, &a2, &w2));
  EXPECT_EQ(CompareFileTime(&w2, &write), 0);
  EXPECT_EQ(CompareFileTime(&c2, &created), 0);
  CloseHandle(h);
  WIN32_FILE_ATTRIBUTE_DATA d;
  ASSERT_TRUE(GetFileAttributesExA("C:\\t.txt", GetFileExInfoStandard, &d));
  EXPECT_EQ(CompareFileTime(&d.ftLastWriteTime, &write), 0);
  EXPECT_EQ(CompareFileTime(&d.ftCreationTime, &created), 0);
  struct _stat s;
  ASSERT_EQ(_stat("C:\\t.txt", &s), 0);
  EXPECT_EQ(s.st_mtime, 1058178030);  // 2003-07-14 10:20:30 UTC
  EXPECT_EQ(s.st_mode & _S_IFREG, _S_IFREG);
  EXPECT_EQ(s.st_dev, 2u);
  ASSERT_EQ(_stat("C:\\windows", &s), 0);
  EXPECT_EQ(s.st_mode & _S_IFDIR, _S_IFDIR);
  EXPECT_EQ(_stat("C:\\none", &s), -1);
}

std::vector<std::string> find_all(const char* spec) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(spec, &d);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(d.cFileName);
  while (FindNextFileA(h, &d));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
  EXPECT_TRUE(FindClose(h));
  return names;
}

TEST(Find, WildcardsAndOrder) {
  qv::ScopedTestPrefix p;
  for (const char* name : {"C:\\d\\b.txt", "C:\\d\\A.TXT", "C:\\d\\c.doc", "C:\\d\\README", "C:\\d\\ab.txt.bak",
                           "C:\\d\\\xE9t\xE9.txt", "C:\\d\\x1.txt"})
    p.write(name, "12345");
  fs::create_directory(p.host("C:\\d\\Sub"));
  using V = std::vector<std::string>;
  EXPECT_EQ(find_all("C:\\d\\*"),
            (V{".", "..", "A.TXT", "ab.txt.bak", "b.txt", "c.doc", "README", "Sub", "x1.txt", "\xE9t\xE9.txt"}));
  EXPECT_EQ(find_all("C:\\d\\*.*"), find_all("C:\\d\\*"));
  EXPECT_EQ(find_all("c:\\D\\*.TXT"), (V{"A.TXT", "b.txt", "x1.txt", "\xE9t\xE9.txt"}));
  EXPECT_EQ(find_all("C:\\d\\?.txt"), (V{"A.TXT", "b.txt"}));
  EXPECT_EQ(find_all("C:\\d\\x?.txt"), (V{"x1.txt"}));
  EXPECT_EQ(find_all("C:\\d\\b?.txt"), (V{"b.txt"}));  // '?' may match nothing before the dot
  EXPECT_EQ(find_all("C:\\d\\*."), (V{".", "..", "README", "Sub"}));
  EXPECT_EQ(find_all("C:\\d\\readme"), (V{"README"}));
  EXPECT_EQ(find_all("C:\\*"), (V{"d", "Program Files", "windows"}));  // no "." at a drive root

  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA("C:\\d\\c.doc", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.nFileSizeLow, 5u);
  EXPECT_EQ(d.dwFileAttributes, DWORD{FILE_ATTRIBUTE_ARCHIVE});
  EXPECT_STREQ(d.cAlternateFileName, "");
  FindClose(h);
  h = FindFirstFileA("C:\\d\\sub", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, DWORD{FILE_ATTRIBUTE_DIRECTORY});
  FindClose(h);

  EXPECT_EQ(FindFirstFileA("C:\\d\\*.xyz", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(FindFirstFileA("C:\\nodir\\*", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(Find, RelativePatternsAndHiddenEntries) {
  qv::ScopedTestPrefix p;
  p.write("C:\\w\\one.ini", "");
  p.write("C:\\w\\two.ini", "");
  SetFileAttributesA("C:\\w\\two.ini", FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\w"));
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA("*.ini", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(d.cFileName, "one.ini");
  ASSERT_TRUE(FindNextFileA(h, &d));
  EXPECT_STREQ(d.cFileName, "two.ini");
  EXPECT_EQ(d.dwFileAttributes, DWORD{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_FALSE(FindNextFileA(h, &d));
  // A find handle is not closed by CloseHandle.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_TRUE(FindClose(h));
}

TEST(Paths, FixedFoldersAndCounts) {
  qv::ScopedTestPrefix p;
  char buf[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(buf, MAX_PATH), 10u);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectoryA(buf, MAX_PATH), 19u);
  EXPECT_EQ(GetTempPathA(MAX_PATH, buf), 16u);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\TEMP\\");
  // Too small: the size needed with the NUL, nothing copied.
  std::strcpy(buf, "untouched");
  EXPECT_EQ(GetWindowsDirectoryA(buf, 10), 11u);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(GetTempPathA(0, nullptr), 17u);
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buf), 3u);
  EXPECT_STREQ(buf, "C:\\");
  // The temp folder exists in a fresh prefix and accepts files.
  HANDLE h = open_file("C:\\WINDOWS\\TEMP\\x.tmp", GENERIC_WRITE, CREATE_NEW);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  LPSTR part = nullptr;
  SetCurrentDirectoryA("C:\\windows");
  EXPECT_EQ(GetFullPathNameA("temp\\..\\a.txt", MAX_PATH, buf, &part), 16u);
  EXPECT_STREQ(buf, "C:\\windows\\a.txt");
  EXPECT_STREQ(part, "a.txt");
  EXPECT_EQ(GetFullPathNameA("a.txt", 5, buf, &part), 17u);

  char name[MAX_PATH];
  UINT n = GetTempFileNameA("C:\\WINDOWS\\TEMP", "qvx", 0, name);
  EXPECT_NE(n, 0u);
  EXPECT_EQ(std::string(name).rfind("C:\\WINDOWS\\TEMP\\qvx", 0), 0u);
  EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS\\TEMP", "abcd", 0x1F, name), 0x1Fu);
  EXPECT_STREQ(name, "C:\\WINDOWS\\TEMP\\abc1F.TMP");
}

TEST(Files, SixteenBitFamily) {
  qv::ScopedTestPrefix p;
  HFILE f = _lcreat("C:\\old.dat", 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "0123456789", 10), 10u);
  EXPECT_EQ(_llseek(f, 4, FILE_BEGIN), 4);
  EXPECT_EQ(_lwrite(f, "", 0), 0u);  // zero bytes truncates here
  EXPECT_EQ(_llseek(f, 0, FILE_END), 4);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);

  f = _lopen("C:\\old.dat", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[16] = {};
  EXPECT_EQ(_lread(f, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "0123");
  // An HFILE is a file handle.
  DWORD n;
  SetFilePointer(qv::make_handle<HANDLE>(static_cast<uint32_t>(f)), 1, nullptr, FILE_BEGIN);
  EXPECT_TRUE(ReadFile(qv::make_handle<HANDLE>(static_cast<uint32_t>(f)), buf, 2, &n, nullptr));
  EXPECT_EQ(std::string(buf, 2), "12");
  EXPECT_EQ(_hread(f, buf, 10), 1);
  _lclose(f);
  EXPECT_EQ(_lopen("C:\\none.dat", OF_READ), HFILE_ERROR);

  OFSTRUCT of{};
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\..\\old.dat", &of, OF_EXIST), 1);
  EXPECT_STREQ(of.szPathName, "C:\\old.dat");
  SetCurrentDirectoryA("C:\\WINDOWS");
  EXPECT_EQ(OpenFile("x.ini", &of, OF_PARSE), 0);
  EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\x.ini");
  EXPECT_EQ(OpenFile("missing.ini", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
  HFILE c = OpenFile("C:\\made.txt", &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(c, HFILE_ERROR);
  _lclose(c);
  EXPECT_EQ(OpenFile("C:\\made.txt", &of, OF_DELETE), 1);
  EXPECT_EQ(GetFileAttributesA("C:\\made.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST(Time, ConversionsAndValidation) {
  struct {
    SYSTEMTIME st;
    uint64_t ft;
  } table[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ull},
      {{2004, 3, 1, 15, 9, 30, 0, 0}, 127238166000000000ull},
  };
  for (auto& row : table) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&row.st, &ft)) << row.st.wYear;
    EXPECT_EQ((uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime, row.ft) << row.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(std::memcmp(&back, &row.st, sizeof back), 0) << row.st.wYear;  // day of week too
  }
  SYSTEMTIME bad[] = {{2001, 2, 0, 29, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0}, {1600, 1, 0, 1, 0, 0, 0, 0},
                      {2000, 1, 0, 1, 24, 0, 0, 0}, {2000, 1, 0, 1, 0, 0, 0, 1000}};
  for (auto& st : bad) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  }
  FILETIME huge{0, 0x80000000u};
  SYSTEMTIME out;
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &out));
}

TEST(Time, SystemTimeFollowsTheVirtualClock) {
  qv::clock::use_virtual(true);
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(st.wYear, 2004);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 15);
  EXPECT_EQ(st.wHour, 9);
  EXPECT_EQ(st.wMinute, 30);
  Sleep(61000);
  GetLocalTime(&st);  // local = UTC under the virtual clock
  EXPECT_EQ(st.wMinute, 31);
  EXPECT_EQ(st.wSecond, 1);
  qv::clock::use_virtual(false);
}

}  // namespace
