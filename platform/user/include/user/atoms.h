#pragma once
// Atom tables and registered window messages.
//
// Registered message numbers come from one table per installation, the file
// <prefix>/atoms.txt, read and extended under a file lock: every process of
// the installation gets the same number for the same name, different names
// get different numbers, and the numbers lie in 0xC000..0xFFFF. Names compare
// case-insensitively (Windows-1252 case rules) and keep the case they were
// first registered with. The global atom table works the same way in
// <prefix>/globalatoms.txt; its atoms are never deleted (no GlobalDeleteAtom).
//
// Each line of a table is four hex digits, a space and the name, with '\',
// line feed and carriage return written as "\\", "\n" and "\r". A line that
// cannot be read is passed over; its number is not handed out again.

#include "base/windef.h"

#define MAXINTATOM 0xC000
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// A number in 0xC000..0xFFFF, or 0 with the last error set:
// ERROR_INVALID_PARAMETER for a null or empty name or one longer than 255
// characters; ERROR_NOT_ENOUGH_MEMORY when the table is full; the file
// system's error when the table cannot be read or written.
UINT RegisterWindowMessageA(LPCSTR lpString);

// An integer atom ("#123" or MAKEINTATOM(123), 1..0xBFFF) is its own value;
// a name is added to the global table (or found there). 0 with the last
// error on failure, as RegisterWindowMessageA.
ATOM GlobalAddAtomA(LPCSTR lpString);
// As GlobalAddAtomA without adding: 0 and ERROR_FILE_NOT_FOUND for a name
// that is not in the table.
ATOM GlobalFindAtomA(LPCSTR lpString);
// Copies the atom's name ("#123" for an integer atom) into lpBuffer, cut to
// nSize - 1 characters and ended by a NUL; returns the number of characters
// copied. 0 with ERROR_INVALID_HANDLE for an unknown atom, with
// ERROR_INSUFFICIENT_BUFFER for nSize < 1 (or a null buffer).
UINT GlobalGetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize);

#define RegisterWindowMessage RegisterWindowMessageA
#define GlobalAddAtom GlobalAddAtomA
#define GlobalFindAtom GlobalFindAtomA
#define GlobalGetAtomName GlobalGetAtomNameA
