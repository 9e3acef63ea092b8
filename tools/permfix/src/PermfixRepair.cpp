/*
 * Gives Everyone access to an installation again: RepairAccessRights stops the servers, sets
 * rights on registry keys and folders, empties the temp folders and registers modules and servers
 * anew. Registry work goes through SetRegistryTreeAccess and folder work through RepairFolder, and
 * both end in SetEveryoneAccess. Product folders come from GetProductValue, which gives an empty
 * string for a missing value, and RepairFolder passes over it. The program folder in Shared's
 * BIN_PATH is read before the first step and handed to the steps that need it.
 */
#include "PermfixRepair.h"

#include "base/crt.h"
#include "base/globalmem.h"
#include "dialogs/msgbox.h"

#include <string>
#include <vector>

#include "folderwalk/QVFolderWalk.h"
#include "kernel/installation.h"
#include "kernel/shlwapi.h"
#include "kernel/winbase.h"
#include "mfc/CDialog.h"
#include "mfc/CWaitCursor.h"
#include "mfc/CWinApp.h"
#include "registry/COXRegistry.h"
#include "user/winuser.h"

namespace {

using qv::folderwalk::Allowed;
using qv::folderwalk::Entries;
using qv::folderwalk::Entry;
using qv::installation::Step;

constexpr DWORD kFullRights = 0x101FFFFF;  // GENERIC_ALL | STANDARD_RIGHTS_ALL | SPECIFIC_RIGHTS_ALL

// Whether Everyone already holds the rights on the object, through its
// own entries or those it inherits, and is denied nothing.
bool EveryoneHolds(const CString& object, DWORD rights) {
  // dacl will point into the block of sd, so only sd is freed.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoA(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &sd) != ERROR_SUCCESS)
    return false;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  bool denied = false;
  DWORD allowed = 0;
  ACL_SIZE_INFORMATION size{};
  if (dacl && AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
      GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) {
    // Masks add up over the entries: 0x10000000 from one and 0x001FFFFF from another give
    // 0x101FFFFF, which passes. An Everyone entry of another type makes the answer false whatever
    // is allowed.
    for (DWORD i = 0; i < size.AceCount; ++i) {
      ACCESS_ALLOWED_ACE* ace = nullptr;
      if (!GetAce(dacl, i, reinterpret_cast<LPVOID*>(&ace)) || !EqualSid(&ace->SidStart, everyone)) continue;
      if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE)
        allowed |= ace->Mask;
      else
        denied = true;
    }
  }
  if (everyone) FreeSid(everyone);
  ::LocalFree(sd);
  // When there is no DACL, or its size cannot be read, allowed is still 0 and the answer is false,
  // so the caller writes an explicit entry.
  return !denied && (allowed & rights) == rights;
}

// The folder's contents, by absolute paths; links are refused by the guard
// and never followed. An entry that already inherits Everyone's rights from
// the folder just repaired gets no explicit entry of its own: the store is
// rewritten for each one, which made large trees take minutes.
void RepairContents(const CString& folder) {
  // The folder must have its own rights before its entries are checked, or there is nothing to
  // inherit yet; RepairFolderTree and the recursion below both see to the folder first.
  for (const Entry& e : Entries(folder)) {
    if (!Allowed(e.path, Step::ClearReadOnly)) continue;
    ClearReadOnly(e.path);
    if (!EveryoneHolds(e.path, kFullRights)) SetEveryoneAccess(e.path, SE_FILE_OBJECT, kFullRights);
    if (e.folder) RepairContents(e.path);
  }
}

bool FolderExists(const CString& path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folders of every product under one maker root.
void RepairProductFolders(LPCSTR root) {
  COXRegistry products;
  if (!products.Open(HKEY_LOCAL_MACHINE, root, KEY_READ)) return;
  std::string name;
  for (DWORD i = 0; products.EnumSubKey(i, name); ++i) {
    RepairFolder(GetProductValue(name.c_str(), "DATA_PATH"));
    if (_stricmp(name.c_str(), "Shared") == 0) RepairFolder(GetProductValue(name.c_str(), "BIN_PATH"));
    RepairFolder(GetProductValue(name.c_str(), "ROOT_SITE"));
    // The first value that is not empty names the folder: LOCAL_ROOT, then UNINSTALL, then
    // UNINSTALL_SHARED. From "C:\App" the path becomes "C:\App\gsoap".
    CString local = GetProductValue(name.c_str(), "LOCAL_ROOT");
    if (local.IsEmpty()) local = GetProductValue(name.c_str(), "UNINSTALL");
    if (local.IsEmpty()) local = GetProductValue(name.c_str(), "UNINSTALL_SHARED");
    if (!local.IsEmpty()) {
      char path[MAX_PATH] = {};
      const std::string text = static_cast<LPCSTR>(local);
      // The zero-filled buffer ends the string only if the text is shorter than MAX_PATH; a longer
      // one is passed over.
      if (text.size() < MAX_PATH) {
        text.copy(path, text.size());
        if (::PathAppendA(path, "gsoap")) RepairFolder(path);
      }
    }
  }
}

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

CString GetProductValue(LPCSTR product, LPCSTR value) {
  // An empty product would open the brand's key itself.
  if (!product || !*product) return CString();
  COXRegistry key;
  std::string text;
  if (!key.Open(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\Brevanix\\") + product).c_str(), KEY_READ) ||
      !key.GetStringValue(value, text))
    return CString();
  return CString(text.c_str());
}

BOOL SetEveryoneAccess(LPCSTR objectName, SE_OBJECT_TYPE type, DWORD rights) {
  EXPLICIT_ACCESS_A access{};
  access.grfAccessPermissions = rights;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = const_cast<LPSTR>("Everyone");
  PACL acl = nullptr;
  // No old list is passed in, so the new list holds just this entry and replaces the object's
  // explicit entries instead of adding to them.
  if (SetEntriesInAclA(1, &access, nullptr, &acl) != ERROR_SUCCESS) return FALSE;
  std::string name = objectName;
  const DWORD result =
      SetNamedSecurityInfoA(name.data(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
  ::LocalFree(acl);
  return result == ERROR_SUCCESS;
}

// Builds the name form that SetNamedSecurityInfoA expects for registry keys: "SOFTWARE\Brevanix"
// under HKEY_LOCAL_MACHINE becomes "MACHINE\SOFTWARE\Brevanix". A root not listed here gets no
// prefix.
CString MakeRegistryObjectName(LPCSTR keyPath, HKEY root) {
  CString prefix;
  if (root == HKEY_LOCAL_MACHINE)
    prefix = "MACHINE\\";
  else if (root == HKEY_CLASSES_ROOT)
    prefix = "CLASSES_ROOT\\";
  else if (root == HKEY_CURRENT_USER)
    prefix = "CURRENT_USER\\";
  else if (root == HKEY_USERS)
    prefix = "USERS\\";
  return prefix + keyPath;
}

// The answer is that of the key itself; failures further down the tree are not reported.
BOOL SetRegistryTreeAccess(LPCSTR keyPath, HKEY root, DWORD rights) {
  const BOOL set = SetEveryoneAccess(MakeRegistryObjectName(keyPath, root), SE_REGISTRY_KEY, rights);
  COXRegistry key;
  if (!key.Open(root, keyPath, KEY_READ)) return set;
  std::vector<std::string> children;
  std::string name;
  // The names are collected and the key closed before the recursion, so one handle is open at a
  // time whatever the depth.
  for (DWORD i = 0; key.EnumSubKey(i, name); ++i) children.push_back(name);
  key.Close();
  for (const std::string& child : children)
    SetRegistryTreeAccess((std::string(keyPath) + "\\" + child).c_str(), root, rights);
  return set;
}

BOOL ClearReadOnly(LPCSTR path) { return qv::folderwalk::ClearReadOnly(path) ? TRUE : FALSE; }

// FALSE only when the guard refuses the folder; failures on single entries do not show in the
// answer.
BOOL RepairFolderTree(LPCSTR folder) {
  if (!Allowed(folder, Step::ClearReadOnly)) return FALSE;
  ClearReadOnly(folder);
  SetEveryoneAccess(folder, SE_FILE_OBJECT, kFullRights);
  RepairContents(folder);
  return TRUE;
}

BOOL RepairFolder(LPCSTR folder) {
  if (!folder || !*folder) return FALSE;
  CString path = folder;
  if (path.GetLength() > 1 && path.Right(1) == "\\") path = path.Left(path.GetLength() - 1);
  return FolderExists(path) && RepairFolderTree(path);
}

BOOL EmptyFolder(LPCSTR folder) {
  if (!folder) return FALSE;
  CString path = folder;
  if (path.GetLength() > 3 && path.Right(1) == "\\") path = path.Left(path.GetLength() - 1);
  // A drive root is never emptied, nor a folder the guard refuses.
  if (path.GetLength() <= 3 || !FolderExists(path) || !Allowed(path, Step::EmptyFolder)) return FALSE;
  qv::folderwalk::DeleteFolderTree(path, qv::folderwalk::DotFolders::Delete);
  // TRUE says that the deletion was carried out, not that the folder is now empty: locked or
  // refused entries stay.
  return TRUE;
}

BOOL CleanTempFolders() {
  char temp[MAX_PATH] = {};
  const DWORD n = ::GetTempPathA(MAX_PATH, temp);
  CString user = n > 0 && n < MAX_PATH ? CString(temp) : CString();
  if (user.GetLength() > 3 && user.Right(1) == "\\") user = user.Left(user.GetLength() - 1);
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  const CString windowsTemp = CString(windows) + "\\Temp";
  // Clearing flags and setting rights first lets the deletion reach entries that would otherwise
  // refuse it.
  RepairFolder(user);
  BOOL ok = TRUE;
  // An absent folder is no failure and leaves ok as it is.
  if (!user.IsEmpty() && FolderExists(user)) ok = EmptyFolder(user) && ok;
  if (FolderExists(windowsTemp)) ok = EmptyFolder(windowsTemp) && ok;
  return ok;
}

CString GetInstallerFolder() {
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  return CString(windows) + "\\Installer";
}

BOOL SetProductKeysAccess() {
  BOOL ok = TRUE;
  // The call stands left of "&& ok", since the other order would skip the remaining keys after the
  // first failure.
  for (LPCSTR key : {"SOFTWARE\\Brevanix", "SOFTWARE\\Dalvigne", "SOFTWARE\\InstallShield"})
    ok = SetRegistryTreeAccess(key, HKEY_LOCAL_MACHINE, kFullRights) && ok;
  return SetFlashKeysAccess() && ok;
}

BOOL SetFlashKeysAccess() {
  BOOL ok = TRUE;
  for (LPCSTR key : {"CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}", "CLSID\\{D27CDB70-AE6D-11cf-96B8-444553540000}",
                     "CLSID\\{1171A62F-05D2-11D1-83FC-00A0C9089C5A}",
                     "TypeLib\\{D27CDB6B-AE6D-11CF-96B8-444553540000}"})
    ok = SetRegistryTreeAccess(key, HKEY_CLASSES_ROOT, READ_CONTROL) && ok;
  return ok;
}

BOOL RepairAccessRights(CDialog* pDialog) {
  CWaitCursor wait;
  CString title;
  if (pDialog) {
    pDialog->GetWindowText(title);
    // No is the default button, so a stray Enter leaves the installation untouched.
    if (::MessageBoxA(pDialog->GetSafeHwnd(), LoadText(104), title, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) !=
        IDYES)
      return FALSE;
    pDialog->SetWindowText(LoadText(105));
    ::EnableWindow(::GetDlgItem(pDialog->GetSafeHwnd(), 1001), FALSE);
    ::EnableWindow(::GetDlgItem(pDialog->GetSafeHwnd(), IDOK), FALSE);
    // Paints the changed title and buttons at once, as the steps below keep this thread busy.
    pDialog->UpdateWindow();
  }
  const CString shared = GetProductValue("Shared", "BIN_PATH");
  PulseUpdateEvents();
  StopWebService();
  KillProcessesByName("mmc.exe");
  StopQvsrv3Server(shared);
  UnregisterMtaServer(shared);
  RepairFolder(GetInstallerFolder());
  SetProductKeysAccess();
  CleanTempFolders();
  // The products' folders: each sub-key names a product whose values live
  // under the brand's key.
  RepairProductFolders("SOFTWARE\\Brevanix");
  RepairProductFolders("SOFTWARE\\Dalvigne");
  // Modules are registered before the two servers, and the web service starts last, after both
  // servers have had their turn.
  RegisterModules(shared);
  StopWebService();
  RegisterQvsrv3Server(shared);
  InstallMtaService(shared);
  StartWebService();
  if (pDialog) {
    HWND hwnd = pDialog->GetSafeHwnd();
    ::EnableWindow(::GetDlgItem(hwnd, 1001), TRUE);
    ::EnableWindow(::GetDlgItem(hwnd, IDOK), TRUE);
    ::SetFocus(::GetDlgItem(hwnd, IDOK));
    pDialog->SetWindowText(title);
    ::MessageBoxA(hwnd, LoadText(103), title, MB_ICONINFORMATION);
  }
  // Reached whatever the steps answered; FALSE means only that the user declined.
  return TRUE;
}
