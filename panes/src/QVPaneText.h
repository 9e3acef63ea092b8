#pragma once
// What the panels' sources share: resource texts, the status codes and the
// developer messages through the search host.

#include "mfc/CString.h"

class IQVSearchHost;

namespace qv::panes {

// The resource string id ("" when the library has none).
CString LoadText(UINT id);
// The resource string id with its %1 and %2 inserts put in (FormatMessage:
// the inserts are taken as they stand).
CString FormatText(UINT id, const CString& first);
CString FormatText(UINT id, const CString& first, const CString& second);
// The status code of the search host (nothing without one).
void SetStatus(UINT code);
// A developer message in a plain message box, shown only when the
// installation's Debug flag is set.
void DebugMessage(const CString& text);
// The text of a plan-tree key after its second "@" (the whole key when it
// has fewer than two).
CString AfterSecondAt(const CString& key);

}  // namespace qv::panes
