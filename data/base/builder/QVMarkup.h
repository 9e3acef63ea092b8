#pragma once
// The markup of the base's documents: bodies written with line breaks for
// reading become served markup (no line break left), the entities a markup
// uses are checked against the catalogues, and plain text is taken out for
// the full-text index.

#include <filesystem>
#include <string>
#include <vector>

#include "QVSourceBase.h"

namespace qv::basebuild {

// Reads the entity names of a catalogue source (data/catalogues/*.src):
// kind "chars" (name|code|face|charset) or "abbrevs" (name|abbreviation|text).
bool ReadCatalogue(const std::filesystem::path& path, const std::string& kind, QVSourceBase& base);

// A body's lines as served markup. Lines of a paragraph are joined by one
// blank, but without one after a line that ends with "<BR>" and between a
// line that ends with a tag and a line that begins with one; an empty line ends a paragraph ("<BR><BR>"); a line
// "## text" is a section heading. false with *error for a bad line.
bool ServeBody(const std::vector<std::string>& lines, int32_t id, std::string& out, std::string& error);

// Every "&" of a markup must begin an entity a catalogue defines
// ("&name;") or a numeric one of 1 to 255 ("&#n;"), and every tag must
// close; false with *error naming the first fault.
bool CheckMarkup(const std::string& markup, const QVSourceBase& base, std::string& error);

// The text a reader sees: tags removed, entities replaced by their
// character (abbreviations by their abbreviation and full text).
std::string PlainText(const std::string& markup, const QVSourceBase& base);

// The whole served document: its title block, definition and body.
std::string ServedDocument(const QVSourceDoc& doc);

// Checks the whole source base (ids, types, links, domains, texts and
// markup); false with a message on stderr.
bool CheckSourceBase(const QVSourceBase& base);

}  // namespace qv::basebuild
