#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/codepage.h"
#include "com/objbase.h"
#include "com/ole2.h"
#include "interfaces/QVSrvMTA.h"
#include "kernel/kernel.h"
#include "kernel/test_prefix.h"
#include "registry/services.h"
#include "registry/winreg.h"
#include "run_command.h"
#include "xmldoc/xmldoc.h"

namespace fs = std::filesystem;

namespace {

using qv::mta::test::RunCommand;

// The sample installation holds what the installation tools work on, and a
// fresh copy of it can be changed without reaching the build's sample.
TEST(SampleInstallation, WhatTheInstallationToolsWorkOn) {
  qv::ScopedTestPrefix prefix;
  prefix.copy_sample(qv::ScopedTestPrefix::Programs::Copied);
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));

  // Keys the tools repair or remove.
  for (const char* key : {"SOFTWARE\\Brevanix\\Shared", "SOFTWARE\\Dalvigne", "SOFTWARE\\InstallShield",
                          "SOFTWARE\\Brevanix\\PARLOVA", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                          "SOFTWARE\\Classes\\CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}",
                          "SOFTWARE\\Classes\\TypeLib\\{D27CDB6B-AE6D-11CF-96B8-444553540000}"}) {
    SCOPED_TRACE(key);
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // Read-only files in the installer's and temporary folders.
  for (const char* file : {"C:\\WINDOWS\\Installer\\vorna2.msi", "C:\\WINDOWS\\Temp\\~vorna2.tmp",
                           "C:\\WINDOWS\\Temp\\_istmp1.dir\\_setup.dll.tmp"}) {
    SCOPED_TRACE(file);
    DWORD a = GetFileAttributesA(file);
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(a & FILE_ATTRIBUTE_READONLY);
  }
  ASSERT_TRUE(SetFileAttributesA("C:\\WINDOWS\\Installer\\vorna2.msi", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA("C:\\WINDOWS\\Installer\\vorna2.msi"));

  // The services: the web publishing service runs; net stops and starts it.
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_RUNNING});
  EXPECT_EQ(RunCommand("NET STOP W3SVC /Y"), DWORD{0});
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_STOPPED});
  EXPECT_EQ(RunCommand("NET START W3SVC /Y"), DWORD{0});
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_RUNNING});
  // The MTA service: installed, its class registered.
  EXPECT_EQ(qv::services::query("QVSrv_MTA")->start_type, DWORD{SERVICE_DEMAND_START});
  IUnknown* mta = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_QVSrv_MTA, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&mta)), S_OK);
  if (mta) mta->Release();
  EXPECT_EQ(RunCommand("\"C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVSrv_MTA.exe\" /service"), DWORD{0});

  // The translation product's configuration, read by the XML document object.
  IXMLDocument* doc = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_XMLDocument, nullptr, CLSCTX_ALL, IID_IXMLDocument, reinterpret_cast<void**>(&doc)),
            S_OK);
  std::u16string url = qv::cp1252_to_utf16("C:\\Program Files\\Brevanix\\Parlova\\Parlova.xml");
  BSTR b = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  EXPECT_EQ(doc->put_URL(b), S_OK);
  SysFreeString(b);
  IXMLElement* root = nullptr;
  ASSERT_EQ(doc->get_root(&root), S_OK);
  BSTR name = SysAllocString(u"version");
  VARIANT v;
  EXPECT_EQ(root->getAttribute(name, &v), S_OK);
  EXPECT_EQ(std::u16string(v.bstrVal), u"2.1");
  VariantClear(&v);
  SysFreeString(name);
  root->Release();
  doc->Release();

  // The system's programs are where the tools look for them.
  for (const char* program : {"C:\\WINDOWS\\system32\\regsvr32", "C:\\WINDOWS\\system32\\mmc",
                              "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\ie6\\ie6setup"}) {
    SCOPED_TRACE(program);
    EXPECT_NE(GetFileAttributesA(program), INVALID_FILE_ATTRIBUTES);
  }
  OleUninitialize();
}

}  // namespace
