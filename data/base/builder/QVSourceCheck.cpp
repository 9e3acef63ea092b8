// Checks of a whole source base, before anything is written.

#include <cstdio>
#include <map>
#include <set>

#include "QVMarkup.h"
#include "base/codepage.h"

namespace qv::basebuild {

namespace {

bool Fail(const std::string& where, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  return false;
}

// Converts only to learn whether a character had to be replaced; the result is dropped.
bool Representable(const std::string& text) {
  bool lossy = false;
  qv::utf8_to_cp1252(text, '?', &lossy);
  return !lossy;
}

// The field name in what goes into the message, since d.where gives only the document.
bool CheckText(const QVSourceDoc& d, const char* what, const std::string& text) {
  if (!Representable(text)) return Fail(d.where, std::string(what) + ": a character has no Windows-1252 form");
  return true;
}

}  // namespace

// Works in two passes: the first indexes every document by id and IDL, the second checks each one
// against those indexes. A document can therefore link to one that comes later. The maps point
// into base.docs, which must not change meanwhile.
bool CheckSourceBase(const QVSourceBase& base) {
  std::set<std::string> domainKeys;
  for (const QVSourceDomain& d : base.domains) domainKeys.insert(d.key);
  std::map<int32_t, const QVSourceDoc*> byId;
  std::map<int32_t, std::vector<const QVSourceDoc*>> byIdl;
  for (const QVSourceDoc& d : base.docs) {
    if (!byId.emplace(d.id, &d).second) return Fail(d.where, "id " + std::to_string(d.id) + " used twice");
    byIdl[d.idl].push_back(&d);
  }
  for (const QVSourceDoc& d : base.docs) {
    if (TypeIndex(base, d.type) < 0) return Fail(d.where, "unknown type " + d.type);
    for (const char* field : {"title", "alt"}) {
      // Titles and alternates are plain text, unlike the label, so "A<B>" is refused here rather
      // than checked as markup.
      std::vector<std::string> texts = field[0] == 't' ? std::vector<std::string>{d.title} : d.alternates;
      for (const std::string& t : texts)
        if (t.find_first_of("<>&|") != std::string::npos)
          return Fail(d.where, std::string(field) + " holds markup or \"|\": " + t);
    }
    if (!CheckText(d, "title", d.title) || !CheckText(d, "label", d.label) ||
        !CheckText(d, "definition", d.definition) || !CheckText(d, "legend", d.legend) ||
        !CheckText(d, "text", d.body))
      return false;
    for (const std::string& a : d.alternates)
      if (!CheckText(d, "alt", a)) return false;
    std::string error;
    // The body is checked in its served form, so the tags that ServeBody adds are checked as well.
    for (const std::string* m : {&d.label, &d.definition, &d.legend, &d.body})
      if (!CheckMarkup(*m, base, error)) return Fail(d.where, error);
    for (const std::string& k : d.domains)
      if (!domainKeys.count(k)) return Fail(d.where, "unknown domain " + k);
    for (int32_t l : d.links)
      if (!byId.count(l)) return Fail(d.where, "associated document " + std::to_string(l) + " does not exist");
    // "media\images\a.bmp" passes, while "../x.bmp" fails on both tests. An empty path means no
    // media.
    if (!d.media.empty() && (d.media.find('/') != std::string::npos || d.media.find("..") != std::string::npos))
      return Fail(d.where, "media paths are relative and use \"\\\": " + d.media);
    if (!d.recipe.kind.empty() && d.media.empty()) return Fail(d.where, "make without media");
    // Two documents share an IDL only as a general article and its
    // medical sheet, or as two prints of one picture.
    const auto& same = byIdl[d.idl];
    // The list holds at least d itself from the first pass, so a size of 1 is the ordinary case.
    if (same.size() > 2) return Fail(d.where, "more than two documents share IDL " + std::to_string(d.idl));
    if (same.size() == 2) {
      // True when exactly one of the two is VADOVUR. Two VADOVUR sheets fail, as do two ordinary
      // articles with one IDL.
      const bool oneMedical = (same[0]->type == "VADOVUR") != (same[1]->type == "VADOVUR");
      const bool onePicture = same[0]->type == "IMAGE" && same[1]->type == "IMAGE";
      if (!oneMedical && !onePicture)
        return Fail(d.where, "IDL " + std::to_string(d.idl) +
                                 " shared by documents that are not an article and its VADOVUR sheet nor two pictures");
    }
  }
  return true;
}

}  // namespace qv::basebuild
