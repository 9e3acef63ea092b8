/*
 * Reads from the registry which renderer classes have which role, and uses that to decide whether
 * a renderer gets the sound manager. A role names one class id, a list names several separated by
 * semicolons. Nothing is cached, so each question reads the registry again.
 */
#include "display/QVRendererRoles.h"

#include <string>

#include "base/codepage.h"
#include "com/objbase.h"
#include "interfaces/IQVHabilleur.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"

namespace {

bool ReadRoles(LPCSTR name, std::string& value) {
  COXRegistry reg;
  return reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_RENDERERS, KEY_READ) && reg.GetStringValue(name, value);
}

bool ParseClassId(std::string text, CLSID* clsid) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  // Only a braced class id: a name would be looked up as a ProgID.
  if (text.size() != 38 || text.front() != '{') return false;
  const std::u16string wide = qv::cp1252_to_utf16(text);
  return SUCCEEDED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.c_str()), clsid));
}

}  // namespace

BOOL GetRendererRole(LPCSTR role, CLSID* clsid) {
  if (!clsid) return FALSE;
  *clsid = GUID_NULL;
  std::string value;
  if (!role || !ReadRoles(role, value) || !ParseClassId(value, clsid)) {
    *clsid = GUID_NULL;
    return FALSE;
  }
  return TRUE;
}

BOOL IsRendererOfList(LPCSTR list, REFCLSID clsid) {
  std::string value;
  if (!list || IsEqualCLSID(clsid, GUID_NULL) || !ReadRoles(list, value)) return FALSE;
  size_t start = 0;
  // An empty entry, as after a final semicolon, fails to parse and is skipped.
  while (start <= value.size()) {
    const size_t end = value.find(';', start);
    CLSID entry = GUID_NULL;
    if (ParseClassId(value.substr(start, end == std::string::npos ? std::string::npos : end - start), &entry) &&
        IsEqualCLSID(entry, clsid))
      return TRUE;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return FALSE;
}

BOOL IsRendererOfRole(LPCSTR role, REFCLSID clsid) {
  CLSID id = GUID_NULL;
  return GetRendererRole(role, &id) && IsEqualCLSID(id, clsid);
}

// Rule -1 refuses sound and stops at once for an exclusive class, rule 1 grants it, and other
// rules grant it to classes that are not exclusive. The result is FALSE when the renderer cannot
// go on.
BOOL QVApplySoundRule(IQVHabilleur* renderer, IQVSoundManager* manager, int rule, REFCLSID clsid, LONG kind,
                      BOOL& given, BOOL& exclusive, void (*showString)(void* owner, UINT id), void* owner) {
  const BOOL exclusiveClass = IsRendererOfRole(QV_VAL_CLSID_HABSOUNDEXCLUSIVE, clsid);
  const BOOL needsClass = IsRendererOfRole(QV_VAL_CLSID_HABNEEDSSOUND, clsid);
  if (rule == -1) {
    given = FALSE;
    exclusive = FALSE;
    if (exclusiveClass) {
      showString(owner, 62101);
      return FALSE;
    }
  } else if (rule == 1) {
    given = TRUE;
    exclusive = exclusiveClass;
  } else {
    given = !exclusiveClass;
    exclusive = FALSE;
  }
  // This overrides the rule: a class outside the list gets no sound, even under rule 1.
  if (!IsRendererOfList(QV_VAL_SOUND_RENDERER_CLASSES, clsid)) given = FALSE;
  if (!given && kind == 1) showString(owner, 62102);
  // A renderer that can do without sound goes on with no manager.
  if (!given && !needsClass) {
    renderer->SetSoundManager(nullptr);
    return TRUE;
  }
  const HRESULT hr = renderer->SetSoundManager(manager);
  if (FAILED(hr) || !given) {
    if (given || kind == 0) showString(owner, 62103);
    return FALSE;
  }
  return TRUE;
}
