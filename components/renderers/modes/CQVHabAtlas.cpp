/*
 * Sets an atlas entry as a linked title, its definition in italics if it has one, then its
 * contribution.
 */
#include "CQVHabAtlas.h"

CString CQVHabAtlas::EntryMarkup(const QVItemData& entry) const {
  CString markup = "<FONT SIZE=\"4\" COLOR=\"#800000\">" + Link(entry, "<B>" + entry.strTitle + "</B>") + "</FONT><BR>";
  if (!entry.strDefinition.IsEmpty()) markup += "<I>" + entry.strDefinition + "</I><BR>";
  return markup + QVContribution(entry.strMarkup) + "<BR>";
}
