#pragma once
// What the tagged-text engine asks of the program around it: the folder of
// its pictures and formulas, its catalogues of entities and abbreviations
// (with the default picture), and how it tells the user about an error.
// The default host does what the installed program does: it reads the
// installation's registry, loads the catalogue files of the shared data
// folder and shows a message box. Tests, fuzzers and benchmarks install
// their own (qv::textengine::EngineWorld) and need no installation.

#include "base/windef.h"
#include "mfc/CString.h"

namespace qv::textengine {

struct SharedData;

class TextEngineHost {
 public:
  virtual ~TextEngineHost() = default;
  // The engine's data folder ("DATA_PATH" of the engine's key), ending with
  // "\", or empty; read when an engine is made.
  virtual CString DataPath();
  // Fills the emptied catalogues when the first engine is made:
  // "TagDalvignne.Cat", "Tag.Cat" and "GUI\default.bmp" of the shared data
  // folder ("DATA_PATH" of the shared key, else the current directory).
  virtual void LoadCatalogues(SharedData& d);
  // Tells the user; returns the button chosen.
  virtual int ReportError(LPCSTR pszText, LPCSTR pszCaption, UINT nType);
};

// The host the engines use: the one installed, else the default.
TextEngineHost& Host();
// Installs a host (not owned; null puts the default back). Catalogues
// already loaded stay until the last engine ends.
void SetHost(TextEngineHost* pHost);

}  // namespace qv::textengine
