#pragma once
// The content server QVContentServer: it opens the encyclopedia base and
// answers every query of the viewer (type identifiers, searches, look-ups,
// titles and labels, data elements and the renderer of each, plan-tree
// branches, associated documents).
//
// Callers create it by its class id, a setting of the installation; the
// sample installation registers CLSID_QVContentServer below (library
// QVContentServer.dll in the shared components' bin folder, registered by
// "qvsrv3.exe -regserver"):
//   CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER |
//                    CLSCTX_LOCAL_SERVER, IID_IQVContentServer, (void**)&p)
// There is one server object per process: every creation answers the same
// object until Shutdown ends it; the next creation then makes a new one.
//
// IQVContentServer derives from IDispatch; its methods are reached through
// the interface only (GetIDsOfNames knows no names). The slots the viewer
// does not call keep their places (UnusedNN, E_NOTIMPL) so that every method
// sits in the slot it has always had.
//
// Texts are BSTRs (UTF-16 at the interface, Windows-1252 characters in the
// base). Out texts and sets are set to null first and filled on success; the
// caller frees and releases what it gets. Every method checks its pointers
// and never throws. Results:
//   S_OK                     done
//   S_FALSE                  done, nothing to give (said per method)
//   E_POINTER                a needed out-pointer is null
//   E_INVALIDARG             a bad argument (unknown kind text, type id, flags)
//   TYPE_E_ELEMENTNOTFOUND   the document, branch or word asked for does not exist
//   QV_E_BASENOTOPEN         no base is open (OpenBase not called, or CloseBase)
//   E_UNEXPECTED             the server was shut down
//   E_OUTOFMEMORY
//
// Document types. The base defines 70 type words (index 0 to 69; index
// i + 35 is the "ACTU-" twin of index i). GetTypeId gives the word of index
// i the id 1000 + 7 * i (never 0, never a small number that could pass for
// an index); 0 answers an unknown word. Every "base" argument and every
// base number in a result text is such an id.
//
// Result texts (items of a result set) are document references:
//   label|IDL|IdArticle|flags|base|0
// five numbers, the third being the flags word (a reader that takes the
// flags from the third number when the sixth is missing gets them). The label
// is the plain title without "|", except for chronology, quotation and web
// link documents (and their ACTU- twins), whose renderers are fed by the
// label: there it is the IdArticle in decimal. IdArticle with the base is the
// key of a document; IDL is the identifier its renderer receives. A
// general article and its medical (VADOVUR) sheet share one IDL.
//
// World masks. Search flags and the worlds of types: bit w (1 << w) stands
// for world w: 0 articles, 1 media, 2 atlas, 3 figures, 4 chronology,
// 5 quotations, 6 maps and the school tree, 7 web links. A search keeps the
// documents whose type belongs to a world of the mask; 0 keeps every world.
// FLASHFIXE belongs to worlds 1 and 6, ACTU-FLASHFIXE to world 0. The mask
// 64 alone (world 6) asks Search for the keyword search (see Search).
//
// The flags word of a search result (bits numbered from 0):
//   bits 0-7    full-text hits: the relevance 1 to 100 (the whole word is
//               then below 0x100); other hits: match bits:
//                 bit 1       prefix hit: a word of the title begins with a
//                             query word (second sub-band)
//                 bit 2       alternate-title hit (second sub-band)
//                 bits 0+1    a homonyms page (group shown after the second
//                             sub-band of the first band)
//                 bit 7       mentioned: the query words are in the
//                             document's definition only (third sub-band)
//   bit 8       approximate spelling hit (second sub-band; a dotted or
//               spaced query drops these)
//   bits 9-11   band: 0 by document type (the viewer adds its type class:
//               persons, works, places, other), 4 thematic hit, 6 news
//               (ACTU- twin)
//   bits 16-23  score, as a run of set bits from bit 16: 8 exact title,
//               7 exact alternate title, 5 title words, 4 alternate-title
//               words or prefix, 3 thematic domain, 2 approximate or prefix
//               domain, 1 mentioned or domain keyword
// Every non-full-text hit has a score, so its flags are 0x10000 or more.
// In the keyword search bit 0 marks a document that has maps (or is one)
// and bit 8 an approximate hit. Results of look-ups by id, of branches and
// of associated documents carry flags 0.
//
// The five analysed forms (AnalyseQuery). Separators are every character
// that is not a letter or a digit; "/" closes each word of a list.
//   form 1  the query lower-cased, its words joined by single blanks; "/"
//           and "|" never appear; a run of single letters is one word
//           ("s i d a" and "s.i.d.a" give "sida"). A search term to which
//           "/" can be appended.
//   form 2  the words as they stand in the lower-cased query, each closed by
//           "/", repeats left out ("cœur/artificiel/"): what the viewer
//           highlights and replaces in the query, and the words it has
//           checked for spelling.
//   form 3  the lemmas of form 5: each word with a French plural ending
//           removed ("cœurs" -> "coeur/"), in the order of form 5.
//   form 4  the folded query as one key: form 1 folded (the key compared
//           with titles, alternate titles and domain labels).
//   form 5  the folded words without stop-words, "/"-closed: lower case,
//           accents removed, "œ" as "oe" and "æ" as "ae" ("Œdème" ->
//           "oedeme/"); when every word is a stop-word they are all kept.
// The searches take the forms in the order form 1, form 2, form 5, form 3,
// form 4 and fold them again themselves: a form given in the wrong shape
// only changes what is found. The words searched are those of the third
// argument (form 5, or the form 2 the viewer puts there for full text),
// with stop-words removed; the key is form 4 (form 1 folded when form 4 is
// empty); a lemma of form 3 counts for the word at the same place when form 3
// has as many words, else the server derives it. Query text never reaches
// SQL or full-text syntax: words are bound values, quoted terms.

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"
#include "interfaces/IQVItemDescription.h"
#include "interfaces/IQVResultSet.h"

// {AA0AFEDC-4E05-4AC1-8969-B84EF60A7E07}
QV_DEFINE_GUID(IID_IQVContentServer, 0xAA0AFEDC, 0x4E05, 0x4AC1, 0x89, 0x69, 0xB8, 0x4E, 0xF6, 0x0A, 0x7E, 0x07);
// {AE1C6D52-96DB-46A4-8456-D66DD744DFF9}
QV_DEFINE_GUID(CLSID_QVContentServer, 0xAE1C6D52, 0x96DB, 0x46A4, 0x84, 0x56, 0xD6, 0x6D, 0xD7, 0x44, 0xDF, 0xF9);

// Setting (qv::settings) that makes the creation of the server fail, so that
// callers' failure paths can be tested.
#define QVCONTENTSERVER_FAIL_SETTING "FailQVContentServer"

// No base is open.
#define QV_E_BASENOTOPEN MAKE_HRESULT(1, FACILITY_ITF, 0x0201)

// The kind texts the look-ups take.
#define QV_KIND_TREE "THEGPNATREF"
#define QV_KIND_KEYWORD "KEYWORD"
#define QV_KIND_ID "ID"

// Type ids: the word of index i has the id QV_TYPEID_BASE + QV_TYPEID_STEP * i.
#define QV_TYPEID_BASE 1000
#define QV_TYPEID_STEP 7
// An id at or above this names the medical reading of id - QV_MEDICAL_OFFSET
// (the viewer's medical rule): FindById answers the same documents.
#define QV_MEDICAL_OFFSET 10000000

struct IQVContentServer : public IDispatch {
  // Opens the base registered under name (see docs/settings.md: the value
  // of that name under the server's key "Bases"). mode and reserved must be
  // 0 (read-only). An open base is closed first. E_INVALIDARG for a null or
  // empty name or other arguments; TYPE_E_ELEMENTNOTFOUND when no base is
  // registered under the name; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when
  // its file is missing; HRESULT_FROM_WIN32(ERROR_INVALID_DATA) when the file
  // is not a base of this server.
  virtual HRESULT OpenBase(BSTR name, LONG mode, LONG reserved) = 0;
  // Closes the open base (S_FALSE when none was open). Sets and elements
  // handed out stay usable.
  virtual HRESULT CloseBase() = 0;
  virtual HRESULT Unused09() = 0;
  // The documents of a plan-tree branch: kind "THEGPNATREF", key a domain
  // key of the base. An empty set for a domain without documents;
  // TYPE_E_ELEMENTNOTFOUND for a key that names no domain.
  virtual HRESULT GetTreeChildren(BSTR kind, BSTR key, IQVResultSet** set) = 0;
  virtual HRESULT Unused11() = 0;
  // The documents associated with the document idl (its pictures, sounds,
  // chronology entries, quotations, web links, figures, maps, atlas pages and
  // related articles): kind "KEYWORD". An empty set when it has none.
  virtual HRESULT FindByKeyword(BSTR kind, LONG idl, IQVResultSet** set) = 0;
  // The data element of a document (IdArticle, base): an object that
  // answers IQVItemDescription. TYPE_E_ELEMENTNOTFOUND when missing.
  virtual HRESULT GetDataElement2(LONG idArticle, LONG base, IUnknown** element) = 0;
  virtual HRESULT Unused14() = 0;
  virtual HRESULT Unused15() = 0;
  virtual HRESULT Unused16() = 0;
  // The name of a type ("Personnage", "Actualité : Atlas"...).
  // E_INVALIDARG for an id that is no type's.
  virtual HRESULT GetBaseName(LONG base, BSTR* name) = 0;
  // The title of a document: rich 1 the display markup (bold headword),
  // rich 0 the plain title. S_FALSE with a null text for a document without
  // a title; E_INVALIDARG for rich other than 0 or 1.
  virtual HRESULT GetTitle(LONG rich, LONG idArticle, LONG base, BSTR* title) = 0;
  virtual HRESULT Unused19() = 0;
  // Every document whose IDL is idl (an id of QV_MEDICAL_OFFSET or more
  // counts as idl - QV_MEDICAL_OFFSET): the general article first, its
  // medical sheet (VADOVUR) second. Kind "ID". An empty set when none.
  virtual HRESULT FindById(BSTR kind, LONG idl, IQVResultSet** set) = 0;
  virtual HRESULT Unused21() = 0;
  virtual HRESULT Unused22() = 0;
  virtual HRESULT Unused23() = 0;
  virtual HRESULT Unused24() = 0;
  // Two values the viewer hands over (A: a renderer's value, B: the window
  // of its home movie) for the components that share the server: any
  // value is kept and read back with GetParams.
  virtual HRESULT SetParamA(LONG value) = 0;
  virtual HRESULT SetParamB(LONG value) = 0;
  // The document (base, IdArticle) as a one-item set: kind "ID". An empty
  // set when it does not exist.
  virtual HRESULT FindByIdInBase(BSTR kind, LONG base, LONG idArticle, IQVResultSet** set) = 0;
  // The class id of the renderer of an element, by its document type: the
  // installation's setting for the type word (docs/settings.md); a twin
  // "ACTU-" word falls back to the word without it. REGDB_E_CLASSNOTREG
  // (and a zero class id) when no renderer is set for the type.
  virtual HRESULT GetHabOfElement(IQVItemDescription* item, CLSID* clsid) = 0;
  // Ends this server object: the base is closed, every later call on it
  // answers E_UNEXPECTED, and the next creation makes a new server.
  virtual HRESULT Shutdown() = 0;
  // Two "|"-separated fields per item of any set, in item order: a display
  // text (never empty, never holding "|": "pas de Libellé" for a document
  // without a label or an item that names no document) and a decimal sort
  // key (lower first): 101 - relevance for full-text hits, 8 - score for
  // other search hits, else the document's own order (the year of a
  // chronology entry, 0 for most); 1000000 for an item that names no
  // document. The IDL, IdArticle and base are read back out of each item
  // text, so sets built by the viewer with Add work too. S_FALSE and an empty
  // text for an empty set.
  virtual HRESULT GetLabels(IQVResultSet* set, BSTR* labels) = 0;
  // The id of a type word (see above); *id = 0 and E_INVALIDARG for a word
  // the base does not define.
  virtual HRESULT GetTypeId(BSTR word, LONG* id) = 0;
  // The five forms of a query (see above). The form arguments are in-out:
  // each must hold null or a BSTR, which the server frees before it writes
  // the new form. S_FALSE (all forms empty) for a query without a word.
  virtual HRESULT AnalyseQuery(BSTR query, BSTR* form1, BSTR* form2, BSTR* form3, BSTR* form4, BSTR* form5) = 0;
  // The simple search: headwords and alternate titles holding the query
  // words (exactly, as a prefix of a title word of 3 letters or more, or with
  // one or two letters wrong for words of 4 letters or more), and documents
  // whose definition holds them; filtered by the world mask (see above).
  // flags 64 alone: the keyword search over every world instead (bit 0 marks
  // documents with maps). E_INVALIDARG for flags above 255.
  virtual HRESULT Search(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                         IQVResultSet** set) = 0;
  // The thematic search: the documents of the domains (and their
  // sub-domains) whose label or keywords hold the query words.
  virtual HRESULT SearchThematic(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                 IQVResultSet** set) = 0;
  virtual HRESULT Unused35() = 0;
  // The full-text search: documents holding every query word (or its
  // lemma) in their text, best first, the relevance 1 to 100 (the best hit
  // 100) in the flags.
  virtual HRESULT SearchFullText(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                 IQVResultSet** set) = 0;
  virtual HRESULT Unused37() = 0;
  // The analysed search of the atlas: the simple search over the atlas
  // world, whatever the flags (the viewer passes 0).
  virtual HRESULT SearchAnalysed(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                                 IQVResultSet** set) = 0;
  // The chronology look-up of a word (a year or words of an event): the
  // IdArticles of the matching chronology entries in date order, joined by
  // "|" (the label the chronology renderer takes). TYPE_E_ELEMENTNOTFOUND
  // and a null text when none matches.
  virtual HRESULT LookupText(BSTR word, BSTR* text) = 0;
  // The number of chronology entries the look-up finds (S_OK and 0 when none).
  virtual HRESULT LookupCount(BSTR word, LONG* count) = 0;
  // The values of SetParamA and SetParamB (0 until set).
  virtual HRESULT GetParams(LONG* a, LONG* b) = 0;

 protected:
  ~IQVContentServer() = default;
};
