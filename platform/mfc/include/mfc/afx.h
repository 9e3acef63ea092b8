#pragma once
// The core of the class library: objects, strings, exceptions, geometry,
// collections, files, archives and dates.
#include "mfc/afxdefs.h"
#include "mfc/AfxResourceHandle.h"
#include "mfc/CObject.h"
#include "mfc/CString.h"
#include "mfc/CException.h"
#include "mfc/CRect.h"
#include "mfc/CTime.h"
#include "mfc/COleDateTime.h"
#include "mfc/CFile.h"
#include "mfc/CStdioFile.h"
#include "mfc/CMemFile.h"
#include "mfc/CFileFind.h"
#include "mfc/CArchive.h"
#include "mfc/afxcoll.h"
