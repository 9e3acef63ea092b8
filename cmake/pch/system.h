// Precompiled header of the libraries above the platform (the system's
// libraries, the components, the tools): the platform headers nearly all of
// them include.
#pragma once

#include "std.h"

#include "base/windef.h"
#include "base/winerror.h"
#include "gdi/wingdi.h"
#include "kernel/winbase.h"
#include "mfc/CArchive.h"
#include "mfc/CArray.h"
#include "mfc/CGdiObject.h"
#include "mfc/CObject.h"
#include "mfc/CRect.h"
#include "mfc/CString.h"
