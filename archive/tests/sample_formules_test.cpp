// The formula container of the sample installation: it opens where the
// engine looks for it, and each stream (a 32-bit length and zip data) unpacks
// through the compression component into a BMP picture.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "archive/ArchiveMessage.h"
#include "archive/CQVArchiveFile.h"
#include "base/globalmem.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/CArchive.h"
#include "qvzipunzip/IQVZipUnzip.h"
#include "dialogs/msgbox.h"

namespace {

namespace fs = std::filesystem;
using qv::com::ComPtr;

constexpr const char* kData = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\";

TEST(SampleFormules, EveryStreamUnpacksToAPicture) {
  const fs::path sample(QV_SAMPLE_FORMULES);
  ASSERT_TRUE(fs::exists(sample)) << sample;
  qv::ScopedTestPrefix prefix;
  // The container in the product's GUI folder, and the component in a folder
  // of its own, registered as the installation registers it.
  const fs::path guiFolder = prefix.host(std::string(kData) + "GUI\\formules");
  fs::create_directories(guiFolder);
  fs::copy_file(sample, guiFolder / "formules.qv");
  const fs::path bin = prefix.host("C:\\Program Files\\Brevanix");
  fs::create_directories(bin);
  fs::copy_file(QVZIPUNZIP_MODULE, bin / "QVZipUnzip.so");
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    HMODULE lib = LoadLibraryA("C:\\Program Files\\Brevanix\\QVZipUnzip.dll");
    ASSERT_NE(lib, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(lib, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    FreeLibrary(lib);

    CQVArchiveFile file;
    // The engine names it in lower case under the data folder.
    ASSERT_EQ(file.Open((std::string(kData) + "gui\\formules\\formules.qv").c_str(), QV_ARCHIVE_READ), 1);
    int streams = 0;
    for (int b = 0; b < file.GetBlockCount(); ++b) streams += file.GetBlock(b)->nCount;
    EXPECT_EQ(streams, 3);
    for (const char* name : {"F1.BMP", "F2.BMP", "F3.BMP"}) {
      SCOPED_TRACE(name);
      const int size = file.OpenStream(name);
      ASSERT_GT(size, 4);
      DWORD n = 0;
      HGLOBAL in = nullptr;
      {
        CArchive ar(&file, CArchive::load);
        ar >> n;
        ASSERT_EQ(static_cast<int>(n), size - 4);
        in = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, n);
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(ar.Read(GlobalLock(in), n), n);
        GlobalUnlock(in);
      }
      EXPECT_EQ(std::memcmp(GlobalLock(in), "PK\x03\x04", 4), 0);
      GlobalUnlock(in);
      ComPtr<IQVZipUnzip> zip;
      ASSERT_EQ(CoCreateInstance(CLSID_QVZipUnzip_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IQVZipUnzip,
                                 zip.put_void()),
                S_OK);
      HGLOBAL out = nullptr;
      DWORD outSize = 0;
      ASSERT_EQ(zip->UnzipBuffer(in, n, &out, &outSize), S_OK);
      ASSERT_GE(outSize, 54u);
      const auto* bmp = static_cast<const uint8_t*>(GlobalLock(out));
      EXPECT_EQ(bmp[0], 'B');
      EXPECT_EQ(bmp[1], 'M');
      const uint32_t fileSize = bmp[2] | bmp[3] << 8 | bmp[4] << 16 | static_cast<uint32_t>(bmp[5]) << 24;
      EXPECT_EQ(fileSize, outSize);
      GlobalUnlock(out);
      GlobalFree(out);
      GlobalFree(in);
    }
    EXPECT_EQ(file.OpenStream("f1.bmp"), -1);
    file.CloseArchive();
  }
  CoUninitialize();
  EXPECT_TRUE(qv::dialogs::answered_message_boxes().empty());
}

}  // namespace
