#pragma once
// A renderer the tests control: registered in the test process under two
// class ids (with and without IQVHabilleur2), failing at the step asked,
// recording the calls it gets; and a registry value set for a test.

#include <memory>
#include <string>
#include <vector>

#include "com/unknwn.h"
#include "interfaces/IQVHabilleur.h"
#include "mfc/CString.h"

namespace qv::display::test {

// {A9E1C2B0-5D1B-4D2E-9C3A-6F1B2C3D4E01}
QV_DEFINE_GUID(CLSID_TestRenderer, 0xA9E1C2B0, 0x5D1B, 0x4D2E, 0x9C, 0x3A, 0x6F, 0x1B, 0x2C, 0x3D, 0x4E, 0x01);
// {A9E1C2B0-5D1B-4D2E-9C3A-6F1B2C3D4E02}
QV_DEFINE_GUID(CLSID_TestRendererPlain, 0xA9E1C2B0, 0x5D1B, 0x4D2E, 0x9C, 0x3A, 0x6F, 0x1B, 0x2C, 0x3D, 0x4E, 0x02);
// A class id nothing serves.
// {A9E1C2B0-5D1B-4D2E-9C3A-6F1B2C3D4E0F}
QV_DEFINE_GUID(CLSID_NoRenderer, 0xA9E1C2B0, 0x5D1B, 0x4D2E, 0x9C, 0x3A, 0x6F, 0x1B, 0x2C, 0x3D, 0x4E, 0x0F);

// What the next test renderers do, and what they were told.
struct TestRendererScript {
  bool failCreate = false;
  HRESULT soundResult = S_OK;
  HRESULT windowResult = S_OK;
  LONG resourceKind = 0;
  LONG resourcePercent = 0;
  LONG preferredWidth = 100;
  LONG preferredHeight = 100;
  LONG fixedWidth = 0;  // the size of a renderer whose preferred width is -1
  LONG fixedHeight = 0;
  // Calls, in order: "SetItemDescription", "LoadDocument:<text>", ...
  std::vector<std::string> calls;
  int living = 0;    // renderers alive
  int created = 0;   // renderers made
  bool soundGiven = false;  // the last SetSoundManager had a manager
};
TestRendererScript& Script();

// Registers both classes (once per program) and empties the script.
void ResetTestRenderers();

// A string value under HKEY_LOCAL_MACHINE for the life of the object; the
// previous value (or its absence) comes back after. An empty value deletes.
class ScopedRegValue {
 public:
  ScopedRegValue(const char* key, const char* name, const CString& value);
  ~ScopedRegValue();
  ScopedRegValue(const ScopedRegValue&) = delete;
  ScopedRegValue& operator=(const ScopedRegValue&) = delete;

 private:
  std::string m_key, m_name, m_old;
  bool m_had = false;
};

// A class id as "{...}".
CString ClassText(REFCLSID clsid);

}  // namespace qv::display::test
