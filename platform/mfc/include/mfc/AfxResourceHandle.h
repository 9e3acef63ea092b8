#pragma once
// The class library's resource module: where CString::LoadString, dialogs,
// menus and bars look for their resources. The program's module until set.

#include "base/windef.h"

HINSTANCE AfxGetResourceHandle();
// Also makes CString::LoadString read string resources of that module.
void AfxSetResourceHandle(HINSTANCE hInstResource);
