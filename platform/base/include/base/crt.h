#pragma once
// The C run-time and Win32 helpers the system calls beside the C library:
// MulDiv, case-insensitive and collating comparisons of cp1252 strings,
// _mbscmp, number formatting, and _stat over the prefix (implemented in the
// kernel, which maps the path).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

#include "base/windef.h"

// a * b / c computed in 64 bits and rounded half away from zero. Returns -1
// when c is 0 or the result does not fit in an int (as Windows does).
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// Case-insensitive comparisons of cp1252 strings as under the program's
// French locale: each byte is lower-cased (accented capitals included) and
// compared as unsigned. The result is negative, 0 or positive.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
inline int stricmp(const char* a, const char* b) { return _stricmp(a, b); }
inline int strnicmp(const char* a, const char* b, size_t n) { return _strnicmp(a, b, n); }
// Multibyte comparison; the code page is single-byte, so this is an unsigned
// byte comparison.
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);

// Collation in the French order, case-insensitive (_stricoll) or not
// (_strcoll). Strings are compared in up to three passes:
//   1. primary: every character's base, in the order: ASCII spaces,
//      punctuation and symbols (by byte value) < the other non-letters above
//      0x7F (by byte value) < digits < letters A..Z. An accented letter counts
//      as its base letter (é, è, ê, ë, É... as E; ç as C; ñ as N; ÿ, Ý as Y;
//      š as S; ž as Z); the ligatures Æ/æ, Œ/œ, Þ/þ and ß count as the two
//      letters AE, OE, TH and SS. A string that is a prefix of the other
//      sorts first.
//   2. secondary (when 1 ties): accents, from the start of the string: none
//      < acute < grave < circumflex < diaeresis < other marks (cedilla,
//      tilde, ring, stroke, caron) < ligature.
//   3. tertiary, _strcoll only (when 1 and 2 tie): small letters before
//      capitals, from the start of the string.
// Strings that tie in every pass compare equal.
int _stricoll(const char* a, const char* b);
int _strcoll(const char* a, const char* b);

// Base 2..36; negative values carry a sign in base 10 only (Windows ints and
// longs are 32 bits, so _ltoa formats the low 32 bits).
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(long value, char* buffer, int radix);
char* _ultoa(unsigned long value, char* buffer, int radix);
// Case mapping in place, accented letters included.
char* _strupr(char* s);
char* _strlwr(char* s);

// struct _stat as the Windows run-time fills it. The time members are named
// as glibc spells them (st_mtim.tv_sec) so that glibc's st_mtime macros
// work: s.st_mtime reads the seconds.
#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040

struct _stat {
  unsigned int st_dev;
  unsigned short st_ino;
  unsigned short st_mode;
  short st_nlink;
  short st_uid;
  short st_gid;
  unsigned int st_rdev;
  long st_size;
#ifdef st_mtime
  struct timespec st_atim;
  struct timespec st_mtim;
  struct timespec st_ctim;
#else
  std::time_t st_atime;
  std::time_t st_mtime;
  std::time_t st_ctime;
#endif
};

// Maps path (cp1252, Windows or Linux form) through the prefix and fills
// *buffer. st_mode has _S_IFDIR or _S_IFREG, _S_IREAD, _S_IWRITE unless
// read-only, and _S_IEXEC for folders and .exe/.com/.bat/.cmd names, copied
// to the group and other bits as Windows does. st_dev and st_rdev are the
// drive number (A: = 0, C: = 2; 2 for paths outside the drives). Returns
// 0, or -1 with errno ENOENT (missing or refused path) or EINVAL.
// Implemented by the kernel library.
int _stat(const char* path, struct _stat* buffer);
