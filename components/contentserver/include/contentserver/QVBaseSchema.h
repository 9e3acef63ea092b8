#pragma once
// The SQLite schema of a content-server base, written by the base builder
// and read by the server. Texts are UTF-8; "folded" texts are those of
// QVFold.h (words of letters and digits joined by single blanks).
//
//   info(name, value)          "format" = kQVBaseFormat, "name" = the base's name
//   types(idx, word, name, worlds)
//                              the document types: index 0.., type word, display
//                              name, world mask (bit w for world w)
//   doc(id, type, idarticle, idl, worlds, title, label, tnorm, ord,
//       definition, markup, media, legend)
//                              one row per document; (type, idarticle) is its key;
//                              worlds is its type's mask; label the display
//                              markup; tnorm the folded title; ord its order
//                              among unsearched results (a year for a
//                              chronology entry)
//   alt(doc, norm)             folded alternate titles
//   word(word, doc, field)     the folded words of titles (field 0) and
//                              alternate titles (field 1)
//   variant(variant, word)     each title word of 4 characters or more and
//                              every form of it with one character deleted
//   domain(key, parent, label, lnorm, keywords)
//                              thematic domains (plan-tree branches); parent ""
//                              at the top; lnorm the folded label; keywords
//                              folded words that also describe it
//   member(domain, doc)        the documents of each domain
//   link(idl, doc)             keyword links: the documents associated with
//                              the document of that IDL
//   ftdef                      full-text index (FTS5, contentless) of the folded
//                              definitions, rowid = doc.id
//   ftbody                     full-text index (FTS5, contentless) of the folded
//                              title, definition and text, rowid = doc.id

namespace qv::contentserver {

// The value of info "format" this server reads.
inline constexpr const char* kQVBaseFormat = "qvbase-1";

inline constexpr const char* kQVBaseSchema = R"sql(
CREATE TABLE info(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE types(idx INTEGER PRIMARY KEY, word TEXT NOT NULL UNIQUE, name TEXT NOT NULL, worlds INTEGER NOT NULL);
CREATE TABLE doc(
  id INTEGER PRIMARY KEY,
  type INTEGER NOT NULL,
  idarticle INTEGER NOT NULL,
  idl INTEGER NOT NULL,
  worlds INTEGER NOT NULL,
  title TEXT NOT NULL,
  label TEXT NOT NULL,
  tnorm TEXT NOT NULL,
  ord INTEGER NOT NULL,
  definition TEXT NOT NULL,
  markup TEXT NOT NULL,
  media TEXT NOT NULL,
  legend TEXT NOT NULL,
  UNIQUE(type, idarticle));
CREATE INDEX doc_idl ON doc(idl, type);
CREATE INDEX doc_tnorm ON doc(tnorm);
CREATE TABLE alt(doc INTEGER NOT NULL, norm TEXT NOT NULL);
CREATE INDEX alt_norm ON alt(norm);
CREATE TABLE word(word TEXT NOT NULL, doc INTEGER NOT NULL, field INTEGER NOT NULL,
                  PRIMARY KEY(word, doc, field)) WITHOUT ROWID;
CREATE TABLE variant(variant TEXT NOT NULL, word TEXT NOT NULL, PRIMARY KEY(variant, word)) WITHOUT ROWID;
CREATE TABLE domain(key TEXT PRIMARY KEY, parent TEXT NOT NULL, label TEXT NOT NULL, lnorm TEXT NOT NULL,
                    keywords TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE member(domain TEXT NOT NULL, doc INTEGER NOT NULL, PRIMARY KEY(domain, doc)) WITHOUT ROWID;
CREATE TABLE link(idl INTEGER NOT NULL, doc INTEGER NOT NULL, PRIMARY KEY(idl, doc)) WITHOUT ROWID;
CREATE VIRTUAL TABLE ftdef USING fts5(t, content='', detail=none);
CREATE VIRTUAL TABLE ftbody USING fts5(t, content='');
)sql";

}  // namespace qv::contentserver
