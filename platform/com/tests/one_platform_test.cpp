// A component and the program that loads it share one platform: the same
// windows and window classes, registry and registered messages. Loading and
// unloading a component leaves nothing behind (the sanitizers' leak check
// runs at the end of every test process, and once more here).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "com/comptr.h"
#include "com/ole2.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "platformprobe.h"
#include "registry/winreg.h"
#include "user/winuser.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace {

using qv::com::ComPtr;

constexpr const char* kLibrary = "C:\\Components\\qvtestprobe.dll";
constexpr const char* kClass = "QVTestHostClass";

class OnePlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path target = prefix_.host("C:\\Components\\qvtestprobe.so");
    fs::create_directories(target.parent_path());
    fs::copy_file(QV_TEST_PROBE, target, fs::copy_options::overwrite_existing);
    HMODULE module = LoadLibraryA(kLibrary);
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<LPFNDLLREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    FreeLibrary(module);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  ComPtr<IPlatformProbe> Probe() {
    ComPtr<IPlatformProbe> probe;
    EXPECT_EQ(CoCreateInstance(CLSID_PlatformProbe, nullptr, CLSCTX_INPROC_SERVER, IID_IPlatformProbe,
                               probe.put_void()),
              S_OK);
    return probe;
  }

  static bool Loaded() { return GetModuleHandleA(kLibrary) != nullptr; }

  static bool SetDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QVTest", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    LONG rc = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
  }

  qv::ScopedTestPrefix prefix_;
};

TEST_F(OnePlatform, ComponentSeesTheHostsWindowsRegistryAndMessages) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kClass;
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND host = CreateWindowExA(0, kClass, "host window", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  // Two names first, so that a table of the component's own would number
  // the second differently.
  UINT first = RegisterWindowMessageA("QVTest.First");
  UINT second = RegisterWindowMessageA("QVTest.Second");
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(SetDword("Shared", 1234));

  ComPtr<IPlatformProbe> probe = Probe();
  ASSERT_TRUE(probe);
  char text[64] = {};
  ASSERT_EQ(probe->WindowText(host, text, sizeof text), S_OK);
  EXPECT_STREQ(text, "host window");

  // A window the component makes, of the host's class, under the host's window.
  HWND child = nullptr;
  ASSERT_EQ(probe->CreateChild(host, kClass, "component window", &child), S_OK);
  EXPECT_TRUE(IsWindow(child));
  EXPECT_EQ(GetParent(child), host);
  EXPECT_EQ(GetWindow(host, GW_CHILD), child);
  GetWindowTextA(child, text, sizeof text);
  EXPECT_STREQ(text, "component window");

  UINT number = 0;
  ASSERT_EQ(probe->RegisterMessage("QVTest.Second", &number), S_OK);
  EXPECT_EQ(number, second);
  ASSERT_EQ(probe->RegisterMessage("QVTest.Third", &number), S_OK);
  EXPECT_EQ(RegisterWindowMessageA("QVTest.Third"), number);

  DWORD value = 0;
  ASSERT_EQ(probe->ReadDword("Software\\QVTest", "Shared", &value), S_OK);
  EXPECT_EQ(value, 1234u);
  ASSERT_TRUE(SetDword("Shared", 5678));  // written after the component came
  ASSERT_EQ(probe->ReadDword("Software\\QVTest", "Shared", &value), S_OK);
  EXPECT_EQ(value, 5678u);

  DestroyWindow(host);
  EXPECT_FALSE(IsWindow(child));
  probe.reset();
  UnregisterClassA(kClass, nullptr);
}

TEST_F(OnePlatform, LoadingAndUnloadingTwiceLeavesNothing) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      ComPtr<IPlatformProbe> probe = Probe();
      ASSERT_TRUE(probe);
      UINT number = 0;
      EXPECT_EQ(probe->RegisterMessage("QVTest.Round", &number), S_OK);
      EXPECT_TRUE(Loaded());
    }
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded());

    HMODULE module = LoadLibraryA(kLibrary);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "DllGetClassObject"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(Loaded());
  }
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
