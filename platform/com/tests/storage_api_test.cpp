// StgCreateDocfile, StgOpenStorage, StgIsStorageFile and the IStorage,
// IStream and IEnumSTATSTG behaviour callers rely on, on files of a test
// prefix.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "base/codepage.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "com/storage.h"
#include "kernel/test_prefix.h"
#include "storage_fixtures.h"

namespace {

using namespace qv::storage_test;
using qv::com::ComPtr;
namespace fs = std::filesystem;

constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kReadWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

HRESULT write_stream(IStorage* stg, const OLECHAR* name, const std::vector<uint8_t>& bytes) {
  ComPtr<IStream> stm;
  HRESULT hr = stg->CreateStream(name, kReadWrite | STGM_CREATE, 0, 0, stm.put());
  if (FAILED(hr)) return hr;
  ULONG n = 0;
  hr = stm->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
  return FAILED(hr) ? hr : (n == bytes.size() ? S_OK : E_FAIL);
}

std::vector<uint8_t> read_stream(IStorage* stg, const OLECHAR* name) {
  ComPtr<IStream> stm;
  if (FAILED(stg->OpenStream(name, nullptr, kRead, 0, stm.put()))) return {};
  std::vector<uint8_t> out;
  uint8_t buf[1000];
  ULONG n = 0;
  while (SUCCEEDED(stm->Read(buf, sizeof buf, &n)) && n > 0) out.insert(out.end(), buf, buf + n);
  return out;
}

class StorageApi : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(prefix.host("C:\\data")); }
  fs::path host(const char* windows) const { return prefix.host(windows); }

  // A file with the sample tree, made through the interfaces.
  void make_sample(const OLECHAR* path) {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(path, kReadWrite | STGM_CREATE, 0, stg.put()), S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Small", pattern(1, 100)), S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Big", pattern(2, 10000)), S_OK);
    ComPtr<IStorage> sub;
    ASSERT_EQ(stg->CreateStorage(u"Sub", kReadWrite, 0, 0, sub.put()), S_OK);
    ASSERT_EQ(write_stream(sub.get(), u"Inner", pattern(3, 3000)), S_OK);
  }

  qv::ScopedTestPrefix prefix;
};

TEST_F(StorageApi, CreatedFileIsWrittenOnReleaseAndReadsBack) {
  make_sample(u"C:\\data\\t.stg");
  EXPECT_EQ(StgIsStorageFile(u"C:\\data\\t.stg"), S_OK);
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgOpenStorage(u"c:/DATA/T.STG", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  Listing want{{"Big", pattern(2, 10000)},
               {"Small", pattern(1, 100)},
               {"Sub", {'<', 's', 't', 'o', 'r', 'a', 'g', 'e', '>'}},
               {"Sub/Inner", pattern(3, 3000)}};
  EXPECT_EQ(list_storage(stg.get()), want);
}

TEST_F(StorageApi, CreatedFileExistsAtOnce) {
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgCreateDocfile(u"C:\\data\\new.stg", kReadWrite, 0, stg.put()), S_OK);
  EXPECT_EQ(StgIsStorageFile(u"C:\\data\\new.stg"), S_OK);
}

TEST_F(StorageApi, CreationModes) {
  make_sample(u"C:\\data\\t.stg");
  ComPtr<IStorage> stg;
  EXPECT_EQ(StgCreateDocfile(u"C:\\data\\t.stg", kReadWrite | STGM_FAILIFTHERE, 0, stg.put()),
            STG_E_FILEALREADYEXISTS);
  EXPECT_FALSE(stg);
  EXPECT_EQ(StgCreateDocfile(u"C:\\data\\t.stg", kRead | STGM_CREATE, 0, stg.put()), STG_E_INVALIDFLAG);
  EXPECT_EQ(StgCreateDocfile(u"C:\\nowhere\\t.stg", kReadWrite, 0, stg.put()), STG_E_PATHNOTFOUND);
  // STGM_CREATE replaces the file with an empty storage.
  ASSERT_EQ(StgCreateDocfile(u"C:\\data\\t.stg", kReadWrite | STGM_CREATE, 0, stg.put()), S_OK);
  stg.reset();
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  EXPECT_TRUE(list_storage(stg.get()).empty());
}

TEST_F(StorageApi, OpeningFailures) {
  prefix.write("C:\\data\\text.txt", "just some text, long enough to be more than a header ...");
  ComPtr<IStorage> stg;
  EXPECT_EQ(StgOpenStorage(u"C:\\data\\missing.stg", nullptr, kRead, nullptr, 0, stg.put()), STG_E_FILENOTFOUND);
  EXPECT_EQ(StgOpenStorage(u"C:\\nowhere\\x.stg", nullptr, kRead, nullptr, 0, stg.put()), STG_E_PATHNOTFOUND);
  EXPECT_EQ(StgOpenStorage(u"C:\\data\\text.txt", nullptr, kRead, nullptr, 0, stg.put()), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(StgOpenStorage(u"C:\\data", nullptr, kRead, nullptr, 0, stg.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(StgOpenStorage(nullptr, nullptr, kRead, nullptr, 0, stg.put()), STG_E_INVALIDNAME);
  EXPECT_EQ(StgOpenStorage(u"C:\\data\\text.txt", nullptr, STGM_READWRITE | STGM_WRITE, nullptr, 0, stg.put()),
            STG_E_INVALIDFLAG);
  EXPECT_EQ(StgOpenStorage(u"C:\\data\\text.txt", nullptr, kRead | 0x80, nullptr, 0, stg.put()), STG_E_INVALIDFLAG);
  EXPECT_FALSE(stg);
  EXPECT_EQ(StgIsStorageFile(u"C:\\data\\text.txt"), S_FALSE);
  EXPECT_EQ(StgIsStorageFile(u"C:\\data\\missing.stg"), STG_E_FILENOTFOUND);
}

TEST_F(StorageApi, ReadOnlyOpenNeverWrites) {
  make_sample(u"C:\\data\\t.stg");
  std::string before = file_bytes(host("C:\\data\\t.stg"));
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
    ComPtr<IStream> stm;
    EXPECT_EQ(stg->CreateStream(u"New", kReadWrite, 0, 0, stm.put()), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->OpenStream(u"Small", nullptr, kReadWrite, 0, stm.put()), STG_E_ACCESSDENIED);
    ComPtr<IStorage> sub;
    EXPECT_EQ(stg->CreateStorage(u"S2", kReadWrite, 0, 0, sub.put()), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->DestroyElement(u"Small"), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->RenameElement(u"Small", u"Other"), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->SetClass(GUID{1, 2, 3, {}}), STG_E_ACCESSDENIED);
    ASSERT_EQ(stg->OpenStream(u"Small", nullptr, kRead, 0, stm.put()), S_OK);
    ULONG n = 7;
    EXPECT_EQ(stm->Write("x", 1, &n), STG_E_ACCESSDENIED);
    EXPECT_EQ(n, 0u);
    ULARGE_INTEGER size{};
    EXPECT_EQ(stm->SetSize(size), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
  }
  EXPECT_EQ(file_bytes(host("C:\\data\\t.stg")), before);
}

TEST_F(StorageApi, ReadWriteOpenOfAReadOnlyFileIsRefused) {
  make_sample(u"C:\\data\\t.stg");
  ::chmod(host("C:\\data\\t.stg").c_str(), 0444);
  ComPtr<IStorage> stg;
  EXPECT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite, nullptr, 0, stg.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
}

TEST_F(StorageApi, DirectModeWritesOnCommitAndOnFinalRelease) {
  make_sample(u"C:\\data\\t.stg");
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite, nullptr, 0, stg.put()), S_OK);
  ASSERT_EQ(write_stream(stg.get(), u"Added", pattern(4, 50)), S_OK);
  {
    ComPtr<IStorage> other;
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, other.put()), S_OK);
    EXPECT_TRUE(read_stream(other.get(), u"Added").empty());
  }
  ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
  {
    ComPtr<IStorage> other;
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, other.put()), S_OK);
    EXPECT_EQ(read_stream(other.get(), u"Added"), pattern(4, 50));
  }
  // Content that was never read moves to the new file intact.
  ASSERT_EQ(stg->DestroyElement(u"Small"), S_OK);
  stg.reset();
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  auto list = list_storage(stg.get());
  EXPECT_EQ(list.count("Small"), 0u);
  EXPECT_EQ(list["Big"], pattern(2, 10000));
  EXPECT_EQ(list["Sub/Inner"], pattern(3, 3000));
}

TEST_F(StorageApi, UnchangedReadWriteOpenLeavesTheFileAlone) {
  make_sample(u"C:\\data\\t.stg");
  struct stat before {};
  ::stat(host("C:\\data\\t.stg").c_str(), &before);
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite, nullptr, 0, stg.put()), S_OK);
    EXPECT_EQ(read_stream(stg.get(), u"Big"), pattern(2, 10000));
  }
  struct stat after {};
  ::stat(host("C:\\data\\t.stg").c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(StorageApi, TransactedModeKeepsChangesUntilCommit) {
  make_sample(u"C:\\data\\t.stg");
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite | STGM_TRANSACTED, nullptr, 0, stg.put()),
              S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Lost", pattern(5, 10)), S_OK);
  }
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite | STGM_TRANSACTED, nullptr, 0, stg.put()), S_OK);
  EXPECT_TRUE(read_stream(stg.get(), u"Lost").empty());

  ComPtr<IStream> open;
  ASSERT_EQ(stg->OpenStream(u"Small", nullptr, kRead, 0, open.put()), S_OK);
  ASSERT_EQ(stg->DestroyElement(u"Big"), S_OK);
  ASSERT_EQ(stg->Revert(), S_OK);
  EXPECT_EQ(read_stream(stg.get(), u"Big"), pattern(2, 10000));
  char c;
  EXPECT_EQ(open->Read(&c, 1, nullptr), STG_E_REVERTED);

  ASSERT_EQ(write_stream(stg.get(), u"Kept", pattern(6, 10)), S_OK);
  ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
  stg.reset();
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  EXPECT_EQ(read_stream(stg.get(), u"Kept"), pattern(6, 10));
}

TEST_F(StorageApi, ElementNamesAndOpenRules) {
  make_sample(u"C:\\data\\t.stg");
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite, nullptr, 0, stg.put()), S_OK);
  ComPtr<IStream> a, b;
  ComPtr<IStorage> s;
  // Names compare without regard to case.
  ASSERT_EQ(stg->OpenStream(u"SMALL", nullptr, kRead, 0, a.put()), S_OK);
  // An open element cannot be opened again.
  EXPECT_EQ(stg->OpenStream(u"Small", nullptr, kRead, 0, b.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(stg->DestroyElement(u"Small"), STG_E_ACCESSDENIED);
  a.reset();
  EXPECT_EQ(stg->OpenStream(u"Small", nullptr, kRead, 0, b.put()), S_OK);
  // Streams are not storages and the other way round.
  EXPECT_EQ(stg->OpenStorage(u"Small", nullptr, kRead, nullptr, 0, s.put()), STG_E_FILENOTFOUND);
  EXPECT_EQ(stg->OpenStream(u"Sub", nullptr, kRead, 0, a.put()), STG_E_FILENOTFOUND);
  EXPECT_EQ(stg->OpenStream(u"Nothing", nullptr, kRead, 0, a.put()), STG_E_FILENOTFOUND);
  EXPECT_EQ(stg->OpenStream(u"0123456789012345678901234567890123", nullptr, kRead, 0, a.put()), STG_E_INVALIDNAME);
  EXPECT_EQ(stg->CreateStream(u"a/b", kReadWrite, 0, 0, a.put()), STG_E_INVALIDNAME);
  EXPECT_EQ(stg->CreateStream(u"small", kReadWrite, 0, 0, a.put()), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(stg->CreateStream(u"T", kReadWrite | STGM_TRANSACTED, 0, 0, a.put()), STG_E_INVALIDFLAG);
  EXPECT_FALSE(a);
  // A storage opened read-only hands out no writable elements.
  ASSERT_EQ(stg->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, s.put()), S_OK);
  EXPECT_EQ(s->CreateStream(u"X", kReadWrite, 0, 0, a.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(s->OpenStream(u"Inner", nullptr, kReadWrite, 0, a.put()), STG_E_ACCESSDENIED);
}

TEST_F(StorageApi, StreamSeekReadWriteAndSize) {
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgCreateDocfile(u"C:\\data\\s.stg", kReadWrite, 0, stg.put()), S_OK);
  ComPtr<IStream> stm;
  ASSERT_EQ(stg->CreateStream(u"S", kReadWrite, 0, 0, stm.put()), S_OK);
  ASSERT_EQ(stm->Write("hello", 5, nullptr), S_OK);
  LARGE_INTEGER move{};
  ULARGE_INTEGER pos{};
  move.QuadPart = 10;
  ASSERT_EQ(stm->Seek(move, STREAM_SEEK_SET, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 10u);
  ASSERT_EQ(stm->Write("!", 1, nullptr), S_OK);  // the gap reads as zeros
  move.QuadPart = -11;
  ASSERT_EQ(stm->Seek(move, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 0u);
  char buf[20] = {};
  ULONG n = 0;
  ASSERT_EQ(stm->Read(buf, sizeof buf, &n), S_OK);
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(std::string(buf, 11), std::string("hello\0\0\0\0\0!", 11));
  ASSERT_EQ(stm->Read(buf, sizeof buf, &n), S_OK);
  EXPECT_EQ(n, 0u);
  move.QuadPart = -1;
  EXPECT_EQ(stm->Seek(move, STREAM_SEEK_SET, &pos), S_OK);  // from the start the move is unsigned
  move.QuadPart = -100;
  EXPECT_EQ(stm->Seek(move, STREAM_SEEK_END, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stm->Seek(move, 7, &pos), STG_E_INVALIDFUNCTION);

  ComPtr<IStream> clone;
  move.QuadPart = 1;
  stm->Seek(move, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(stm->Clone(clone.put()), S_OK);
  ASSERT_EQ(clone->Read(buf, 4, &n), S_OK);
  EXPECT_EQ(std::string(buf, 4), "ello");
  ASSERT_EQ(stm->Read(buf, 1, &n), S_OK);  // the original keeps its own position
  EXPECT_EQ(buf[0], 'e');

  ULARGE_INTEGER size{};
  size.QuadPart = 3;
  ASSERT_EQ(stm->SetSize(size), S_OK);
  STATSTG st;
  ASSERT_EQ(stm->Stat(&st, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 3u);
  EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(std::u16string(st.pwcsName), u"S");
  CoTaskMemFree(st.pwcsName);
  ASSERT_EQ(stm->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.pwcsName, nullptr);
  EXPECT_EQ(stm->LockRegion(pos, size, LOCK_WRITE), STG_E_INVALIDFUNCTION);
}

TEST_F(StorageApi, StreamsMoveBetweenMiniStreamAndSectors) {
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgCreateDocfile(u"C:\\data\\g.stg", kReadWrite, 0, stg.put()), S_OK);
  ASSERT_EQ(write_stream(stg.get(), u"G", pattern(7, 100)), S_OK);
  ASSERT_EQ(stg->Commit(0), S_OK);
  stg.reset();
  for (size_t size : {20000u, 4096u, 4095u, 10u, 0u, 9000u}) {
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\g.stg", nullptr, kReadWrite, nullptr, 0, stg.put()), S_OK);
    ComPtr<IStream> stm;
    ASSERT_EQ(stg->OpenStream(u"G", nullptr, kReadWrite, 0, stm.put()), S_OK);
    ULARGE_INTEGER sz{};
    sz.QuadPart = size;
    ASSERT_EQ(stm->SetSize(sz), S_OK);
    auto bytes = pattern(static_cast<uint32_t>(size), size);
    ASSERT_EQ(stm->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
    stm.reset();
    stg.reset();
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\g.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
    EXPECT_EQ(read_stream(stg.get(), u"G"), bytes) << size;
    stg.reset();
  }
}

TEST_F(StorageApi, EnumerationStatAndAttributes) {
  make_sample(u"C:\\data\\t.stg");
  const GUID clsid{0xA1B2C3D4, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite, nullptr, 0, stg.put()), S_OK);
    ComPtr<IStorage> sub;
    ASSERT_EQ(stg->OpenStorage(u"Sub", nullptr, kReadWrite, nullptr, 0, sub.put()), S_OK);
    ASSERT_EQ(sub->SetClass(clsid), S_OK);
    ASSERT_EQ(sub->SetStateBits(0xF0F0, 0x00FF), S_OK);
    FILETIME t{0x01020304, 0x01D00000};
    ASSERT_EQ(stg->SetElementTimes(u"Sub", &t, nullptr, &t), S_OK);
    ASSERT_EQ(stg->RenameElement(u"Big", u"Aardvark"), S_OK);
    EXPECT_EQ(stg->RenameElement(u"Small", u"Sub"), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(stg->RenameElement(u"Nothing", u"X"), STG_E_FILENOTFOUND);
  }
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  ComPtr<IEnumSTATSTG> en;
  ASSERT_EQ(stg->EnumElements(0, nullptr, 0, en.put()), S_OK);
  STATSTG st[5];
  ULONG got = 0;
  ASSERT_EQ(en->Next(5, st, &got), S_FALSE);
  ASSERT_EQ(got, 3u);
  // In the format's order: by length, then upper-cased.
  EXPECT_EQ(std::u16string(st[0].pwcsName), u"Sub");
  EXPECT_EQ(std::u16string(st[1].pwcsName), u"Small");
  EXPECT_EQ(std::u16string(st[2].pwcsName), u"Aardvark");
  EXPECT_EQ(st[0].type, static_cast<DWORD>(STGTY_STORAGE));
  EXPECT_TRUE(IsEqualGUID(st[0].clsid, clsid));
  EXPECT_EQ(st[0].grfStateBits, 0x00F0u);
  EXPECT_EQ(st[0].mtime.dwLowDateTime, 0x01020304u);
  EXPECT_EQ(st[2].cbSize.QuadPart, 10000u);
  for (ULONG i = 0; i < got; ++i) CoTaskMemFree(st[i].pwcsName);

  ComPtr<IEnumSTATSTG> copy;
  ASSERT_EQ(en->Reset(), S_OK);
  ASSERT_EQ(en->Skip(2), S_OK);
  ASSERT_EQ(en->Clone(copy.put()), S_OK);
  ASSERT_EQ(copy->Next(1, st, nullptr), S_OK);
  EXPECT_EQ(std::u16string(st[0].pwcsName), u"Aardvark");
  CoTaskMemFree(st[0].pwcsName);
  EXPECT_EQ(en->Skip(5), S_FALSE);

  STATSTG root;
  ASSERT_EQ(stg->Stat(&root, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(root.pwcsName), u"C:\\data\\t.stg");
  EXPECT_EQ(root.type, static_cast<DWORD>(STGTY_STORAGE));
  EXPECT_EQ(root.grfMode, kRead);
  CoTaskMemFree(root.pwcsName);
}

TEST_F(StorageApi, ElementsOfAReleasedRootAreReverted) {
  make_sample(u"C:\\data\\t.stg");
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  ComPtr<IStorage> sub;
  ComPtr<IStream> stm;
  ASSERT_EQ(stg->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, sub.put()), S_OK);
  ASSERT_EQ(sub->OpenStream(u"Inner", nullptr, kRead, 0, stm.put()), S_OK);
  stg.reset();
  char c;
  EXPECT_EQ(stm->Read(&c, 1, nullptr), STG_E_REVERTED);
  EXPECT_EQ(sub->OpenStream(u"Inner", nullptr, kRead, 0, stm.put()), STG_E_REVERTED);
}

TEST_F(StorageApi, DestroyedStorageTakesItsElements) {
  make_sample(u"C:\\data\\t.stg");
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kReadWrite, nullptr, 0, stg.put()), S_OK);
    ComPtr<IStorage> sub;
    ASSERT_EQ(stg->OpenStorage(u"Sub", nullptr, kRead, nullptr, 0, sub.put()), S_OK);
    EXPECT_EQ(stg->DestroyElement(u"Sub"), STG_E_ACCESSDENIED);  // open
    sub.reset();
    EXPECT_EQ(stg->DestroyElement(u"Sub"), S_OK);
    EXPECT_EQ(stg->DestroyElement(u"Sub"), STG_E_FILENOTFOUND);
  }
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgOpenStorage(u"C:\\data\\t.stg", nullptr, kRead, nullptr, 0, stg.put()), S_OK);
  auto list = list_storage(stg.get());
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.count("Sub/Inner"), 0u);
}

TEST_F(StorageApi, LinuxAbsolutePathsAreTakenAsTheyAre) {
  fs::path p = prefix.path() / "linux.stg";
  std::u16string name = qv::cp1252_to_utf16(p.string());
  ComPtr<IStorage> stg;
  ASSERT_EQ(StgCreateDocfile(name.c_str(), kReadWrite, 0, stg.put()), S_OK);
  stg.reset();
  EXPECT_EQ(StgIsStorageFile(name.c_str()), S_OK);
}

}  // namespace
