#pragma once
// The repair steps of Permfix: each works on the installation's registry,
// folders, services and processes, and answers TRUE or FALSE; the repair
// runs every step whatever the earlier ones did.

#include "base/windef.h"
#include "mfc/CString.h"
#include "registry/aclapi.h"

class CDialog;

// The whole repair; with a dialog, asks first and shows its progress.
BOOL RepairAccessRights(CDialog* pDialog);

// String value of HKLM "SOFTWARE\Brevanix\<product>" ("" when missing).
CString GetProductValue(LPCSTR product, LPCSTR value);
// One entry (Everyone, SET_ACCESS, inherited by objects and containers).
BOOL SetEveryoneAccess(LPCSTR objectName, SE_OBJECT_TYPE type, DWORD rights);
CString MakeRegistryObjectName(LPCSTR keyPath, HKEY root);
// The key and, recursively, its sub-keys.
BOOL SetRegistryTreeAccess(LPCSTR keyPath, HKEY root, DWORD rights);
BOOL ClearReadOnly(LPCSTR path);
// Read-only cleared and Everyone's rights set on the folder and its tree.
BOOL RepairFolderTree(LPCSTR folder);
// Nothing for an empty path; RepairFolderTree when the folder exists.
BOOL RepairFolder(LPCSTR folder);
// Deletes what the folder holds, keeping it; never a drive root or a
// folder the installation's guard refuses.
BOOL EmptyFolder(LPCSTR folder);
BOOL CleanTempFolders();
CString GetInstallerFolder();
BOOL PulseNamedEvent(LPCSTR name);
BOOL PulseUpdateEvents();
BOOL StopWebService();
BOOL StartWebService();
BOOL EnableDebugPrivilege();
BOOL KillProcessesByName(LPCSTR image);
BOOL StopQvsrv3Server(const CString& shared);
BOOL UnregisterMtaServer(const CString& shared);
BOOL RegisterQvsrv3Server(const CString& shared);
BOOL InstallMtaService(const CString& shared);
BOOL RegisterModules(const CString& folder);
BOOL SetProductKeysAccess();
BOOL SetFlashKeysAccess();
// "Version 1.15" from the program's version resource; "" when unreadable.
CString GetVersionCaption();

// Runs a command line hidden and waits (bounded) for its end, so that the
// steps happen in the order the repair gives them.
BOOL RunHidden(const CString& commandLine, UINT show = 0);
