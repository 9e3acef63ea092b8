#include "textengine/QVTextEngineHost.h"

#include "dialogs/msgbox.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "shell/QVConstants.h"
#include "textengine/QVTagCatalogues.h"
#include "user/winuser.h"

namespace qv::textengine {

namespace {

// The "DATA_PATH" string of a key of the installation, or empty.
CString ReadDataPath(LPCSTR key) {
  HKEY h = nullptr;
  CString value;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, 0x20019, &h) != ERROR_SUCCESS) return value;
  char buf[1024];
  DWORD type = 0, cb = sizeof(buf) - 1;
  if (RegQueryValueExA(h, QV_VAL_DATA_PATH, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &cb) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    buf[cb < sizeof(buf) ? cb : sizeof(buf) - 1] = '\0';
    value = buf;
  }
  RegCloseKey(h);
  return value;
}

TextEngineHost* g_host = nullptr;

}  // namespace

CString TextEngineHost::DataPath() { return ReadDataPath(QV_KEY_ENGINE); }

void TextEngineHost::LoadCatalogues(SharedData& d) {
  d.sharedDataPath = ReadDataPath(QV_KEY_SHARED);
  if (d.sharedDataPath.IsEmpty()) {
    char cur[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryA(MAX_PATH, cur);
    if (n > MAX_PATH) n = 0;
    cur[n] = '\0';
    d.sharedDataPath = CString(cur) + "\\";
  }
  LoadAbbreviationCatalogue(d, d.sharedDataPath + "TagDalvignne.Cat");
  LoadCharacterCatalogue(d, d.sharedDataPath + "Tag.Cat");
  delete d.defaultPicture;
  d.defaultPicture = new CQVEnginePicture;
  if (!d.defaultPicture->LoadBmp(d.sharedDataPath + "GUI\\default.bmp")) {
    delete d.defaultPicture;
    d.defaultPicture = nullptr;
  }
}

int TextEngineHost::ReportError(LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  return ::MessageBoxA(nullptr, pszText, pszCaption, nType);
}

TextEngineHost& Host() {
  static TextEngineHost installed;
  return g_host ? *g_host : installed;
}

void SetHost(TextEngineHost* pHost) { g_host = pHost; }

}  // namespace qv::textengine
