#pragma once
// One set-up for everything that runs the tagged-text engine outside the
// program (its tests, the markup fuzzers, the engine benchmarks): the
// fixed-metric test face or the real faces, a 32-bit memory DC over a
// top-down DIB section, and either
//   - no installation: the world is the engine's host, with catalogues made
//     in memory from entries, the data folder it is given and the errors
//     recorded (no prefix, registry or files); or
//   - an installation: a test prefix whose registry names the data folders
//     ("C:\data\" shared, "C:\engine\" the engine's) and whose shared folder
//     holds the catalogue files, read by the default host.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVCatalogueWriter.h"
#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "textengine/QVTextEngineHost.h"

namespace qv::textengine {

struct EngineWorldOptions {
  int width = 320;
  int height = 240;
  bool testFace = true;
  bool installation = false;
  std::vector<CharEntry> chars;
  std::vector<AbbrevEntry> abbrevs;
  // The engine's data folder without an installation.
  std::string dataPath;
};

class EngineWorld : public TextEngineHost {
 public:
  explicit EngineWorld(EngineWorldOptions options);
  ~EngineWorld() override;
  EngineWorld(const EngineWorld&) = delete;
  EngineWorld& operator=(const EngineWorld&) = delete;

  HDC dc() const { return m_dc; }
  int width() const { return m_options.width; }
  int height() const { return m_options.height; }
  // The pixels, top row first (0x00RRGGBB).
  const uint32_t* bits() const { return m_bits; }
  void Clear(COLORREF cr = 0xFFFFFF);
  // The prefix of an installation (null without one).
  qv::ScopedTestPrefix* prefix() const { return m_prefix.get(); }
  // Writes the catalogue files of an installation; false when they cannot be written.
  bool WriteCatalogues(const std::vector<CharEntry>& chars, const std::vector<AbbrevEntry>& abbrevs,
                       const CatalogueFaults& charFaults = {}, const CatalogueFaults& abbrevFaults = {});
  // What the engine reported without an installation.
  const std::vector<std::string>& reports() const { return m_reports; }
  void ClearReports() { m_reports.clear(); }

  CString DataPath() override;
  void LoadCatalogues(SharedData& d) override;
  int ReportError(LPCSTR pszText, LPCSTR pszCaption, UINT nType) override;

 private:
  EngineWorldOptions m_options;
  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  HDC m_dc = nullptr;
  HBITMAP m_bmp = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t* m_bits = nullptr;
  std::vector<std::string> m_reports;
};

// Fills the tables as reading the catalogue files of these entries does.
void FillCatalogues(SharedData& d, const std::vector<CharEntry>& chars, const std::vector<AbbrevEntry>& abbrevs);

}  // namespace qv::textengine
