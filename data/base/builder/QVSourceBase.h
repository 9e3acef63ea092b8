#pragma once
// The sources of an encyclopedia base as the builder reads them (the format
// is described in data/base/README.md): the manifest, the type table, the
// thematic domains, the documents and the glossary vocabulary. Texts are
// UTF-8 and must be representable in Windows-1252.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv::basebuild {

struct QVSourceType {
  std::string word;
  std::string name;
  uint32_t worlds = 0;
};

struct QVSourceDomain {
  std::string key;
  std::string parent;
  std::string label;
  std::string keywords;
};

// How a media file is made (the "make:" header): a kind and its words.
struct QVMediaRecipe {
  std::string kind;                // picture, sound, midi, video, vrml
  std::vector<std::string> args;   // the words after the kind
};

struct QVSourceDoc {
  std::string where;  // "file:line", for messages
  int32_t id = 0;     // IdArticle, unique in the base
  int32_t idl = 0;    // IDL (the id unless given)
  std::string type;   // type word
  std::string title;
  std::string label;  // display markup, may be empty
  std::vector<std::string> alternates;
  std::vector<std::string> domains;
  std::vector<int32_t> links;  // ids of associated documents
  int32_t order = 0;
  bool hasOrder = false;
  std::string definition;  // markup
  std::string legend;      // markup
  std::string media;       // path relative to the data folder, "\" separated
  bool thumbnail = true;   // "thumbnail: none" leaves it out of the catalogue
  QVMediaRecipe recipe;
  std::string body;        // served markup (line breaks already resolved)
};

struct QVSourceBase {
  std::string name;
  std::vector<QVSourceType> types;
  std::vector<QVSourceDomain> domains;
  std::vector<QVSourceDoc> docs;
  // Entity names the catalogues define, mapped to their Windows-1252
  // character (0 for those drawn in the symbol face and for abbreviations,
  // which carry a text instead).
  std::map<std::string, unsigned char> entityChars;
  std::map<std::string, std::string> entityTexts;  // abbreviation entities: their full text
  std::vector<std::string> tablePages;             // listed only, built by another tool
};

// Reads the manifest and every source it names; false with a message on
// stderr at the first error (file and line given).
bool ReadSourceBase(const std::string& manifestPath, QVSourceBase& out);

// Index of a type word, or -1.
int TypeIndex(const QVSourceBase& base, const std::string& word);

}  // namespace qv::basebuild
