#pragma once
// Finding a content file that may lie on the hard disc, on a second data
// folder or on a disc the reader has not inserted.

#include "mfc/CString.h"

// The first of path1, path2, path3 that exists goes into *found and the
// answer is 1. When none exists the reader is asked, in a Retry/Cancel
// message box, to insert the disc (disc number, or -1 for data that belong
// on the hard disc) until the file appears (1) or the reader gives up (0).
// key: an HKEY_LOCAL_MACHINE sub-key whose TYPE_INSTALL and LANGUAGE choose
// the prompt ("SOFTWARE\Brevanix\VORNA_MEDIA\" when it cannot be opened);
// an installation of type W is never asked: the miss goes to the event log
// and the answer is 0. Unattended (shared bWeb set), a miss answers 0.
int LocateMediaFile(int disc, CString* found, const CString& path1, const CString& path2, const CString& path3,
                    const char* key);

// Writes an error event of the source "VORNA": the line "VORNA error: <last
// error>" and text. Nothing is written when the source cannot be opened.
void ReportEventLogError(const char* text);
