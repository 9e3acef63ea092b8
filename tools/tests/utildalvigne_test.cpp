// UtilDalvigne.dll as the installers use it: loaded, its steps looked up by
// name, run on a fresh copy of the sample installation.

#include <climits>
#include <filesystem>

#include "base/bstr.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "dialogs/dialog.h"
#include "interfaces/IQVContentServer.h"
#include "registry/COXRegistry.h"
#include "resource/resource.h"
#include "testkit/testkit.h"
#include "tools_fixture.h"
#include "user/winuser.h"
#include "utildalvigne/UtilDalvigneExports.h"

namespace fs = std::filesystem;

namespace qv::tools::test {
namespace {

constexpr char kMaker[] = "SOFTWARE\\Brevanix";
constexpr char kShared[] = "SOFTWARE\\Brevanix\\Shared";
constexpr char kSharedFolder[] = "C:\\Program Files\\Fichiers communs\\Brevanix";
constexpr char kParlovaFolder[] = "C:\\Program Files\\Brevanix\\Parlova";

class UtilDalvigne : public UtilDalvigneTest {
 protected:
  std::vector<std::string> Products() const {
    std::vector<std::string> names;
    COXRegistry maker;
    std::string name;
    if (maker.Open(HKEY_LOCAL_MACHINE, kMaker, KEY_READ))
      for (DWORD i = 0; maker.EnumSubKey(i, name); ++i) names.push_back(name);
    return names;
  }
  // Removes every product key but the shared one, as their uninstallers do.
  void RemoveOtherProducts() {
    for (const std::string& name : Products())
      if (name != "Shared") DeleteKey(std::string(kMaker) + "\\" + name);
  }

};

TEST_F(UtilDalvigne, EveryStepIsExportedByName) {
  for (const char* name :
       {"KillApp", "KillBWC", "KillQIN", "KillRW4", "KillJX2003Lookhop", "KillJX2004Lookhop", "KillVorna4Lookhop",
        "KillVorna5Lookhop", "KillJX2003", "KillJX2004", "KillZOR2003", "KillZOR2004", "KillTerrava2003",
        "KillZORSP2003", "KillQvsrv3", "UninstallShared", "NoReadOnlyFileInShared", "NoReadOnlyFileInVORNAData",
        "NoReadOnlyFileInPath", "QuitteWord", "RemoveAllReadOnlyAttributes", "KillParlove", "UninstallParlova",
        "UninstallParlovaClient", "UninstallParlovaServer", "UninstallFamily", "getConfigVersion", "VersionCompare"})
    EXPECT_NE(GetProcAddress(m_module, name), nullptr) << name;
}

// Other products remain: the count goes down (never below 0) and every
// product, the shared key included, is asked to re-register.
TEST_F(UtilDalvigne, AnotherProductRemainsEveryProductReRegisters) {
  struct Case {
    const char* count;
    const char* written;
  } cases[] = {{"3", "2"}, {"2", "1"}, {nullptr, "0"}, {"0", "0"}, {"-4", "0"}, {"abc", "0"},
               {"99999999999999999999", "2147483646"}};
  auto* uninstall = Step<decltype(UninstallShared)>("UninstallShared");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count ? c.count : "(missing)");
    SetString(kShared, "COUNT_SHARED", c.count);
    for (const std::string& name : Products()) {
      COXRegistry product;
      ASSERT_TRUE(product.Open(HKEY_LOCAL_MACHINE, (std::string(kMaker) + "\\" + name).c_str(), KEY_ALL_ACCESS));
      product.DeleteValue("RegisterDLL");
      product.DeleteValue("RegisterDLL3");
    }
    uninstall();
    EXPECT_EQ(StringValue(kShared, "COUNT_SHARED"), c.written);
    const auto products = Products();
    EXPECT_GE(products.size(), 5u);
    for (const std::string& name : products) {
      EXPECT_EQ(DwordValue(std::string(kMaker) + "\\" + name, "RegisterDLL"), DWORD{1}) << name;
      EXPECT_EQ(DwordValue(std::string(kMaker) + "\\" + name, "RegisterDLL3"), DWORD{1}) << name;
    }
    EXPECT_TRUE(Exists(kSharedFolder));
  }
}

// The last product goes: the shared servers are unregistered, the shared
// folder, its key and the then empty maker key removed.
TEST_F(UtilDalvigne, TheLastProductRemovesTheSharedComponents) {
  RemoveOtherProducts();
  ASSERT_TRUE(Exists("C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVSrv_MTA"));
  ASSERT_TRUE(KeyExists("SYSTEM\\CurrentControlSet\\Services\\QVSrv_MTA"));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files"));
  Step<decltype(UninstallShared)>("UninstallShared")();
  EXPECT_FALSE(Exists(kSharedFolder));
  EXPECT_TRUE(Exists("C:\\Program Files\\Fichiers communs"));
  EXPECT_FALSE(KeyExists(kShared));
  EXPECT_FALSE(KeyExists(kMaker));
  // The MTA server was waited for: it removed its service before its
  // folder went.
  EXPECT_FALSE(KeyExists("SYSTEM\\CurrentControlSet\\Services\\QVSrv_MTA"));
  // The caller's current folder is kept.
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_STREQ(current, "C:\\Program Files");
}

// A shared folder value that names a drive root, a system folder or
// nothing removes no folder; the key still goes.
TEST_F(UtilDalvigne, TheSharedFolderValueCannotNameARootOrASystemFolder) {
  RemoveOtherProducts();
  auto* uninstall = Step<decltype(UninstallShared)>("UninstallShared");
  for (const char* folder : {"C:\\", "", "C:", "C:\\Program Files", "C:\\Program Files\\", "C:\\WINDOWS"}) {
    SCOPED_TRACE(folder);
    SetString(kShared, "COUNT_SHARED", "1");
    SetString(kShared, "UNINSTALL_SHARED", folder);
    SetString(kShared, "BIN_PATH", "");
    uninstall();
    EXPECT_FALSE(KeyExists(kShared));
    EXPECT_TRUE(Exists("C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVSrv_MTA"));
    EXPECT_TRUE(Exists("C:\\WINDOWS\\system32\\net"));
    EXPECT_TRUE(Exists("C:\\WINDOWS\\Installer\\vorna2.msi"));
  }
}

TEST_F(UtilDalvigne, TheFamilyUninstallRemovesTheProductKeyAndFolder) {
  ASSERT_TRUE(Exists(kParlovaFolder));
  Step<decltype(UninstallParlova)>("UninstallParlova")();
  EXPECT_FALSE(KeyExists("SOFTWARE\\Brevanix\\PARLOVA"));
  EXPECT_FALSE(Exists(kParlovaFolder));
  EXPECT_TRUE(Exists("C:\\Program Files\\Brevanix"));
  EXPECT_TRUE(KeyExists(kShared));
  // The last product's key gone, the empty maker key goes too.
  RemoveOtherProducts();
  DeleteKey(kShared);
  SetString("SOFTWARE\\Brevanix\\Parlova_CLIENT", "LOCAL_ROOT", "");
  Step<decltype(UninstallParlovaClient)>("UninstallParlovaClient")();
  EXPECT_FALSE(KeyExists(kMaker));
}

// No name, or a name that is no product's, removes nothing; a LOCAL_ROOT
// that names a drive root or a system folder leaves the folder whole.
TEST_F(UtilDalvigne, TheFamilyUninstallRefusesWhatIsNoProduct) {
  auto* uninstall = Step<decltype(UninstallFamily)>("UninstallFamily");
  const auto before = Products();
  for (const char* name : {static_cast<const char*>(nullptr), "", "PARLOVA\\..", "\\"}) {
    uninstall(name);
    EXPECT_EQ(Products(), before);
  }
  ASSERT_TRUE(SetFileAttributesA("C:\\WINDOWS\\Installer\\vorna2.msi", FILE_ATTRIBUTE_READONLY));
  for (const char* root : {"C:\\", "C:\\Program Files", "C:\\WINDOWS\\", "C:\\Program Files\\.."}) {
    SCOPED_TRACE(root);
    SetString("SOFTWARE\\Brevanix\\PARLOVA", "LOCAL_ROOT", root);
    uninstall("PARLOVA");
    EXPECT_FALSE(KeyExists("SOFTWARE\\Brevanix\\PARLOVA"));
    EXPECT_TRUE(Exists(kParlovaFolder));
    EXPECT_TRUE(Exists("C:\\WINDOWS\\system32\\net"));
    EXPECT_TRUE(GetFileAttributesA("C:\\WINDOWS\\Installer\\vorna2.msi") & FILE_ATTRIBUTE_READONLY);
  }
}

// A link inside the removed folder is never followed: a cycle ends, and
// what a link points to outside stays.
TEST_F(UtilDalvigne, FolderWalksFollowNoLink) {
  m_prefix.write("C:\\Keep\\kept.txt", "kept");
  const fs::path root = m_prefix.host(kParlovaFolder);
  fs::create_directory_symlink(root, root / "loop");
  fs::create_directory_symlink(m_prefix.host("C:\\Keep"), root / "outside");
  ASSERT_TRUE(SetFileAttributesA("C:\\Keep\\kept.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files"));
  Step<decltype(UninstallParlova)>("UninstallParlova")();
  EXPECT_EQ(m_prefix.read("C:\\Keep\\kept.txt"), "kept");
  EXPECT_TRUE(GetFileAttributesA("C:\\Keep\\kept.txt") & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(Exists("C:\\Program Files\\Brevanix\\Parlova\\Parlova.xml"));
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_STREQ(current, "C:\\Program Files");
}

TEST_F(UtilDalvigne, ReadOnlyAttributesAreClearedWhereAsked) {
  m_prefix.write("C:\\Data\\a.txt", "a");
  m_prefix.write("C:\\Data\\image\\b.jpg", "b");
  m_prefix.write("C:\\Data\\image\\deep\\c.jpg", "c");
  m_prefix.write("C:\\Data\\other\\d.txt", "d");
  for (const char* f : {"C:\\Data\\a.txt", "C:\\Data\\image\\b.jpg", "C:\\Data\\image\\deep\\c.jpg",
                        "C:\\Data\\other\\d.txt"})
    ASSERT_TRUE(SetFileAttributesA(f, FILE_ATTRIBUTE_READONLY));
  auto readOnly = [](const char* f) { return (GetFileAttributesA(f) & FILE_ATTRIBUTE_READONLY) != 0; };
  Step<decltype(NoReadOnlyFileInVORNAData)>("NoReadOnlyFileInVORNAData")("C:\\Data");
  EXPECT_FALSE(readOnly("C:\\Data\\a.txt"));
  EXPECT_FALSE(readOnly("C:\\Data\\image\\b.jpg"));
  EXPECT_TRUE(readOnly("C:\\Data\\image\\deep\\c.jpg"));  // not recursive
  EXPECT_TRUE(readOnly("C:\\Data\\other\\d.txt"));        // not one of its folders
  Step<decltype(RemoveAllReadOnlyAttributes)>("RemoveAllReadOnlyAttributes")("C:\\Data");
  EXPECT_FALSE(readOnly("C:\\Data\\image\\deep\\c.jpg"));
  EXPECT_FALSE(readOnly("C:\\Data\\other\\d.txt"));
  // Null and empty folders do nothing; the caller's folder is kept.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Data\\image"));
  Step<decltype(RemoveAllReadOnlyAttributes)>("RemoveAllReadOnlyAttributes")(nullptr);
  Step<decltype(NoReadOnlyFileInPath)>("NoReadOnlyFileInPath")("");
  Step<decltype(NoReadOnlyFileInShared)>("NoReadOnlyFileInShared")(nullptr);
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_STREQ(current, "C:\\Data\\image");
}

TEST_F(UtilDalvigne, ConfigurationVersions) {
  struct Case {
    const char* xml;
    int version;
  } cases[] = {
      {"<Config version=\"1.15\"/>", 114},  // truncated, as binary floating point gives it
      {"<Config version=\"2.1\"/>", 210},
      {"<config version=\"3\"/>", 300},
      {"<Config version=\" 2.5xyz\"/>", 250},
      {"<Config/>", 0},
      {"<Other version=\"2.1\"/>", 0},
      {"<Config version=\"abc\"/>", 0},
      {"<Config version=\"1e300\"/>", INT_MAX},
      {"<Config version=", 0},
  };
  auto* version = Step<decltype(getConfigVersion)>("getConfigVersion");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    m_prefix.write("C:\\Setup\\config.xml", std::string("<?xml version=\"1.0\"?>") + c.xml);
    EXPECT_EQ(version("C:\\Setup\\config.xml"), c.version);
  }
  EXPECT_EQ(version("C:\\Setup\\missing.xml"), 0);
  EXPECT_EQ(version(nullptr), 0);
  EXPECT_EQ(version("C:\\Program Files\\Brevanix\\Parlova\\Parlova.xml"), 210);
}

TEST_F(UtilDalvigne, VersionsCompareAsTheFlashCheckDoes) {
  auto* compare = Step<decltype(VersionCompare)>("VersionCompare");
  struct Case {
    const char* first;
    const char* second;
    int expected;
  } cases[] = {{"2.1", "1.15", 0}, {"1.15", "2.1", 1}, {"2,1", "2.1", 2}, {"2.1.1", "2.1", 0},
               {nullptr, "1", -1}, {"1", nullptr, -1}};
  for (const Case& c : cases) EXPECT_EQ(compare(c.first, c.second), c.expected);
}

// The prompts come from the library's own resources: OK while the mail
// client still runs prompts again, Annuler gives up.
TEST_F(UtilDalvigne, QuitteWordPromptsUntilTheProgramsAreClosed) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "rctrl_renwnd32";
  ASSERT_TRUE(RegisterClassA(&wc));
  wc.lpszClassName = "OpusApp";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND mail = CreateWindowExA(0, "rctrl_renwnd32", "Outlook", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(mail, nullptr);
  char outlook[256] = {}, word[256] = {};
  ASSERT_GT(LoadStringA(m_module, 3, outlook, sizeof outlook), 0);
  ASSERT_GT(LoadStringA(m_module, 2, word, sizeof word), 0);

  auto* quitte = Step<decltype(QuitteWord)>("QuitteWord");
  // Each prompt gets the next answer, after the window named beside it
  // (if any) is closed.
  struct Answer {
    int button;
    HWND close;
  };
  std::vector<Answer> answers;
  std::vector<std::string> prompts;
  qv::testkit::on_modal_idle([&] {
    HWND dialog = FindWindowA(nullptr, "Installation du Vocalys");
    if (!dialog || answers.empty()) return;
    char text[256] = {};
    GetDlgItemTextA(dialog, 2000, text, sizeof text);
    prompts.push_back(text);
    const Answer answer = answers.front();
    answers.erase(answers.begin());
    if (answer.close) DestroyWindow(answer.close);
    PostMessageA(dialog, WM_COMMAND, answer.button, 0);
  });
  answers = {{IDOK, nullptr}, {IDCANCEL, nullptr}};
  EXPECT_FALSE(quitte());
  EXPECT_EQ(prompts, (std::vector<std::string>{outlook, outlook}));

  // The mail client closed at its prompt, then the word processor at its own.
  HWND wordWindow = CreateWindowExA(0, "OpusApp", "Word", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                    nullptr, nullptr);
  ASSERT_NE(wordWindow, nullptr);
  prompts.clear();
  answers = {{IDOK, mail}, {IDOK, wordWindow}};
  EXPECT_TRUE(quitte());
  EXPECT_EQ(prompts, (std::vector<std::string>{outlook, word}));
  qv::testkit::on_modal_idle(nullptr);
  // Nothing running: no prompt at all.
  EXPECT_TRUE(quitte());
}

// The content server running in this process, a base open: KillQvsrv3
// shuts that very server down; the next one asked for is a fresh server.
TEST_F(UtilDalvigne, KillQvsrv3ShutsTheRunningServerDown) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    BSTR name = SysAllocString(u"VORNA_MEDICAL");
    qv::com::ComPtr<IQVContentServer> running;
    ASSERT_EQ(CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer, running.put_void()),
              S_OK);
    ASSERT_EQ(running->OpenBase(name, 0, 0), S_OK);
    Step<decltype(KillQvsrv3)>("KillQvsrv3")();
    EXPECT_EQ(running->CloseBase(), E_UNEXPECTED);  // shut down, its base closed
    EXPECT_EQ(running->Shutdown(), E_UNEXPECTED);
    qv::com::ComPtr<IQVContentServer> fresh;
    ASSERT_EQ(CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer, fresh.put_void()),
              S_OK);
    EXPECT_NE(fresh.get(), running.get());
    EXPECT_EQ(fresh->OpenBase(name, 0, 0), S_OK);
    EXPECT_EQ(fresh->Shutdown(), S_OK);
    SysFreeString(name);
  }
  CoUninitialize();
}

// A null or empty title matches no window (FindWindow would take any).
TEST_F(UtilDalvigne, KillAppWithoutATitleClosesNothing) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "QVUntitled";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND untitled = CreateWindowExA(0, "QVUntitled", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
  ASSERT_NE(untitled, nullptr);
  auto* kill = Step<decltype(KillApp)>("KillApp");
  EXPECT_EQ(kill(nullptr), 0);
  EXPECT_EQ(kill(""), 0);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  DestroyWindow(untitled);
}

}  // namespace
}  // namespace qv::tools::test
