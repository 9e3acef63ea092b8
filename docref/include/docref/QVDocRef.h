#pragma once
// CQVDocRef: the value record that names one document of the encyclopedia
// wherever the viewer carries one around (results, lists, views, history,
// favourites). Its text form, in which the content server delivers results,
// is the label, a "|" and six numbers:
//   label|IDL|IdArticle|id3|base|id5|flags
// A record whose title is exactly "Ghost" is a placeholder for an empty row.

#include "mfc/CString.h"

class CQVDocRef {
 public:
  // Strings empty, identifiers 0, flags -1.
  CQVDocRef();
  // The default state, then Parse(text).
  explicit CQVDocRef(const CString& text);
  CQVDocRef(const CQVDocRef& other);
  CQVDocRef& operator=(const CQVDocRef& other);
  ~CQVDocRef();

  // Fills the record from a text form: the reference text becomes text, the
  // label its part before the first "|", and the numbers after that "|" (the
  // whole text when it has none) are read in order until one cannot be read;
  // the fields behind it keep their values. Flags of -1 take id3's value.
  // Always TRUE.
  BOOL Parse(const CString& text);
  // The placeholder: title "Ghost", reference text and label empty, the five
  // identifiers and the flags 0.
  void MakeGhost();
  // TRUE exactly when the title is "Ghost" (case counts).
  BOOL IsGhost() const;
  // The label becomes the title's bold part (the text before its first
  // "</B>", without "<B>" tags) or, without "</B>", the whole title; the
  // reference text gets the new label in front of its "|" and numbers.
  void SetLabelFromTitle();

  CString m_strRef;    // the whole reference text as last parsed or rebuilt
  CString m_strTitle;  // display title; may hold "<B>" and "</B>"
  CString m_strLabel;  // the reference text's part before its first "|"
  LONG m_nIDL;         // document identifier given to renderers
  LONG m_nIdArticle;   // with the base, the content server's key
  LONG m_nId3;         // default of the flags
  LONG m_nBase;        // document-type identifier: decides the world
  LONG m_nId5;
  LONG m_nFlags;       // -1 until given; read by the result grouping
};
