#pragma once
// Process-wide data of the tagged-text engines: the entity catalogues
// "Tag.Cat" and "TagDalvignne.Cat", the SubInf table of the simple tags, the
// default picture and the count of living engines. Loaded when the first
// engine is made, freed when the last one goes.

#include <string>
#include <vector>

#include "base/windef.h"
#include "gdi/wingdi.h"
#include "mfc/afxcoll.h"
#include "mfc/CString.h"
#include "textengine/QVTextTypes.h"

namespace qv::textengine {

struct SharedData {
  CStringArray charNames;   // "&" + name + ";"
  CWordArray charCodes;     // low byte: the character; 0 = none
  CPtrArray charFonts;      // LOGFONT*, owned
  CStringArray charFaces;   // the faces of charFonts, shared by the walks' formats
  CStringArray abbrevNames; // "&" + name + ";"
  CStringArray abbrevs;
  CStringArray abbrevTexts;
  CStringArray subInf;      // the 17 simple tags
  CQVEnginePicture* defaultPicture = nullptr;
  CString sharedDataPath;
  int living = 0;
  // Changed whenever the tables above are loaded, built or freed: the
  // parser's index of the names is built again then.
  unsigned generation = 0;

  // The fonts go with the tables even when engines outlive the process's
  // statics (a fuzzer's or benchmark's world is never destroyed).
  SharedData() = default;
  SharedData(const SharedData&) = delete;
  SharedData& operator=(const SharedData&) = delete;
  ~SharedData();

  // Entries that can be matched: a name counts only when its records were read.
  int CharCount() const;
  int AbbrevCount() const;
};

SharedData& Shared();

// Reads a catalogue file into the tables, keeping what was valid; a missing
// file leaves its tables empty.
void LoadAbbreviationCatalogue(SharedData& d, LPCSTR pszFile);
void LoadCharacterCatalogue(SharedData& d, LPCSTR pszFile);
void BuildSubInf();
// Fills the tables through the host (qv::textengine::Host) and adds the
// simple tags.
void LoadSharedData();
void FreeSharedData();

// Appends an entity name without a character to "dumpTagIso.txt" in the
// current directory; each name is written once and the file stays small.
void DumpEntityWithoutChar(const CString& strName);


}  // namespace qv::textengine
