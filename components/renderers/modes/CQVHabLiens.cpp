/*
 * Sets a web link entry as its linked title and its contribution.
 */
#include "CQVHabLiens.h"

CString CQVHabLiens::EntryMarkup(const QVItemData& entry) const {
  return Link(entry, "<B>" + entry.strTitle + "</B>") + "<BR>" + QVContribution(entry.strMarkup) + "<BR>";
}
