// The shell link object: a shortcut made through IShellLinkA, saved and
// loaded through IPersistFile.

#include <gtest/gtest.h>

#include <string>

#include "com/comptr.h"
#include "com/objbase.h"
#include "com/shlobj.h"
#include "kernel/shelllink.h"
#include "kernel/test_prefix.h"

namespace {

using qv::com::ComPtr;

TEST(ShellLinkObject, SaveAndLoadAShortcut) {
  qv::ScopedTestPrefix prefix;
  prefix.write("C:\\Desktop\\desktop.ini", "");
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    ComPtr<IShellLinkA> link;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void()),
              S_OK);
    EXPECT_EQ(link->SetPath("C:\\Vorna2\\bin\\QVExplorerVorna2.exe"), S_OK);
    EXPECT_EQ(link->SetArguments(" -f_C\x9Cur.w.vnx"), S_OK);
    EXPECT_EQ(link->SetDescription("C\x9Cur"), S_OK);
    EXPECT_EQ(link->SetIconLocation("C:\\Vorna2\\bin\\QVExplorerVorna2.exe", 1), S_OK);
    EXPECT_EQ(link->SetIDList(nullptr), E_NOTIMPL);
    ComPtr<IPersistFile> file;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, file.put_void()), S_OK);
    EXPECT_EQ(file->IsDirty(), S_OK);
    const std::u16string name = u"C:\\Desktop\\C\u0153ur.lnk";
    EXPECT_EQ(file->Save(reinterpret_cast<LPCOLESTR>(name.c_str()), TRUE), S_OK);
    EXPECT_EQ(file->IsDirty(), S_FALSE);
    // Into a folder that does not exist: an error, no file.
    const std::u16string bad = u"C:\\NoSuchFolder\\x.lnk";
    EXPECT_TRUE(FAILED(file->Save(reinterpret_cast<LPCOLESTR>(bad.c_str()), TRUE)));

    ComPtr<IShellLinkA> again;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, again.put_void()),
              S_OK);
    ComPtr<IPersistFile> file2;
    ASSERT_EQ(again->QueryInterface(IID_IPersistFile, file2.put_void()), S_OK);
    ASSERT_EQ(file2->Load(reinterpret_cast<LPCOLESTR>(name.c_str()), 0), S_OK);
    char buf[MAX_PATH];
    int icon = -1;
    EXPECT_EQ(again->GetPath(buf, MAX_PATH, nullptr, 0), S_OK);
    EXPECT_STREQ(buf, "C:\\Vorna2\\bin\\QVExplorerVorna2.exe");
    EXPECT_EQ(again->GetArguments(buf, MAX_PATH), S_OK);
    EXPECT_STREQ(buf, " -f_C\x9Cur.w.vnx");
    EXPECT_EQ(again->GetDescription(buf, MAX_PATH), S_OK);
    EXPECT_STREQ(buf, "C\x9Cur");
    EXPECT_EQ(again->GetIconLocation(buf, MAX_PATH, &icon), S_OK);
    EXPECT_EQ(icon, 1);
    const std::u16string missing = u"C:\\Desktop\\none.lnk";
    EXPECT_TRUE(FAILED(file2->Load(reinterpret_cast<LPCOLESTR>(missing.c_str()), 0)));
  }
  CoUninitialize();
}

}  // namespace
