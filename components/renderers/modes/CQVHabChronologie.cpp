/*
 * Sets a chronology entry as its year, the event as a link, the definition if any, and the
 * contribution.
 */
#include "CQVHabChronologie.h"

CString CQVHabChronologie::EntryMarkup(const QVItemData& entry) const {
  // A title reads "<year> : <event>".
  CString year, event = entry.strTitle;
  const int colon = entry.strTitle.Find(" : ");
  // "1492 : Event" is cut at 4; with no separator, or one at the very start, the whole title stays
  // the event.
  if (colon > 0) {
    year = entry.strTitle.Left(colon);
    event = entry.strTitle.Mid(colon + 3);
  }
  CString markup;
  if (!year.IsEmpty()) markup += "<FONT SIZE=\"4\" COLOR=\"#800000\"><B>" + year + "</B></FONT>&nbsp;&nbsp;";
  markup += Link(entry, "<B>" + event + "</B>") + "<BR>";
  if (!entry.strDefinition.IsEmpty()) markup += "<I>" + entry.strDefinition + "</I><BR>";
  return markup + QVContribution(entry.strMarkup) + "<BR>";
}
