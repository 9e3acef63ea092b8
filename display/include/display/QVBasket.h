#pragma once
// The basket's folder and list: DOCUMENTS_PATH + "Panier\" holds one RTF
// file per collected document, "<number>.rtf", and the list "liste.txt" of
// lines "<number>.rtf|<world>|<title>" (CR LF, the system's code page).

#include "mfc/CString.h"

// The basket folder, made when missing; empty when it cannot be made.
CString QVBasketFolder(const CString& documentsPath);
// The file number for a collection at time t: t, or the next number whose
// file does not exist yet (two collections in one second keep both files).
long QVNextBasketNumber(const CString& basketFolder, long t);
// Appends the list line of a collected file; FALSE when the list cannot be
// written.
BOOL QVAppendBasketLine(const CString& basketFolder, long number, int world, const CString& title);
