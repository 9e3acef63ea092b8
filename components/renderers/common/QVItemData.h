#pragma once
// What a renderer reads of a data element (IQVItemDescription), as
// Windows-1252 text, and the conversions between BSTRs and texts that the
// renderers use.

#include "interfaces/IQVItemDescription.h"
#include "mfc/CString.h"

struct QVItemData {
  BOOL bValid = FALSE;  // an element was read
  LONG nIDL = 0;
  LONG nIdArticle = 0;
  LONG nBase = 0;
  CString strTypeWord;
  CString strTitle;
  CString strMarkup;
  CString strMediaPath;  // relative to the data folder
  CString strLegend;
  CString strDefinition;

  // Reads every part; an element that answers none of them still counts
  // as read. Null empties the record.
  void Read(IQVItemDescription* item);
};

// A BSTR's text (null: empty).
CString BstrText(BSTR text);
// A new BSTR of a text, for out parameters; null without memory.
BSTR NewBstr(const CString& text);
// Removes blanks at both ends.
inline void TrimText(CString& text) {
  text.TrimLeft();
  text.TrimRight();
}
