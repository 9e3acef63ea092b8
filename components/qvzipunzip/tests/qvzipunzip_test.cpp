// The QVZipUnzip object: UnzipBuffer over global memory blocks, its failure
// setting, and the built component library loaded, registered and created
// by class id as the program does it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "CQVZipUnzip.h"
#include "base/globalmem.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "zip_reader.h"
#include "zip_writer.h"

namespace {

using qv::com::ComPtr;
namespace fs = std::filesystem;

std::vector<uint8_t> sample(size_t n) {
  std::vector<uint8_t> v(n);
  static const char row[] = "<TABLE><TR><TD>coeur</TD></TR></TABLE>\r\n";
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(row[i % (sizeof row - 1)]);
  return v;
}

std::vector<uint8_t> packed(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(qv::zip::pack_one("T1.HTM", data.data(), data.size(), {}, out));
  return out;
}

// A fixed, zero-initialised block holding bytes, as the callers make it.
HGLOBAL fixed_block(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size());
  if (h && !bytes.empty()) std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  if (h) GlobalUnlock(h);
  return h;
}

std::vector<uint8_t> block_bytes(HGLOBAL h, DWORD n) {
  auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  std::vector<uint8_t> v(p, p + n);
  GlobalUnlock(h);
  return v;
}

class ZipObject : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_before = qv::global_block_count();
    ASSERT_EQ(qv::com::ComponentObject<CQVZipUnzip>::Create(module, IID_IQVZipUnzip, zip.put_void()), S_OK);
  }
  void TearDown() override {
    zip.reset();
    EXPECT_EQ(qv::global_block_count(), blocks_before);
    EXPECT_EQ(module.LockCount(), 0);
  }

  qv::com::ComponentModule module{{}};
  ComPtr<IQVZipUnzip> zip;
  size_t blocks_before = 0;
};

TEST_F(ZipObject, UnzipsIntoANewMoveableBlock) {
  for (size_t n : {size_t{0}, size_t{5}, size_t{70000}}) {
    auto data = sample(n);
    HGLOBAL in = fixed_block(packed(data));
    HGLOBAL out = nullptr;
    DWORD size = 123;
    ASSERT_EQ(zip->UnzipBuffer(in, static_cast<DWORD>(GlobalSize(in)), &out, &size), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(size, n);
    EXPECT_GE(GlobalSize(out), n);
    EXPECT_EQ(GlobalFlags(out) & GMEM_LOCKCOUNT, 0u);  // handed over unlocked
    EXPECT_EQ(block_bytes(out, size), data);
    EXPECT_EQ(GlobalFree(out), nullptr);
    EXPECT_EQ(GlobalFree(in), nullptr);
  }
}

TEST_F(ZipObject, ReadsOnlyTheGivenSize) {
  auto data = sample(1000);
  auto zipped = packed(data);
  auto padded = zipped;
  padded.resize(zipped.size() + 500, 0xCC);  // a larger block: the rest is not zip data
  HGLOBAL in = fixed_block(padded);
  HGLOBAL out = nullptr;
  DWORD size = 0;
  ASSERT_EQ(zip->UnzipBuffer(in, static_cast<DWORD>(zipped.size()), &out, &size), S_OK);
  EXPECT_EQ(block_bytes(out, size), data);
  GlobalFree(out);
  GlobalFree(in);
}

TEST_F(ZipObject, FailuresLeaveNoOutput) {
  auto zipped = packed(sample(3000));
  auto bad = zipped;
  bad[14] ^= 0xFF;  // CRC
  auto method = zipped;
  method[8] = 12;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    HRESULT want;
  } cases[] = {
      {"bad CRC", bad, HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
      {"not zip", {'h', 'e', 'l', 'l', 'o'}, HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
      {"truncated", std::vector<uint8_t>(zipped.begin(), zipped.begin() + 36 + (zipped[18] | zipped[19] << 8) / 2),
       HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
      {"method 12", method, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)},
  };
  for (const auto& c : cases) {
    HGLOBAL in = fixed_block(c.bytes);
    HGLOBAL out = reinterpret_cast<HGLOBAL>(1);
    DWORD size = 7;
    EXPECT_EQ(zip->UnzipBuffer(in, static_cast<DWORD>(c.bytes.size()), &out, &size), c.want) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
    GlobalFree(in);
  }
}

TEST_F(ZipObject, BadArguments) {
  auto zipped = packed(sample(10));
  HGLOBAL in = fixed_block(zipped);
  HGLOBAL out = nullptr;
  DWORD size = 0;
  EXPECT_EQ(zip->UnzipBuffer(in, static_cast<DWORD>(GlobalSize(in)) + 1, &out, &size), E_INVALIDARG);
  EXPECT_EQ(zip->UnzipBuffer(nullptr, 10, &out, &size), E_HANDLE);
  EXPECT_EQ(zip->UnzipBuffer(in, 10, nullptr, &size), E_POINTER);
  EXPECT_EQ(zip->UnzipBuffer(in, 10, &out, nullptr), E_POINTER);
  GlobalFree(in);
  EXPECT_EQ(zip->UnzipBuffer(in, 10, &out, &size), E_HANDLE);  // freed
  EXPECT_EQ(out, nullptr);
}

TEST_F(ZipObject, MoveableInputWorksToo) {
  auto data = sample(500);
  auto zipped = packed(data);
  HGLOBAL in = GlobalAlloc(GMEM_MOVEABLE, zipped.size());
  std::memcpy(GlobalLock(in), zipped.data(), zipped.size());
  GlobalUnlock(in);
  HGLOBAL out = nullptr;
  DWORD size = 0;
  ASSERT_EQ(zip->UnzipBuffer(in, static_cast<DWORD>(zipped.size()), &out, &size), S_OK);
  EXPECT_EQ(block_bytes(out, size), data);
  EXPECT_EQ(GlobalFlags(in) & GMEM_LOCKCOUNT, 0u);
  GlobalFree(out);
  GlobalFree(in);
}

TEST_F(ZipObject, IsADispatchWithoutLateBoundMembers) {
  ComPtr<IDispatch> disp;
  ASSERT_EQ(zip->QueryInterface(IID_IDispatch, disp.put_void()), S_OK);
  UINT count = 9;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  OLECHAR name[] = u"UnzipBuffer";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST(ZipObjectCreation, FailsWhileTheSettingIsOn) {
  qv::com::ComponentModule module{{}};
  ComPtr<IQVZipUnzip> zip;
  qv::settings::set_override(QVZIPUNZIP_FAIL_SETTING, "1");
  EXPECT_TRUE(FAILED(qv::com::ComponentObject<CQVZipUnzip>::Create(module, IID_IQVZipUnzip, zip.put_void())));
  EXPECT_FALSE(zip);
  qv::settings::clear_override(QVZIPUNZIP_FAIL_SETTING);
  EXPECT_EQ(qv::com::ComponentObject<CQVZipUnzip>::Create(module, IID_IQVZipUnzip, zip.put_void()), S_OK);
}

// The built library, copied into a prefix, registered with its
// DllRegisterServer and created by class id.
TEST(ZipComponent, RegistersAndIsCreatedByClassId) {
  qv::ScopedTestPrefix prefix;
  fs::path dir = prefix.host("C:\\Program Files\\Brevanix");
  fs::create_directories(dir);
  fs::copy_file(QVZIPUNZIP_MODULE, dir / "QVZipUnzip.so");
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    HMODULE lib = LoadLibraryA("C:\\Program Files\\Brevanix\\QVZipUnzip.dll");
    ASSERT_NE(lib, nullptr);
    auto reg = reinterpret_cast<LPFNDLLREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(lib, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    FreeLibrary(lib);

    ComPtr<IQVZipUnzip> zip;
    ASSERT_EQ(CoCreateInstance(CLSID_QVZipUnzip_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IQVZipUnzip,
                               zip.put_void()),
              S_OK);
    auto data = sample(4000);
    HGLOBAL in = fixed_block(packed(data));
    HGLOBAL out = nullptr;
    DWORD size = 0;
    ASSERT_EQ(zip->UnzipBuffer(in, static_cast<DWORD>(GlobalSize(in)), &out, &size), S_OK);
    EXPECT_EQ(block_bytes(out, size), data);  // the block belongs to this process
    EXPECT_EQ(GlobalFree(out), nullptr);
    GlobalFree(in);
    zip.reset();

    qv::settings::set_override(QVZIPUNZIP_FAIL_SETTING, "1");
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_QVZipUnzip_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IQVZipUnzip,
                                        zip.put_void())));
    qv::settings::clear_override(QVZIPUNZIP_FAIL_SETTING);
  }
  CoUninitialize();
}

// The packing tool writes what the object reads.
TEST(ZipPackTool, PacksAFile) {
  qv::ScopedTestPrefix prefix;
  auto data = sample(12345);
  fs::path in = prefix.path() / "page.htm", out = prefix.path() / "page.zip";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  std::string line = std::string("'") + QVZIPPACK_PROGRAM + "' '" + in.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(line.c_str()), 0);
  std::ifstream f(out, std::ios::binary);
  std::vector<uint8_t> zipped((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(zipped.size(), 30u);
  EXPECT_EQ(std::string(zipped.begin(), zipped.begin() + 4), "PK\x03\x04");
  EXPECT_EQ(std::string(zipped.begin() + 30, zipped.begin() + 38), "page.htm");
  std::vector<uint8_t> back;
  EXPECT_EQ(qv::zip::unzip_first(zipped.data(), zipped.size(), 1 << 20, back), qv::zip::Status::Ok);
  EXPECT_EQ(back, data);
  std::string usage = std::string("'") + QVZIPPACK_PROGRAM + "' 2>/dev/null";
  EXPECT_NE(std::system(usage.c_str()), 0);
}

}  // namespace
