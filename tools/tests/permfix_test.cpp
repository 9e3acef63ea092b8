// Permfix's repair on a fresh copy of the sample installation: the silent
// run's end state, the Flash keys only, the administrator test, the dialog
// run, and the folders that are never emptied.

#include <atomic>
#include <thread>

#include "CPermfixApp.h"
#include "PermfixRepair.h"
#include "com/objbase.h"
#include "commctrl/stdctrl.h"
#include "dialogs/menu.h"
#include "dialogs/msgbox.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/QVSrvMTA.h"
#include "kernel/kernel.h"
#include "kernel/processapi.h"
#include "kernel/settings.h"
#include "registry/aclapi.h"
#include "registry/services.h"
#include "registry/winreg.h"
#include "resource/resource.h"
#include "testkit/testkit.h"
#include "tools_fixture.h"

namespace qv::tools::test {
namespace {

constexpr char kPermfix[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\Permfix.exe";

HANDLE Start(std::string line) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

DWORD RunToEnd(const std::string& line) {
  HANDLE process = Start(line);
  if (!process) return 1000;
  DWORD code = 1001;
  if (WaitForSingleObject(process, 180000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// The rights an explicit or inherited entry gives Everyone on an object.
DWORD EveryoneRights(const char* object, SE_OBJECT_TYPE type) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoA(object, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) !=
      ERROR_SUCCESS)
    return 0;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  DWORD rights = 0;
  ACL_SIZE_INFORMATION size{};
  if (dacl && GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) {
    for (DWORD i = 0; i < size.AceCount; ++i) {
      ACCESS_ALLOWED_ACE* ace = nullptr;
      if (GetAce(dacl, i, reinterpret_cast<LPVOID*>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
          EqualSid(&ace->SidStart, everyone))
        rights |= ace->Mask;
    }
  }
  FreeSid(everyone);
  LocalFree(sd);
  return rights;
}

bool ClassRegistered(REFCLSID clsid) {
  HKEY key = nullptr;
  const std::string path = "SOFTWARE\\Classes\\CLSID\\" + qv::com::GuidToString(clsid);
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A text of Permfix's own (the test program carries its resources).
std::string Text(UINT id) {
  char text[1024] = {};
  LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

std::string WindowText(HWND hwnd) {
  char text[1024] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// A message box over `dialog` (captioned with its title), with its text,
// or null.
HWND MessageBoxOver(HWND dialog, std::string& text) {
  const std::string caption = WindowText(dialog);
  for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", caption.c_str()); box;
       box = FindWindowExA(nullptr, box, "#32770", caption.c_str())) {
    char buffer[1024] = {};
    if (box != dialog && GetDlgItemTextA(box, IDC_MSGBOX_TEXT, buffer, sizeof buffer) > 0) {
      text = buffer;
      return box;
    }
  }
  return nullptr;
}

// What the repair button goes through while the dialog runs: each change
// of its state, with the dialog's title at that moment.
struct RepairButtonWatch {
  HWND dialog = nullptr;
  WNDPROC next = nullptr;
  std::vector<std::pair<bool, std::string>> changes;
};
RepairButtonWatch g_watch;

LRESULT CALLBACK WatchRepairButton(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENABLE) g_watch.changes.emplace_back(wParam != 0, WindowText(g_watch.dialog));
  return CallWindowProcA(g_watch.next, hwnd, message, wParam, lParam);
}

class Permfix : public SampleTest {};

TEST_F(Permfix, TheSilentRepairLeavesAWorkingInstallation) {
  // A running console, a viewer waiting for the update event, temporary
  // files, and the web service stopped.
  HANDLE mmc = Start("C:\\WINDOWS\\system32\\mmc.exe");
  ASSERT_NE(mmc, nullptr);
  HANDLE update = CreateEventA(nullptr, TRUE, FALSE, "UPDATEVORNA_IN_PROGRESS");
  std::atomic<bool> seen{false};
  std::thread viewer([&] { seen = WaitForSingleObject(update, 180000) == WAIT_OBJECT_0; });
  while (qv::sync::waiting_threads(update) < 1) std::this_thread::yield();
  m_prefix.write("C:\\WINDOWS\\Temp\\sub\\left.tmp", "x");
  ASSERT_EQ(qv::services::stop("W3SVC"), DWORD{ERROR_SUCCESS});
  ASSERT_NE(EveryoneRights("MACHINE\\SOFTWARE\\Brevanix\\Vorna_medical\\options", SE_REGISTRY_KEY), DWORD{0x101FFFFF});

  // The switch counts wherever it stands, in any case.
  EXPECT_EQ(RunToEnd(std::string("\"") + kPermfix + "\" /quiet /GO"), DWORD{0});
  viewer.join();
  CloseHandle(update);
  EXPECT_TRUE(seen);
  EXPECT_EQ(WaitForSingleObject(mmc, 0), DWORD{WAIT_OBJECT_0});
  CloseHandle(mmc);
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_RUNNING});
  EXPECT_EQ(qv::services::query("QVSrv_MTA")->start_type, DWORD{SERVICE_AUTO_START});
  EXPECT_TRUE(ClassRegistered(CLSID_QVContentServer));
  EXPECT_TRUE(ClassRegistered(CLSID_QVSrv_MTA));
  // The rights store: Everyone has full rights on the products' keys and
  // folders, and read access to the Flash keys.
  EXPECT_EQ(EveryoneRights("MACHINE\\SOFTWARE\\Brevanix\\Vorna_medical\\options", SE_REGISTRY_KEY), DWORD{0x101FFFFF});
  EXPECT_EQ(EveryoneRights("MACHINE\\SOFTWARE\\InstallShield", SE_REGISTRY_KEY), DWORD{0x101FFFFF});
  EXPECT_EQ(EveryoneRights("CLASSES_ROOT\\CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}", SE_REGISTRY_KEY),
            DWORD{READ_CONTROL});
  EXPECT_EQ(EveryoneRights("C:\\WINDOWS\\Installer", SE_FILE_OBJECT), DWORD{0x101FFFFF});
  EXPECT_FALSE(GetFileAttributesA("C:\\WINDOWS\\Installer\\vorna2.msi") & FILE_ATTRIBUTE_READONLY);
  // The temporary folders emptied, and kept.
  EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\Temp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\Temp\\~vorna2.tmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\Temp\\sub"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Permfix, TheFlashSwitchRepairsTheFlashKeysOnly) {
  ASSERT_EQ(qv::services::stop("W3SVC"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(RunToEnd(std::string("\"") + kPermfix + "\" /go /flashplayer"), DWORD{0});
  EXPECT_EQ(EveryoneRights("CLASSES_ROOT\\TypeLib\\{D27CDB6B-AE6D-11CF-96B8-444553540000}", SE_REGISTRY_KEY),
            DWORD{READ_CONTROL});
  EXPECT_EQ(EveryoneRights("MACHINE\\SOFTWARE\\InstallShield", SE_REGISTRY_KEY) & 0x101FFFFF,
            EveryoneRights("MACHINE\\SOFTWARE", SE_REGISTRY_KEY) & 0x101FFFFF);
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_STOPPED});
}

// Without administrator rights: the dialog run says so, the silent run says
// nothing, and nothing is repaired.
TEST_F(Permfix, WithoutAdministratorRightsNothingChanges) {
  qv::settings::set_override("ReadOnlyHKLM", "1");
  for (const char* line : {"", "/flashplayer", "/GO", "/go /flashplayer"}) {
    SCOPED_TRACE(line);
    qv::dialogs::clear_answered_message_boxes();
    CPermfixApp app;
    std::string arguments = line;
    ASSERT_TRUE(AfxWinInit(nullptr, nullptr, arguments.data(), SW_SHOW));
    EXPECT_FALSE(app.InitInstance());
    const auto boxes = qv::dialogs::answered_message_boxes();
    if (std::string(line).find("/GO") == std::string::npos && std::string(line).find("/go") == std::string::npos) {
      // The program's text 102: it must run as administrator.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, Text(102));
      EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT{MB_ICONEXCLAMATION});
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  qv::settings::clear_overrides();
  EXPECT_EQ(EveryoneRights("CLASSES_ROOT\\TypeLib\\{D27CDB6B-AE6D-11CF-96B8-444553540000}", SE_REGISTRY_KEY) &
                READ_CONTROL,
            EveryoneRights("CLASSES_ROOT\\TypeLib", SE_REGISTRY_KEY) & READ_CONTROL);
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_RUNNING});
}

// The dialog run: the about box from the system menu; the repair button
// asks first (No changes nothing), then shows its progress in the title
// with its buttons greyed, repairs, and says so once the title is back.
TEST_F(Permfix, TheDialogAsksThenRepairsAndSaysSo) {
  ASSERT_EQ(qv::services::stop("W3SVC"), DWORD{ERROR_SUCCESS});
  const DWORD before = EveryoneRights("MACHINE\\SOFTWARE\\InstallShield", SE_REGISTRY_KEY);
  ASSERT_NE(before, DWORD{0x101FFFFF});
  const std::string title = "Patch s\xE9" "curit\xE9 Dalvigne / Fennox - Version 1.15";
  g_watch = {};
  std::vector<std::string> seen;  // what the script found, in order
  int stage = 0;
  qv::testkit::on_modal_idle([&] {
    std::string text;
    switch (stage) {
      case 0: {  // the dialog, titled with the program's version
        HWND dialog = FindWindowA("#32770", nullptr);
        if (!dialog) return;
        g_watch.dialog = dialog;
        seen.push_back("dialog:" + WindowText(dialog));
        HWND button = GetDlgItem(dialog, 1001);
        g_watch.next = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchRepairButton)));
        char item[256] = {};
        GetMenuStringA(GetSystemMenu(dialog, FALSE), 16, item, sizeof item, MF_BYCOMMAND);
        seen.push_back(std::string("menu:") + item);
        PostMessageA(dialog, WM_SYSCOMMAND, 16, 0);
        stage = 1;
        return;
      }
      case 1:
        if (HWND about = FindWindowA(nullptr, "A propos de Pathwarden")) {
          seen.push_back("about");
          PostMessageA(about, WM_COMMAND, IDOK, 0);
          stage = 2;
        }
        return;
      case 2:
      case 4:
        if (FindWindowA(nullptr, "A propos de Pathwarden") || MessageBoxOver(g_watch.dialog, text)) return;
        if (stage == 4)
          seen.push_back(EveryoneRights("MACHINE\\SOFTWARE\\InstallShield", SE_REGISTRY_KEY) == before
                             ? "no: unchanged"
                             : "no: changed");
        PostMessageA(g_watch.dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(g_watch.dialog, 1001)));
        ++stage;
        return;
      case 3:
      case 5:
        if (HWND box = MessageBoxOver(g_watch.dialog, text)) {
          seen.push_back("ask:" + text);
          PostMessageA(box, WM_COMMAND, stage == 3 ? IDNO : IDYES, 0);
          ++stage;
        }
        return;
      case 6:
        if (HWND box = MessageBoxOver(g_watch.dialog, text)) {
          seen.push_back("done:" + text + " under:" + WindowText(g_watch.dialog) +
                         (IsWindowEnabled(GetDlgItem(g_watch.dialog, 1001)) ? " enabled" : " greyed"));
          PostMessageA(box, WM_COMMAND, IDOK, 0);
          stage = 7;
        }
        return;
      case 7:
        if (MessageBoxOver(g_watch.dialog, text)) return;
        PostMessageA(g_watch.dialog, WM_COMMAND, IDOK, 0);
        stage = 8;
        return;
      default:
        return;
    }
  });
  CPermfixApp app;
  std::string arguments;
  ASSERT_TRUE(AfxWinInit(nullptr, nullptr, arguments.data(), SW_SHOW));
  EXPECT_FALSE(app.InitInstance());
  qv::testkit::on_modal_idle(nullptr);

  EXPECT_EQ(stage, 8) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog:" + title, "menu:" + Text(101), "about", "ask:" + Text(104),
                                            "no: unchanged", "ask:" + Text(104), "done:" + Text(103) + " under:" + title + " enabled"}));
  // Only the second answer repaired: greyed under the progress title, then
  // back.
  EXPECT_EQ(g_watch.changes,
            (std::vector<std::pair<bool, std::string>>{{false, Text(105)}, {true, Text(105)}}));
  EXPECT_EQ(EveryoneRights("MACHINE\\SOFTWARE\\InstallShield", SE_REGISTRY_KEY), DWORD{0x101FFFFF});
  EXPECT_EQ(qv::services::query("W3SVC")->state, DWORD{SERVICE_RUNNING});
}

// A drive root or a system folder given as a temporary folder is never
// emptied.
TEST_F(Permfix, RootsAndSystemFoldersAreNeverEmptied) {
  m_prefix.write("C:\\kept.txt", "x");
  for (const char* folder : {"C:\\", "C:", "C:\\WINDOWS", "C:\\WINDOWS\\", "C:\\Program Files", "C:\\..\\"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(EmptyFolder(folder));
    EXPECT_EQ(m_prefix.read("C:\\kept.txt"), "x");
    EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\system32\\net"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA("C:\\Program Files\\Brevanix\\Parlova\\Parlova.xml"), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_TRUE(EmptyFolder("C:\\WINDOWS\\Temp\\"));
  EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\Temp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\Temp\\~vorna2.tmp"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace qv::tools::test
