#pragma once
// One history or favourite entry file (".vnx"): an ini file with the
// sections DOCUMENT, RECHERCHE, RESULTAT0, RESULTAT1 ... and HAB.
//
//   DOCUMENT   TYPE=Home, MONDE=<world>                  the home page of a world
//              TYPE, TITLE, ID, LIBELLE                   or a document
//   RECHERCHE  MODE=1, MONDE, SELECT, PARENT               the plan tree led to it
//              MODE=0, EXPRESSION, MONDE, SELECT, ONGLET,  or a search
//              RECH_EXT, NB_RESULTATS
//   RESULTATs  RES1 .. RES100 = <title>|<reference text>|<flags>
//   HAB        DATA=<the renderer's state>
//
// NB_RESULTATS is 100 x (number of full result sections) + the entries of
// the last one. Entry files come from the disk and from other versions:
// Parse checks every value it hands on, and a value that is not a number
// counts as missing.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/profile_document.h"
#include "mfc/CString.h"

// Result lines of one section.
inline constexpr int kQVEntryResultsPerSection = 100;
// Worlds an entry may name: -1 (all worlds) and 0 to 7.
inline constexpr int kQVEntryMinWorld = -1;
inline constexpr int kQVEntryMaxWorld = 7;

struct QVEntry {
  // DOCUMENT
  BOOL bHome = FALSE;
  std::optional<CString> type, title, id, label;
  // RECHERCHE (for the home page, world alone: DOCUMENT MONDE)
  std::optional<int> mode, select, world, parent, tab, rechExt, count;
  std::optional<CString> expression;
  // RESULTAT sections: (title, reference text) in order.
  std::vector<std::pair<CString, CString>> results;
  // When given (one per result, by a writer whose records keep them apart),
  // each reference text is written followed by "|" and its number. Reading
  // leaves it empty: the numbers stay in the reference texts.
  std::vector<int> resultFlags;
  // HAB
  std::optional<CString> rendererState;
};

class CQVEntryFile {
 public:
  // Entry files larger than this are refused unread.
  static constexpr size_t kMaxBytes = 16u << 20;

  // Reads and checks the file; FALSE when it cannot be read, is too large,
  // or names a world outside -1..7 (such an entry is not replayed at all).
  // pDoc and pBytes, when given, get the file as read.
  static BOOL Read(LPCSTR pszPath, QVEntry& entry, qv::profile::Document* pDoc = nullptr,
                   std::string* pBytes = nullptr);
  // The same on a file's bytes. Out-of-range selections and tabs read as
  // missing; the results stop at the first section without any.
  static BOOL Parse(std::string_view bytes, QVEntry& entry, qv::profile::Document* pDoc = nullptr);

  // The file's bytes: every value written under its own key, so "$" needs
  // no care, with carriage returns and line feeds turned into blanks.
  static std::string Serialize(const QVEntry& entry);
  // The same as a document, for a writer that changes it again later.
  static qv::profile::Document Build(const QVEntry& entry);
  // The renderer's state set into an entry held as a document, as the
  // profile call that writes one value would set it in the file.
  static void SetRendererState(qv::profile::Document& doc, const CString& strState);
  // Writes the bytes to a temporary file beside path, flushed, then renamed
  // over path: a reader sees the old entry or the new one, never half of
  // one. FALSE (nothing left behind) when any step fails.
  static BOOL Write(LPCSTR pszPath, const std::string& bytes);

  // A value written into an entry: line breaks become blanks.
  static CString OneLine(const CString& text);
  // Strict decimal integer (blanks already trimmed): sign, digits, within
  // int; nullopt otherwise.
  static std::optional<int> ParseInt(std::string_view text);

 private:
  static BOOL Interpret(const qv::profile::Document& doc, QVEntry& entry);
};
