#include "textengine/QVTextEngineHost.h"

#include "dialogs/msgbox.h"
#include "kernel/winbase.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "textengine/QVTagCatalogues.h"
#include "user/winuser.h"

namespace qv::textengine {

namespace {

TextEngineHost* g_host = nullptr;

}  // namespace

CString TextEngineHost::DataPath() { return qv::shell::ReadMachineString(QV_KEY_ENGINE, QV_VAL_DATA_PATH); }

void TextEngineHost::LoadCatalogues(SharedData& d) {
  d.sharedDataPath = qv::shell::ReadMachineString(QV_KEY_SHARED, QV_VAL_DATA_PATH);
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
