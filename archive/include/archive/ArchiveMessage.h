#pragma once
// The developer message boxes of the container reader. The platform has no
// message box yet: the text goes to stderr and into a record that tests
// read. Once ::MessageBox exists this is the one place that calls it.

#include <string>
#include <vector>

#include "base/windef.h"

#ifndef MB_OK
#define MB_OK 0x00000000L  // as the windowing layer defines it
#endif

namespace qv::archive {

// Shows text with the given MB_ style; returns IDOK (1).
int ArchiveMessageBox(LPCSTR text, UINT type);

// Every text shown so far (kept to the last 1000); tests clear it.
std::vector<std::string>& RecordedArchiveMessages();

}  // namespace qv::archive
