#pragma once
// Writes the two entity catalogues as compound files, in the format the
// engine reads: a "Tags" name array and one numbered sub-storage per name.
// Used by the build (qv_make_catalogue) and by the tests' fixtures.

#include <string>
#include <vector>

#include "gdi/wingdi.h"

namespace qv::textengine {

struct CharEntry {
  std::string name;  // without "&" and ";", cp1252
  unsigned code = 0;
  std::string face;  // cp1252
  int charset = 0;
};

struct AbbrevEntry {
  std::string name;
  std::string abbreviation;
  std::string text;
};

// Faults that fixtures can ask for.
struct CatalogueFaults {
  int skipSubStorage = 0;   // sub-storage number left out (0: none)
  int shortLogFont = 0;     // sub-storage whose "Log_Font" has 20 bytes only
  bool faceUnterminated = false;  // every face fills its 32 bytes without a NUL
};

// The LOGFONT stored for an entry (its face, without its NUL when asked).
LOGFONT EntryFont(const CharEntry& entry, bool faceUnterminated = false);

// path: a Windows path under the prefix or a Linux absolute path (cp1252).
bool WriteCharCatalogue(const std::string& path, const std::vector<CharEntry>& entries,
                        const CatalogueFaults& faults = {});
bool WriteAbbrevCatalogue(const std::string& path, const std::vector<AbbrevEntry>& entries,
                          const CatalogueFaults& faults = {});

}  // namespace qv::textengine
