// COleStreamFile over streams of a compound file, read and written through
// CArchive the way the catalogue readers do it.

#include <gtest/gtest.h>

#include "com/comptr.h"
#include "mfc/CArchive.h"
#include "mfc/COleStreamFile.h"
#include "mfc/afxcoll.h"
#include "kernel/test_prefix.h"

namespace {

using qv::com::ComPtr;

class OleStreamFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StgCreateDocfile(u"C:\\cat.stg", STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, stg.put()),
              S_OK);
  }
  ComPtr<IStorage> reopen(DWORD mode = STGM_READ | STGM_SHARE_EXCLUSIVE) {
    stg.reset();
    ComPtr<IStorage> s;
    EXPECT_EQ(StgOpenStorage(u"C:\\cat.stg", nullptr, mode, nullptr, 0, s.put()), S_OK);
    return s;
  }
  qv::ScopedTestPrefix prefix;
  ComPtr<IStorage> stg;
};

TEST_F(OleStreamFile, ArchiveRoundTripThroughAStream) {
  {
    COleStreamFile file;
    ASSERT_TRUE(file.CreateStream(stg.get(), "Tags"));
    CArchive ar(&file, CArchive::store);
    CStringArray names;
    names.Add("alpha");
    names.Add("b\xE9ta");  // cp1252
    names.Serialize(ar);
    ar << static_cast<WORD>(0x0061);
    ar << CString(std::string(300, 'x').c_str());
    ar.Close();
    EXPECT_GT(file.GetLength(), 0u);
  }
  {
    COleStreamFile font;
    ASSERT_TRUE(font.CreateStream(stg.get(), "Log_Font", CFile::modeReadWrite | CFile::shareExclusive |
                                                             CFile::modeCreate | CFile::typeBinary));
    BYTE record[60];
    for (int i = 0; i < 60; ++i) record[i] = static_cast<BYTE>(i);
    font.Write(record, sizeof record);
  }
  auto s = reopen();
  COleStreamFile file;
  ASSERT_TRUE(file.OpenStream(s.get(), "tags", CFile::modeRead | CFile::shareExclusive));
  CArchive ar(&file, CArchive::load);
  CStringArray names;
  names.Serialize(ar);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_STREQ(names[1], "b\xE9ta");
  WORD code = 0;
  ar >> code;
  EXPECT_EQ(code, 0x0061);
  CString text;
  ar >> text;
  EXPECT_EQ(text.GetLength(), 300);
  ar.Close();

  COleStreamFile font;
  ASSERT_TRUE(font.OpenStream(s.get(), "Log_Font", CFile::modeRead | CFile::shareExclusive));
  BYTE back[64] = {};
  EXPECT_EQ(font.Read(back, sizeof back), 60u);
  EXPECT_EQ(back[59], 59);
  EXPECT_EQ(font.Read(back, sizeof back), 0u);
}

TEST_F(OleStreamFile, OpenFailuresAreReported) {
  COleStreamFile file;
  CFileException error;
  EXPECT_FALSE(file.OpenStream(stg.get(), "Missing", CFile::modeRead | CFile::shareExclusive, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, STG_E_FILENOTFOUND);
  EXPECT_EQ(file.GetStream(), nullptr);
  EXPECT_FALSE(file.OpenStream(nullptr, "X", CFile::modeRead, &error));
  EXPECT_FALSE(file.Open("C:\\cat.stg", CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::generic);
}

TEST_F(OleStreamFile, WritingAReadOnlyStreamThrows) {
  {
    COleStreamFile file;
    ASSERT_TRUE(file.CreateStream(stg.get(), "S"));
    file.Write("abc", 3);
  }
  auto s = reopen();
  COleStreamFile file;
  ASSERT_TRUE(file.OpenStream(s.get(), "S", CFile::modeRead | CFile::shareExclusive));
  try {
    file.Write("x", 1);
    FAIL() << "no exception";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    EXPECT_EQ(e->m_lOsError, STG_E_ACCESSDENIED);
    e->Delete();
  }
}

TEST_F(OleStreamFile, SeekLengthAndPosition) {
  COleStreamFile file;
  ASSERT_TRUE(file.CreateStream(stg.get(), "S"));
  file.Write("0123456789", 10);
  EXPECT_EQ(file.GetLength(), 10u);
  EXPECT_EQ(file.GetPosition(), 10u);
  EXPECT_EQ(file.Seek(-4, CFile::end), 6);
  char c[4];
  EXPECT_EQ(file.Read(c, 4), 4u);
  EXPECT_EQ(std::string(c, 4), "6789");
  file.SeekToBegin();
  EXPECT_EQ(file.GetPosition(), 0u);
  file.SetLength(3);
  EXPECT_EQ(file.GetLength(), 3u);
  try {
    file.Seek(-1, CFile::begin);
    FAIL() << "no exception";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    e->Delete();
  }
}

TEST_F(OleStreamFile, AttachedStreamsStayTheCallers) {
  ComPtr<IStream> stream;
  ASSERT_EQ(stg->CreateStream(u"Own", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put()), S_OK);
  {
    COleStreamFile file(stream.get());
    file.Write("hi", 2);
    EXPECT_EQ(file.GetFilePath(), CString("Own"));
  }
  // The destructor released nothing: the reference held here is the only one.
  stream->AddRef();
  EXPECT_EQ(stream->Release(), 1u);
  COleStreamFile file;
  file.Attach(stream.get());
  EXPECT_EQ(file.Detach(), stream.get());
  EXPECT_EQ(file.GetStream(), nullptr);
}

}  // namespace
