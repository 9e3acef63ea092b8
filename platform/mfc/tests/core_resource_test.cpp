// The class library's resource module and CString::LoadString, over a
// library compiled from the resource layer's testres.rc.

#include <gtest/gtest.h>

#include <filesystem>

#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/AfxResourceHandle.h"
#include "mfc/CString.h"
#include "testres.h"

namespace fs = std::filesystem;

namespace {

TEST(AfxResourceHandle, SetsWhereCStringLoadStringReads) {
  qv::ScopedTestPrefix prefix;
  fs::path to = prefix.host("C:\\res\\Test_Res040c.so");
  fs::create_directories(to.parent_path());
  fs::copy_file(QV_TEST_RESOURCE_LIBRARY, to, fs::copy_options::overwrite_existing);
  HMODULE module = LoadLibraryA("C:\\res\\Test_Res040c.dll");
  ASSERT_NE(module, nullptr) << GetLastError();

  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
  CString s;
  AfxSetResourceHandle(module);
  EXPECT_EQ(AfxGetResourceHandle(), module);
  EXPECT_TRUE(s.LoadString(IDS_ACCENTS));
  EXPECT_EQ(s, "Éléphant à l'été");
  EXPECT_FALSE(s.LoadString(IDS_EMPTY));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(s.LoadString(2));
  // Back to the program's module, which has no resources.
  AfxSetResourceHandle(nullptr);
  EXPECT_FALSE(s.LoadString(IDS_HELLO));
  FreeLibrary(module);
}

}  // namespace
