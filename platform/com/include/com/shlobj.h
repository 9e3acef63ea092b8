#pragma once
// The shell link object: CoCreateInstance(CLSID_ShellLink) gives an object
// with IShellLinkA and IPersistFile that edits a shortcut in memory and
// loads and saves it as a ".lnk" file (kernel/shelllink.h). Item-id lists
// and Resolve's user interface are not provided (E_NOTIMPL).

#include "com/unknwn.h"
#include "kernel/winbase.h"

QV_DEFINE_GUID(CLSID_ShellLink, 0x00021401, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QV_DEFINE_GUID(IID_IShellLinkA, 0x000214EE, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QV_DEFINE_GUID(IID_IPersist, 0x0000010C, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QV_DEFINE_GUID(IID_IPersistFile, 0x0000010B, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);

struct _ITEMIDLIST;
typedef _ITEMIDLIST* LPITEMIDLIST;
typedef const _ITEMIDLIST* LPCITEMIDLIST;

#define SLGP_SHORTPATH 0x0001
#define SLGP_UNCPRIORITY 0x0002
#define SLGP_RAWPATH 0x0004

struct IShellLinkA : public IUnknown {
  STDMETHOD(GetPath)(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD fFlags) PURE;
  STDMETHOD(GetIDList)(LPITEMIDLIST* ppidl) PURE;
  STDMETHOD(SetIDList)(LPCITEMIDLIST pidl) PURE;
  STDMETHOD(GetDescription)(LPSTR pszName, int cch) PURE;
  STDMETHOD(SetDescription)(LPCSTR pszName) PURE;
  STDMETHOD(GetWorkingDirectory)(LPSTR pszDir, int cch) PURE;
  STDMETHOD(SetWorkingDirectory)(LPCSTR pszDir) PURE;
  STDMETHOD(GetArguments)(LPSTR pszArgs, int cch) PURE;
  STDMETHOD(SetArguments)(LPCSTR pszArgs) PURE;
  STDMETHOD(GetHotkey)(WORD* pwHotkey) PURE;
  STDMETHOD(SetHotkey)(WORD wHotkey) PURE;
  STDMETHOD(GetShowCmd)(int* piShowCmd) PURE;
  STDMETHOD(SetShowCmd)(int iShowCmd) PURE;
  STDMETHOD(GetIconLocation)(LPSTR pszIconPath, int cch, int* piIcon) PURE;
  STDMETHOD(SetIconLocation)(LPCSTR pszIconPath, int iIcon) PURE;
  STDMETHOD(SetRelativePath)(LPCSTR pszPathRel, DWORD dwReserved) PURE;
  STDMETHOD(Resolve)(HWND hwnd, DWORD fFlags) PURE;
  STDMETHOD(SetPath)(LPCSTR pszFile) PURE;
};

struct IPersist : public IUnknown {
  STDMETHOD(GetClassID)(CLSID* pClassID) PURE;
};

struct IPersistFile : public IPersist {
  STDMETHOD(IsDirty)() PURE;
  STDMETHOD(Load)(LPCOLESTR pszFileName, DWORD dwMode) PURE;
  STDMETHOD(Save)(LPCOLESTR pszFileName, BOOL fRemember) PURE;
  STDMETHOD(SaveCompleted)(LPCOLESTR pszFileName) PURE;
  STDMETHOD(GetCurFile)(LPOLESTR* ppszFileName) PURE;
};

#define IShellLink IShellLinkA
#define IID_IShellLink IID_IShellLinkA
