/*
 * Takes the service through its whole life in a test prefix: registered and installed by its own
 * program, started and stopped through net, then removed. The steps build on each other, since
 * each one leaves the service state and class registration that the next expects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "com/objbase.h"
#include "com/ole2.h"
#include "interfaces/QVSrvMTA.h"
#include "kernel/kernel.h"
#include "kernel/test_prefix.h"
#include "registry/services.h"
#include "registry/winreg.h"
#include "run_command.h"

namespace fs = std::filesystem;

namespace {

// Creates the missing folders first, because copy_file does not.
void install(const qv::ScopedTestPrefix& p, const char* from, const char* windows_path) {
  fs::path to = p.host(windows_path);
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

using qv::mta::test::RunCommand;

// Releases the object at once, as only the outcome counts. COM must already be initialised on this
// thread.
bool creatable() {
  IUnknown* unknown = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_QVSrv_MTA, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (SUCCEEDED(hr)) unknown->Release();
  return SUCCEEDED(hr);
}

TEST(MtaService, InstalledStartedStoppedThroughNetAndRemoved) {
  qv::ScopedTestPrefix prefix;
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  const char* bin = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";
  install(prefix, QV_TEST_MTA_LIBRARY, (std::string(bin) + "QVSrv_MTA.dll").c_str());
  install(prefix, QV_TEST_MTA_PROGRAM, (std::string(bin) + "QVSrv_MTA").c_str());
  install(prefix, QV_TEST_NET_PROGRAM, "C:\\windows\\system32\\net");
  // The files are in place but not registered yet, so a later success is owed to the /service run.
  EXPECT_FALSE(creatable());

  // Quoted because the path contains spaces. The file was copied without the .exe that the command
  // names.
  const std::string program = "\"" + std::string(bin) + "QVSrv_MTA.exe\"";
  ASSERT_EQ(RunCommand(program + " /service"), DWORD{0});
  auto s = qv::services::query("QVSrv_MTA");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state, DWORD{SERVICE_STOPPED});
  EXPECT_EQ(s->image_path, "\"" + std::string(bin) + "QVSrv_MTA.exe\" -Service");
  EXPECT_TRUE(creatable());

  // The system's net program, found in the system folder by its bare name.
  EXPECT_EQ(RunCommand("NET START QVSrv_MTA"), DWORD{0});
  EXPECT_EQ(qv::services::query("QVSrv_MTA")->state, DWORD{SERVICE_RUNNING});
  EXPECT_EQ(RunCommand("net start qvsrv_mta"), DWORD{2});  // already running
  EXPECT_EQ(RunCommand("NET STOP QVSrv_MTA /Y"), DWORD{0});
  EXPECT_EQ(qv::services::query("QVSrv_MTA")->state, DWORD{SERVICE_STOPPED});
  EXPECT_EQ(RunCommand("NET STOP W3SVC /Y"), DWORD{2});  // no such service here
  EXPECT_EQ(RunCommand("NET PAUSE W3SVC"), DWORD{1});

  // Undoes both halves of /service, which the next two checks confirm separately.
  EXPECT_EQ(RunCommand(program + " -UnregServer"), DWORD{0});
  EXPECT_FALSE(qv::services::query("QVSrv_MTA"));
  EXPECT_FALSE(creatable());
  EXPECT_EQ(RunCommand(program + " -bogus"), DWORD{1});
  OleUninitialize();
}

}  // namespace
