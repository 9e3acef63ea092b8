/*
 * Sets a quotation through CQVHabMarkup from its contribution, with a grey rule between two
 * quotations.
 */
#include "CQVHabCitations.h"

#include "CQVHabMarkup.h"

CString CQVHabCitations::EntryMarkup(const QVItemData& entry) const {
  return CQVHabMarkup::Presented(entry.strTypeWord, QVContribution(entry.strMarkup));
}

CString CQVHabCitations::Separator() const { return "<BR><HR SIZE=1 WIDTH=400 COLOR=\"#CCCCCC\"><BR>"; }
