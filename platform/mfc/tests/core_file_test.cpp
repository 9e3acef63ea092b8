#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "mfc/afx.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  qv::ScopedTestPrefix prefix;
};

TEST_F(FileTest, CreateWriteReadSeek) {
  CFile f;
  ASSERT_TRUE(f.Open("C:\\data.bin", CFile::modeCreate | CFile::modeReadWrite));
  EXPECT_EQ(f.GetFilePath(), "C:\\data.bin");
  EXPECT_EQ(f.GetFileName(), "data.bin");
  EXPECT_EQ(f.GetFileTitle(), "data");
  f.Write("hello world", 11);
  EXPECT_EQ(f.GetPosition(), 11u);
  EXPECT_EQ(f.GetLength(), 11u);
  f.SeekToBegin();
  char buf[32] = {};
  EXPECT_EQ(f.Read(buf, 5), 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(f.Seek(-5, CFile::end), 6);
  EXPECT_EQ(f.Read(buf, 32), 5u);
  EXPECT_EQ(f.Read(buf, 32), 0u);
  EXPECT_EQ(f.SeekToEnd(), 11u);
  f.SetLength(4);
  EXPECT_EQ(f.GetLength(), 4u);
  f.SetLength(8);
  EXPECT_EQ(f.GetLength(), 8u);
  f.Flush();
  CFileStatus st;
  EXPECT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_size, 8);
  EXPECT_STREQ(st.m_szFullName, "C:\\data.bin");
  f.Close();
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);
  EXPECT_EQ(prefix.read("C:\\data.bin"), std::string("hell\0\0\0\0", 8));
}

TEST_F(FileTest, SeekBeforeTheStartThrows) {
  CFile f("C:\\s.bin", CFile::modeCreate | CFile::modeWrite);
  try {
    f.Seek(-1, CFile::begin);
    FAIL();
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    e->Delete();
  }
}

TEST_F(FileTest, OpenFailuresReportTheCause) {
  CFile f;
  CFileException e;
  EXPECT_FALSE(f.Open("C:\\missing.txt", CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(e.m_strFileName, "C:\\missing.txt");
  EXPECT_FALSE(f.Open("C:\\no\\such\\dir\\x.txt", CFile::modeCreate | CFile::modeWrite, &e));
  EXPECT_EQ(e.m_cause, CFileException::badPath);
  EXPECT_FALSE(f.Open("C:\\missing.txt", CFile::modeRead));  // without an exception object
  try {
    CFile g("C:\\missing.txt", CFile::modeRead);
    FAIL();
  } catch (CFileException* ex) {
    EXPECT_EQ(ex->m_cause, CFileException::fileNotFound);
    ex->Delete();
  }
  // A closed file fails loudly.
  char c;
  try {
    f.Read(&c, 1);
    ADD_FAILURE() << "no exception";
  } catch (CFileException* ex) {
    EXPECT_EQ(ex->m_cause, CFileException::invalidFile);
    ex->Delete();
  }
}

TEST_F(FileTest, TruncateOrKeep) {
  prefix.write("C:\\keep.txt", "abcdef");
  {
    CFile f("C:\\keep.txt", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    f.Write("XY", 2);
  }
  EXPECT_EQ(prefix.read("C:\\keep.txt"), "XYcdef");
  {
    CFile f("C:\\keep.txt", CFile::modeCreate | CFile::modeWrite);
  }
  EXPECT_EQ(prefix.read("C:\\keep.txt"), "");
}

TEST_F(FileTest, ShareModes) {
  prefix.write("C:\\shared.txt", "x");
  CFile a("C:\\shared.txt", CFile::modeRead);  // compatibility mode is exclusive
  CFile b;
  CFileException e;
  EXPECT_FALSE(b.Open("C:\\shared.txt", CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
  a.Close();
  CFile c("C:\\shared.txt", CFile::modeRead | CFile::shareDenyNone);
  EXPECT_TRUE(b.Open("C:\\shared.txt", CFile::modeRead | CFile::shareDenyNone));
}

TEST_F(FileTest, RenameRemoveStatus) {
  prefix.write("C:\\a.txt", "12345");
  CFileStatus st;
  EXPECT_TRUE(CFile::GetStatus("C:\\a.txt", st));
  EXPECT_EQ(st.m_size, 5);
  EXPECT_EQ(st.m_attribute & CFile::directory, 0);
  EXPECT_STREQ(st.m_szFullName, "C:\\a.txt");
  EXPECT_NE(st.m_mtime.GetTime(), 0);
  CFile::Rename("C:\\a.txt", "C:\\b.txt");
  EXPECT_FALSE(CFile::GetStatus("C:\\a.txt", st));
  EXPECT_TRUE(CFile::GetStatus("C:\\b.txt", st));
  CFile::Remove("C:\\b.txt");
  EXPECT_FALSE(CFile::GetStatus("C:\\b.txt", st));
  try {
    CFile::Remove("C:\\b.txt");
    FAIL();
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    e->Delete();
  }
}

TEST_F(FileTest, StdioTextModeUsesCrlf) {
  {
    CStdioFile f("C:\\t.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("line 1\nline 2\n");
    f.WriteString("no end");
  }
  EXPECT_EQ(prefix.read("C:\\t.txt"), "line 1\r\nline 2\r\nno end");
  CStdioFile f("C:\\t.txt", CFile::modeRead);  // text is the default
  CString line;
  EXPECT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "line 1");
  EXPECT_EQ(f.GetPosition(), 8u);
  char buf[64];
  EXPECT_STREQ(f.ReadString(buf, sizeof buf), "line 2\n");
  EXPECT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "no end");
  EXPECT_FALSE(f.ReadString(line));
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
  f.SeekToBegin();
  EXPECT_STREQ(f.ReadString(buf, 4), "lin");  // at most nMax - 1 characters
}

TEST_F(FileTest, StdioEdgeCases) {
  // A CRLF across the 4096-byte buffer boundary, a lone CR, an empty line.
  std::string text(4095, 'a');
  text += "\r\nb\rc\r\n\r\nend";
  prefix.write("C:\\e.txt", text);
  CStdioFile f("C:\\e.txt", CFile::modeRead | CFile::typeText);
  CString line;
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line.GetLength(), 4095);
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "b\rc");
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "end");
  EXPECT_FALSE(f.ReadString(line));
  f.Close();

  CStdioFile bin("C:\\e.txt", CFile::modeRead | CFile::typeBinary);
  bin.Seek(4095, CFile::begin);
  ASSERT_TRUE(bin.ReadString(line));
  EXPECT_EQ(line, "\r");
  char raw[4];
  EXPECT_EQ(bin.Read(raw, 3), 3u);
  EXPECT_EQ(std::string(raw, 3), "b\rc");

  // Writing after reading continues at the logical position.
  CStdioFile rw("C:\\rw.txt", CFile::modeCreate | CFile::modeReadWrite);
  rw.WriteString("one\ntwo\n");
  rw.SeekToBegin();
  ASSERT_TRUE(rw.ReadString(line));
  rw.WriteString("2\n");
  rw.Close();
  EXPECT_EQ(prefix.read("C:\\rw.txt"), "one\r\n2\r\n\r\n");
}

TEST(CMemFile, GrowsSeeksAndReads) {
  CMemFile f(16);
  EXPECT_EQ(f.GetLength(), 0u);
  std::string big(1000, 'x');
  f.Write(big.data(), 1000);
  EXPECT_EQ(f.GetLength(), 1000u);
  EXPECT_EQ(f.Seek(1010, CFile::begin), 1010);
  f.Write("y", 1);
  EXPECT_EQ(f.GetLength(), 1011u);
  f.SeekToBegin();
  std::vector<char> all(2000);
  EXPECT_EQ(f.Read(all.data(), 2000), 1011u);
  EXPECT_EQ(all[1005], '\0');  // the gap reads as zeros
  EXPECT_EQ(all[1010], 'y');
  try {
    f.Seek(-2000, CFile::current);
    ADD_FAILURE() << "no exception";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    e->Delete();
  }
  f.SetLength(3);
  EXPECT_EQ(f.GetLength(), 3u);
  EXPECT_EQ(f.GetPosition(), 3u);
  BYTE* p = f.Detach();
  EXPECT_EQ(std::memcmp(p, "xxx", 3), 0);
  std::free(p);
  EXPECT_EQ(f.GetLength(), 0u);
}

TEST(CMemFile, AttachedBuffers) {
  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile f(fixed, sizeof fixed);
  EXPECT_EQ(f.GetLength(), 4u);
  BYTE b[2];
  EXPECT_EQ(f.Read(b, 2), 2u);
  EXPECT_EQ(b[1], 2);
  f.SeekToEnd();
  try {
    f.Write("z", 1);  // cannot grow
    FAIL();
  } catch (CMemoryException* e) {
    e->Delete();
  }
  f.Close();
  EXPECT_EQ(fixed[3], 4);  // the caller's buffer is not freed or touched

  auto* grown = static_cast<BYTE*>(std::malloc(2));
  CMemFile g;
  g.Attach(grown, 2, 8);
  EXPECT_EQ(g.GetLength(), 0u);  // with grow bytes the file starts empty
  g.Write("abcdef", 6);
  BYTE* back = g.Detach();
  EXPECT_EQ(std::memcmp(back, "abcdef", 6), 0);
  std::free(back);
  CFileException e;
  EXPECT_FALSE(g.Open("C:\\x", CFile::modeRead, &e));
}

TEST_F(FileTest, ArchiveOverAFile) {
  {
    CFile f("C:\\ar.dat", CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    EXPECT_EQ(ar.m_strFileName, "C:\\ar.dat");
    ar << CString("text") << static_cast<DWORD>(42);
  }  // the archive flushes when it goes
  CFile f("C:\\ar.dat", CFile::modeRead);
  EXPECT_EQ(f.GetLength(), 9u);
  CArchive ar(&f, CArchive::load);
  CString s;
  DWORD dw;
  ar >> s >> dw;
  EXPECT_EQ(s, "text");
  EXPECT_EQ(dw, 42u);
  try {
    ar >> dw;
    FAIL();
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
    EXPECT_EQ(e->m_strFileName, "C:\\ar.dat");
    e->Delete();
  }
}

TEST_F(FileTest, FindFiles) {
  prefix.write("C:\\dir\\one.txt", "1");
  prefix.write("C:\\dir\\Two.TXT", "22");
  prefix.write("C:\\dir\\three.dat", "333");
  prefix.write("C:\\dir\\sub\\x.txt", "");
  CFileFind finder;
  std::vector<std::string> names;
  BOOL bWorking = finder.FindFile("C:\\dir\\*.txt");
  EXPECT_TRUE(bWorking);
  EXPECT_EQ(finder.GetFileName(), "");  // nothing current before FindNextFile
  while (bWorking) {
    bWorking = finder.FindNextFile();
    names.push_back(static_cast<LPCSTR>(finder.GetFileName()));
    EXPECT_EQ(finder.GetFilePath(), "C:\\dir\\" + finder.GetFileName());
    EXPECT_FALSE(finder.IsDirectory());
    if (finder.GetFileName() == "Two.TXT") {
      EXPECT_EQ(finder.GetLength(), 2u);
      EXPECT_EQ(finder.GetFileTitle(), "Two");
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Two.TXT", "one.txt"}));
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetRoot(), "C:\\dir");

  int dots = 0, dirs = 0, files = 0;
  bWorking = finder.FindFile("C:\\dir\\*.*");
  while (bWorking) {
    bWorking = finder.FindNextFile();
    if (finder.IsDots())
      ++dots;
    else if (finder.IsDirectory())
      ++dirs;
    else
      ++files;
  }
  EXPECT_EQ(dots, 2);
  EXPECT_EQ(dirs, 1);
  EXPECT_EQ(files, 3);

  EXPECT_FALSE(finder.FindFile("C:\\dir\\*.none"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(finder.FindFile("C:\\dir\\three.dat"));
  EXPECT_FALSE(finder.FindNextFile());  // the only match is also the last
  EXPECT_EQ(finder.GetFileName(), "three.dat");
  FILETIME ft;
  EXPECT_TRUE(finder.GetLastWriteTime(&ft));
  finder.Close();
  EXPECT_EQ(finder.GetFileName(), "");
}

}  // namespace

// Clearing the read-only attribute through the status, as the repair
// program does: the times stay exactly as they were.
TEST(CFileStatusTest, SetStatusClearsReadOnlyAndKeepsTheTimes) {
  qv::ScopedTestPrefix prefix;
  prefix.write("C:\\data\\a.txt", "abc");
  ASSERT_TRUE(SetFileAttributesA("C:\\data\\a.txt", FILE_ATTRIBUTE_READONLY));
  WIN32_FILE_ATTRIBUTE_DATA before{};
  ASSERT_TRUE(GetFileAttributesExA("C:\\data\\a.txt", GetFileExInfoStandard, &before));
  for (const char* name : {"C:\\data\\a.txt", "C:\\data"}) {
    SCOPED_TRACE(name);
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(name, status));
    status.m_attribute &= static_cast<BYTE>(~FILE_ATTRIBUTE_READONLY);
    CFile::SetStatus(name, status);
    EXPECT_FALSE(GetFileAttributesA(name) & FILE_ATTRIBUTE_READONLY);
  }
  WIN32_FILE_ATTRIBUTE_DATA after{};
  ASSERT_TRUE(GetFileAttributesExA("C:\\data\\a.txt", GetFileExInfoStandard, &after));
  EXPECT_EQ(after.ftLastWriteTime.dwLowDateTime, before.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(after.ftLastWriteTime.dwHighDateTime, before.ftLastWriteTime.dwHighDateTime);
  // A new time is written.
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus("C:\\data\\a.txt", status));
  status.m_mtime = CTime(std::time_t{1000000000});
  CFile::SetStatus("C:\\data\\a.txt", status);
  ASSERT_TRUE(CFile::GetStatus("C:\\data\\a.txt", status));
  EXPECT_EQ(status.m_mtime.GetTime(), std::time_t{1000000000});
  bool thrown = false;
  try {
    CFile::SetStatus("C:\\data\\missing.txt", status);
  } catch (CFileException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}
