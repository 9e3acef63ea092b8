#pragma once
// The developer message boxes of the picture classes. The platform has no
// message box yet: the text goes to stderr and into a record that tests read.
// Once ::MessageBox exists this is the one place that calls it.

#include <string>
#include <vector>

#include "base/windef.h"

namespace qv::imaging {

// Shows text (caption "QVExplorerVorna2") with the given MB_ style; returns
// IDOK (1).
int ImagingMessageBox(LPCSTR text, UINT type);

// Every text shown so far (kept to the last 1000); tests clear it.
std::vector<std::string>& RecordedImagingMessages();

}  // namespace qv::imaging
